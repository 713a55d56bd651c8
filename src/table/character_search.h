// Searching and counting characters in UTF-16 text several at a time: a dictionary is mostly
// long stretches between separators.
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace Parts {

// Finds the first of three characters, eight at a time. The characters are spread over vector
// lanes once, not at every search: a table's reader searches a few characters per field.
class AnyOfThree {
  public:
    AnyOfThree(char16_t a, char16_t b, char16_t c)
        : a_(a),
          b_(b),
          c_(c)
#ifdef __SSE2__
          ,
          lanes_a_(_mm_set1_epi16(static_cast<short>(a))),
          lanes_b_(_mm_set1_epi16(static_cast<short>(b))),
          lanes_c_(_mm_set1_epi16(static_cast<short>(c)))
#endif
    {
    }

    // The first of the characters in [at, end), or `end`.
    const char16_t* FindIn(const char16_t* at, const char16_t* const end) const {
#ifdef __SSE2__
        for (; end - at >= 8; at += 8) {
            const __m128i eight = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
            const __m128i found = _mm_or_si128(
                _mm_or_si128(_mm_cmpeq_epi16(eight, lanes_a_), _mm_cmpeq_epi16(eight, lanes_b_)),
                _mm_cmpeq_epi16(eight, lanes_c_));
            if (const int marks = _mm_movemask_epi8(found); marks != 0)
                return at + std::countr_zero(static_cast<unsigned>(marks)) / 2;
        }
#endif
        for (; at != end; ++at)
            if (*at == a_ || *at == b_ || *at == c_) return at;
        return end;
    }

  private:
    char16_t a_, b_, c_;
#ifdef __SSE2__
    __m128i lanes_a_, lanes_b_, lanes_c_;
#endif
};

// The last `c` in [begin, end), or `end` when there is none, eight characters at a time.
inline const char16_t* LastOf(const char16_t* const begin, const char16_t* const end, char16_t c) {
    const char16_t* at = end;
#ifdef __SSE2__
    const __m128i wanted = _mm_set1_epi16(static_cast<short>(c));
    while (at - begin >= 8) {
        at -= 8;
        const __m128i eight = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
        if (const int marks = _mm_movemask_epi8(_mm_cmpeq_epi16(eight, wanted)); marks != 0)
            return at + (31 - std::countl_zero(static_cast<unsigned>(marks))) / 2;
    }
#endif
    while (at != begin)
        if (*--at == c) return at;
    return end;
}

// How often `c` occurs in [at, end), eight characters at a time: each 16-bit lane counts the
// matches at its place, for at most 0xFFFF steps before the lanes are added up.
inline std::size_t CountOf(const char16_t* at, const char16_t* const end, char16_t c) {
    std::size_t count = 0;
#ifdef __SSE2__
    const __m128i wanted = _mm_set1_epi16(static_cast<short>(c));
    while (end - at >= 8) {
        const auto steps = std::min<std::ptrdiff_t>((end - at) / 8, 0xFFFF);
        __m128i lanes = _mm_setzero_si128();
        for (std::ptrdiff_t step = 0; step < steps; ++step, at += 8) {
            const __m128i eight = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
            lanes = _mm_sub_epi16(lanes, _mm_cmpeq_epi16(eight, wanted));  // a match is -1
        }
        alignas(16) std::array<std::uint16_t, 8> per_lane;
        _mm_store_si128(reinterpret_cast<__m128i*>(per_lane.data()), lanes);
        for (const std::uint16_t lane : per_lane) count += lane;
    }
#endif
    return count + static_cast<std::size_t>(std::count(at, end, c));
}

}  // namespace Parts
