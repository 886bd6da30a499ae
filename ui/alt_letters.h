#pragma once

class QLineEdit;

namespace drenvik {

// A mnemonic that matched never reaches the field; any other Alt+letter (Alt+H while Help is
// disabled among them) would otherwise be typed into it. Ctrl+Alt is left alone, as some
// layouts type characters with it. The field owns what this installs.
void TypeNoAltLetters(QLineEdit& field);

} // namespace drenvik
