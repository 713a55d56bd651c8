// The window's own settings: who made the program, its version and the two web pages it links to.
#pragma once

#include <array>
#include <string_view>

namespace kivo::ui::settings {

// Line 1 of the about text and the caption of lblDorvin.
inline constexpr std::u16string_view kMakerNotice = u"Presented by Dorvin";

// The credit lines of the about text.
inline constexpr std::u16string_view kProgrammerName = u"Kei Amano (Dorvin)";
inline constexpr std::array<std::u16string_view, 2> kPlannerNames = {u"Mio Sakuraba",
                                                                     u"Jun Takeda"};

// The maker's web page (caption of lblURL) and the page that takes proposed translations.
inline constexpr std::u16string_view kMakerPageAddress = u"https://dorvin.example/";
inline constexpr std::u16string_view kSubmitPageAddress = u"https://dorvin.example/kivo/proposal";

// The program's version, from the project's version in CMakeLists.txt.
inline constexpr int kVersionMajor = KIVO_VERSION_MAJOR;
inline constexpr int kVersionMinor = KIVO_VERSION_MINOR;
inline constexpr int kVersionRevision = KIVO_VERSION_PATCH;

}  // namespace kivo::ui::settings
