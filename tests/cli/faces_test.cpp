// The window library and the companion held to one table: the same Message and Key, typed into a
// field or read as a line, give the same Result. Line breaks are the rows: a field holds none, so
// the companion reads a line as if it held none either, whole or in pieces that cut a break.
// "\n" ends a line for the companion, so it is in no row.
#include "arguments.h"
#include "drenvik/cli.h"
#include "drenvik/window.h"
#include "drenvik/wtf8.h"
#include "rows.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <random>
#include <string>
#include <unistd.h>

namespace drenvik {
namespace {

struct FacesCase {
    const char* name;
    window::Operation operation;
    std::string message; // UTF-8, as typed or read
    std::string key;
    std::string result;
};

void PrintTo(const FacesCase& row, std::ostream* os) {
    *os << row.name;
}

struct FileCloser {
    void operator()(std::FILE* file) const { static_cast<void>(std::fclose(file)); }
};
using FileHandle = std::unique_ptr<std::FILE, FileCloser>;

std::string ReadAll(std::FILE* file) {
    std::string text(static_cast<std::size_t>(lseek(fileno(file), 0, SEEK_END)), '\0');
    EXPECT_EQ(lseek(fileno(file), 0, SEEK_SET), 0);
    EXPECT_EQ(std::fread(text.data(), 1, text.size(), file), text.size());
    return text;
}

class FacesTest : public testing::TestWithParam<FacesCase> {
protected:
    void SetUp() override {
        keyPath_ = std::filesystem::temp_directory_path() /
                   ("drenvik-faces-key-" + std::to_string(std::random_device{}()));
        std::ofstream(keyPath_, std::ios::binary) << GetParam().key << "\n";
    }
    void TearDown() override { std::filesystem::remove(keyPath_); }

    // What the companion prints for the message as its one line, with pieces of `pieceSize`.
    [[nodiscard]] std::string Companion(std::size_t pieceSize) const {
        const FileHandle in(std::tmpfile());
        const std::string line = GetParam().message + "\n";
        EXPECT_EQ(std::fwrite(line.data(), 1, line.size(), in.get()), line.size());
        EXPECT_EQ(std::fflush(in.get()), 0);
        EXPECT_EQ(lseek(fileno(in.get()), 0, SEEK_SET), 0);
        const FileHandle out(std::tmpfile());
        const FileHandle err(std::tmpfile());
        cli::Options options;
        options.direction = GetParam().operation == window::Operation::Encrypt
                                ? cli::Direction::Encrypt
                                : cli::Direction::Decrypt;
        options.keyFile = keyPath_.string();
        options.pieceSize = pieceSize;
        const int status =
            cli::RunRequest(options, {fileno(in.get()), fileno(out.get()), fileno(err.get())});
        EXPECT_EQ(status, cli::kExitSuccess);
        // The window says nothing of what it drops, and the companion nothing of line breaks.
        EXPECT_EQ(ReadAll(err.get()), "");
        return ReadAll(out.get());
    }

private:
    std::filesystem::path keyPath_;
};

TEST_P(FacesTest, GiveOneResult) {
    const std::optional<std::u16string> shown = window::ButtonResult(
        GetParam().operation, Utf16FromWtf8(GetParam().message), Utf16FromWtf8(GetParam().key));
    ASSERT_TRUE(shown);
    EXPECT_EQ(Wtf8FromUtf16(*shown), GetParam().result);
    EXPECT_EQ(Companion(cli::Options{}.pieceSize), GetParam().result + "\n");
    // Every break cut by a piece's end.
    EXPECT_EQ(Companion(1), GetParam().result + "\n");
}

const auto kEncrypt = window::Operation::Encrypt;
const auto kDecrypt = window::Operation::Decrypt;
const std::string kKey = "QWERTYUIOPASDFG";
const std::string kCipher = "RQYSW JVCSQ XGBDE";

INSTANTIATE_TEST_SUITE_P(
    Table, FacesTest,
    testing::Values(
        FacesCase{"NoBreak", kEncrypt, "attack at dawn", kKey, kCipher},
        FacesCase{"VerticalTabInMessage", kEncrypt, "attack at dawn\v", kKey, kCipher},
        FacesCase{"FormFeedInMessage", kEncrypt, "att\fack at dawn", kKey, kCipher},
        FacesCase{"CarriageReturnInMessage", kEncrypt, "\rattack\r at dawn", kKey, kCipher},
        FacesCase{"NextLineInMessage", kEncrypt,
                  "attack \xC2\x85"
                  "at dawn",
                  kKey, kCipher},
        FacesCase{"LineSeparatorInMessage", kEncrypt, "attack at\xE2\x80\xA8 dawn", kKey, kCipher},
        FacesCase{"ParagraphSeparatorInMessage", kEncrypt, "attack at dawn\xE2\x80\xA9", kKey,
                  kCipher},
        FacesCase{"VerticalTabInKey", kEncrypt, "attack at dawn", "QWERT YUIOP\vASDFG", kCipher},
        FacesCase{"FormFeedInKey", kEncrypt, "attack at dawn", "\fQWERTYUIOPASDFG", kCipher},
        FacesCase{"CarriageReturnInKey", kEncrypt, "attack at dawn", "QWERTYUIOP\rASDFG", kCipher},
        FacesCase{"NextLineInKey", kEncrypt, "attack at dawn", "Q\xC2\x85WERTYUIOPASDFG", kCipher},
        FacesCase{"LineSeparatorInKey", kEncrypt, "attack at dawn", "QWERTYUIOPASDFG\xE2\x80\xA8",
                  kCipher},
        FacesCase{"ParagraphSeparatorInKey", kEncrypt, "attack at dawn",
                  "QWERTYU\xE2\x80\xA9IOPASDFG", kCipher},
        FacesCase{"EveryBreakInBothToDecrypt", kDecrypt,
                  "RQYSW\vJVCSQ\f\r\xC2\x85XGBDE\xE2\x80\xA8\xE2\x80\xA9",
                  "\xE2\x80\xA9QW\vER\fTY\rUI\xC2\x85OP\xE2\x80\xA8"
                  "ASDFG",
                  "ATTACKATDAWNXXX"},
        FacesCase{"MessageOfBreaksOnly", kEncrypt, "\v\f\r\xC2\x85\xE2\x80\xA8", kKey, ""}),
    tests::RowName);

} // namespace
} // namespace drenvik
