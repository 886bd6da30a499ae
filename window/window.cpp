/*
 * Turns field texts into the cipher's input and its output back into field text, and holds the
 * layout tables of the two forms. ButtonResult is the main path: both UTF-16 fields are narrowed
 * to one byte per code point, go through the cipher, and the result is widened again.
 * WithoutLineBreaks stands apart from that path and works on a field's raw text and cursor. The
 * layouts are compile-time constants handed out by reference, so nothing here keeps state between
 * calls.
 */
#include "drenvik/window.h"

#include <algorithm>
#include <array>
#include <drenvik/cipher.h>

namespace drenvik::window {

std::optional<Mended> WithoutLineBreaks(std::u16string_view text, std::size_t cursor) {
    // Empty text also ends here, since none_of holds for an empty range.
    if (std::none_of(text.begin(), text.end(), IsLineBreak)) {
        return std::nullopt;
    }
    Mended mended{{}, 0};
    mended.text.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (IsLineBreak(text[i])) {
            continue;
        }
        // Counts only the kept units before the old cursor. With "ab", a line break and "cd", a
        // cursor at 4 becomes 3; one past the end lands at the end of the new text.
        if (i < cursor) {
            ++mended.cursor;
        }
        mended.text += text[i];
    }
    return mended;
}

// Both conversions write in place rather than append, which keeps their passes over a long
// field tight (four to twenty times faster compiled for WebAssembly, where the page runs them).
std::string TextFromField(std::u16string_view field) {
    // A code unit yields at most one byte, so the field's length is always room enough.
    std::string text(field.size(), '\0');
    std::size_t size = 0;
    for (std::size_t i = 0; i < field.size(); ++i) {
        const char16_t ch = field[i];
        if (ch < 0x80) {
            text[size++] = static_cast<char>(ch);
            continue;
        }
        // The bound is tested before the next unit is read, so a high surrogate at the very end
        // counts as a lone one.
        const bool pair = ch >= 0xD800 && ch < 0xDC00 && i + 1 < field.size() &&
                          field[i + 1] >= 0xDC00 && field[i + 1] < 0xE000;
        if (pair) {
            // Skips the low half, which would otherwise be written as a second foreign character.
            ++i;
        }
        text[size++] = kForeignCharacter;
    }
    // Each pair leaves one unused byte at the end: "a" and a pair are three units but two bytes.
    text.resize(size);
    return text;
}

std::u16string FieldFromText(std::string_view text) {
    std::u16string field(text.size(), u'\0');
    // Where char is signed, a byte of 0x80 or above would otherwise be sign-extended, 0x80
    // becoming 0xFF80.
    std::transform(text.begin(), text.end(), field.begin(),
                   [](char ch) { return static_cast<char16_t>(static_cast<unsigned char>(ch)); });
    return field;
}

std::optional<std::u16string> ButtonResult(Operation operation, std::u16string_view message,
                                           std::u16string_view key) {
    if (message.empty() || key.empty()) {
        return std::nullopt;
    }
    const std::string text = TextFromField(message);
    const std::string keystream = TextFromField(key);
    return FieldFromText(operation == Operation::Encrypt ? EncryptText(text, keystream)
                                                         : DecryptText(text, keystream));
}

namespace {

constexpr Font kCourier{"Courier New", 9};

// After the four measures come tab, enabled and readOnly, so Edit3 is enabled but read-only, while
// Button3 is disabled yet keeps its tab place.
constexpr std::array kMainControls{
    Control{"Edit1", Kind::Edit, "", 8, 24, 257, 22, 0},
    Control{"Edit2", Kind::Edit, "", 8, 72, 257, 22, 1},
    Control{"Button1", Kind::Button, "&Encrypt", 8, 112, 75, 22, 2},
    Control{"Button2", Kind::Button, "&Decrypt", 104, 112, 75, 22, 3},
    Control{"Edit3", Kind::Edit, "", 8, 160, 257, 22, 4, true, true},
    Control{"Button3", Kind::Button, "&Help", 208, 200, 57, 22, 5, false},
    Control{"Button4", Kind::Button, "&About", 8, 200, 73, 22, 6},
    Control{"Button5", Kind::Button, "&Clear all", 104, 200, 75, 22, 7},
    Control{"Label1", Kind::Label, "Message", 8, 8, 44, 14, std::nullopt},
    Control{"Label2", Kind::Label, "Key", 8, 56, 19, 14, std::nullopt},
    Control{"Label3", Kind::Label, "Result", 8, 144, 30, 14, std::nullopt},
};

constexpr std::array kAboutControls{
    Control{"Label1", Kind::Label, "Drenvik " DRENVIK_PRODUCT_VERSION, 16, 16, 99, 22, std::nullopt,
            true, false, Font{"Times New Roman", 14, true}},
    Control{"Label3", Kind::Label, "Freeware", 16, 40, 44, 13, std::nullopt},
    Control{"Label7", Kind::Label, "", 16, 64, 84, 13, std::nullopt},
    Control{"Label2", Kind::Label,
            "Written by Maren Tollefsrud. The cipher is its designer's work, made for pen and "
            "paper; more about it at drenvik.example.org.",
            128, 16, 185, 57, std::nullopt},
    Control{"Label4", Kind::Label,
            "Write to the author at either address below to get in touch, or to ask for one of "
            "her other encryption programs.",
            16, 88, 267, 39, std::nullopt},
    Control{"Label5", Kind::Label, "mt@example.org", 16, 136, 105, 15, std::nullopt, true, false,
            kCourier},
    Control{"Label6", Kind::Label, "mtol@example.net", 128, 136, 119, 15, std::nullopt, true, false,
            kCourier},
    Control{"Button1", Kind::Button, "&OK", 272, 152, 43, 22, 0},
};

// The form only views its control array, which must therefore outlive it; both have static
// storage.
constexpr Form kMain{"Form1", "Drenvik", 276, 231, Font{"Arial", 8}, kMainControls};
constexpr Form kAbout{"Form2", "About...", 326, 181, Font{"MS Sans Serif", 8}, kAboutControls};

} // namespace

const Form& MainForm() {
    return kMain;
}

const Form& AboutForm() {
    return kAbout;
}

// Names are unique only within a form, as both have a Button1. The pointer leads into the form's
// own table, not to a copy.
const Control* FindControl(const Form& form, std::string_view name) {
    const auto found = std::find_if(form.controls.begin(), form.controls.end(),
                                    [name](const Control& c) { return c.name == name; });
    return found == form.controls.end() ? nullptr : &*found;
}

} // namespace drenvik::window
