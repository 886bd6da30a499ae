// The fewest-edits alignment of the hand letters with the right ones: the one place that decides
// which slips a hand result has.
#include "slips_internal.h"

#include <algorithm>

namespace drenvik::slips {
namespace {

// The steps of an alignment, in order of preference where two reach as far at the same cost.
enum class Step : std::uint8_t {
    Start,
    Wrong,
    Number,
    Swapped,
    Run,
    Twice,
    LeftRun,
    ExtraRun,
    LeftOut,
    Extra,
    Padding,
    KeyNotPadded,
};

// One step of a path, shared by every path that runs through it: the steps of the cheapest paths
// so far form a tree whose unshared branches are freed as soon as no path uses them, so memory
// follows the slips, not the length of the line.
struct Node {
    std::size_t i; // where the step starts
    std::size_t j;
    std::uint32_t parent;
    std::uint32_t refs;
    std::uint32_t length; // LeftOut and Extra: how many letters
    Step step;
    Cause cause; // Run
};

constexpr std::uint32_t kNoNode = std::numeric_limits<std::uint32_t>::max();

class Paths {
public:
    std::uint32_t Add(const Node& made) {
        if (made.parent != kNoNode) {
            ++nodes_[made.parent].refs;
        }
        Node node = made;
        node.refs = 1;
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

    [[nodiscard]] Step StepOf(std::uint32_t index) const { return nodes_[index].step; }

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
// index), with the runs left out or too many it took: the fewer the better at the same reach.
struct Cell {
    std::size_t reach = kNone;
    std::size_t indels = 0;
    std::uint32_t node = kNoNode;
    std::size_t agreed = 0; // letters slid over since the last step
};

struct Level {
    std::ptrdiff_t low = 0; // the diagonal of cells[0]
    std::vector<Cell> cells;
    // The diagonals whose cells a run left out, too many or written twice may start from: those
    // after letters that agree, or at the line's start. Few, so that a line far from the right
    // one does not try every run from every cell.
    std::vector<std::ptrdiff_t> sources;

    [[nodiscard]] std::ptrdiff_t High() const {
        return low + static_cast<std::ptrdiff_t>(cells.size()) - 1;
    }
    [[nodiscard]] const Cell* At(std::ptrdiff_t d) const {
        if (d < low || d > High()) {
            return nullptr;
        }
        const Cell& cell = cells[static_cast<std::size_t>(d - low)];
        return cell.reach == kNone ? nullptr : &cell;
    }
};

// A path that lags the best of its cost by more than kLag letters on both strings, or strays more
// than kBand letters left out or extra from both it and the diagonal the line ends on, is given
// up: catching up would take more slips than it saved. Lines shorter than kBand are aligned
// exactly, and the band keeps a hand result that has nothing to do with the line from costing its
// length squared.
constexpr std::ptrdiff_t kLag = 128;
constexpr std::ptrdiff_t kBand = 32;
// Letters written twice in a row, left out or too many in one place, are one slip up to this many.
constexpr std::size_t kRunJump = kRunReach;
// Letters that agree around a run left out or too many, or before letters run on past the end.
constexpr std::size_t kAgreeing = 2;

// Fewest slips by furthest reach per cost and diagonal (Ukkonen, Myers): each cost's cells come
// from the cost before, and between slips a path slides along letters that agree, so a few slips
// cost a few cells and one pass over the line.
class Aligner {
public:
    Aligner(const Worksheet& sheet, const Result& result, std::string_view hand)
        : result_(result), right_(result.Letters()), hand_(hand),
          padStart_(PadStart(sheet, result)), keyPadStart_(kNone) {
        if (sheet.KeyPaddingFrom() < sheet.Size()) {
            const std::size_t first = result.FirstLetterFrom(sheet.KeyPaddingFrom());
            if (first < right_.size()) {
                keyPadStart_ = first;
            }
        }
    }

    // The path's steps, or none past the limit.
    std::optional<std::vector<Node>> Run(std::size_t limit) {
        const auto n = static_cast<std::ptrdiff_t>(right_.size());
        const auto m = static_cast<std::ptrdiff_t>(hand_.size());
        Level level;
        level.low = 0;
        const std::size_t start = Slide(0, 0);
        level.cells.push_back(
            {start, 0, paths_.Add({0, 0, kNoNode, 1, 0, Step::Start, {}}), start});
        Sources(level);
        for (std::size_t cost = 0;; ++cost) {
            if (const Cell* done = level.At(m - n); done && done->reach == right_.size()) {
                return paths_.Path(done->node);
            }
            if (cost == limit) {
                return std::nullopt;
            }
            if (const std::optional<Node> end = Ending(level)) {
                return paths_.Path(paths_.Add(*end));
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
        Node node;
    };

    // The right letter the result's padding starts at: an encryption's "X" positions, or the
    // "X"s a decryption ends in, as many as a padding has; none when there is no such letter.
    static std::size_t PadStart(const Worksheet& sheet, const Result& result) {
        const std::string& right = result.Letters();
        if (sheet.Encrypts()) {
            const std::size_t first = sheet.PaddingFrom() < sheet.Size()
                                          ? result.FirstLetterFrom(sheet.PaddingFrom())
                                          : right.size();
            return first < right.size() ? first : kNone;
        }
        std::size_t xs = 0;
        while (xs < right.size() && xs < kGroupSize - 1 && right[right.size() - 1 - xs] == 'X') {
            ++xs;
        }
        return xs > 0 ? right.size() - xs : kNone;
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

    // A path of this level that ends the line in one more slip, whatever its length: the hand
    // stopped short (the padding, or the letters of the keystream's own padding, left out, or
    // any letters at the end), or ran on past the result's end, in that order of preference. Not
    // straight after letters too many, or left out, which with it would make any line two slips.
    [[nodiscard]] std::optional<Node> Ending(const Level& level) const {
        std::optional<Node> best;
        int rank = 0;
        for (std::ptrdiff_t d = level.low; d <= level.High(); ++d) {
            const Cell* cell = level.At(d);
            if (cell == nullptr) {
                continue;
            }
            const std::size_t i = cell->reach;
            const auto j = static_cast<std::size_t>(static_cast<std::ptrdiff_t>(i) + d);
            Node node{i, j, cell->node, 1, 0, Step::LeftOut, {}};
            int found = 0;
            if (j == hand_.size() && i < right_.size()) {
                node.length = static_cast<std::uint32_t>(right_.size() - i);
                found = JustWroteTooMany(*cell) ? 0 : 2;
                if (i == padStart_) {
                    node.step = Step::Padding;
                    found = 4;
                } else if (i == keyPadStart_) {
                    node.step = Step::KeyNotPadded;
                    found = 3;
                }
            } else if (i == right_.size() && j < hand_.size() &&
                       (cell->agreed >= kAgreeing || i == 0)) {
                node.step = Step::Extra;
                node.length = static_cast<std::uint32_t>(hand_.size() - j);
                found = 1;
            }
            if (found > rank) {
                rank = found;
                best = node;
            }
        }
        return best;
    }

    Level Next(const Level& level) {
        const auto n = static_cast<std::ptrdiff_t>(right_.size());
        const auto m = static_cast<std::ptrdiff_t>(hand_.size());
        const auto jump = static_cast<std::ptrdiff_t>(kRunJump);
        const std::ptrdiff_t low = std::max(level.low - jump, -n);
        const std::ptrdiff_t high = std::min(level.High() + jump, m);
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
        // Drop the paths that lag or stray too far, then the dead cells at either end. A path on
        // its way to the diagonal the line ends on, past a block left out or too many, stays.
        const std::ptrdiff_t bandLow = std::min(leader, m - n) - kBand;
        const std::ptrdiff_t bandHigh = std::max(leader, m - n) + kBand;
        for (std::ptrdiff_t d = low; d <= high; ++d) {
            Cell& cell = next.cells[static_cast<std::size_t>(d - low)];
            if (cell.reach != kNone &&
                (Progress(cell.reach, d) + 2 * kLag < best || d < bandLow || d > bandHigh)) {
                paths_.Release(cell.node);
                cell = Cell{};
            }
        }
        const auto alive = [](const Cell& cell) { return cell.reach != kNone; };
        const auto first = std::find_if(next.cells.begin(), next.cells.end(), alive);
        const auto last = std::find_if(next.cells.rbegin(), next.cells.rend(), alive).base();
        next.low += first - next.cells.begin();
        next.cells = std::vector<Cell>(first, last);
        Sources(next);
        return next;
    }

    void Sources(Level& level) const {
        for (std::ptrdiff_t d = level.low; d <= level.High(); ++d) {
            if (const Cell* cell = level.At(d);
                cell && (cell->agreed >= kAgreeing || paths_.StepOf(cell->node) == Step::Start)) {
                level.sources.push_back(d);
            }
        }
    }

    // Letters of both strings covered: the measure by which paths of one cost are compared.
    static std::ptrdiff_t Progress(std::size_t reach, std::ptrdiff_t d) {
        return 2 * static_cast<std::ptrdiff_t>(reach) + d;
    }

    Cell Best(const Level& level, std::ptrdiff_t d) {
        std::array<Candidate, 8> candidates{};
        std::size_t count = 0;
        const auto add = [&](std::size_t start, std::size_t indels, const Node& node) {
            candidates.at(count++) = {start, indels, node};
        };
        const auto handAt = [](std::size_t i, std::ptrdiff_t diagonal) {
            return static_cast<std::size_t>(static_cast<std::ptrdiff_t>(i) + diagonal);
        };

        if (const Cell* same = level.At(d)) {
            const std::size_t i = same->reach;
            const std::size_t j = handAt(i, d);
            if (i < right_.size() && j < hand_.size()) {
                add(i + 1, same->indels, {i, j, same->node, 1, 0, Step::Wrong, {}});
                if (i + 1 < right_.size() && j + 1 < hand_.size() && right_[i] != right_[i + 1] &&
                    right_[i] == hand_[j + 1] && right_[i + 1] == hand_[j]) {
                    add(i + 2, same->indels, {i, j, same->node, 1, 0, Step::Swapped, {}});
                }
                if (const std::optional<slips::Run> run =
                        LongestRun(result_, hand_, i, j, result_.Position(i))) {
                    add(i + run->length, same->indels,
                        {i, j, same->node, 1, 0, Step::Run, run->cause});
                }
            }
        }
        // Two digits for one letter come from the diagonal below, as a letter too many does. A
        // letter too many straight after whole groups left out would make any line two slips.
        if (const Cell* below = level.At(d - 1); below && !JustLeftARunOut(*below)) {
            const std::size_t i = below->reach;
            const std::size_t j = handAt(i, d - 1);
            if (i < right_.size() && j + 1 < hand_.size() &&
                NumberFor(right_[i], hand_.substr(j, 2))) {
                add(i + 1, below->indels, {i, j, below->node, 1, 0, Step::Number, {}});
            }
            if (j < hand_.size()) {
                add(i, below->indels + Goes(*below, Step::Extra),
                    {i, j, below->node, 1, 1, Step::Extra, {}});
            }
        }
        if (const Cell* above = level.At(d + 1); above && above->reach < right_.size()) {
            const std::size_t i = above->reach;
            add(i + 1, above->indels + Goes(*above, Step::LeftOut),
                {i, handAt(i, d + 1), above->node, 1, 1, Step::LeftOut, {}});
        }
        // The letters just before, written again: one slip however many. Letters left out, or
        // too many, in one place between letters that agree: one slip.
        std::optional<Candidate> twice;
        std::optional<Candidate> leftOut;
        std::optional<Candidate> tooMany;
        const auto leftFrom = [&](std::size_t k) {
            const auto e = d + static_cast<std::ptrdiff_t>(k);
            if (const Cell* from = level.At(e)) {
                const std::size_t i = from->reach;
                const std::size_t j = handAt(i, e);
                if ((!leftOut || i + k > leftOut->start) && Agrees(*from, i, j, k, 0)) {
                    leftOut = Candidate{
                        i + k,
                        from->indels + 1,
                        {i, j, from->node, 1, static_cast<std::uint32_t>(k), Step::LeftRun, {}}};
                }
            }
        };
        const auto extraFrom = [&](std::size_t k) {
            const auto e = d - static_cast<std::ptrdiff_t>(k);
            const Cell* from = level.At(e);
            if (from == nullptr) {
                return;
            }
            const std::size_t i = from->reach;
            const std::size_t j = handAt(i, e);
            if ((!tooMany || i > tooMany->start) && Agrees(*from, i, j, 0, k)) {
                tooMany = Candidate{
                    i,
                    from->indels + 1,
                    {i, j, from->node, 1, static_cast<std::uint32_t>(k), Step::ExtraRun, {}}};
            }
            // Written right the first time: else wrong letters then "twice" would pass for any.
            if (from->agreed >= k && k <= i && j + k <= hand_.size() &&
                (!twice || i > twice->start) && right_.compare(i - k, k, hand_, j, k) == 0) {
                twice = Candidate{
                    i,
                    from->indels + 1,
                    {i, j, from->node, 1, static_cast<std::uint32_t>(k), Step::Twice, {}}};
            }
        };
        for (const std::ptrdiff_t e : level.sources) {
            const std::size_t k = static_cast<std::size_t>(e > d ? e - d : d - e);
            if (k >= 2 && k <= kRunJump) {
                if (e > d) {
                    leftFrom(k);
                } else {
                    extraFrom(k);
                }
            }
        }
        // A run longer than one jump ends in a whole jump after single letters of its kind.
        leftFrom(kRunJump);
        extraFrom(kRunJump);
        for (const std::optional<Candidate>& run : {twice, leftOut, tooMany}) {
            if (run) {
                add(run->start, run->indels, run->node);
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
                (candidate.indels == chosen->indels && candidate.node.step < chosen->node.step)) {
                chosen = &candidate;
            }
        }
        return {reach, chosen->indels, paths_.Add(chosen->node), reach - chosen->start};
    }

    // The path that has taken no step: letters left out or too many from there have the line's
    // start before them.
    [[nodiscard]] bool AtStart(const Cell& cell) const {
        return paths_.StepOf(cell.node) == Step::Start;
    }

    // The runs left out or too many a step adds to a path's: none where it goes on with one, so
    // that of two paths as short, the one that tells fewer slips is taken.
    [[nodiscard]] std::size_t Goes(const Cell& cell, Step step) const {
        return cell.agreed == 0 && paths_.StepOf(cell.node) == step ? 0 : 1;
    }

    // Whether a path's last step is one that a run of the other kind may not touch: letters
    // left out and written too many in one place are letters written wrong.
    [[nodiscard]] bool JustLeftARunOut(const Cell& cell) const {
        return cell.agreed == 0 && paths_.StepOf(cell.node) == Step::LeftRun;
    }
    // Letters left out (`left` of them) or too many (`extra`) from right letter i and hand letter
    // j are one slip between letters that agree on both sides (or from the line's start): else
    // any line could be letters left out, then letters run on past the end.
    [[nodiscard]] bool Agrees(const Cell& from, std::size_t i, std::size_t j, std::size_t left,
                              std::size_t extra) const {
        // A run longer than kRunJump ends in a whole such step after single letters of its kind.
        const auto goesOn = [&] {
            const Step last = paths_.StepOf(from.node);
            return left + extra == kRunJump && from.agreed == 0 &&
                   (left > 0 ? last == Step::LeftOut : last == Step::Extra);
        };
        if ((from.agreed < kAgreeing && !AtStart(from) && !goesOn()) || i + left >= right_.size() ||
            j + extra >= hand_.size()) {
            return false;
        }
        // Fewer letters after it will do where they are the last of both.
        const std::size_t after = std::min(kAgreeing, right_.size() - i - left);
        const bool ends = after < kAgreeing;
        return (!ends ||
                (i + left + after == right_.size() && j + extra + after == hand_.size())) &&
               j + extra + after <= hand_.size() &&
               right_.compare(i + left, after, hand_, j + extra, after) == 0;
    }
    [[nodiscard]] bool JustWroteTooMany(const Cell& cell) const {
        const Step step = paths_.StepOf(cell.node);
        return cell.agreed == 0 &&
               (step == Step::Extra || step == Step::ExtraRun || step == Step::Twice);
    }

    const Result& result_;
    const std::string& right_;
    std::string_view hand_;
    std::size_t padStart_;
    std::size_t keyPadStart_;
    Paths paths_;
};

// Two runs left out, or two too many, are one where the letters that agree between them can as
// well agree after both: "left out X, VN agree, left out YWVN" is "left out XVNYW, VN agree".
// The alignment keeps the furthest reach, not the fewest runs, so it may find them apart. Joins
// `next` into `before` and says whether it did.
bool Joined(const Result& result, std::string_view hand, Slip& before, const Slip& next) {
    if (before.kind != next.kind) {
        return false;
    }
    const std::string& right = result.Letters();
    if (next.kind == SlipKind::LeftOut) {
        const std::size_t agree = next.first - before.last - 1;
        const std::size_t length = next.last - next.first + 1;
        if (right.compare(before.last + 1, agree, right, next.last + 1 - agree, agree) != 0) {
            return false;
        }
        before.last += length;
        before.lastPosition = result.Position(before.last);
        return true;
    }
    if (next.kind == SlipKind::Extra) {
        const std::size_t agree = next.first - before.first;
        const std::size_t start = before.hand + before.letters.size() + next.letters.size();
        if (start + agree > hand.size() ||
            right.compare(before.first, agree, hand, start, agree) != 0) {
            return false;
        }
        before.letters = std::string(hand.substr(before.hand, start - before.hand));
        return true;
    }
    return false;
}

bool Adjacent(const Slip& before, const Slip& next) {
    return (next.kind == SlipKind::LeftOut && before.last + 1 == next.first) ||
           (next.kind == SlipKind::Extra && before.first == next.first);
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
        // To the result's end, or the last of a run left out.
        const auto leftOut = [&](SlipKind kind, std::size_t length) {
            slip.kind = kind;
            slip.last = i + length - 1;
            slip.lastPosition = result.Position(slip.last);
        };
        switch (node.step) {
        case Step::Start:
            break;
        case Step::Wrong:
            slip.wrote = hand[j];
            slip.hint = HintFor(sheet, result, position, right[i], hand[j]);
            break;
        case Step::Number:
            slip.kind = SlipKind::Number;
            // Two pushes, not a copy of two: GCC 12 takes a two-byte copy into a string's own
            // room for a read past it (-Wmaybe-uninitialized).
            slip.letters.push_back(hand[j]);
            slip.letters.push_back(hand[j + 1]);
            slip.step = *NumberFor(right[i], hand.substr(j, 2));
            slip.hint = slip.step > 26 ? Hint::ValueOver26 : Hint::Value;
            break;
        case Step::Swapped:
            slip.kind = SlipKind::Swapped;
            slip.last = i + 1;
            slip.lastPosition = result.Position(i + 1);
            break;
        case Step::Run:
            slip = RunSlip(result, hand, i, j, node.cause);
            break;
        case Step::LeftOut:
        case Step::LeftRun:
            leftOut(SlipKind::LeftOut, node.length);
            break;
        case Step::Extra:
        case Step::ExtraRun:
        case Step::Twice:
            slip.kind = SlipKind::Extra;
            slip.wrote = hand[j];
            slip.letters.assign(hand.substr(j, node.length));
            break;
        case Step::Padding:
            leftOut(SlipKind::PaddingLeftOut, right.size() - i);
            break;
        case Step::KeyNotPadded:
            leftOut(SlipKind::KeyNotPadded, right.size() - i);
            break;
        }
        // A run takes a step a letter: next to each other they are one slip.
        if (slips.empty() || !Adjacent(slips.back(), slip) ||
            !Joined(result, hand, slips.back(), slip)) {
            slips.push_back(slip);
        }
    }
    std::vector<Slip> joined;
    joined.reserve(slips.size());
    for (const Slip& slip : slips) {
        if (joined.empty() || !Joined(result, hand, joined.back(), slip)) {
            joined.push_back(slip);
        }
    }
    return joined;
}

} // namespace

std::optional<std::vector<Slip>> Align(const Worksheet& sheet, const Result& result,
                                       std::string_view hand, std::size_t limit) {
    Aligner aligner(sheet, result, hand);
    const std::optional<std::vector<Node>> path = aligner.Run(limit);
    if (!path) {
        return std::nullopt;
    }
    return SlipsOf(sheet, result, hand, *path);
}

} // namespace drenvik::slips
