// The least a program can do for drenvik-cli's job on one line: read the first line of the key
// file and one line of standard input, encipher, write the result. The CLI benchmark holds the
// real program's time to this one's.
#include "drenvik/cipher.h"

#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <sys/types.h>

namespace {

std::string_view ReadLine(std::FILE* stream, char*& buffer, std::size_t& capacity) {
    const ssize_t length = getline(&buffer, &capacity, stream);
    if (length <= 0) {
        return {};
    }
    std::string_view line(buffer, static_cast<std::size_t>(length));
    if (line.ends_with('\n')) {
        line.remove_suffix(1);
    }
    return line;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: drenvik_cli_reference KEYFILE < LINE\n", stderr);
        return 2;
    }
    std::FILE* keyFile = std::fopen(argv[1], "rbe");
    if (keyFile == nullptr) {
        std::perror(argv[1]);
        return 1;
    }
    char* keyBuffer = nullptr;
    std::size_t keyCapacity = 0;
    const std::string_view key = ReadLine(keyFile, keyBuffer, keyCapacity);
    char* lineBuffer = nullptr;
    std::size_t lineCapacity = 0;
    const std::string_view line = ReadLine(stdin, lineBuffer, lineCapacity);

    const std::string result = drenvik::EncryptText(line, key);
    std::fwrite(result.data(), 1, result.size(), stdout);
    std::fputc('\n', stdout);
    // NOLINTNEXTLINE(cppcoreguidelines-no-malloc): getline allocates with malloc
    std::free(keyBuffer);
    std::free(lineBuffer); // NOLINT(cppcoreguidelines-no-malloc)
    std::fclose(keyFile);
    return std::fflush(stdout) == 0 ? 0 : 1;
}
