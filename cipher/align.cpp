// The fewest-edits alignment of the hand letters with the right ones: the one place that decides
// which slips a hand result has.
#include "slips_internal.h"

#include <algorithm>

namespace drenvik::slips {
namespace {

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
        case Step::Run:
            slip = RunSlip(result, hand, i, j, kRunCauses.at(node.cause));
            break;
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
