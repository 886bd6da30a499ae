#include "drenvik/slips.h"

#include "drenvik/cipher.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>

namespace drenvik {
namespace {

constexpr std::size_t kNone = std::numeric_limits<std::size_t>::max();

// LetterValue for every byte, 0 for none: the alignment asks for values millions of times.
constexpr std::array<std::uint8_t, 256> kValues = [] {
    std::array<std::uint8_t, 256> table{};
    for (std::size_t b = 0; b < table.size(); ++b) {
        table[b] = static_cast<std::uint8_t>(LetterValue(static_cast<char>(b)).value_or(0));
    }
    return table;
}();

// The result letter of every pair of values, both ways; the sums go through the named steps.
using Sums = std::array<std::array<char, 27>, 27>;
constexpr Sums SumsOf(int (*combine)(int, int)) {
    Sums sums{};
    for (int a = 1; a <= 26; ++a) {
        for (int b = 1; b <= 26; ++b) {
            sums.at(static_cast<std::size_t>(a)).at(static_cast<std::size_t>(b)) =
                *ValueLetter(combine(a, b));
        }
    }
    return sums;
}
constexpr Sums kAdded = SumsOf(CombineEncrypt);
constexpr Sums kSubtracted = SumsOf(CombineDecrypt);

int Value(char ch) {
    return kValues[static_cast<unsigned char>(ch)];
}

char Combined(bool add, int a, int b) {
    return (add ? kAdded : kSubtracted)[static_cast<std::size_t>(a)][static_cast<std::size_t>(b)];
}

// A cause that may explain a run of slips: the key letter taken `step` positions away, or, with
// step 0, the key combined the other way.
struct Cause {
    SlipKind kind;
    int step;
};
constexpr std::array<Cause, 5> kRunCauses{{{SlipKind::KeyOutOfStep, 1},
                                           {SlipKind::KeyOutOfStep, -1},
                                           {SlipKind::KeyOutOfStep, 2},
                                           {SlipKind::KeyOutOfStep, -2},
                                           {SlipKind::WrongDirection, 0}}};
constexpr Cause kNextKey{SlipKind::KeyOutOfStep, 1};
constexpr Cause kPreviousKey{SlipKind::KeyOutOfStep, -1};
constexpr Cause kOtherWay{SlipKind::WrongDirection, 0};

// The sheet's result row with what the alignment asks of it: its letters in one string, and the
// worksheet position of each, kept as the few positions that have no result letter.
class Result {
public:
    explicit Result(const Worksheet& sheet)
        : text_(sheet.Text()), key_(sheet.Key()), encrypts_(sheet.Encrypts()) {
        letters_.reserve(text_.size());
        for (std::size_t k = 0; k < text_.size(); ++k) {
            const int a = Value(text_[k]);
            const int b = k < key_.size() ? Value(key_[k]) : 0;
            if (a == 0 || b == 0) {
                skipped_.push_back(k);
            } else {
                letters_ += Combined(encrypts_, a, b);
            }
        }
    }

    [[nodiscard]] const std::string& Letters() const { return letters_; }

    // The skipped positions before letter i's are those whose own index, less the number of
    // skipped ones before them, is at most i.
    [[nodiscard]] std::size_t Position(std::size_t i) const {
        if (i >= letters_.size()) {
            return text_.size();
        }
        std::size_t low = 0;
        std::size_t high = skipped_.size();
        while (low < high) {
            const std::size_t mid = low + (high - low) / 2;
            if (skipped_[mid] - mid <= i) {
                low = mid + 1;
            } else {
                high = mid;
            }
        }
        return i + low;
    }

    // The next position after k that has a result letter.
    [[nodiscard]] std::size_t NextPosition(std::size_t k) const {
        do {
            ++k;
        } while (k < text_.size() &&
                 (Value(text_[k]) == 0 || k >= key_.size() || Value(key_[k]) == 0));
        return k;
    }

