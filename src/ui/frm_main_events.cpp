// frmMain's event procedures: start-up and close, the tab pages, the start and cancel buttons, the
// hints, the level display, the web links, the output box's menu, dropped files and the select-all
// keys. The run itself is TranslationRun's.
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QDir>
#include <QDropEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QShortcut>
#include <QSlider>
#include <QTabBar>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <system_error>
#include <utility>

#include "engine/decimal_text.h"
#include "engine/dictionary.h"
#include "engine/dropped_text_file.h"
#include "engine/neu.h"
#include "engine/run_control.h"
#include "engine/run_messages.h"
#include "engine/text_encoding.h"
#include "engine/translation.h"
#include "ui/accessible_controls.h"
#include "ui/bas_url.h"
#include "ui/common_controls.h"
#include "ui/frm_main.h"
#include "ui/frm_main_texts.h"
#include "ui/settings_file.h"
#include "ui/toolkit_events.h"
#include "ui/translation_run.h"
#include "ui/window_settings.h"
#include "ui/window_text_sinks.h"

namespace kivo::ui {

namespace {

using namespace frm_main_texts;

constexpr std::int32_t kDefaultLevel = 5;
// The reasons for a close handed to Form_QueryUnload: the user's close box, or the program.
constexpr std::int32_t kUnloadFromControlMenu = 0;
constexpr std::int32_t kUnloadFromCode = 1;

constexpr std::u16string_view kDictionaryFileName = u"kivo.dic";
constexpr std::u16string_view kCrLf = u"\r\n";

constexpr std::int16_t kKeyA = 65;
constexpr std::int16_t kKeyC = 67;
// "ポムリプログラム Kivo Ver.4.2.1"
std::u16string ComposeTitle() {
    std::u16string title(kTitlePrefix);
    title.append(kVersionPrefix)
        .append(kivo::core::DecimalText(settings::kVersionMajor))
        .append(u".")
        .append(kivo::core::DecimalText(settings::kVersionMinor))
        .append(u".")
        .append(kivo::core::DecimalText(settings::kVersionRevision));
    return title;
}

std::u16string CreditLine(std::u16string_view name) {
    return std::u16string(kCreditIndent).append(name);
}

std::u16string ComposeAboutText(std::u16string_view title) {
    const std::u16string lines[] = {
        std::u16string(settings::kMakerNotice),
        std::u16string(title),
        u"",
        std::u16string(kProgrammerHeading),
        CreditLine(settings::kProgrammerName),
        std::u16string(kPlannersHeading),
        CreditLine(settings::kPlannerNames[0]),
        CreditLine(settings::kPlannerNames[1]),
        u"",
        std::u16string(kDisclaimer),
    };
    std::u16string text;
    for (const std::u16string& line : lines) {
        if (&line != &lines[0]) text.append(kCrLf);
        text.append(line);
    }
    return text;
}

// The dictionary in the current folder by its whole path, so that the load's error box tells where
// it looked; by its name alone where the folder's name is no UTF-8 and cannot be passed whole.
std::u16string DictionaryPath() {
    std::error_code error;
    const std::string folder = std::filesystem::current_path(error).native();
    const QString decoded = QString::fromUtf8(folder);
    if (error || decoded.toUtf8().toStdString() != folder)
        return std::u16string(kDictionaryFileName);
    return ToUtf16(QDir(decoded).absoluteFilePath(ToQString(kDictionaryFileName)));
}

// Scrolling with its viewport drawn, the box lays out every block between the old top and the new
// one to find how far the drawing moves, which for a long jump is most of the text. Undrawn, it
// only marks the viewport for drawing.
template <typename Move>
void JumpUndrawn(QPlainTextEdit& box, Move move) {
    box.viewport()->setUpdatesEnabled(false);
    move();
    box.viewport()->setUpdatesEnabled(true);
}

// The caret after the last character, with nothing selected.
void MoveCaretToEnd(QPlainTextEdit& box) {
    QTextCursor caret = box.textCursor();
    if (caret.hasSelection() || !caret.atEnd()) {
        caret.movePosition(QTextCursor::End);
        JumpUndrawn(box, [&] { box.setTextCursor(caret); });
        return;
    }
    // A caret at the end stays there as text is appended; only the view has to follow it. The
    // scroll bar does that without laying out the last lines, as placing the caret would, and
    // once the event loop runs again, so that a run does not stop to redraw the box.
    QScrollBar* scroll_bar = box.verticalScrollBar();
    QMetaObject::invokeMethod(
        &box,
        [&box, scroll_bar] {
            JumpUndrawn(box, [scroll_bar] { scroll_bar->setValue(scroll_bar->maximum()); });
        },
        Qt::QueuedConnection);
}

// The widgets that take a control's pointer moves and drags: a text box's viewport takes them
// over its text.
QList<QWidget*> Surfaces(QWidget& control) {
    QList<QWidget*> surfaces{&control};
    if (auto* box = qobject_cast<QAbstractScrollArea*>(&control))
        surfaces.push_back(box->viewport());
    return surfaces;
}

}  // namespace

void frmMain::ConnectEvents() {
    // The strip reports a changed selection; clicking the selected tab again would show nothing
    // new, so that click needs no report.
    connect(TabStrip->Tabs(), &QTabBar::currentChanged, this, &frmMain::TabStrip_Click);
    connect(cmdTrans, &QPushButton::clicked, this, &frmMain::cmdTrans_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmMain::cmdCancel_Click);
    connect(sldTransLv, &QSlider::valueChanged, this, &frmMain::sldTransLv_Change);
}

// The window itself reports only the moves over its bare background: every control stops the
// moves over it, and the pages and the tab strip do not pass them on.
void frmMain::ConnectHints() {
    const std::pair<QWidget*, void (frmMain::*)()> procedures[] = {
        {this, &frmMain::Form_MouseMove},
        {cmdTrans, &frmMain::cmdTrans_MouseMove},
        {txtE, &frmMain::txtE_MouseMove},
        {txtQ, &frmMain::txtQ_MouseMove},
        {sldTransLv, &frmMain::sldTransLv_MouseMove},
        {txtHelp, &frmMain::txtHelp_MouseMove},
        {cmdSubmit, &frmMain::cmdSubmit_MouseMove},
        {lblURL, &frmMain::lblURL_MouseMove},
    };
    for (const auto& [control, procedure] : procedures) {
        for (QWidget* surface : Surfaces(*control)) {
            // Without tracking, Qt reports pointer moves only while a button is held.
            surface->setMouseTracking(true);
            surface->installEventFilter(this);
            mouse_move_procedures_.insert(surface, procedure);
        }
    }
}

void frmMain::ConnectDropTargets() {
    QWidget* const targets[] = {this, cmdTrans, txtE, txtQ, imgE, imgQ};
    for (QWidget* target : targets) {
        for (QWidget* surface : Surfaces(*target)) {
            surface->setAcceptDrops(true);
            surface->installEventFilter(this);
            drop_targets_.push_back(surface);
        }
    }
}

void frmMain::ConnectKeysAndLinks() {
    txtE->installEventFilter(this);
    txtQ->installEventFilter(this);
    connect(txtQ, &QPlainTextEdit::textChanged, this, &frmMain::txtQ_Change);
    txtQ->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(txtQ, &QWidget::customContextMenuRequested, this, &frmMain::ShowOutputMenu);
    connect(cmdSubmit, &QPushButton::clicked, this, &frmMain::cmdSubmit_Click);
    lblURL->setCursor(Qt::PointingHandCursor);
    lblURL->installEventFilter(this);
    connect(static_cast<LinkLabel*>(lblURL), &LinkLabel::Pressed, this, &frmMain::lblURL_Click);
}

// Ctrl+Tab and Ctrl+PageDown show the next page, Ctrl+Shift+Tab and Ctrl+PageUp the one before,
// round the ends, as tab widgets do. The keys belong to the tab row: while a run has disabled it,
// they do nothing. (X delivers Shift+Tab as Backtab.)
void frmMain::ConnectPageKeys() {
    const std::pair<QKeyCombination, int> keys[] = {
        {Qt::CTRL | Qt::Key_Tab, 1},
        {Qt::CTRL | Qt::Key_PageDown, 1},
        {Qt::CTRL | Qt::SHIFT | Qt::Key_Tab, -1},
        {Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab, -1},
        {Qt::CTRL | Qt::Key_PageUp, -1},
    };
    QTabBar* const tabs = TabStrip->Tabs();
    for (const auto& [key, step] : keys) {
        connect(new QShortcut(QKeySequence(key), tabs), &QShortcut::activated, tabs,
                [tabs, step = step] {
                    tabs->setCurrentIndex((tabs->currentIndex() + step + tabs->count()) %
                                          tabs->count());
                });
    }
}

bool frmMain::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
        case QEvent::MouseMove:
            // A disabled control reports no pointer moves.
            if (const auto procedure = mouse_move_procedures_.value(watched);
                procedure && static_cast<QWidget*>(watched)->isEnabled())
                (this->*procedure)();
            break;
        case QEvent::DragEnter:
        case QEvent::DragMove:
        case QEvent::DragLeave:
        case QEvent::Drop:
            // Taken here, so that the text boxes never see a drag: dropped text does nothing.
            if (drop_targets_.contains(watched)) {
                HandleDrag(*watched, *event);
                return true;
            }
            break;
        case QEvent::KeyPress: {
            const auto& key = static_cast<const QKeyEvent&>(*event);
            if (watched == txtQ) txtQ_KeyDown(VirtualKeyCode(key), ShiftMask(key.modifiers()));
            if (watched != txtE) break;
            txtE_KeyDown(VirtualKeyCode(key), ShiftMask(key.modifiers()));
            if (TypesUnderAlt(key)) return true;
            break;
        }
        case QEvent::MouseButtonDblClick:
            // The second press of a double click; its release is no click of its own.
            if (watched == lblURL) link_double_clicked_ = true;
            break;
        case QEvent::MouseButtonRelease: {
            // A click: pressed and released over the label with the left button.
            const auto& release = static_cast<const QMouseEvent&>(*event);
            if (watched == lblURL && !std::exchange(link_double_clicked_, false) &&
                release.button() == Qt::LeftButton &&
                lblURL->rect().contains(release.position().toPoint()))
                lblURL_Click();
            break;
        }
        default:
            break;
    }
    return QWidget::eventFilter(watched, event);
}

