// frmMain's layout: the controls, their places and settings, the three pages and the focus order.
#include <QAbstractButton>
#include <QFrame>
#include <QIcon>
#include <QLabel>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSlider>
#include <QStyle>
#include <QTabBar>
#include <QTextDocument>
#include <QtMath>

#include "engine/translation.h"
#include "ui/accessible_controls.h"
#include "ui/common_controls.h"
#include "ui/frm_main.h"
#include "ui/frm_main_texts.h"
#include "ui/line_selection.h"
#include "ui/palette_colours.h"
#include "ui/picture_box.h"
#include "ui/toolkit_events.h"
#include "ui/window_fonts.h"
#include "ui/window_settings.h"
#include "ui/window_text_sinks.h"

// The resource initialiser lives in the global namespace; a static library must call it.
static void InitWindowPictures() { Q_INIT_RESOURCE(kivo_images); }

namespace kivo::ui {

using namespace frm_main_texts;

namespace {

constexpr int kTwipsPerPixel = 15;

constexpr QRect FromTwips(int left, int top, int width, int height) {
    return {left / kTwipsPerPixel, top / kTwipsPerPixel, width / kTwipsPerPixel,
            height / kTwipsPerPixel};
}

constexpr QSize kClientSize(6975 / kTwipsPerPixel, 5430 / kTwipsPerPixel);
constexpr qreal kWindowFontPoints = 9;

QFrame* NewPage(QWidget* parent) {
    auto* page = new TabPage(parent);
    page->setFrameShape(QFrame::NoFrame);
    // Opaque, so that the page in front hides the two behind it.
    page->setAutoFillBackground(true);
    page->setGeometry(FromTwips(120, 360, 6765, 4755));
    return page;
}

template <typename Label = QLabel>
Label* NewLabel(QWidget* parent, std::u16string_view caption, QRect place) {
    auto* label = new Label(ToQString(caption), parent);
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setWordWrap(true);
    label->setGeometry(place);
    return label;
}

// A picture from its renderings; `resource` is the 1x one, and a 2x one lies beside it.
QLabel* NewPicture(QWidget* parent, const QString& resource, QRect place) {
    auto* picture = new PictureBox(QIcon(resource), QPixmap(resource).size(),
                                   PictureBox::Fit::kOwnSize, parent);
    picture->setGeometry(place);
    return picture;
}

QPushButton* NewButton(QWidget* parent, std::u16string_view caption, QRect place) {
    auto* button = new QPushButton(ToQString(caption), parent);
    button->setGeometry(place);
    ClickOnEnter(*button);
    return button;
}

// A multi-line box with a vertical scroll bar; Tab moves on to the next control, and a triple
// click selects one line.
QPlainTextEdit* NewTextBox(QWidget* parent, QRect place) {
    auto* box = new QPlainTextEdit(parent);
    box->setGeometry(place);
    box->setTabChangesFocus(true);
    box->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    box->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    SelectLineOnTripleClick(*box);
    return box;
}

// Locked: the user can scroll, select and copy, but not edit. The face shows it.
void Lock(QPlainTextEdit& box) {
    box.setReadOnly(true);
    box.setUndoRedoEnabled(false);
    box.setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    PaintAsButtonFace(box);
}

// Where a box lays its text out: its viewport beside the scroll bar, less the document's margins.
QSize TextArea(QPlainTextEdit& box) {
    box.ensurePolished();
    const int margin = qCeil(box.document()->documentMargin());
    const int scroll_bar =
        box.style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, box.verticalScrollBar());
    const QRect contents = box.contentsRect();
    return {contents.width() - scroll_bar - 2 * margin, contents.height() - 2 * margin};
}

const QColor kLinkBlue(0, 0, 192);

// What a screen reader says of a control: its name (by default its caption), and its hint where
// it has one, else its name again.
void Describe(QWidget& control, const QString& name, std::u16string_view hint = {}) {
    if (!name.isEmpty()) control.setAccessibleName(name);
    control.setAccessibleDescription(hint.empty() ? name : ToQString(hint));
}

QString CaptionOf(const QAbstractButton& button) {
    return QString(button.text()).remove(u'&').trimmed();
}

}  // namespace

frmMain::frmMain(DesktopServices services) : services_(std::move(services)) {
    InitWindowPictures();
    InstallAccessibleControls();
    BuildWindow();
    SetFocusOrder();
    DescribeControls();
    ConnectEvents();
    ConnectHints();
    ConnectDropTargets();
    ConnectKeysAndLinks();
    ConnectPageKeys();
}

