#include "drenvik/web.h"

#include "drenvik/check.h"
#include "drenvik/cipher.h"
#include "drenvik/quoted.h"
#include "drenvik/window.h"
#include "drenvik/worksheet.h"
#include "drenvik/wtf8.h"

#include <algorithm>
#include <array>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#ifdef __wasm__
#define DRENVIK_EXPORT(name) __attribute__((export_name(#name)))
#else
#define DRENVIK_EXPORT(name)
#endif

namespace drenvik::web {
namespace {

using window::Operation;

// Label7 of About names what the window is built with; the page's own line.
constexpr std::string_view kBuiltWith = "Built with WebAssembly";

// What the page has below the main form: the result worked by hand, its check and the worksheet.
// Where they stand is the page's own layout, so they have no place of pixels.
constexpr std::array kWorkControls{
    window::Control{"HandLabel", window::Kind::Label, "Your result", 0, 0, 0, 0, std::nullopt},
    window::Control{"Hand", window::Kind::Edit, "", 0, 0, 0, 0, 8},
    window::Control{"Check", window::Kind::Button, "Chec&k", 0, 0, 0, 0, 9},
    window::Control{"WorksheetCaption", window::Kind::Label, "Worksheet", 0, 0, 0, 0, std::nullopt},
    window::Control{"Print", window::Kind::Button, "&Print worksheet", 0, 0, 0, 0, 10},
};
constexpr window::Form kWork{"Work", "Your working", 0, 0, window::Font{"", 0}, kWorkControls};
// The hand check's framing of its one line, as the companion's is "line 3: ".
constexpr std::string_view kReportHead = "Your result: ";
// A worksheet of a long text would be a table too wide and too long for any screen; these
// positions are shown, the rest said.
constexpr std::size_t kShownPositions = 500;
// Columns of a table part: two groups fit a phone's width in large type.
constexpr std::size_t kPartPositions = 2 * kGroupSize;

struct State {
    std::array<std::u16string, 3> fields;
    std::u16string out;
    Operation last = Operation::Encrypt;
};

State& Held() {
    static State state;
    return state;
}

std::u16string_view Field(DrenvikField field) {
    return Held().fields[static_cast<std::size_t>(field)];
}

bool IsHigh(char16_t ch) {
    return ch >= 0xD800 && ch < 0xDC00;
}

bool IsLow(char16_t ch) {
    return ch >= 0xDC00 && ch < 0xE000;
}

// UTF-8 of a field, as the core's check reads a hand result; a lone surrogate, which UTF-8
// cannot hold, becomes U+FFFD, one character as it was.
std::string Utf8FromField(std::u16string_view field) {
    std::u16string paired(field);
    for (std::size_t i = 0; i < paired.size(); ++i) {
        if (IsHigh(paired[i]) && i + 1 < paired.size() && IsLow(paired[i + 1])) {
            ++i;
        } else if (IsHigh(paired[i]) || IsLow(paired[i])) {
            paired[i] = u'\uFFFD';
        }
    }
    return Wtf8FromUtf16(paired);
}

// The core's words (UTF-8, escapes for what is not) for a field.
std::u16string FieldFromUtf8(std::string_view bytes) {
    return Utf16FromWtf8(bytes);
}

// The characters of a field as the Text's positions stand, spaces skipped: a surrogate pair is
// one, and so is a lone surrogate. The first `wanted` of them are kept, and `count` counts them
// up to one more than that.
struct Positions {
    std::vector<std::u16string_view> first;
    std::size_t count = 0;
};

Positions PositionsOf(std::u16string_view field, std::size_t wanted) {
    Positions positions;
    positions.first.reserve(std::min(field.size(), wanted));
    for (std::size_t i = 0; i < field.size();) {
        const std::size_t size =
            IsHigh(field[i]) && i + 1 < field.size() && IsLow(field[i + 1]) ? 2 : 1;
        if (field[i] != u' ') {
            if (positions.count == wanted) {
                ++positions.count;
                break;
            }
            positions.first.push_back(field.substr(i, size));
            ++positions.count;
        }
        i += size;
    }
    return positions;
}

// A character of a field as a worksheet cell shows it: itself when it shows as itself in the
// check's quotes, else "?" (a control, an invisible or reordering character, a lone surrogate).
std::u16string Cell(std::u16string_view character) {
    const std::string bytes = Utf8FromField(character);
    const bool plain = !(character.size() == 1 && (IsHigh(character[0]) || IsLow(character[0])));
    return plain && Quoted(bytes) == "'" + bytes + "'" ? std::u16string(character) : u"?";
}

class Json {
public:
    Json& Raw(std::string_view text) {
        for (const char ch : text) {
            out_ += static_cast<char16_t>(ch);
        }
        return *this;
    }
    Json& String(std::u16string_view text) {
        out_ += u'"';
        for (const char16_t ch : text) {
            if (ch == u'"' || ch == u'\\') {
                out_ += u'\\';
                out_ += ch;
            } else if (ch < 0x20 || ch >= 0x7F) {
                static constexpr std::string_view kHex = "0123456789abcdef";
                Raw("\\u");
                for (int shift = 12; shift >= 0; shift -= 4) {
                    out_ += static_cast<char16_t>(kHex[(ch >> shift) & 0xFU]);
                }
            } else {
                out_ += ch;
            }
        }
        out_ += u'"';
        return *this;
    }
    Json& String(std::string_view ascii) { return String(window::FieldFromText(ascii)); }
    Json& Key(std::string_view name) { return String(name).Raw(":"); }
    Json& Number(std::size_t n) { return Raw(std::to_string(n)); }
    Json& Bool(bool b) { return Raw(b ? "true" : "false"); }