// The files are only read, so the drag source is told of a copy, never of a move that would
// delete them; a drag that cannot be a copy or carries no file is refused.
void frmMain::HandleDrag(const QObject& target, QEvent& event) {
    if (event.type() == QEvent::DragLeave) return;
    auto& drag = static_cast<QDropEvent&>(event);
    if (!(drag.possibleActions() & Qt::CopyAction) || !CheckDragFormat(*drag.mimeData()) ||
        (&target == this && !IsWindowDropPoint(drag.position().toPoint()))) {
        drag.ignore();
        return;
    }
    if (event.type() == QEvent::Drop) DropFiles(*drag.mimeData());
    drag.setDropAction(Qt::CopyAction);
    drag.accept();
}

// Qt hands the window every drag that no control under the pointer takes. It is the window's
// own only over its bare background, or over a drop target that passed it on.
bool frmMain::IsWindowDropPoint(QPoint point) const {
    QWidget* const under = childAt(point);
    for (const QWidget* widget = under; widget && widget != this; widget = widget->parentWidget())
        if (drop_targets_.contains(widget)) return true;
    return under == nullptr;
}

bool frmMain::Form_Load() {
    const std::u16string title = ComposeTitle();
    const std::u16string about = ComposeAboutText(title);
    FitOutputFont(about);
    TextBoxSink(*txtQ).SetText(about);
    sentences_length_ = 0;
    std::int32_t level = kDefaultLevel;
    // From here on a step that fails is passed over: a missing, unreadable or malformed settings
    // file leaves the default level.
    if (const std::optional<std::int32_t> saved = ReadLevelFile(kSettingsFileName)) level = *saved;
    if (level == 0 || level > kivo::core::kUnlimitedLevel) level = kDefaultLevel;
    // The slider refuses a level below its range and keeps the value it has.
    if (level >= sldTransLv->minimum()) sldTransLv->setValue(level);
    lblTitle->setText(ToQString(title));
    lblTitle->setAccessibleDescription(lblTitle->text());
    if (neu::LoadDictionary(DictionaryPath(), services_.show_error_box) ==
        kivo::core::LoadResult::kLoaded) {
        SetPanelText(1, neu::DictionaryVersion());
        return true;
    }
    close();
    return false;
}

