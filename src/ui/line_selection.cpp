/*
 * Turns a left press that soon follows a double click nearby into the selection of one line. A
 * double click only leaves its time and place and goes on to the box. The next press is compared
 * with that record, and if it matches, the line's bounds within its block become the new
 * selection.
 */
#include "ui/line_selection.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QStyleHints>
#include <QTextBlock>

namespace kivo::ui {

namespace {

// The start and end (in the block) of the line around `offset`: lines end at line separators.
std::pair<qsizetype, qsizetype> LineAround(const QString& block_text, qsizetype offset) {
    // At offset 0 a search from -1 would begin at the block's last character and find a later
    // separator. In a block of 5 characters with a separator at 2, offset 3 gives {3, 5} and
    // offset 2 gives {0, 2}.
    const qsizetype before =
        offset == 0 ? -1 : block_text.lastIndexOf(QChar::LineSeparator, offset - 1);
    const qsizetype after = block_text.indexOf(QChar::LineSeparator, offset);
    return {before + 1, after < 0 ? block_text.size() : after};
}

class TripleClickLineSelector final : public QObject {
  public:
    explicit TripleClickLineSelector(QPlainTextEdit& box) : QObject(&box), box_(box) {
        // Mouse events go to the viewport, not to the box itself.
        box.viewport()->installEventFilter(this);
    }

  protected:
    bool eventFilter(QObject* /*watched*/, QEvent* event) override {
        if (event->type() != QEvent::MouseButtonDblClick &&
            event->type() != QEvent::MouseButtonPress)
            return false;
        const auto& click = static_cast<const QMouseEvent&>(*event);
        if (click.button() != Qt::LeftButton) return false;
        const QPoint at = click.position().toPoint();
        if (event->type() == QEvent::MouseButtonDblClick) {
            StartWaitingForThirdClick(at);
            return false;
        }
        if (!IsThirdClick(at)) return false;
        SelectLineAt(at);
        // A fourth click soon after selects the line again, as Qt's own triple click would.
        StartWaitingForThirdClick(at);
        // Keeps the press from the box, which would otherwise act on it and change the selection.
        return true;
    }

  private:
    void StartWaitingForThirdClick(QPoint at) {
        since_double_click_.start();
        double_click_at_ = at;
    }

    bool IsThirdClick(QPoint at) const {
        return since_double_click_.isValid() &&
               since_double_click_.elapsed() <
                   QGuiApplication::styleHints()->mouseDoubleClickInterval() &&
               (at - double_click_at_).manhattanLength() < QApplication::startDragDistance();
    }

    void SelectLineAt(QPoint at) {
        QTextCursor cursor = box_.cursorForPosition(at);
        const QTextBlock block = cursor.block();
        const auto [start, end] = LineAround(block.text(), cursor.positionInBlock());
        cursor.setPosition(block.position() + static_cast<int>(start));
        cursor.setPosition(block.position() + static_cast<int>(end), QTextCursor::KeepAnchor);
        // Takes in the separator or the block's end; at the end of the document the cursor stays
        // where it is.
        cursor.movePosition(QTextCursor::NextCharacter, QTextCursor::KeepAnchor);
        box_.setTextCursor(cursor);
    }

    QPlainTextEdit& box_;
    QElapsedTimer since_double_click_;
    QPoint double_click_at_;
};

}  // namespace

void SelectLineOnTripleClick(QPlainTextEdit& box) { new TripleClickLineSelector(box); }

}  // namespace kivo::ui
