// libFuzzer target for what the companion decodes and streams: a line and its key cut into pieces
// of every size must give what they give whole, and a file read a piece at a time the lines it
// gives read whole. The input is one byte of options, then the key, one 0xFF byte and the line
// (the rest serves as both without 0xFF); all of it after the options byte is also the file read.
// Aborts with a description when something does not hold.
#include "drenvik/cipher.h"
#include "lines.h"
#include "reports.h"
#include "stream.h"
#include "text.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <optional>
#include <string>
#include <string_view>
#include <unistd.h>
#include <vector>

namespace {

using drenvik::cli::Direction;

void Check(bool holds, const char* what, std::size_t pieceSize) {
    if (holds) {
        return;
    }
    if (pieceSize == 0) {
        std::fprintf(stderr, "fuzz_stream: %s (pieces of every size in turn)\n", what);
    } else {
        std::fprintf(stderr, "fuzz_stream: %s (pieces of %zu bytes)\n", what, pieceSize);
    }
    std::abort();
}

// Piece k of a cut: a fixed size, or 0 for every size from 1 up in turn.
std::size_t PieceSize(std::size_t size, std::size_t k) {
    return size != 0 ? size : 1 + k % 97;
}

void CheckDecoding(std::string_view line, std::size_t size) {
    const std::string whole = drenvik::TextFromUtf8(line);
    if (drenvik::IsOwnText(line)) {
        Check(whole == line, "a line of ASCII without line breaks is not its own Text", size);
    }
    drenvik::Utf8Pieces decoder;
    std::string bytes;
    std::string text;
    bytes.reserve(line.size());
    text.reserve(whole.size());
    std::size_t i = 0;
    for (std::size_t k = 0;; ++k) {
        const std::string_view piece = line.substr(i, PieceSize(size, k));
        i += piece.size();
        const bool last = i == line.size();
        const drenvik::Utf8Pieces::Decoded decoded = decoder.Next(piece, last);
        bytes.append(decoded.joined).append(decoded.bytes);
        text.append(decoded.text);
        if (last) {
            break;
        }
    }
    Check(bytes == line, "the pieces' characters are not the line's bytes", size);
    Check(text == whole, "the pieces decoded != the line decoded whole", size);
}

struct Keyed {
    Direction direction;
    const drenvik::cli::Key& key;
    std::size_t positions; // of the padded keystream
};

// What the line gives whole, as the companion works a line that comes in one piece.
struct WholeLine {
    drenvik::cli::Line line;
    std::string result;
    std::optional<std::string> warning;
};

WholeLine Whole(const Keyed& k, std::string_view bytes) {
    WholeLine whole{drenvik::cli::DecodeLine(bytes), {}, {}};
    const std::string_view text = whole.line.Text();
    const bool encrypt = k.direction == Direction::Encrypt;
    whole.result =
        encrypt ? drenvik::EncryptText(text, k.key.text) : drenvik::DecryptText(text, k.key.text);
    const std::string_view reaching = drenvik::cli::KeystreamReaching(k.key, text.size());
    Check((encrypt ? drenvik::EncryptText(text, reaching) : drenvik::DecryptText(text, reaching)) ==
              whole.result,
          "the keystream reaching the line gives another result than the key", bytes.size());
    whole.warning = drenvik::cli::LineWarning(k.direction, 1, whole.line, k.positions);
    return whole;
}

// The line twice through one stream, cut the first time in pieces of `size`, the second of
// `again`: the second line starts afresh.
void CheckLineStream(const Keyed& k, const WholeLine& whole, std::size_t size, std::size_t again) {
    const std::string_view line = whole.line.bytes;
    drenvik::cli::LineStream stream(k.direction, k.key.keystream, k.positions, true);
    for (const std::size_t cut : {size, again}) {
        std::string result;
        result.reserve(whole.result.size());
        std::size_t i = 0;
        for (std::size_t n = 0;; ++n) {
            const std::string_view piece = line.substr(i, PieceSize(cut, n));
            i += piece.size();
            const bool last = i == line.size();
            result.append(stream.Next(piece, last));
            if (last) {
                break;
            }
        }
        Check(result == whole.result, "the line streamed != the line whole", cut);
        Check(stream.Tally().Counts() == whole.line.counts,
              "the streamed counts != the whole line's", cut);
        Check(drenvik::cli::LineWarning(k.direction, 1, stream.Tally()) == whole.warning,
              "the streamed warning != the whole line's", cut);
    }
}

void CheckKeyPieces(std::string_view bytes, const drenvik::cli::Key& whole, std::size_t size) {
    drenvik::cli::KeyPieces pieces(true);
    std::size_t i = 0;
    for (std::size_t k = 0;; ++k) {
        const std::string_view piece = bytes.substr(i, PieceSize(size, k));
        i += piece.size();
        const bool last = i == bytes.size();
        pieces.Add(piece, last);
        if (last) {
            break;
        }
    }
    const drenvik::cli::Key key = pieces.Take();
    Check(key.counts == whole.counts, "the key's counts in pieces != whole", size);
    Check(key.keystream == whole.keystream, "the keystream in pieces != whole", size);
    Check(key.bytes == whole.bytes, "the key's bytes kept in pieces != whole", size);
}

// A file with the bytes in it, read from the start.
class File {
public:
    explicit File(std::string_view bytes) {
        if (pipe2(fds_, O_CLOEXEC) != 0) {
            std::abort();
        }
        // Inputs are far shorter than a pipe holds, so the write never waits for the reader.
        for (std::size_t i = 0; i < bytes.size();) {
            const ssize_t n = write(fds_[1], bytes.data() + i, bytes.size() - i);
            if (n <= 0) {
                std::abort();
            }
            i += static_cast<std::size_t>(n);
        }
        close(fds_[1]);
    }
    ~File() { close(fds_[0]); }
    File(const File&) = delete;
    File& operator=(const File&) = delete;
    File(File&&) = delete;
    File& operator=(File&&) = delete;
    [[nodiscard]] int Fd() const { return fds_[0]; }

private:
    int fds_[2] = {-1, -1};
};

struct ReadLines {
    std::vector<std::string> lines;
    drenvik::cli::LineReader::State state;
    std::size_t lineNumber;
};

void CheckReader(std::string_view bytes, std::size_t maxLine, std::size_t size) {
    using drenvik::cli::LineReader;
    ReadLines whole{{}, {}, 0};
    {
        const File file(bytes);
        LineReader reader(file.Fd(), maxLine);
        while (const std::optional<std::string_view> line = reader.Next()) {
            whole.lines.emplace_back(*line);
        }
        whole.state = reader.Status();
        whole.lineNumber = reader.LineNumber();
    }
    ReadLines pieces{{}, {}, 0};
    const File file(bytes);
    LineReader reader(file.Fd(), maxLine);
    bool inLine = false;
    for (std::size_t k = 0;; ++k) {
        const std::optional<LineReader::Piece> piece = reader.NextPiece(PieceSize(size, k));
        if (!piece) {
            break;
        }
        Check(piece->bytes.size() <= PieceSize(size, k), "a piece longer than asked for", size);
        if (!inLine) {
            pieces.lines.emplace_back();
        }
        pieces.lines.back().append(piece->bytes);
        inLine = !piece->last;
    }
    pieces.state = reader.Status();
    pieces.lineNumber = reader.LineNumber();
    // A line cut short by the limit or the end of the input has been given in part only.
    if (inLine) {
        pieces.lines.pop_back();
    }
    Check(pieces.lines == whole.lines, "the lines read in pieces != read whole", size);
    Check(pieces.state == whole.state, "reading in pieces ended otherwise than whole", size);
    Check(pieces.lineNumber == whole.lineNumber, "reading in pieces ended at another line", size);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    const std::uint8_t options = data[0];
    const std::string_view input(reinterpret_cast<const char*>(data) + 1, size - 1);
    const std::size_t separator = input.find('\xFF');
    const std::string_view keyBytes = input.substr(0, separator);
    const std::string_view line =
        separator == std::string_view::npos ? input : input.substr(separator + 1);

    const drenvik::cli::Key key = drenvik::cli::DecodeKey(keyBytes, true);
    const Keyed keyed{(options & 1U) != 0 ? Direction::Decrypt : Direction::Encrypt, key,
                      drenvik::cli::CheckKey(key.counts, false).keystreamPositions};
    // Pieces of one and of three bytes cut a character of up to four at every place, however it
    // lies; then every size in turn, and one size the input picks.
    const std::size_t chosen = 5 + (options >> 1U) % 64;
    for (const std::size_t pieces : {std::size_t{1}, std::size_t{3}, chosen}) {
        CheckDecoding(line, pieces);
    }
    CheckDecoding(line, 0);
    const WholeLine whole = Whole(keyed, line);
    CheckLineStream(keyed, whole, 1, 0);
    CheckLineStream(keyed, whole, chosen, 3);
    CheckKeyPieces(keyBytes, key, 0);
    CheckKeyPieces(keyBytes, key, chosen);

    // Without a limit or with one short enough to be reached, in pieces of every size in turn:
    // each reader takes a buffer of 64 KiB, which the sanitizers make dear.
    const std::size_t noLimit = drenvik::cli::LineReader::kNoLimit;
    CheckReader(input, (options & 2U) != 0 ? noLimit : 1 + options % 61, 0);
    return 0;
}