    std::u16string Take() { return std::move(out_); }

private:
    std::u16string out_;
};

void PutForm(Json& json, const window::Form& form) {
    json.Key(form.name).Raw("{").Key("caption").String(form.caption).Raw(",").Key("controls");
    json.Raw("[");
    bool first = true;
    for (const window::Control& c : form.controls) {
        // "&" marks the mnemonic letter, "&&" stands for "&" itself.
        std::string text;
        std::optional<std::size_t> mnemonic;
        const std::string_view raw =
            &form == &window::AboutForm() && c.name == "Label7" ? kBuiltWith : c.text;
        for (std::size_t i = 0; i < raw.size(); ++i) {
            if (raw[i] == '&' && i + 1 < raw.size()) {
                ++i;
                if (raw[i] != '&' && !mnemonic) {
                    mnemonic = text.size();
                }
            }
            text += raw[i];
        }
        static constexpr std::array<std::string_view, 3> kKinds{"label", "edit", "button"};
        json.Raw(first ? "{" : ",{");
        first = false;
        json.Key("name").String(c.name).Raw(",");
        json.Key("kind").String(kKinds[static_cast<std::size_t>(c.kind)]).Raw(",");
        json.Key("text").String(text).Raw(",");
        json.Key("mnemonic").Raw(mnemonic ? std::to_string(*mnemonic) : "null").Raw(",");
        json.Key("tab").Raw(c.tab ? std::to_string(*c.tab) : "null").Raw(",");
        json.Key("enabled").Bool(c.enabled).Raw(",");
        json.Key("readOnly").Bool(c.readOnly).Raw("}");
    }
    json.Raw("]}");
}

// As much of a field from its start as holds its first `positions` positions and a group more:
// the worksheet of that is the field's own in those positions, so a long text is not worked
// whole to show its start.
std::u16string_view Reaching(std::u16string_view field, std::size_t positions) {
    const std::size_t wanted = positions + kGroupSize;
    for (std::size_t units = 4 * wanted; positions < field.size() && units < field.size();
         units *= 2) {
        const std::u16string_view start = field.substr(0, units);
        if (PrepareText(window::TextFromField(start)).size() >= wanted) {
            return start;
        }
    }
    return field;
}

// The sheet of the operation last run, whole, or as far as its first `positions` reach.
std::optional<Worksheet>
SheetOfLast(std::size_t positions = std::numeric_limits<std::size_t>::max()) {
    State& state = Held();
    const std::u16string_view message = Reaching(Field(DRENVIK_MESSAGE), positions);
    const std::u16string_view key = Reaching(Field(DRENVIK_KEY), positions);
    // The check and the worksheet do what the button does, nothing on an empty field.
    if (message.empty() || key.empty()) {
        return std::nullopt;
    }
    const std::string text = window::TextFromField(message);
    const std::string keyText = window::TextFromField(key);
    return state.last == Operation::Encrypt ? Worksheet::Encrypt(text, keyText)
                                            : Worksheet::Decrypt(text, keyText);
}

// "Your result" is always there to check, empty or not, as a hand line is.
std::string Hand() {
    return Utf8FromField(Field(DRENVIK_HAND));
}

// The "you wrote" row and the marks under it, a cell for each position of the sheet.
struct HandCells {
    std::vector<std::u16string> written;
    std::vector<std::u16string> marks;
};

// The hand is lined up with the whole result; cells are made for the first `shown` positions.
HandCells LineUp(const Worksheet& sheet, std::string_view hand, std::size_t shown) {
    const HandRow row = LineUpHand(sheet, CheckHand(sheet, hand));
    HandCells cells{std::vector<std::u16string>(shown), std::vector<std::u16string>(shown)};
    std::size_t letter = 0;
    auto extra = row.extra.begin(); // in order of the right letter, as the positions go
    for (std::size_t k = 0; k < shown; ++k) {
        if (!sheet.At(k).result) {
            continue;
        }
        std::string written;
        std::string marks;
        if (letter == 0) {
            written += row.beforeFirst;
            marks.append(row.beforeFirst.size(), '+');
        }
        written += row.written[letter];
        marks.append(row.written[letter].size(), row.slipped[letter] ? '^' : ' ');
        if (extra != row.extra.end() && extra->first == letter) {
            written += extra->second;
            marks.append(extra->second.size(), '+');
            ++extra;
        }
        marks.erase(marks.find_last_not_of(' ') + 1);
        cells.written[k] = FieldFromUtf8(written);
        cells.marks[k] = window::FieldFromText(marks);
        ++letter;
    }
    return cells;
}

std::u16string SheetJson(const Worksheet& sheet, std::optional<std::string_view> hand) {
    const std::size_t shown = std::min(sheet.Size(), kShownPositions);
    // The sheet of a long text ends a group after what it shows.
    const bool cut = sheet.Size() > shown;
    const Positions message = PositionsOf(Field(DRENVIK_MESSAGE), shown);
    const Positions key = PositionsOf(Field(DRENVIK_KEY), shown);
    const std::optional<HandCells> wrote =
        hand ? std::optional(LineUp(sheet, *hand, shown)) : std::nullopt;

    struct Row {
        std::string_view label;
        std::string_view part;
        std::vector<std::u16string> cells;
    };
    std::vector<Row> rows{{sheet.Encrypts() ? "message" : "cipher", "text", {}},
                          {"value", "text-value", {}},
                          {"key", "key", {}},
                          {"value", "key-value", {}},
                          {"result", "result", {}},
                          {"value", "result-value", {}}};
    if (wrote) {
        rows.push_back({"you wrote", "hand", {}});
        rows.push_back({"slips", "marks", {}});
    }
    // A printed sheet leaves the result to be worked by hand in these.
    rows.push_back({"result", "blank", std::vector<std::u16string>(shown)});
    rows.push_back({"value", "blank", std::vector<std::u16string>(shown)});
    const auto value = [](std::optional<int> v) {
        return v ? window::FieldFromText(std::to_string(*v)) : std::u16string();
    };
    for (std::size_t k = 0; k < shown; ++k) {
        const WorkPosition p = sheet.At(k);
        const bool typed = p.text == kForeignCharacter && k < sheet.PaddingFrom();
        rows[0].cells.push_back(typed && k < message.first.size()
                                    ? Cell(message.first[k])
                                    : std::u16string(1, static_cast<char16_t>(Shown(p.text))));
        rows[1].cells.push_back(value(p.textValue));
        std::u16string keyCell;
        if (p.key) {
            // The keystream's padding starts again from its first character (a key longer than
            // the sheet shows has none there).
            const std::size_t at = key.count == 0 ? 0 : k % key.count;
            keyCell = *p.key == kForeignCharacter && at < key.first.size()
                          ? Cell(key.first[at])
                          : std::u16string(1, static_cast<char16_t>(Shown(*p.key)));
        }
        rows[2].cells.push_back(keyCell);
        rows[3].cells.push_back(value(p.keyValue));
        rows[4].cells.push_back(std::u16string(1, static_cast<char16_t>(p.result.value_or('-'))));
        rows[5].cells.push_back(value(p.resultValue));
        if (wrote) {
            rows[6].cells.push_back(wrote->written[k]);
            rows[7].cells.push_back(wrote->marks[k]);
        }
    }

    Json json;
    json.Raw("{").Key("encrypts").Bool(sheet.Encrypts()).Raw(",");
    json.Key("shown").Number(shown).Raw(",");
    json.Key("paddingFrom").Number(sheet.PaddingFrom()).Raw(",");
    json.Key("groupSize").Number(kGroupSize).Raw(",").Key("part").Number(kPartPositions);
    json.Raw(",").Key("note").String(cut ? "The worksheet shows the first " +
                                               std::to_string(shown) + " positions."
                                         : std::string());
    json.Raw(",").Key("rows").Raw("[");
    for (std::size_t r = 0; r < rows.size(); ++r) {
        json.Raw(r == 0 ? "{" : ",{").Key("label").String(rows[r].label).Raw(",");
        json.Key("part").String(rows[r].part).Raw(",").Key("cells").Raw("[");
        for (std::size_t k = 0; k < rows[r].cells.size(); ++k) {
            json.Raw(k == 0 ? "" : ",").String(rows[r].cells[k]);
        }
        json.Raw("]}");
    }
    json.Raw("]}");
    return json.Take();
}

} // namespace
} // namespace drenvik::web