    // The letter position k would have if worked with this cause; none where the key has no
    // letter there.
    [[nodiscard]] std::optional<char> Predicted(std::size_t k, Cause cause) const {
        const auto from = static_cast<std::ptrdiff_t>(k) + cause.step;
        if (from < 0 || static_cast<std::size_t>(from) >= key_.size()) {
            return std::nullopt;
        }
        const int a = Value(text_[k]);
        const int b = Value(key_[static_cast<std::size_t>(from)]);
        if (b == 0) {
            return std::nullopt;
        }
        const bool add = (cause.kind == SlipKind::WrongDirection) != encrypts_;
        return Combined(add, a, b);
    }

private:
    std::string_view text_;
    std::string_view key_;
    bool encrypts_;
    std::string letters_;
    std::vector<std::size_t> skipped_;
};

// How far a run with one cause goes from right letter i and hand letter j, and how many of the
// letters in it are slips.
struct Extent {
    std::size_t length = 0;
    std::size_t slips = 0;
};

// k is the position of right letter i.
Extent Extend(const Result& result, std::string_view hand, std::size_t i, std::size_t j,
              std::size_t k, Cause cause) {
    const std::string& right = result.Letters();
    Extent extent;
    while (i + extent.length < right.size() && j + extent.length < hand.size()) {
        const char wrote = hand[j + extent.length];
        if (result.Predicted(k, cause) != wrote) {
            break;
        }
        if (wrote != right[i + extent.length]) {
            ++extent.slips;
        }
        ++extent.length;
        k = result.NextPosition(k);
    }
    return extent;
}

constexpr std::size_t kRunSlips = 3;

// The steps of an alignment, in order of preference where two reach as far at the same cost.
enum class Step : std::uint8_t { Start, Wrong, Swapped, Run, LeftOut, Extra, Padding };

// One step of a path, shared by every path that runs through it: the steps of the cheapest paths
// so far form a tree whose unshared branches are freed as soon as no path uses them, so memory
// follows the slips, not the length of the line.
struct Node {
    std::size_t i;
    std::size_t j;
    std::uint32_t parent;
    std::uint32_t refs;
    Step step;
    std::uint8_t cause;
};

constexpr std::uint32_t kNoNode = std::numeric_limits<std::uint32_t>::max();

class Paths {
public:
    std::uint32_t Add(Step step, std::uint8_t cause, std::size_t i, std::size_t j,
                      std::uint32_t parent) {
        if (parent != kNoNode) {
            ++nodes_[parent].refs;
        }
        const Node node{i, j, parent, 1, step, cause};
        if (free_.empty()) {
            nodes_.push_back(node);
            return static_cast<std::uint32_t>(nodes_.size() - 1);
        }
        const std::uint32_t index = free_.back();
        free_.pop_back();
        nodes_[index] = node;
        return index;
    }

    void Release(std::uint32_t index) {
        while (index != kNoNode && --nodes_[index].refs == 0) {
            free_.push_back(index);
            index = nodes_[index].parent;
        }
    }

    // The steps from the start to this node, the start left out.
    [[nodiscard]] std::vector<Node> Path(std::uint32_t index) const {
        std::vector<Node> path;
        for (; index != kNoNode; index = nodes_[index].parent) {
            if (nodes_[index].step != Step::Start) {
                path.push_back(nodes_[index]);
            }
        }
        std::reverse(path.begin(), path.end());
        return path;
    }

private:
    std::vector<Node> nodes_;
    std::vector<std::uint32_t> free_;
};

// The furthest right letter a path of some cost reaches on one diagonal (hand index less right
// index), with the left-out and extra letters it took: the fewer the better at the same reach.
struct Cell {
    std::size_t reach = kNone;
    std::size_t indels = 0;
    std::uint32_t node = kNoNode;
};

struct Level {
    std::ptrdiff_t low = 0; // the diagonal of cells[0]
    std::vector<Cell> cells;

