// Message and Key hold one line. A one-line field draws a line break like a space or not at all,
// yet the break would be a position taking a key letter, so the field would give another result
// than the text it shows. Every way in drops them: typing, pasting, dropping, an input method,
// and setText by the program or by an assistive tool.
#pragma once

#include <QClipboard>

class QLineEdit;

namespace drenvik {

// Once, right after the form is set up; the field owns what this installs.
void KeepToOneLine(QLineEdit& field);

// What the field's own paste does, less the line breaks, and like it one step to undo. For
// every place that pastes on the field's behalf (its keys, middle click, the context menu).
void PasteWithoutLineBreaks(QLineEdit& field, QClipboard::Mode mode);

} // namespace drenvik
