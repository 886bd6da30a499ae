// EncryptText and DecryptText for long texts, compiled once: the chunked streaming around the
// vector kernels (kernels-inl.h, compiled per instruction set and chosen in targets.cpp). They give
// exactly what EncryptTextStepwise and DecryptTextStepwise give (the tests and the fuzzer hold
// them to it), but
//   - combine a whole vector of positions at once, with no table;
//   - take out spaces and empty positions with vector compress, and write the groups of five
//     with one byte shuffle per 16 bytes of output;
//   - never build the prepared or padded copies;
//   - work a chunk at a time through buffers that stay in the L1 cache, and append each chunk to
//     a string reserved once: a string sized up front is zero-filled first, one more pass over
//     memory for a long text.
// EncryptPiece and DecryptPiece are the same loops on a piece of a text, writing into the
// caller's buffer, with the keystream already prepared and padded and the message's padding left
// to the caller.
#include "drenvik/cipher.h"
#include "kernels.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace drenvik {
namespace {

using fast::ChosenKernels;
using fast::kVectorRoom;

constexpr std::size_t kChunk = 4000; // positions; a multiple of kGroupSize
static_assert(kChunk % kGroupSize == 0);

// The bytes of a text without its spaces, which take no position, a window at a time. Most
// texts, and nearly every keystream, have no spaces; then the window is the text itself, and
// looking for spaces in it brings it into the cache for the work that follows.
class Spaceless {
public:
    // A text known to be prepared is not looked through for spaces.
    explicit Spaceless(std::string_view text, bool prepared = false)
        : rest_(text), prepared_(prepared) {}

    // The next `size` bytes that are no space, or all there are if fewer: in place when they hold
    // none, else copied to `room` (room for `size`). The first `advance` of them are used up.
    std::string_view Window(std::size_t size, std::size_t advance, char* room) {
        const std::string_view head = rest_.substr(0, size);
        if (prepared_ || head.find(' ') == std::string_view::npos) {
            rest_.remove_prefix(std::min(advance, head.size()));
            Prefetch(size);
            return head;
        }
        // Each byte gives at most one, so taking as many bytes as are still missing never takes
        // too many.
        std::size_t taken = 0;
        while (taken < advance && !rest_.empty()) {
            const std::size_t bytes = std::min(advance - taken, rest_.size());
            taken += ChosenKernels().copyWithoutSpaces(rest_.data(), bytes, room + taken);
            rest_.remove_prefix(bytes);
        }
        for (std::string_view ahead = rest_; taken < size && !ahead.empty();) {
            const std::size_t bytes = std::min(size - taken, ahead.size());
            taken += ChosenKernels().copyWithoutSpaces(ahead.data(), bytes, room + taken);
            ahead.remove_prefix(bytes);
        }
        Prefetch(size);
        return {room, taken};
    }

    // The positions not yet used up: the bytes left that are no space.
    std::size_t Positions() const {
        return rest_.size() - static_cast<std::size_t>(std::count(rest_.begin(), rest_.end(), ' '));
    }

private:
    // Asks for the next window while this one is worked on, so that waiting for memory and the
    // work overlap.
    void Prefetch(std::size_t size) const {
        constexpr std::size_t kLine = 64;
        for (std::size_t i = 0; i < std::min(size, rest_.size()); i += kLine) {
            __builtin_prefetch(rest_.data() + i);
        }
    }

    std::string_view rest_;
    bool prepared_;
};

// One chunk of positions of the prepared text and keystream, padding included, seen without
// building the prepared or padded copies.
struct Chunk {
    // From the chunk's first position on: up to kGroupSize - 1 bytes more than the chunk, so that
    // the chunk in which a text ends sees its whole padding.
    std::string_view text;
    std::string_view key;
    std::string_view keyHead; // the keystream's first bytes, which pad it
    // Positions that can yield a letter, at most kChunk; nothing past the padded keystream does.
    std::size_t count;
};

// Below this both characters of a position are text[j] and key[j]; from here on, at most
// kGroupSize - 1 positions of padding.
std::size_t Direct(const Chunk& c) {
    return std::min({c.text.size(), c.key.size(), c.count});
}
char TextAt(const Chunk& c, std::size_t j) {
    return j < c.text.size() ? c.text[j] : kPaddingLetter;
}
char KeyAt(const Chunk& c, std::size_t j) {
    return j < c.key.size() ? c.key[j] : c.keyHead[j - c.key.size()];
}

class ChunkReader {
public:
    static constexpr std::size_t kWindow = kChunk + kGroupSize - 1;

