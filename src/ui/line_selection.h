// Selecting one line of a text box with a triple click. The text sinks put many lines into one
// block of the document, and the text box would select the whole block.
#pragma once

class QPlainTextEdit;

namespace kivo::ui {

// From now on a triple click in `box` selects the line under the pointer and the line break that
// ends it, as the box does for a line that is a block of its own.
void SelectLineOnTripleClick(QPlainTextEdit& box);

}  // namespace kivo::ui