    [[nodiscard]] const Cell* At(std::ptrdiff_t d) const {
        if (d < low || d >= low + static_cast<std::ptrdiff_t>(cells.size())) {
            return nullptr;
        }
        const Cell& cell = cells[static_cast<std::size_t>(d - low)];
        return cell.reach == kNone ? nullptr : &cell;
    }
};

// A path that lags the best of its cost by more than kLag letters on both strings, or strays more
// than kBand letters left out or extra from it, is given up: catching up would take more slips
// than it saved. Lines shorter than kBand are aligned exactly, and the band keeps a hand result
// that has nothing to do with the line from costing its length squared.
constexpr std::ptrdiff_t kLag = 128;
constexpr std::ptrdiff_t kBand = 32;

// Fewest slips by furthest reach per cost and diagonal (Ukkonen, Myers): each cost's cells come
// from the cost before, and between slips a path slides along letters that agree, so a few slips
// cost a few cells and one pass over the line.
class Aligner {
public:
    Aligner(const Worksheet& sheet, const Result& result, std::string_view hand)
        : result_(result), right_(result.Letters()), hand_(hand) {
        const std::size_t padding = sheet.PaddingFrom();
        padStart_ = kNone;
        if (sheet.Encrypts() && padding < sheet.Size()) {
            // The right letter the padding starts at; none when no padding position has one.
            const std::size_t first = FirstLetterFrom(padding);
            if (first < right_.size()) {
                padStart_ = first;
            }
        }
    }

    // The path's last node and its cost, or none past the limit.
    std::optional<std::vector<Node>> Run(std::size_t limit) {
        const auto n = static_cast<std::ptrdiff_t>(right_.size());
        const auto m = static_cast<std::ptrdiff_t>(hand_.size());
        const std::size_t apart = static_cast<std::size_t>(n > m ? n - m : m - n);
        if (apart > limit) {
            return std::nullopt;
        }
        Level level;
        level.low = 0;
        level.cells.push_back({Slide(0, 0), 0, paths_.Add(Step::Start, 0, 0, 0, kNoNode)});
        for (std::size_t cost = 0;; ++cost) {
            if (const Cell* done = level.At(m - n); done && done->reach == right_.size()) {
                return paths_.Path(done->node);
            }
            if (padStart_ != kNone) {
                const auto d = m - static_cast<std::ptrdiff_t>(padStart_);
                if (const Cell* cell = level.At(d); cell && cell->reach == padStart_) {
                    if (cost + 1 > limit) {
                        return std::nullopt;
                    }
                    const std::uint32_t node =
                        paths_.Add(Step::Padding, 0, padStart_, hand_.size(), cell->node);
                    return paths_.Path(node);
                }
            }
            if (cost == limit) {
                return std::nullopt;
            }
            Level next = Next(level);
            for (const Cell& cell : level.cells) {
                if (cell.reach != kNone) {
                    paths_.Release(cell.node);
                }
            }
            level = std::move(next);
        }
    }

private:
    struct Candidate {
        std::size_t start;
        std::size_t indels;
        Step step;
        std::uint8_t cause;
        std::size_t i; // where the step starts
        std::size_t j;
        std::uint32_t parent;
    };

    [[nodiscard]] std::size_t FirstLetterFrom(std::size_t position) const {
        // The right letters before a position are the positions before it less the skipped ones.
        std::size_t low = 0;
        std::size_t high = right_.size();
        while (low < high) {
            const std::size_t mid = low + (high - low) / 2;
            if (result_.Position(mid) < position) {
                low = mid + 1;
            } else {
                high = mid;
            }
        }
        return low;
    }

    [[nodiscard]] std::size_t Slide(std::size_t i, std::ptrdiff_t d) const {
        return SlideTo(i, d, right_.size());
    }

    // Slides no further than stop.
    [[nodiscard]] std::size_t SlideTo(std::size_t i, std::ptrdiff_t d, std::size_t stop) const {
        std::size_t j = static_cast<std::size_t>(static_cast<std::ptrdiff_t>(i) + d);
        while (i < stop && j < hand_.size() && right_[i] == hand_[j]) {
            ++i;
            ++j;
        }
        return i;
    }

