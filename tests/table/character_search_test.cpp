#include "table/character_search.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <string>

namespace {

const char16_t* Begin(const std::u16string& text) { return text.data(); }
const char16_t* End(const std::u16string& text) { return text.data() + text.size(); }

// Texts of every length up to four eight-character steps and a bit, with the wanted characters
// at every place: the vector steps, their edges and the character-by-character rest must agree
// with a plain search (from either end) and count.
TEST(CharacterSearchTest, FindsAndCountsAtEveryPlace) {
    const Parts::AnyOfThree marks(u'\r', u'"', u',');
    for (std::size_t length = 0; length <= 35; ++length) {
        const std::u16string plain(length, u'x');
        EXPECT_EQ(marks.FindIn(Begin(plain), End(plain)), End(plain));
        EXPECT_EQ(Parts::CountOf(Begin(plain), End(plain), u'\r'), 0u);
        EXPECT_EQ(Parts::LastOf(Begin(plain), End(plain), u'\r'), End(plain));
        for (std::size_t place = 0; place < length; ++place) {
            for (const char16_t mark : {u'\r', u'"', u','}) {
                std::u16string text = plain;
                text[place] = mark;
                if (place + 3 < length) text[place + 3] = u'\r';  // a later one is not first
                SCOPED_TRACE(testing::Message() << "length " << length << ", place " << place);
                EXPECT_EQ(marks.FindIn(Begin(text), End(text)), Begin(text) + place);
                const std::size_t last = text.rfind(u'\r');
                EXPECT_EQ(Parts::LastOf(Begin(text), End(text), u'\r'),
                          last == std::u16string::npos ? End(text) : Begin(text) + last);
                EXPECT_EQ(Parts::CountOf(Begin(text), End(text), u'\r'),
                          static_cast<std::size_t>(std::count(text.begin(), text.end(), u'\r')));
            }
        }
    }
}

// Each lane of the count holds at most 0xFFFF matches before the lanes are added up: a text that
// matches everywhere for more than two such rounds must still count every match.
TEST(CharacterSearchTest, CountsPastWhatOneLaneHolds) {
    constexpr std::size_t kRound = std::size_t{8} * 0xFFFF;
    for (const std::size_t length : {kRound, kRound + 1, 2 * kRound + 13}) {
        const std::u16string all(length, u'\r');
        EXPECT_EQ(Parts::CountOf(Begin(all), End(all), u'\r'), length);
        std::u16string every_third(length, u'a');
        for (std::size_t at = 0; at < length; at += 3) every_third[at] = u'\r';
        EXPECT_EQ(Parts::CountOf(Begin(every_third), End(every_third), u'\r'), (length + 2) / 3);
    }
}

}  // namespace