void frmMain::closeEvent(QCloseEvent* event) {
    std::int16_t cancel = 0;
    Form_QueryUnload(cancel, event->spontaneous() ? kUnloadFromControlMenu : kUnloadFromCode);
    event->setAccepted(cancel == 0);
}

void frmMain::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange && lblURL) ColourLink();
}

void frmMain::Form_QueryUnload(std::int16_t& /*Cancel*/, std::int32_t /*UnloadMode*/) {
    neu::StopFlag.Request(kivo::core::StopRequest::kClosing);
    if (const std::optional<kivo::core::IoFailure> failure =
            WriteLevelFile(QString::fromLatin1(kSettingsFileName), sldTransLv->value()))
        std::fprintf(stderr, "kivo: the translation level was not saved to %s: %s\n",
                     failure->path.c_str(), failure->Reason().c_str());
}

void frmMain::TabStrip_Click() {
    QFrame* const front = fraTab.at(static_cast<std::size_t>(TabStrip->SelectedTab() - 1));
    front->raise();
    // The pages behind cannot be seen; hidden, their controls take no focus either.
    for (QFrame* page : fraTab) page->setVisible(page == front);
}

void frmMain::cmdTrans_Click() {
    TranslationRun run(*this, services_);
    run_ = &run;
    const std::optional<int> sentences = run.Run();
    run_ = nullptr;
    if (sentences) sentences_length_ = *sentences;
}