using namespace drenvik::web;

extern "C" {

DRENVIK_EXPORT(drenvik_field)
char16_t* drenvik_field(int32_t field, uint32_t units) {
    if (field < DRENVIK_MESSAGE || field > DRENVIK_HAND) {
        return nullptr;
    }
    std::u16string& text = Held().fields[static_cast<std::size_t>(field)];
    text.assign(units, u'\0');
    return text.data();
}

DRENVIK_EXPORT(drenvik_out)
const char16_t* drenvik_out(void) {
    return Held().out.data();
}

DRENVIK_EXPORT(drenvik_out_units)
uint32_t drenvik_out_units(void) {
    return static_cast<uint32_t>(Held().out.size());
}

DRENVIK_EXPORT(drenvik_forms)
void drenvik_forms(void) {
    Json json;
    json.Raw("{");
    PutForm(json, drenvik::window::MainForm());
    json.Raw(",");
    PutForm(json, drenvik::window::AboutForm());
    json.Raw(",");
    PutForm(json, kWork);
    json.Raw("}");
    Held().out = json.Take();
}

DRENVIK_EXPORT(drenvik_mend)
int32_t drenvik_mend(int32_t field, uint32_t cursor) {
    if (field < DRENVIK_MESSAGE || field > DRENVIK_HAND) {
        return -1;
    }
    auto mended =
        drenvik::window::WithoutLineBreaks(Field(static_cast<DrenvikField>(field)), cursor);
    if (!mended) {
        return -1;
    }
    Held().out = std::move(mended->text);
    return static_cast<int32_t>(mended->cursor);
}

DRENVIK_EXPORT(drenvik_run)
int32_t drenvik_run(int32_t operation) {
    const Operation op = operation == 1 ? Operation::Decrypt : Operation::Encrypt;
    auto result = drenvik::window::ButtonResult(op, Field(DRENVIK_MESSAGE), Field(DRENVIK_KEY));
    if (!result) {
        return 0;
    }
    Held().last = op;
    Held().out = std::move(*result);
    return 1;
}

DRENVIK_EXPORT(drenvik_check)
int32_t drenvik_check(void) {
    const std::optional<drenvik::Worksheet> sheet = SheetOfLast();
    if (!sheet) {
        return -1;
    }
    // The browser wraps the lines to the page's width.
    const drenvik::CheckReport report =
        drenvik::ReportCheck(*sheet, Hand(), kReportHead, std::numeric_limits<std::size_t>::max());
    Held().out = FieldFromUtf8(report.text);
    return report.agrees ? 1 : 0;
}

DRENVIK_EXPORT(drenvik_clear)
void drenvik_clear(void) {
    State& state = Held();
    for (std::u16string* text :
         {&state.fields[0], &state.fields[1], &state.fields[2], &state.out}) {
        std::fill(text->begin(), text->end(), u'\0');
        text->clear();
    }
    state.last = Operation::Encrypt;
}

DRENVIK_EXPORT(drenvik_worksheet)
int32_t drenvik_worksheet(int32_t checked) {
    // The hand is lined up with the whole result; without it the shown start is enough.
    const std::optional<drenvik::Worksheet> sheet =
        checked != 0 ? SheetOfLast() : SheetOfLast(kShownPositions);
    if (!sheet) {
        return 0;
    }
    const std::string hand = Hand();
    Held().out =
        SheetJson(*sheet, checked != 0 ? std::optional<std::string_view>(hand) : std::nullopt);
    return 1;
}
}
