// The window's own texts: captions, hints, run-state texts, the about and help texts, and what a
// screen reader hears of the controls. (The maker's name and the pages' addresses are settings,
// in window_settings.h; the run's closing messages and the progress prefix are the engine's.)
#pragma once

#include <array>
#include <string_view>

namespace kivo::ui::frm_main_texts {

// The hints, which status panel 3 shows and the controls' accessible descriptions repeat.
constexpr std::u16string_view kStartHint = u"翻訳開始します";
constexpr std::u16string_view kInputHint = u"翻訳したい文を入力します";
constexpr std::u16string_view kOutputHint = u"翻訳した文を表示します";
constexpr std::u16string_view kLevelHint = u"翻訳レベルを調整します";
constexpr std::u16string_view kHelpHint = u"このソフトの使い方です";
constexpr std::u16string_view kSubmitHint = u"訳文案投稿フォームへのリンクです";
constexpr std::u16string_view kMakerPageHint = u"Dorvin's WebPageへのリンクです";

// Status panel 3 during a run and after it.
constexpr std::u16string_view kRunningText = u"翻訳中...しばらくお待ちください...";
constexpr std::u16string_view kFinishedText = u"翻訳が終了しました！";

// The title: this, then "Ver." and the version.
constexpr std::u16string_view kTitlePrefix = u"ポムリプログラム Kivo ";
constexpr std::u16string_view kVersionPrefix = u"Ver.";
// The about text's headings, the indent of its credit lines and its last line.
constexpr std::u16string_view kProgrammerHeading = u"Programmer";
constexpr std::u16string_view kPlannersHeading = u"Planners";
constexpr std::u16string_view kCreditIndent = u"    ";
constexpr std::u16string_view kDisclaimer =
    u"---このプログラムによって翻訳された文章は，ポムリエンジンによって生成されたもので，"
    u"現実のものとは一切関係ありません．---";

constexpr std::u16string_view kWindowCaption = u"Kivo";
constexpr std::array<std::u16string_view, 3> kTabCaptions = {u"翻訳", u"設定", u"ヘルプ＆その他"};
// What the status panels show until start-up replaces it.
constexpr std::u16string_view kVersionPanelText = u"翻訳辞書データのバージョン";
constexpr std::u16string_view kLevelPanelText = u"翻訳レベルと翻訳進捗状況（翻訳中）";

constexpr std::u16string_view kStartCaption = u"翻訳開始(&T)                   ";
constexpr std::u16string_view kCancelCaption = u"翻訳をキャンセル(&C)";
constexpr std::u16string_view kUnlimitedCaption = u"∞";
constexpr std::u16string_view kTwentyCaption = u"20";
constexpr std::u16string_view kOneCaption = u"1";
constexpr std::u16string_view kLevelInfo =
    u"翻訳レベルを調整できます．翻訳レベルを上げることによって出来るだけ多くの英文を翻訳しよう"
    u"とします．";
constexpr std::u16string_view kSubmitCaption = u"訳文案投稿フォーム";
constexpr std::u16string_view kSubmitInfo =
    u"**訳文案募集中**このボタンを押した先のフォームで訳文案を投稿できます．訳文案が採用されると，"
    u"次バージョンであなたの訳文が活躍します（インターネット接続環境が必要です）．";
constexpr std::u16string_view kHelpText =
    u"コピーした英文を上のテキストボックスに右クリックメニューで貼り付けたり，\r\n"
    u"テキストファイルのドラッグ＆ドロップで英文を読み込んで下さい．\r\n"
    u"次に真ん中の 「翻訳開始」ボタンを押してください．\r\n"
    u"翻訳対象の英文が長いと翻訳にしばらく時間がかかります．\r\n";

// The output box's context menu: the sentences of the last run, without its closing lines.
constexpr std::u16string_view kCopySentencesAction = u"訳文をコピー";

// What a screen reader hears: the names of the controls without a caption, and the status
// panels' descriptions.
constexpr std::u16string_view kTabStripName = u"タブ";
constexpr std::u16string_view kStatusBarName = u"ステータスバー";
constexpr std::u16string_view kVersionPanelDescription = u"翻訳辞書データのバージョン";
constexpr std::u16string_view kLevelPanelDescription = u"翻訳レベルと翻訳進捗状況";
constexpr std::u16string_view kHintPanelDescription = u"ヒントと翻訳の状況";
constexpr std::u16string_view kInputName = u"翻訳したい文";
constexpr std::u16string_view kOutputName = u"翻訳した文";
constexpr std::u16string_view kInputPictureName = u"入力の絵";
constexpr std::u16string_view kOutputPictureName = u"出力の絵";
constexpr std::u16string_view kLevelName = u"翻訳レベル";
// The slider's description: this, then the level as the window shows it ("翻訳レベル: ∞").
constexpr std::u16string_view kLevelDescriptionPrefix = u"翻訳レベル: ";
constexpr std::u16string_view kHelpName = u"このソフトの使い方";
constexpr std::u16string_view kIconName = u"Kivoのアイコン";

}  // namespace kivo::ui::frm_main_texts