    Level Next(const Level& level) {
        const auto n = static_cast<std::ptrdiff_t>(right_.size());
        const auto m = static_cast<std::ptrdiff_t>(hand_.size());
        const std::ptrdiff_t low = std::max(level.low - 1, -n);
        const std::ptrdiff_t high =
            std::min(level.low + static_cast<std::ptrdiff_t>(level.cells.size()), m);
        Level next;
        next.low = low;
        next.cells.resize(static_cast<std::size_t>(high - low + 1));
        std::ptrdiff_t best = std::numeric_limits<std::ptrdiff_t>::min();
        std::ptrdiff_t leader = 0;
        for (std::ptrdiff_t d = low; d <= high; ++d) {
            Cell& cell = next.cells[static_cast<std::size_t>(d - low)];
            cell = Best(level, d);
            if (cell.reach != kNone && Progress(cell.reach, d) > best) {
                best = Progress(cell.reach, d);
                leader = d;
            }
        }
        // Drop the paths that lag or stray too far, then the dead cells at either end.
        for (std::ptrdiff_t d = low; d <= high; ++d) {
            Cell& cell = next.cells[static_cast<std::size_t>(d - low)];
            if (cell.reach != kNone && (Progress(cell.reach, d) + 2 * kLag < best ||
                                        d < leader - kBand || d > leader + kBand)) {
                paths_.Release(cell.node);
                cell = Cell{};
            }
        }
        const auto alive = [](const Cell& cell) { return cell.reach != kNone; };
        const auto first = std::find_if(next.cells.begin(), next.cells.end(), alive);
        const auto last = std::find_if(next.cells.rbegin(), next.cells.rend(), alive).base();
        next.low += first - next.cells.begin();
        next.cells = std::vector<Cell>(first, last);
        return next;
    }

    // Letters of both strings covered: the measure by which paths of one cost are compared.
    static std::ptrdiff_t Progress(std::size_t reach, std::ptrdiff_t d) {
        return 2 * static_cast<std::ptrdiff_t>(reach) + d;
    }

    Cell Best(const Level& level, std::ptrdiff_t d) {
        std::array<Candidate, 9> candidates{};
        std::size_t count = 0;
        const auto add = [&](const Candidate& c) { candidates.at(count++) = c; };

        if (const Cell* same = level.At(d)) {
            const std::size_t i = same->reach;
            const auto j = static_cast<std::size_t>(static_cast<std::ptrdiff_t>(i) + d);
            if (i < right_.size() && j < hand_.size()) {
                add({i + 1, same->indels, Step::Wrong, 0, i, j, same->node});
                if (i + 1 < right_.size() && j + 1 < hand_.size() && right_[i] != right_[i + 1] &&
                    right_[i] == hand_[j + 1] && right_[i + 1] == hand_[j]) {
                    add({i + 2, same->indels, Step::Swapped, 0, i, j, same->node});
                }
                const std::size_t k = result_.Position(i);
                for (std::size_t c = 0; c < kRunCauses.size(); ++c) {
                    const Extent run = Extend(result_, hand_, i, j, k, kRunCauses.at(c));
                    if (run.slips >= kRunSlips) {
                        add({i + run.length, same->indels, Step::Run, static_cast<std::uint8_t>(c),
                             i, j, same->node});
                    }
                }
            }
        }
        if (const Cell* above = level.At(d + 1); above && above->reach < right_.size()) {
            const std::size_t i = above->reach;
            const auto j = static_cast<std::size_t>(static_cast<std::ptrdiff_t>(i) + d + 1);
            add({i + 1, above->indels + 1, Step::LeftOut, 0, i, j, above->node});
        }
        if (const Cell* below = level.At(d - 1)) {
            const std::size_t i = below->reach;
            const auto j = static_cast<std::size_t>(static_cast<std::ptrdiff_t>(i) + d - 1);
            if (j < hand_.size()) {
                add({i, below->indels + 1, Step::Extra, 0, i, j, below->node});
            }
        }
        if (count == 0) {
            return {};
        }

        // Sliding is monotone: from the furthest start a slide reaches furthest, and a nearer
        // start reaches as far exactly when it slides up to that start.
        std::size_t furthest = 0;
        for (std::size_t c = 0; c < count; ++c) {
            furthest = std::max(furthest, candidates.at(c).start);
        }
        const std::size_t reach = Slide(furthest, d);
        const Candidate* chosen = nullptr;
        for (std::size_t c = 0; c < count; ++c) {
            const Candidate& candidate = candidates.at(c);
            if (SlideTo(candidate.start, d, furthest) != furthest) {
                continue;
            }
            if (chosen == nullptr || candidate.indels < chosen->indels ||
                (candidate.indels == chosen->indels && candidate.step < chosen->step)) {
                chosen = &candidate;
            }
        }
        return {reach, chosen->indels,
                paths_.Add(chosen->step, chosen->cause, chosen->i, chosen->j, chosen->parent)};
    }

