/*
 * Compares a hand-worked result with the worksheet's own, and tells the outcome as report text or
 * as a row of cells to set beside the right letters. Both start from a HandCheck: the prepared
 * hand letters, with a list of slips, or no list where the two are too far apart to explain. An
 * empty list means agreement, a missing one makes the report and the row fall back to comparing
 * letter by letter. Report lines go through one batching buffer, and a refusal by the receiver
 * travels back up as false, then as an empty optional.
 */
#include "drenvik/check.h"

#include "drenvik/cipher.h"
#include "drenvik/quoted.h"

#include <algorithm>

namespace drenvik {
namespace {

// A threshold, not a cap: a batch is handed on after the line that reaches it, so it can be longer
// by part of that line.
constexpr std::size_t kBatch = std::size_t{64} << 10;

// Gathers whole lines and hands them on a batch at a time; false once `report` refused one.
class Batches {
public:
    // Keeps a reference, so the function passed in must outlive this object.
    explicit Batches(const std::function<bool(std::string_view)>& report) : report_(report) {}

    // True may only mean that the line was gathered: without a last Flush the lines still held
    // would never reach `report`.
    bool Add(std::string_view line) {
        lines_.append(line).append(1, '\n');
        return lines_.size() < kBatch || Flush();
    }
    // With nothing gathered `report` is not called. The lines are dropped even when refused, so a
    // refused batch is not offered twice.
    bool Flush() {
        const bool written = lines_.empty() || report_(lines_);
        lines_.clear();
        return written;
    }

private:
    const std::function<bool(std::string_view)>& report_;
    std::string lines_;
};

// Columns a piece of UTF-8 takes, one a character.
std::size_t Columns(std::string_view text) {
    // Bytes of the form 10xxxxxx continue a character and are skipped, so a two-byte letter such
    // as "é" counts once.
    return static_cast<std::size_t>(
        std::count_if(text.begin(), text.end(), [](char ch) { return (ch & 0xC0) != 0x80; }));
}

// A slip's pieces as report lines: indented by two, continued by four, broken between pieces
// where the next would pass the width.
bool AddWrapped(std::vector<std::string> parts, std::size_t width, Batches& out) {
    // Words where the place and what happened there do not fit on a line by themselves.
    if (!parts.empty() && 2 + Columns(parts.front()) > width) {
        // Only the first piece is split into words; a later piece wider than the line stays whole
        // on a line of its own.
        std::vector<std::string> words;
        std::string_view prose = parts.front();
        for (std::size_t space; (space = prose.find(' ')) != std::string_view::npos;
             prose.remove_prefix(space + 1)) {
            words.emplace_back(prose.substr(0, space));
        }
        // The last word has no space after it, so the loop leaves it over.
        words.emplace_back(prose);
        // `prose` views this string, so the words have to be copied out before it is erased.
        parts.erase(parts.begin());
        parts.insert(parts.begin(), words.begin(), words.end());
    }
    std::string line = "  ";
    for (std::size_t k = 0; k < parts.size(); ++k) {
        // The 1 is the joining space. At width 10, a line of 5 columns takes a piece of 4 (5 + 1 +
        // 4 = 10) but not one of 5.
        if (k > 0 && Columns(line) + 1 + Columns(parts[k]) > width) {
            if (!out.Add(line)) {
                return false;
            }
            // Three spaces: the joining space added below makes the fourth.
            line = "   ";
        }
        if (k > 0) {
            line += ' ';
        }
        line += parts[k];
    }
    return out.Add(line);
}

// A hand character as the report names it: a letter as it is, anything else quoted as written.
std::string Named(const HandLetters& hand, std::size_t at) {
    const char text = hand.letters[at];
    if (LetterValue(text)) {
        return std::string(1, text);
    }
    // The binary search needs `nonLetters` in ascending order of `at`. Its entry holds the bytes
    // as written, while `letters` has a single char for that place.
    const auto found =
        std::lower_bound(hand.nonLetters.begin(), hand.nonLetters.end(), at,
                         [](const HandCharacter& c, std::size_t place) { return c.at < place; });
    return Quoted(found != hand.nonLetters.end() && found->at == at ? std::string_view(found->bytes)
                                                                    : std::string_view(&text, 1));
}

// Pairs the nth hand letter with the nth letter of the result, with no attempt to realign, so one
// letter left out can make every later one differ. The lengths are compared after the loop, once
// all the result's letters are counted.
bool LetterByLetter(const Worksheet& sheet, const HandLetters& hand, std::size_t width,
                    Batches& out) {
    const bool encrypts = sheet.Encrypts();
    const std::string_view wrote = hand.letters;
    std::size_t letters = 0;
    for (std::size_t k = 0; k < sheet.Size(); ++k) {
        const WorkPosition p = sheet.At(k);
        // Positions without a result letter take no hand letter, so `letters` falls behind `k`
        // here.
        if (!p.result) {
            continue;
        }
        if (letters < wrote.size() && wrote[letters] != *p.result) {
            if (!AddWrapped({LetterPlace(encrypts, letters) + ": you wrote " +
                                 Named(hand, letters) + ", it is " + std::string(1, *p.result) +
                                 ":",
                             WrittenSum(encrypts, p)},
                            width, out)) {
                return false;
            }
        }
        ++letters;
    }
    const std::string counts =
        "you wrote " + std::to_string(wrote.size()) + ", it has " + std::to_string(letters);
    if (wrote.size() < letters) {
        return out.Add("  from " + LetterPlace(encrypts, wrote.size()) + " on: nothing written (" +
                       counts + ")");
    }
    if (wrote.size() > letters) {
        // With no result letters, `letters - 1` would wrap round, hence the separate wording.
        return out.Add("  " +
                       (letters == 0 ? std::string("where there is no letter")
                                     : "past " + LetterPlace(encrypts, letters - 1)) +
                       ": " + Counted(wrote.size() - letters, "letter", "letters") + " too many (" +
                       counts + ")");
    }
    return true;
}

} // namespace

HandCheck CheckHand(const Worksheet& sheet, std::string_view hand) {
    HandCheck found{PrepareHand(hand), std::nullopt};
    found.slips = FindSlips(sheet, found.hand.letters);
    return found;
}

// True where the hand agrees, false where it differs or there is no hand line, and nothing where
// `report` refused some of the text.
std::optional<bool> ReportCheck(const Worksheet& sheet, std::optional<std::string_view> hand,
                                std::string_view head,
                                const std::function<bool(std::string_view)>& report,
                                std::size_t width) {
    if (!hand) {
        return report(std::string(head) +
                      "nothing to check against: there is no hand line for it\n")
                   ? std::optional(false)
                   : std::nullopt;
    }
    const HandCheck found = CheckHand(sheet, *hand);
    const HandLetters& wrote = found.hand;
    Batches out(report);
    const std::size_t letters =
        found.slips ? 0 : CountLetterByLetter(sheet.Letters(), wrote.letters);
    // A missing slip list is not agreement; only a list that is there and empty is. An empty hand
    // line for an empty result can therefore still agree.
    const bool agrees = found.slips && found.slips->empty();
    bool written = true;
    if (wrote.letters.empty() && !agrees) {
        written = out.Add(std::string(head) + "nothing written, the result has " +
                          Counted(sheet.Letters().size(), "letter", "letters"));
        return written && out.Flush() ? std::optional(false) : std::nullopt;
    }
    std::string count = "agrees";
    if (!agrees) {
        count = found.slips ? Counted(found.slips->size(), "slip", "slips")
                            : Counted(letters, "letter differs", "letters differ");
    }
    written = out.Add(std::string(head) + count);
    // Said once for the line: what stood between letters takes no place.
    if (written && !wrote.separators.empty()) {
        // This does not touch `agrees`: a line can agree and still carry the note.
        const Strangers strangers = FindStrangers(wrote.separators);
        written =
            out.Add("  you wrote " + NamedStrangers(strangers) +
                    (strangers.count == 1 ? ", which is no letter" : ", which are no letters"));
    }
    if (written && found.slips) {
        for (const Slip& slip : *found.slips) {
            if (!AddWrapped(DescribeSlipParts(sheet, slip, wrote), width, out)) {
                return std::nullopt;
            }
        }
    } else if (written) {
        written = out.Add("  too many slips to explain one by one, so letter by letter:") &&
                  LetterByLetter(sheet, wrote, width, out);
    }
    if (!written || !out.Flush()) {
        return std::nullopt;
    }
    return agrees;
}

CheckReport ReportCheck(const Worksheet& sheet, std::optional<std::string_view> hand,
                        std::string_view head, std::size_t width) {
    CheckReport check{false, {}};
    // An empty optional comes only from a refusal, and this receiver always returns true, so there
    // is a value to dereference.
    check.agrees = *ReportCheck(
        sheet, hand, head,
        [&check](std::string_view part) {
            check.text += part;
            return true;
        },
        width);
    return check;
}

std::string OnlyInHandFile(std::size_t first, std::size_t count) {
    const std::string lines =
        count == 1 ? "line " + std::to_string(first)
                   : "lines " + std::to_string(first) + " to " + std::to_string(first + count - 1);
    return lines + ": only in the hand file\n";
}

std::string ResultOfAnother(std::string_view head, std::size_t handLine, std::size_t inputLine) {
    return std::string(head) + "your line " + std::to_string(handLine) + " is the result of line " +
           std::to_string(inputLine) + "\n";
}

// Walks the right letters with `i` and the hand letters with `j`, moving them together or apart as
// each slip demands. Cells start as "-" and unslipped, so a right letter nobody wrote keeps its
// dash.
HandRow LineUpHand(const Worksheet& sheet, const HandCheck& check) {
    const std::string right = sheet.Letters();
    const HandLetters& hand = check.hand;
    HandRow row{std::vector<std::string>(right.size(), "-"),
                std::vector<bool>(right.size(), false),
                {},
                {}};
    std::size_t nonLetter = 0; // the next of hand.nonLetters
    // The cursor into `nonLetters` only moves forward, so `j` must not go down from one call to
    // the next.
    const auto cell = [&](std::size_t j) {
        while (nonLetter < hand.nonLetters.size() && hand.nonLetters[nonLetter].at < j) {
            ++nonLetter;
        }
        if (nonLetter < hand.nonLetters.size() && hand.nonLetters[nonLetter].at == j) {
            return ShownInCell(hand.nonLetters[nonLetter].bytes);
        }
        return std::string(1, hand.letters[j]);
    };
    std::size_t i = 0;
    std::size_t j = 0;
    const auto take = [&](std::size_t until, bool slipped) {
        for (; i < until; ++i, ++j) {
            row.written[i] = cell(j);
            row.slipped[i] = slipped;
        }
    };
    const auto extra = [&](std::size_t count) {
        if (count == 0) {
            return;
        }
        // Letters too many hang on the right letter before them, by its index, or on the row's
        // start if there is none.
        std::string& shown = i == 0 ? row.beforeFirst : row.extra.emplace_back(i - 1, "").second;
        for (; count > 0; --count, ++j) {
            shown += cell(j);
        }
    };
    if (!check.slips) {
        // Compared letter by letter: what is left over is too many, or left out.
        const std::size_t both = std::min(right.size(), hand.letters.size());
        for (std::size_t k = 0; k < both; ++k) {
            row.written[k] = cell(k);
            row.slipped[k] = hand.letters[k] != right[k];
        }
        // Set before `extra`, which reads both. For right "ABC" and hand "ABCDE" both become 3,
        // and "DE" is attached to index 2.
        i = j = both;
        extra(hand.letters.size() - both);
        for (std::size_t k = both; k < right.size(); ++k) {
            row.slipped[k] = true;
        }
        return row;
    }
    for (const Slip& slip : *check.slips) {
        // The letters between two slips agree. This needs the slips in order of `first`, since `i`
        // never goes back.
        take(slip.first, false);
        switch (slip.kind) {
        case SlipKind::Extra:
            extra(slip.letters.size());
            break;
        case SlipKind::Number:
            // Both characters share the one letter's cell, so `i` moves by one and `j` by the
            // length of what was written.
            row.written[i] = slip.letters;
            row.slipped[i] = true;
            ++i;
            j += slip.letters.size();
            break;
        case SlipKind::LeftOut:
        case SlipKind::PaddingLeftOut:
        case SlipKind::KeyNotPadded:
            // `j` stays put. With right "ABCD" and hand "ABD", C keeps its dash and D is then
            // taken from hand index 2.
            for (; i <= slip.last; ++i) {
                row.slipped[i] = true;
            }
            break;
        case SlipKind::Wrong:
        case SlipKind::Swapped:
        case SlipKind::KeyOutOfStep:
        case SlipKind::WrongDirection:
        case SlipKind::OneOff:
        case SlipKind::KeyPaddedWithX:
            // These slips cover as many hand letters as right ones, so both indexes advance
            // together; `last` is inclusive, hence the 1.
            take(slip.last + 1, true);
            break;
        }
    }
    take(right.size(), false);
    return row;
}

} // namespace drenvik
