// The fixed texts that both halves of frmMain use: the hints, which the status bar shows and
// the controls' accessible descriptions repeat.
#pragma once

#include <string_view>

namespace kivo::ui::frm_main_texts {

constexpr std::u16string_view kStartHint = u"翻訳開始します";
constexpr std::u16string_view kInputHint = u"翻訳したい文を入力します";
constexpr std::u16string_view kOutputHint = u"翻訳した文を表示します";
constexpr std::u16string_view kLevelHint = u"翻訳レベルを調整します";
constexpr std::u16string_view kHelpHint = u"このソフトの使い方です";
constexpr std::u16string_view kSubmitHint = u"訳文案投稿フォームへのリンクです";
constexpr std::u16string_view kMakerPageHint = u"Dorvin's WebPageへのリンクです";

}  // namespace kivo::ui::frm_main_texts