    // Whole texts are padded here; pieces of one come with a prepared and padded keystream and
    // leave the message's padding to their caller.
    struct Padding {
        bool text;
        bool key;
    };

    ChunkReader(std::string_view text, std::string_view key, Padding padding)
        : text_(text), key_(key, !padding.key), padding_(padding) {}

    bool Done() const { return done_; }

    // The text's positions, all of them once Done(), even those past the keystream's end.
    std::size_t TextPositions() const {
        return textEnded_ ? textLength_ : start_ + text_.Positions();
    }

    // The next chunk, valid until the next call.
    Chunk Next() {
        Chunk c{text_.Window(kWindow, kChunk, textRoom_),
                key_.Window(kWindow, kChunk, keyRoom_),
                {},
                0};
        if (start_ == 0) {
            keyHeadSize_ = std::min(keyHead_.size(), c.key.size());
            std::copy_n(c.key.begin(), keyHeadSize_, keyHead_.begin());
        }
        c.keyHead = {keyHead_.data(), keyHeadSize_};
        // A text ends in this window when it fills less than the window: only then are its
        // length and padding known.
        std::size_t count = std::string_view::npos;
        if (c.text.size() < kWindow) {
            textEnded_ = true;
            textLength_ = start_ + c.text.size();
            count = c.text.size() + (padding_.text ? ShortOfGroup(textLength_) : 0);
        }
        if (c.key.size() < kWindow) {
            const std::size_t length = start_ + c.key.size();
            const std::size_t padding = padding_.key ? KeystreamPadding(length) : 0;
            count = std::min(count, c.key.size() + padding);
        }
        c.count = std::min(count, kChunk);
        done_ = count <= kChunk;
        start_ += kChunk;
        return c;
    }

private:
    Spaceless text_;
    Spaceless key_;
    Padding padding_;
    bool done_ = false;
    bool textEnded_ = false;
    std::size_t textLength_ = 0;
    std::size_t start_ = 0;
    std::array<char, kGroupSize - 1> keyHead_{};
    std::size_t keyHeadSize_ = 0;
    char textRoom_[kWindow];
    char keyRoom_[kWindow];
};

// Room for the letters of one chunk, and for what the vector passes write beyond them.
constexpr std::size_t kLetterRoom = kChunk + kVectorRoom;

// The letters that a chunk's positions yield, written to `out`; returns how many. The padding
// positions are gathered and go through the same lanes. `combine` is EncryptPositions or
// DecryptPositions.
template <class Combine>
std::size_t CombineChunk(const Chunk& c, Combine combine, char* out) {
    std::size_t kept = combine(c.text.data(), c.key.data(), Direct(c), out);
    std::array<char, kGroupSize - 1> text{};
    std::array<char, kGroupSize - 1> key{};
    const std::size_t padding = c.count - Direct(c);
    for (std::size_t i = 0; i < padding; ++i) {
        text[i] = TextAt(c, Direct(c) + i);
        key[i] = KeyAt(c, Direct(c) + i);
    }
    kept += combine(text.data(), key.data(), padding, out + kept);
    return kept;
}

// Writes letters in groups of five, one space between groups.
class GroupWriter {
public:
    explicit GroupWriter(std::size_t open = 0) : open_(open) {}

    std::size_t Open() const { return open_; }

    // Room for the groups of one chunk's letters.
    static constexpr std::size_t kRoom = kChunk + kChunk / kGroupSize;

