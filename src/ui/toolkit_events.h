// Qt's events as the window's event procedures take them: key codes and modifier masks, the
// file list of a drag, Enter on a button, and how a text box wraps the text it is given.
#pragma once

#include <Qt>
#include <cstdint>

#include "ui/file_paths.h"

class QAbstractButton;
class QKeyEvent;
class QMimeData;
class QPlainTextEdit;

namespace kivo::ui {

inline constexpr std::int16_t kShiftMask = 1;
inline constexpr std::int16_t kCtrlMask = 2;
inline constexpr std::int16_t kAltMask = 4;

// The Windows virtual-key code of a letter or digit key, which Qt numbers alike (A is 65); 0 for
// every other key, since no procedure compares those.
std::int16_t VirtualKeyCode(const QKeyEvent& key);
// 1 Shift, 2 Ctrl, 4 Alt, added together.
std::int16_t ShiftMask(Qt::KeyboardModifiers modifiers);

// Whether the key, pressed with Alt, would type its character into a text box. No access key took
// it: on the desktop such a key does nothing.
bool TypesUnderAlt(const QKeyEvent& key);

// The drag's local files, in the drag's order; a drag without them carries no file list.
FilePaths DroppedFilePaths(const QMimeData& data);

// From now on Enter (either key) on the focused `button` clicks it, as Space does; Qt does that
// only for the buttons of a dialog.
void ClickOnEnter(QAbstractButton& button);

// Qt wraps at word boundaries in time that grows with the square of the longest run of text
// without a break, which a dropped file or a paste can make a million characters long. From now
// on, `box` wraps anywhere as soon as a change gives it such a run, and at words again once its
// whole text is too short to hold one. The check happens before the box lays the change out.
void WrapLongRunsAnywhere(QPlainTextEdit& box);

}  // namespace kivo::ui
