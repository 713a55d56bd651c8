// The window's own settings: who made the program, its version and the two web pages it links to.
#pragma once

#include <array>
#include <string_view>

namespace kivo::ui::settings {

// Line 1 of the about text and the caption of lblDorvin.
inline constexpr std::u16string_view kMakerNotice = u"© The Kivo authors";

// The credit lines of the about text.
inline constexpr std::u16string_view kProgrammerName = u"The Kivo authors";
inline constexpr std::array<std::u16string_view, 2> kPlannerNames = {
    u"The Kivo authors", u"Everyone who proposed a translation"};

// The project's page (caption of lblURL) and the page that takes proposed translations, from the
// CMake cache variables KIVO_HOMEPAGE_URL and KIVO_PROPOSAL_PAGE_URL
// (cmake/KivoDistribution.cmake).
inline constexpr std::u16string_view kMakerPageAddress = u"" KIVO_HOMEPAGE_URL;
inline constexpr std::u16string_view kSubmitPageAddress = u"" KIVO_PROPOSAL_PAGE_URL;

// The program's version, from the project's version in CMakeLists.txt.
inline constexpr int kVersionMajor = KIVO_VERSION_MAJOR;
inline constexpr int kVersionMinor = KIVO_VERSION_MINOR;
inline constexpr int kVersionRevision = KIVO_VERSION_PATCH;

}  // namespace kivo::ui::settings
