#include "drenvik/cipher.h"
#include "drenvik/cli.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <iterator>
#include <string>
#include <sys/types.h>
#include <utf8.h>

namespace drenvik::cli {

std::string_view WithoutLineEnd(std::string_view line) {
    if (line.ends_with('\n')) {
        line.remove_suffix(1);
    }
    if (line.ends_with('\r')) {
        line.remove_suffix(1);
    }
    return line;
}

std::string TextFromUtf8(std::string_view bytes) {
    const bool ascii = std::all_of(bytes.begin(), bytes.end(),
                                   [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    if (ascii) {
        return std::string(bytes);
    }

    std::string valid;
    valid.reserve(bytes.size());
    utf8::replace_invalid(bytes.begin(), bytes.end(), std::back_inserter(valid));

    // Code points go through in chunks, so a long line costs a few copies of itself and not
    // four more bytes for each of its characters.
    constexpr std::size_t kChunk = 4096;
    std::string text;
    text.reserve(valid.size());
    std::u32string chunk;
    chunk.reserve(kChunk);
    for (auto it = valid.cbegin(); it != valid.cend();) {
        chunk.push_back(static_cast<char32_t>(utf8::unchecked::next(it)));
        if (chunk.size() == kChunk) {
            text += TextFromCodePoints(chunk);
            chunk.clear();
        }
    }
    text += TextFromCodePoints(chunk);
    return text;
}

std::string HandleLine(Direction direction, std::string_view line, std::string_view key) {
    const std::string message = TextFromUtf8(line);
    return direction == Direction::Encrypt ? EncryptText(message, key) : DecryptText(message, key);
}

LineReader::~LineReader() {
    std::free(buffer_); // NOLINT(cppcoreguidelines-no-malloc): getdelim allocates with malloc
}

std::optional<std::string_view> LineReader::Next() {
    if (error_ != 0) {
        return std::nullopt;
    }
    errno = 0;
    const ssize_t length = getdelim(&buffer_, &capacity_, '\n', stream_);
    if (length < 0) {
        if (std::ferror(stream_) != 0) {
            error_ = errno != 0 ? errno : EIO;
        }
        return std::nullopt;
    }
    return WithoutLineEnd(std::string_view(buffer_, static_cast<std::size_t>(length)));
}

} // namespace drenvik::cli