void frmMain::cmdCancel_Click() {
    neu::StopFlag.Request(kivo::core::StopRequest::kCancel);
    cmdCancel->hide();
}

void frmMain::sldTransLv_Change() {
    const std::int32_t value = sldTransLv->value();
    ShowLevelText(
        std::u16string(kivo::core::kProgressPrefix).append(kivo::core::LevelLimitText(value)));
    DescribeLevel();
}

void frmMain::ShowLevelText(const std::u16string& LevelText) { SetPanelText(2, LevelText); }

void frmMain::cmdTrans_MouseMove() { SetPanelText(3, kStartHint); }
void frmMain::txtE_MouseMove() { SetPanelText(3, kInputHint); }
void frmMain::txtQ_MouseMove() { SetPanelText(3, kOutputHint); }
void frmMain::sldTransLv_MouseMove() { SetPanelText(3, kLevelHint); }
void frmMain::txtHelp_MouseMove() { SetPanelText(3, kHelpHint); }
void frmMain::cmdSubmit_MouseMove() { SetPanelText(3, kSubmitHint); }
void frmMain::lblURL_MouseMove() { SetPanelText(3, kMakerPageHint); }

// While a run goes on the start button is disabled, and its progress text stays.
void frmMain::Form_MouseMove() {
    if (cmdTrans->isEnabled()) SetPanelText(2, u"");
}

void frmMain::cmdSubmit_Click() { OpenWithShell(settings::kSubmitPageAddress); }
void frmMain::lblURL_Click() { OpenWithShell(settings::kMakerPageAddress); }

void frmMain::OpenWithShell(std::u16string_view Target) { basURL::ShellOpen(Target); }

// Whichever of the six targets took the drop, the files go into the input box.
void frmMain::DropFiles(const QMimeData& Data) {
    for (const std::string& path : DroppedFilePaths(Data)) LoadTextFile(*txtE, path);
}

