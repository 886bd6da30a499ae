// What the two windows share, the Qt one on Linux and the Win32 one on Windows: what a field's
// text means to the cipher, what the buttons do with it, and where every control stands. It knows
// no toolkit; field texts are UTF-16, as both toolkits hold them.
#pragma once

#include "drenvik/cipher.h"

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace drenvik::window {

// The core's line breaks (drenvik::IsLineBreak), as UTF-16 holds them: each is one code unit. A
// one-line field draws each of them like a space or not at all, yet none is a position of a Text,
// so Message and Key never hold one.
constexpr bool IsLineBreak(char16_t ch) {
    return drenvik::IsLineBreak(ch);
}

// A field's text with its line breaks dropped, and the cursor that stood at `cursor` moved with
// the text before it. None when there is nothing to drop, so that a toolkit's own editing (and
// its undo step) is left as it is.
struct Mended {
    std::u16string text;
    std::size_t cursor;

    friend bool operator==(const Mended&, const Mended&) = default;
};
std::optional<Mended> WithoutLineBreaks(std::u16string_view text, std::size_t cursor);

// A field's text as the core's Text: one position per code point, so a surrogate pair is one
// position, and so is a lone surrogate, as the field shows one mark for it; none for a line break,
// should a field be given one from outside.
std::string TextFromField(std::u16string_view field);

// A Text of ASCII, as the cipher returns it, in a field.
std::u16string FieldFromText(std::string_view text);

enum class Operation { Encrypt, Decrypt };

// What Result shows after Encrypt or Decrypt; none when Message or Key is empty, and then Result
// keeps what it holds. The raw texts decide: a field of spaces only counts as filled.
std::optional<std::u16string> ButtonResult(Operation operation, std::u16string_view message,
                                           std::u16string_view key);

// Where the controls stand, in pixels at 96 dots per inch, client coordinates.
enum class Kind { Label, Edit, Button };

// The kind of face a font is, so that where the named face is missing a like one stands in.
enum class Family { Any, Serif, Monospace };

struct Font {
    std::string_view face;
    int points;
    bool bold = false;
    Family family = Family::Any;

    friend bool operator==(const Font&, const Font&) = default;
};

struct Control {
    std::string_view name;
    Kind kind;
    // A button's caption with its "&" mnemonic, a label's text; empty for an edit field. Label7
    // of About names the toolkit, so each window fills it in itself.
    std::string_view text;
    int left, top, width, height;
    // The place in the tab order; none for labels, which take no focus.
    std::optional<int> tab;
    bool enabled = true;
    bool readOnly = false;
    // None: the window's own font.
    std::optional<Font> font{};
};

struct Form {
    std::string_view name;
    std::string_view caption;
    int clientWidth, clientHeight;
    Font font;
    std::span<const Control> controls;
};

// TForm1 and TForm2, as both windows build them.
const Form& MainForm();
const Form& AboutForm();
// The control of that name, or nullptr.
const Control* FindControl(const Form& form, std::string_view name);

} // namespace drenvik::window