frmMain::~frmMain() { SetBusyPointer(false); }

// Qt stacks later children in front of earlier ones, so each container is filled back to front.
void frmMain::BuildWindow() {
    setWindowTitle(ToQString(kWindowCaption));
    setWindowIcon(ProgramIcon());
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    setFixedSize(kClientSize);
    setFont(JapaneseUiFont(kWindowFontPoints));

    fraTab[2] = NewPage(this);
    fraTab[1] = NewPage(this);
    TabStrip = new TabStripControl(
        {ToQString(kTabCaptions[0]), ToQString(kTabCaptions[1]), ToQString(kTabCaptions[2])}, this);
    TabStrip->setGeometry(FromTwips(0, 0, 6975, 5175));
    fraTab[0] = NewPage(this);
    StatusBar = new StatusBarControl(
        {1950 / kTwipsPerPixel, 1500 / kTwipsPerPixel, 1440 / kTwipsPerPixel}, this);
    StatusBar->setGeometry(FromTwips(0, 5175, 6975, 255));
    SetPanelText(1, kVersionPanelText);
    SetPanelText(2, kLevelPanelText);

    BuildTranslatePage(*fraTab[0]);
    BuildSettingsPage(*fraTab[1]);
    BuildHelpPage(*fraTab[2]);
    // Behind the translate page; hidden, so that Tab never reaches their controls.
    fraTab[1]->hide();
    fraTab[2]->hide();
}

void frmMain::BuildTranslatePage(QFrame& page) {
    imgQ = NewPicture(&page, QStringLiteral(":/images/output-picture.png"),
                      FromTwips(0, 3000, 750, 1050));
    imgE = NewPicture(&page, QStringLiteral(":/images/input-picture.png"),
                      FromTwips(6000, 600, 750, 1050));
    txtQ = NewTextBox(&page, FromTwips(600, 2520, 6135, 2175));
    Lock(*txtQ);
    WrapLongRunsAnywhere(*txtQ);  // a rendering may be one
    txtE = NewTextBox(&page, FromTwips(0, 0, 6135, 2175));
    txtE->setFont(JapaneseUiFont(9.75));
    WrapLongRunsAnywhere(*txtE);
    cmdTrans = NewButton(&page, kStartCaption, FromTwips(0, 2160, 6735, 345));
    cmdTrans->setIcon(QIcon(QStringLiteral(":/images/start-button.png")));
    cmdTrans->setIconSize(QSize(32, 17));
    cmdCancel = NewButton(&page, kCancelCaption, FromTwips(2040, 1920, 2535, 855));
    cmdCancel->hide();
}

void frmMain::BuildSettingsPage(QFrame& page) {
    sldTransLv = new ValueTextSlider(
        [](int level) { return ToQString(kivo::core::LevelLimitText(level)); }, &page);
    sldTransLv->setGeometry(FromTwips(120, 2160, 6375, 600));
    sldTransLv->setRange(1, kivo::core::kUnlimitedLevel);
    sldTransLv->setValue(1);
    sldTransLv->setSingleStep(1);
    sldTransLv->setPageStep(5);
    sldTransLv->setTickPosition(QSlider::TicksBelow);
    sldTransLv->setTickInterval(1);
    Label2 = NewLabel(&page, kUnlimitedCaption, FromTwips(6240, 2760, 255, 255));
    Label1 = NewLabel(&page, kTwentyCaption, FromTwips(5880, 2760, 255, 255));
    lblLv1 = NewLabel(&page, kOneCaption, FromTwips(240, 2760, 255, 255));
    lblsldInfo = NewLabel(&page, kLevelInfo, FromTwips(240, 1080, 6135, 735));
}

void frmMain::BuildHelpPage(QFrame& page) {
    cmdSubmit = NewButton(&page, kSubmitCaption, FromTwips(240, 1800, 2055, 495));
    txtHelp = NewTextBox(&page, FromTwips(360, 360, 6135, 855));
    txtHelp->setFrameShape(QFrame::NoFrame);
    txtHelp->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Lock(*txtHelp);
    TextBoxSink(*txtHelp).SetText(kHelpText);

    lblURL =
        NewLabel<LinkLabel>(&page, settings::kMakerPageAddress, FromTwips(2040, 3480, 3255, 375));
    QFont link_font = JapaneseUiFont(12);
    link_font.setBold(true);
    link_font.setUnderline(true);
    lblURL->setFont(link_font);
    ColourLink();

    lblSubmit = NewLabel(&page, kSubmitInfo, FromTwips(2400, 1680, 4215, 975));
    imgIcon = new PictureBox(ProgramIcon(), QSize(32, 32), PictureBox::Fit::kStretched, &page);
    imgIcon->setGeometry(FromTwips(720, 2640, 1020, 1020));
    imgIcon->setFrameStyle(QFrame::Box | QFrame::Plain);
    lblDorvin = NewLabel(&page, settings::kMakerNotice, FromTwips(2640, 3120, 1935, 255));
    lblTitle = NewLabel(&page, u"", FromTwips(2040, 2760, 3255, 255));
    lblTitle->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
}