void frmMain::OpenFiles(const FilePaths& paths) {
    for (const std::string& path : paths)
        if (const std::optional<kivo::core::IoFailure> failure = LoadTextFile(*txtE, path))
            std::fprintf(stderr, "kivo: %s: %s\n", path.c_str(), failure->Reason().c_str());
}

bool frmMain::CheckDragFormat(const QMimeData& Data) const {
    return !DroppedFilePaths(Data).empty();
}

std::optional<kivo::core::IoFailure> frmMain::LoadTextFile(QPlainTextEdit& TargetBox,
                                                           const std::string& FileName) {
    const kivo::core::DroppedText read = kivo::core::ReadDroppedTextFile(FileName);
    // Every line read empties the input box, whichever box takes the text; a file that fails
    // after its first line leaves it empty. A run goes on with the text the box had at its start.
    if (read.any_line_read) {
        if (run_ != nullptr) run_->TakeTheRestOfTheInput();
        TextBoxSink(*txtE).SetText(u"");
    }
    if (read.failure) return read.failure;
    TextBoxSink target(TargetBox);
    target.Append(read.text);
    target.Flush();
    MoveCaretToEnd(TargetBox);
    return std::nullopt;
}

void frmMain::SelectAllText(QPlainTextEdit& Box) { Box.selectAll(); }

void frmMain::txtE_KeyDown(std::int16_t KeyCode, std::int16_t Shift) {
    if (Shift == kCtrlMask && KeyCode == kKeyA) SelectAllText(*txtE);
}

// The sum matches Ctrl+A (65 + 2), Shift+B (66 + 1) and a plain C (67 + 0), but not Ctrl+C
// (67 + 2), which copies as usual.
void frmMain::txtQ_KeyDown(std::int16_t KeyCode, std::int16_t Shift) {
    if (static_cast<std::int16_t>(KeyCode + Shift) == kKeyC) SelectAllText(*txtQ);
}

// A selection made with the select-all keys goes at the next change of the output.
void frmMain::txtQ_Change() { MoveCaretToEnd(*txtQ); }

// `at` is a point of the box's viewport. The copy entry follows Qt's Copy.
void frmMain::ShowOutputMenu(QPoint at) {
    QMenu* const menu = txtQ->createStandardContextMenu(at);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    auto* const copy_sentences = new QAction(ToQString(kCopySentencesAction), menu);
    copy_sentences->setEnabled(run_ != nullptr ? !txtQ->document()->isEmpty()
                                               : sentences_length_ > 0);
    connect(copy_sentences, &QAction::triggered, this,
            [this] { QGuiApplication::clipboard()->setText(SentencesText()); });
    const QList<QAction*> entries = menu->actions();
    const auto qt_copy = std::find_if(entries.begin(), entries.end(), [](const QAction* entry) {
        return entry->objectName() == QLatin1String("edit-copy");
    });
    menu->insertAction(
        qt_copy != entries.end() && qt_copy + 1 != entries.end() ? *(qt_copy + 1) : nullptr,
        copy_sentences);
    menu->popup(txtQ->viewport()->mapToGlobal(at));
}

// During a run the box holds nothing but its sentences so far.
QString frmMain::SentencesText() const {
    const int length = txtQ->document()->characterCount() - 1;
    QTextCursor sentences(txtQ->document());
    sentences.setPosition(run_ != nullptr ? length : std::min(sentences_length_, length),
                          QTextCursor::KeepAnchor);
    return sentences.selection().toPlainText();
}

void frmMain::SetPanelText(int panel, std::u16string_view text) {
    StatusBar->Panel(panel)->setText(ToQString(text));
}

void frmMain::SetBusyPointer(bool busy) {
    if (busy == busy_pointer_) return;
    if (busy)
        QApplication::setOverrideCursor(Qt::BusyCursor);
    else
        QApplication::restoreOverrideCursor();
    busy_pointer_ = busy;
}

}  // namespace kivo::ui