    const Result& result_;
    const std::string& right_;
    std::string_view hand_;
    std::size_t padStart_;
    Paths paths_;
};

// The single causes that fit a wrong letter; a hint only when exactly one does.
std::optional<Hint> HintFor(const Worksheet& sheet, const Result& result, std::size_t position,
                            char right, char wrote) {
    const int r = Value(right);
    const int w = Value(wrote);
    const std::array<std::pair<Hint, bool>, 6> fits{{
        {Hint::OneTooMany, w == r % 26 + 1},
        {Hint::OneTooFew, w % 26 + 1 == r},
        {Hint::NextKey, result.Predicted(position, kNextKey) == wrote},
        {Hint::PreviousKey, result.Predicted(position, kPreviousKey) == wrote},
        {Hint::WrongDirection, result.Predicted(position, kOtherWay) == wrote},
        {Hint::Padding, sheet.Encrypts() && position >= sheet.PaddingFrom()},
    }};
    std::optional<Hint> hint;
    for (const auto& [which, fit] : fits) {
        if (fit) {
            if (hint) {
                return std::nullopt;
            }
            hint = which;
        }
    }
    return hint;
}

std::vector<Slip> SlipsOf(const Worksheet& sheet, const Result& result, std::string_view hand,
                          const std::vector<Node>& path) {
    const std::string& right = result.Letters();
    std::vector<Slip> slips;
    slips.reserve(path.size());
    for (const Node& node : path) {
        const std::size_t i = node.i;
        const std::size_t j = node.j;
        const std::size_t position = result.Position(i);
        Slip slip{SlipKind::Wrong, i, i, j, position, position};
        switch (node.step) {
        case Step::Start:
            break;
        case Step::Wrong:
            slip.wrote = hand[j];
            slip.hint = HintFor(sheet, result, position, right[i], hand[j]);
            break;
        case Step::Swapped:
            slip.kind = SlipKind::Swapped;
            slip.last = i + 1;
            slip.lastPosition = result.Position(i + 1);
            break;
        case Step::Run: {
            const Cause cause = kRunCauses.at(node.cause);
            const Extent run = Extend(result, hand, i, j, position, cause);
            std::size_t last = i;
            for (std::size_t k = i; k < i + run.length; ++k) {
                if (hand[j + k - i] != right[k]) {
                    last = k;
                }
            }
            slip.kind = cause.kind;
            slip.step = cause.step;
            slip.last = last;
            slip.lastPosition = result.Position(last);
            break;
        }
        case Step::LeftOut:
            slip.kind = SlipKind::LeftOut;
            break;
        case Step::Extra:
            slip.kind = SlipKind::Extra;
            slip.wrote = hand[j];
            break;
        case Step::Padding:
            slip.kind = SlipKind::PaddingLeftOut;
            slip.last = right.size() - 1;
            slip.lastPosition = result.Position(right.size() - 1);
            break;
        }
        slips.push_back(slip);
    }
    return slips;
}

std::string GroupPart(std::size_t letter) {
    return "group " + std::to_string(letter / kGroupSize + 1);
}

// Two letters in a row, or a stretch: "group 2, letters 3 and 4", "letters 1 to 9", "group 2,
// letter 1 to group 4, letter 5".
std::string Stretch(bool grouped, std::size_t first, std::size_t last, std::string_view joint) {
    if (first == last) {
        return LetterPlace(grouped, first);
    }
    std::string text;
    std::size_t from = first + 1;
    std::size_t to = last + 1;
    if (grouped) {
        if (first / kGroupSize != last / kGroupSize) {
            return LetterPlace(grouped, first)
                .append(" ")
                .append(joint)
                .append(" ")
                .append(LetterPlace(grouped, last));
        }
        text = GroupPart(first).append(", ");
        from = first % kGroupSize + 1;
        to = last % kGroupSize + 1;
    }
    return text.append("letters ")
        .append(std::to_string(from))
        .append(" ")
        .append(joint)
        .append(" ")
        .append(std::to_string(to));
}

std::string Term(char letter, int value) {
    return std::string(1, letter) + " (" + std::to_string(value) + ")";
}

// The sum up to its value, without the letter: "T (20) + V (22) = 42 - 26 = 16". The step back
// into 1..26 is read off the result, not worked out again.
std::string SumToValue(bool encrypts, const WorkPosition& p) {
    const int a = *p.textValue;
    const int b = *p.keyValue;
    const int c = *p.resultValue;
    std::string sum = Term(p.text, a);
    if (encrypts) {
        sum += " + " + Term(*p.key, b) + " = " + std::to_string(a + b);
        if (a + b != c) {
            sum += " - " + std::to_string(a + b - c) + " = " + std::to_string(c);
        }
    } else {
        sum += " - " + Term(*p.key, b);
        if (a - b != c) {
            sum += " + " + std::to_string(c - (a - b));
        }
        sum += " = " + std::to_string(c);
    }
    return sum;
}

std::string HintText(const Worksheet& sheet, const Slip& slip) {
    switch (*slip.hint) {
    case Hint::OneTooMany:
        return "one too many";
    case Hint::OneTooFew:
        return "one too few";
    case Hint::NextKey:
        return "with the key letter of the next position, " +
               std::string(1, *sheet.At(slip.position + 1).key);
    case Hint::PreviousKey:
        return "with the key letter of the previous position, " +
               std::string(1, *sheet.At(slip.position - 1).key);
    case Hint::WrongDirection:
        return sheet.Encrypts() ? "subtracted instead of added" : "added instead of subtracted";
    case Hint::Padding:
        return "a padding X";
    }
    return {};
}

std::string StepText(int step) {
    const int places = step < 0 ? -step : step;
    std::string text = "you used the key ";
    text += places == 1 ? "one letter " : "two letters ";
    text += step > 0 ? "late" : "early";
    text += " (each sum took the key letter ";
    switch (step) {
    case 1:
        return text + "of the next position)";
    case -1:
        return text + "of the previous position)";
    case 2:
        return text + "two positions on)";
    default:
        return text + "two positions back)";
    }
}

} // namespace

HandLetters PrepareHand(std::string_view handText) {
    HandLetters hand;
    const std::string prepared = PrepareText(handText);
    hand.letters.reserve(prepared.size());
    std::size_t at = 0; // where in handText the prepared character came from
    for (const char ch : prepared) {
        while (handText[at] == ' ') {
            ++at;
        }
        if (Value(ch) != 0) {
            hand.letters += ch;
        } else {
            hand.nonLetters.push_back(at);
        }
        ++at;
    }
    return hand;
}

std::optional<std::vector<Slip>> FindSlips(const Worksheet& sheet, std::string_view hand) {
    const Result result(sheet);
    Aligner aligner(sheet, result, hand);
    const std::optional<std::vector<Node>> path = aligner.Run(SlipLimit(result.Letters().size()));
    if (!path) {
        return std::nullopt;
    }
    return SlipsOf(sheet, result, hand, *path);
}

std::string ApplySlips(const Worksheet& sheet, const std::vector<Slip>& slips) {
    const Result result(sheet);
    const std::string& right = result.Letters();
    std::string wrote;
    std::size_t i = 0;
    for (const Slip& slip : slips) {
        wrote.append(right, i, slip.first - i);
        i = slip.first;
        switch (slip.kind) {
        case SlipKind::Wrong:
            wrote += slip.wrote;
            ++i;
            break;
        case SlipKind::LeftOut:
            ++i;
            break;
        case SlipKind::Extra:
            wrote += slip.wrote;
            break;
        case SlipKind::Swapped:
            wrote += right[i + 1];
            wrote += right[i];
            i += 2;
            break;
        case SlipKind::KeyOutOfStep:
        case SlipKind::WrongDirection: {
            const Cause cause{slip.kind, slip.step};
            for (std::size_t k = slip.position; i <= slip.last; k = result.NextPosition(k), ++i) {
                wrote += *result.Predicted(k, cause);
            }
            break;
        }
        case SlipKind::PaddingLeftOut:
            i = slip.last + 1;
            break;
        }
    }
    return wrote.append(right, std::min(i, right.size()));
}

std::string LetterPlace(bool grouped, std::size_t letter) {
    if (grouped) {
        return GroupPart(letter) + ", letter " + std::to_string(letter % kGroupSize + 1);
    }
    return "letter " + std::to_string(letter + 1);
}

std::string WrittenSum(bool encrypts, const WorkPosition& p) {
    return SumToValue(encrypts, p) + " = " + std::string(1, *p.result);
}

std::string DescribeSlip(const Worksheet& sheet, const Slip& slip) {
    const bool grouped = sheet.Encrypts();
    const auto letter = [](char ch) { return std::string(1, ch); };
    switch (slip.kind) {
    case SlipKind::Wrong: {
        const WorkPosition p = sheet.At(slip.position);
        std::string text = LetterPlace(grouped, slip.first) + ": you wrote " + letter(slip.wrote) +
                           ", it is " + letter(*p.result) + ": " + WrittenSum(grouped, p);
        if (slip.hint) {
            text += " (" + HintText(sheet, slip) + ")";
        }
        return text;
    }
    case SlipKind::LeftOut: {
        const WorkPosition p = sheet.At(slip.position);
        return LetterPlace(grouped, slip.first) + ": you left out " + letter(*p.result) + ": " +
               WrittenSum(grouped, p);
    }
    case SlipKind::Extra:
        return (slip.first == 0 ? "before " + LetterPlace(grouped, 0)
                                : "after " + LetterPlace(grouped, slip.first - 1)) +
               ": you wrote " + letter(slip.wrote) + " too many";
    case SlipKind::Swapped: {
        const char a = *sheet.At(slip.position).result;
        const char b = *sheet.At(slip.lastPosition).result;
        return Stretch(grouped, slip.first, slip.last, "and") + ": you swapped them, you wrote " +
               letter(b) + letter(a) + ", it is " + letter(a) + letter(b);
    }
    case SlipKind::KeyOutOfStep:
        return Stretch(grouped, slip.first, slip.last, "to") + ": " + StepText(slip.step);
    case SlipKind::WrongDirection:
        return Stretch(grouped, slip.first, slip.last, "to") +
               (grouped ? ": you subtracted the key letter instead of adding it"
                        : ": you added the key letter instead of subtracting it");
    case SlipKind::PaddingLeftOut: {
        std::string text =
            Stretch(grouped, slip.first, slip.last, "to") + ": you left out the padding: ";
        for (std::size_t k = slip.position; k <= slip.lastPosition; ++k) {
            const WorkPosition p = sheet.At(k);
            if (!p.result) {
                continue;
            }
            if (k != slip.position) {
                text += ", ";
            }
            text += letter(*p.result) + " = " + SumToValue(grouped, p);
        }
        return text;
    }
    }
    return {};
}

std::size_t CountLetterByLetter(std::string_view right, std::string_view hand) {
    std::size_t slips =
        right.size() > hand.size() ? right.size() - hand.size() : hand.size() - right.size();
    for (std::size_t i = 0; i < std::min(right.size(), hand.size()); ++i) {
        if (right[i] != hand[i]) {
            ++slips;
        }
    }
    return slips;
}

} // namespace drenvik
