#pragma once

#include <QFontMetrics>
#include <QLabel>
#include <algorithm>

namespace drenvik {

// A one-line label's width follows its text: the forms give the widths the texts take in the
// named faces, and a stand-in face may need a pixel or two more, which would otherwise be cut.
inline void WidenToText(QLabel& label) {
    const QFontMetrics metrics(label.font());
    const QString text = label.text();
    const int needed =
        std::max(metrics.horizontalAdvance(text), metrics.tightBoundingRect(text).right() + 1);
    if (needed > label.width()) {
        label.resize(needed, label.height());
    }
}

} // namespace drenvik