    // Writes `letters` at `out`, going on in the group left open by the last call; returns the end.
    char* Write(std::string_view letters, char* out) {
        std::size_t i = 0;
        for (; i < letters.size() && open_ != kGroupSize; ++i) {
            out = Put(letters[i], out);
        }
        const std::size_t grouped =
            ChosenKernels().groupInFivesBulk(letters.data() + i, letters.size() - i, out);
        out += grouped / kGroupSize * (kGroupSize + 1);
        for (i += grouped; i < letters.size(); ++i) {
            out = Put(letters[i], out);
        }
        return out;
    }

private:
    char* Put(char letter, char* out) {
        if (open_ == kGroupSize) {
            *out++ = ' ';
            open_ = 0;
        }
        *out++ = letter;
        ++open_;
        return out;
    }

    std::size_t open_ = 0; // letters in the last group written; 0 only before the first
};

// Room to reserve for the result: a prepared text is never longer than its text, and its
// padding adds fewer than kGroupSize positions.
std::size_t MostPositions(std::string_view text, std::string_view key) {
    return std::min(text.size(), key.size()) + kGroupSize - 1;
}

} // namespace

std::string EncryptText(std::string_view messageText, std::string_view keyText) {
    const std::size_t most = MostPositions(messageText, keyText);
    std::string out;
    out.reserve(most + most / kGroupSize);
    ChunkReader chunks(messageText, keyText, {true, true});
    GroupWriter writer;
    const auto combine = ChosenKernels().encryptPositions;
    while (!chunks.Done()) {
        char letters[kLetterRoom];
        const std::size_t count = CombineChunk(chunks.Next(), combine, letters);
        char groups[GroupWriter::kRoom];
        const char* end = writer.Write({letters, count}, groups);
        out.append(groups, static_cast<std::size_t>(end - groups));
    }
    return out;
}

std::string DecryptText(std::string_view cipherText, std::string_view keyText) {
    std::string out;
    out.reserve(MostPositions(cipherText, keyText));
    ChunkReader chunks(cipherText, keyText, {false, true});
    const auto combine = ChosenKernels().decryptPositions;
    while (!chunks.Done()) {
        char letters[kLetterRoom];
        out.append(letters, CombineChunk(chunks.Next(), combine, letters));
    }
    return out;
}

std::optional<PieceWritten> EncryptPiece(std::string_view piece, std::string_view keystream,
                                         StreamPosition at, std::span<char> out) {
    if (out.size() < EncryptedPieceRoom(piece.size())) {
        return std::nullopt;
    }
    ChunkReader chunks(piece, keystream.substr(std::min(at.keystream, keystream.size())),
                       {false, false});
    GroupWriter writer(at.group);
    const auto combine = ChosenKernels().encryptPositions;
    char* end = out.data();
    while (!chunks.Done()) {
        char letters[kLetterRoom];
        const std::size_t count = CombineChunk(chunks.Next(), combine, letters);
        end = writer.Write({letters, count}, end); // never more than the room checked above
    }
    return PieceWritten{static_cast<std::size_t>(end - out.data()),
                        {at.keystream + chunks.TextPositions(), writer.Open()}};
}

std::optional<PieceWritten> DecryptPiece(std::string_view piece, std::string_view keystream,
                                         StreamPosition at, std::span<char> out) {
    if (out.size() < DecryptedPieceRoom(piece.size())) {
        return std::nullopt;
    }
    ChunkReader chunks(piece, keystream.substr(std::min(at.keystream, keystream.size())),
                       {false, false});
    const auto combine = ChosenKernels().decryptPositions;
    char* end = out.data();
    while (!chunks.Done()) {
        const Chunk c = chunks.Next();
        // The kernels write a vector past their letters: straight into `out` while that leaves
        // room for it, through a buffer near its end.
        if (static_cast<std::size_t>(out.data() + out.size() - end) >= kLetterRoom) {
            end += CombineChunk(c, combine, end);
        } else {
            char letters[kLetterRoom];
            end = std::copy_n(letters, CombineChunk(c, combine, letters), end);
        }
    }
    return PieceWritten{static_cast<std::size_t>(end - out.data()),
                        {at.keystream + chunks.TextPositions(), at.group}};
}

} // namespace drenvik