// Frames, labels and the status bar take no focus; the others in this order. Only the front page's
// controls can be reached, so the link comes last on the help page.
void frmMain::SetFocusOrder() {
    QWidget* const order[] = {TabStrip->Tabs(), txtHelp,  sldTransLv, cmdSubmit, lblURL,
                              cmdCancel,        cmdTrans, txtE,       txtQ};
    for (std::size_t i = 1; i < std::size(order); ++i) setTabOrder(order[i - 1], order[i]);
}

// The Japanese fallback fonts are taller than the window's own: at its size the about text would
// not fit, and the caret at its end would scroll its first line out of sight.
void frmMain::FitOutputFont(std::u16string_view text) {
    txtQ->setFont(
        FontFittingText(JapaneseUiFont(kWindowFontPoints), WithLfLineEnds(text), TextArea(*txtQ)));
}

// The link keeps its dark blue where it can be read on the help page, as on a light palette, and
// takes the palette's link colour elsewhere.
void frmMain::ColourLink() {
    // The window's palette: it reaches the page and the label only after this change.
    QPalette link = palette();
    link.setColor(QPalette::WindowText,
                  ContrastRatio(kLinkBlue, link.color(QPalette::Window)) >= kReadableContrast
                      ? kLinkBlue
                      : link.color(QPalette::Link));
    lblURL->setPalette(link);
}

void frmMain::DescribeControls() {
    const QString tabs[] = {TabStrip->Tabs()->tabText(0), TabStrip->Tabs()->tabText(1),
                            TabStrip->Tabs()->tabText(2)};
    Describe(*TabStrip, ToQString(kTabStripName));
    for (std::size_t page = 0; page < fraTab.size(); ++page) Describe(*fraTab[page], tabs[page]);
    Describe(*StatusBar, ToQString(kStatusBarName));
    // A panel's name is its text, so that a screen reader hears each change of it; the
    // description says what the panel is for.
    StatusBar->Panel(1)->setAccessibleDescription(ToQString(kVersionPanelDescription));
    StatusBar->Panel(2)->setAccessibleDescription(ToQString(kLevelPanelDescription));
    StatusBar->Panel(3)->setAccessibleDescription(ToQString(kHintPanelDescription));

    Describe(*cmdCancel, CaptionOf(*cmdCancel));
    Describe(*cmdTrans, CaptionOf(*cmdTrans), kStartHint);
    Describe(*txtE, ToQString(kInputName), kInputHint);
    Describe(*txtQ, ToQString(kOutputName), kOutputHint);
    Describe(*imgE, ToQString(kInputPictureName));
    Describe(*imgQ, ToQString(kOutputPictureName));

    sldTransLv->setAccessibleName(ToQString(kLevelName));
    DescribeLevel();
    for (QLabel* label : {Label2, Label1, lblLv1, lblsldInfo, lblSubmit, lblDorvin})
        Describe(*label, label->text());

    Describe(*cmdSubmit, CaptionOf(*cmdSubmit), kSubmitHint);
    Describe(*txtHelp, ToQString(kHelpName), kHelpHint);
    Describe(*lblURL, lblURL->text(), kMakerPageHint);
    Describe(*imgIcon, ToQString(kIconName));
    // The title's caption and description come at start-up.
}

// Qt's bridge gives a screen reader only the slider's number, "21" for ∞: the description says the
// level as the window shows it.
void frmMain::DescribeLevel() {
    sldTransLv->setAccessibleDescription(
        ToQString(kLevelDescriptionPrefix) +
        ToQString(kivo::core::LevelLimitText(sldTransLv->value())));
}

void frmMain::ShowCentred() {
    setGeometry(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, size(),
                                    screen()->availableGeometry()));
    show();
}

}  // namespace kivo::ui
