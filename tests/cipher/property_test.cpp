// Properties over many random inputs, with fixed seeds so that a failure repeats: the round trip
// on letters, the fast EncryptText and DecryptText and the same in pieces against the stepwise
// definition, and the worksheet's result row against both, once for every instruction set the core
// was built for that this processor has.
#include "drenvik/cipher.h"
#include "drenvik/internal/fast_path.h"
#include "drenvik/worksheet.h"
#include "random_letters.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <gtest/gtest.h>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

namespace drenvik {
namespace {

std::size_t Uniform(std::mt19937& rng, std::size_t low, std::size_t high) {
    return std::uniform_int_distribution<std::size_t>(low, high)(rng);
}

// Letters of both cases, so that every path folds the small ones.
std::string RandomLetters(std::mt19937& rng, std::size_t length) {
    return tests::RandomLetters(rng, length, tests::LetterCase::Mixed);
}

// Letters of both cases with a share of typed oddities: spaces, digits, punctuation, the bytes
// next to the letter ranges, control bytes and bytes above 0x7F.
std::string RandomTyped(std::mt19937& rng, std::size_t length, double nonLetterShare) {
    static constexpr std::string_view kOdd = "     ,.!?09\t\n@[`{\x7F\x80\xC3\xA9\xFF";
    std::string text = RandomLetters(rng, length);
    std::bernoulli_distribution odd(nonLetterShare);
    for (char& ch : text) {
        if (odd(rng)) {
            ch = Uniform(rng, 0, 9) == 0 ? '\0' : kOdd[Uniform(rng, 0, kOdd.size() - 1)];
        }
    }
    return text;
}

TEST(RoundTrip, DecryptUndoesEncryptOnLetters) {
    std::mt19937 rng(20240611);
    for (int i = 0; i < 5000; ++i) {
        const std::string message = RandomLetters(rng, Uniform(rng, 0, 80));
        const std::string padded = PadMessage(PrepareText(message));
        const std::string key = RandomLetters(rng, padded.size() + Uniform(rng, 0, 6));
        ASSERT_EQ(DecryptText(EncryptText(message, key), key), padded)
            << "message " << message << " key " << key;
    }
}

// Both directions, and decryption of the ciphertext too, against the stepwise definition.
testing::AssertionResult AgreesWithStepwise(std::string_view text, std::string_view key) {
    const std::string encrypted = EncryptText(text, key);
    const std::pair<std::string, std::string> results[] = {
        {encrypted, EncryptTextStepwise(text, key)},
        {DecryptText(text, key), DecryptTextStepwise(text, key)},
        {DecryptText(encrypted, key), DecryptTextStepwise(encrypted, key)},
    };
    for (const auto& [fast, stepwise] : results) {
        if (fast != stepwise) {
            return testing::AssertionFailure()
                   << "text " << testing::PrintToString(text) << " key "
                   << testing::PrintToString(key) << ": fast " << testing::PrintToString(fast)
                   << ", stepwise " << testing::PrintToString(stepwise);
        }
    }
    return testing::AssertionSuccess();
}

// The fast functions pick the widest instruction set the processor has when first called; each
// test below forces every one the core was built with in turn.
const std::vector<std::string_view> kTargets = internal::FastPathTargets();

void UseTarget(std::string_view target) {
    ASSERT_TRUE(internal::ForceFastPathTarget(target)) << target;
}

class OnEveryTarget : public testing::TestWithParam<std::string_view> {
protected:
    void SetUp() override { UseTarget(GetParam()); }
    void TearDown() override { internal::ResetFastPathTarget(); }
};

std::string TargetName(const testing::TestParamInfo<std::string_view>& info) {
    return std::string(info.param);
}

INSTANTIATE_TEST_SUITE_P(FastPath, OnEveryTarget, testing::ValuesIn(kTargets), TargetName);

constexpr double kNonLetterShares[] = {0.0, 0.02, 0.2, 0.6, 1.0};

TEST_P(OnEveryTarget, AgreesWithStepwiseOnShortTexts) {
    std::mt19937 rng(424242);
    for (std::size_t keyLength = 0; keyLength <= 12; ++keyLength) {
        for (std::size_t textLength = 0; textLength <= 40; ++textLength) {
            for (double share : kNonLetterShares) {
                ASSERT_TRUE(AgreesWithStepwise(RandomTyped(rng, textLength, share),
                                               RandomTyped(rng, keyLength, share)));
            }
        }
    }
}

// Long texts whose length is near a multiple of five, with keystreams a little shorter or longer.
TEST_P(OnEveryTarget, AgreesWithStepwiseAroundBlockBoundaries) {
    std::mt19937 rng(777);
    for (std::size_t textLength = 994; textLength <= 1006; ++textLength) {
        for (std::size_t keyLength = textLength - 6; keyLength <= textLength + 6; ++keyLength) {
            for (double share : kNonLetterShares) {
                ASSERT_TRUE(AgreesWithStepwise(RandomTyped(rng, textLength, share),
                                               RandomTyped(rng, keyLength, share / 4)));
            }
        }
    }
}

// Texts of several thousand characters, so that anything done in pieces of a long text is done
// more than once, with keystreams a little shorter or longer.
TEST_P(OnEveryTarget, AgreesWithStepwiseOnLongTexts) {
    std::mt19937 rng(4711);
    for (std::size_t textLength : {3999u, 4000u, 4001u, 4004u, 4005u, 4006u, 8001u, 12345u}) {
        for (std::size_t keyLength : {textLength - 3, textLength, textLength + 4}) {
            for (double share : kNonLetterShares) {
                ASSERT_TRUE(AgreesWithStepwise(RandomTyped(rng, textLength, share),
                                               RandomTyped(rng, keyLength, share / 4)));
            }
        }
    }
}

TEST_P(OnEveryTarget, AgreesWithStepwiseOnRandomLengths) {
    std::mt19937 rng(31337);
    for (int i = 0; i < 3000; ++i) {
        const double share = kNonLetterShares[Uniform(rng, 0, std::size(kNonLetterShares) - 1)];
        ASSERT_TRUE(AgreesWithStepwise(RandomTyped(rng, Uniform(rng, 0, 300), share),
                                       RandomTyped(rng, Uniform(rng, 0, 300), share)));
    }
}

// Every length up to a few vectors of the widest instruction set, so that a run of letters, a
// text and a keystream end at every offset inside a vector; and each text, keystream and
// ciphertext placed at every offset from a boundary of that width.
constexpr std::size_t kWidest = 64;
constexpr std::size_t kLongestText = 200;
constexpr std::size_t kRoom = kWidest + kLongestText * 2;

std::string_view Place(std::string_view text, std::array<char, kRoom>& room, std::size_t shift) {
    return {std::copy(text.begin(), text.end(), room.begin() + shift) - text.size(), text.size()};
}

testing::AssertionResult AgreesAtEveryAlignment(std::string_view text, std::string_view key) {
    const std::string encrypted = EncryptTextStepwise(text, key);
    const std::string expected[] = {encrypted, DecryptTextStepwise(text, key),
                                    DecryptTextStepwise(encrypted, key)};
    alignas(kWidest) std::array<char, kRoom> textRoom{};
    alignas(kWidest) std::array<char, kRoom> keyRoom{};
    alignas(kWidest) std::array<char, kRoom> cipherRoom{};
    for (std::size_t shift = 0; shift < kWidest; ++shift) {
        const std::string_view t = Place(text, textRoom, shift);
        const std::string_view k = Place(key, keyRoom, (shift * 5 + 3) % kWidest);
        const std::string_view c = Place(encrypted, cipherRoom, (shift * 3 + 1) % kWidest);
        const std::string results[] = {EncryptText(t, k), DecryptText(t, k), DecryptText(c, k)};
        for (std::size_t i = 0; i < std::size(results); ++i) {
            if (results[i] != expected[i]) {
                return testing::AssertionFailure()
                       << "at shift " << shift << ", text " << testing::PrintToString(text)
                       << " key " << testing::PrintToString(key) << ": fast "
                       << testing::PrintToString(results[i]) << ", stepwise "
                       << testing::PrintToString(expected[i]);
            }
        }
    }
    return testing::AssertionSuccess();
}

class OnEveryTargetAndLength
    : public testing::TestWithParam<std::tuple<std::string_view, std::size_t>> {
protected:
    void SetUp() override { UseTarget(std::get<0>(GetParam())); }
    void TearDown() override { internal::ResetFastPathTarget(); }
};

std::string
TargetAndLengthName(const testing::TestParamInfo<std::tuple<std::string_view, std::size_t>>& info) {
    return std::string(std::get<0>(info.param)) + "_" + std::to_string(std::get<1>(info.param));
}

INSTANTIATE_TEST_SUITE_P(FastPath, OnEveryTargetAndLength,
                         testing::Combine(testing::ValuesIn(kTargets),
                                          testing::Range<std::size_t>(0, kLongestText + 1)),
                         TargetAndLengthName);

// Letters only with a keystream as long, longer or shorter; letters whose run a non-letter or a
// space cuts short at the end or in the middle; and typed text.
TEST_P(OnEveryTargetAndLength, AgreesWithStepwiseAtEveryAlignment) {
    const std::size_t length = std::get<1>(GetParam());
    std::mt19937 rng(static_cast<std::uint32_t>(length));
    const std::string letters = RandomLetters(rng, length);
    std::string cutAtEnd = letters;
    std::string spaceInside = letters;
    if (length > 0) {
        cutAtEnd.back() = '.';
        spaceInside[length / 2] = ' ';
    }
    const std::string key = RandomLetters(rng, length + 6);
    const std::string typed = RandomTyped(rng, length, 0.2);
    const std::string typedKey = RandomTyped(rng, length, 0.05);
    const std::string_view keyAsLong = std::string_view(key).substr(0, length);
    const std::string_view keyShorter =
        keyAsLong.substr(0, length - std::min<std::size_t>(length, 3));
    const std::pair<std::string_view, std::string_view> cases[] = {
        {letters, keyAsLong},     {letters, key},         {letters, keyShorter}, {cutAtEnd, key},
        {spaceInside, keyAsLong}, {letters, spaceInside}, {typed, typedKey},
    };
    for (const auto& [text, keystream] : cases) {
        EXPECT_TRUE(AgreesAtEveryAlignment(text, keystream));
    }
}

// A text cut every `size` bytes, its pieces' outputs run together, an encrypted one ended with
// its padding. Each buffer is exactly as large as the room promised, so that a write past it is
// seen by the sanitizers.
std::string InPieces(std::string_view text, std::string_view keyText, std::size_t size,
                     bool encrypt) {
    const std::string keystream = PadKeystream(PrepareText(keyText));
    std::string out;
    StreamPosition at;
    const auto feed = [&](std::string_view piece) {
        std::vector<char> buffer(encrypt ? EncryptedPieceRoom(piece.size())
                                         : DecryptedPieceRoom(piece.size()));
        const std::optional<PieceWritten> written =
            encrypt ? EncryptPiece(piece, keystream, at, buffer)
                    : DecryptPiece(piece, keystream, at, buffer);
        out.append(buffer.data(), written->size);
        at = written->next;
    };
    for (std::size_t i = 0; i < text.size(); i += size) {
        feed(text.substr(i, size));
    }
    if (encrypt) {
        feed(MessagePadding(at.keystream));
    }
    return out;
}

testing::AssertionResult PiecesAgreeWithStepwise(std::string_view text, std::string_view key,
                                                 std::size_t size) {
    const std::string encrypted = EncryptTextStepwise(text, key);
    const std::pair<std::string, std::string> results[] = {
        {InPieces(text, key, size, true), encrypted},
        {InPieces(text, key, size, false), DecryptTextStepwise(text, key)},
        {InPieces(encrypted, key, size, false), DecryptTextStepwise(encrypted, key)},
    };
    for (const auto& [pieces, stepwise] : results) {
        if (pieces != stepwise) {
            return testing::AssertionFailure()
                   << "pieces of " << size << ", text " << testing::PrintToString(text) << " key "
                   << testing::PrintToString(key) << ": pieces " << testing::PrintToString(pieces)
                   << ", stepwise " << testing::PrintToString(stepwise);
        }
    }
    return testing::AssertionSuccess();
}

// Every piece size up to 70, so that pieces end at every place in a group and a vector; with
// keystreams of one and two characters, shorter than the message, as long and longer.
TEST_P(OnEveryTarget, PiecesAgreeWithStepwise) {
    std::mt19937 rng(1618);
    const std::string letters = RandomLetters(rng, 157);
    const std::string typed = RandomTyped(rng, 157, 0.2);
    for (std::size_t size = 1; size <= 70; ++size) {
        for (std::size_t keyLength : {1u, 2u, 3u, 41u, 160u, 200u}) {
            ASSERT_TRUE(PiecesAgreeWithStepwise(letters, RandomLetters(rng, keyLength), size));
            ASSERT_TRUE(PiecesAgreeWithStepwise(typed, RandomTyped(rng, keyLength, 0.05), size));
        }
    }
}

// Pieces longer than the chunks the fast path works in, and shorter ones across a chunk's end.
TEST_P(OnEveryTarget, LongPiecesAgreeWithStepwise) {
    std::mt19937 rng(2024);
    const std::string typed = RandomTyped(rng, 12345, 0.1);
    for (std::size_t size : {997u, 3999u, 4000u, 4001u, 4005u, 9000u, 12345u}) {
        for (std::size_t keyLength : {5000u, 12348u}) {
            ASSERT_TRUE(PiecesAgreeWithStepwise(typed, RandomTyped(rng, keyLength, 0.02), size));
        }
    }
}

TEST_P(OnEveryTarget, WorksheetResultRowIsTheResult) {
    std::mt19937 rng(2718);
    for (int i = 0; i < 3000; ++i) {
        const double share = kNonLetterShares[Uniform(rng, 0, std::size(kNonLetterShares) - 1)];
        const std::string text = RandomTyped(rng, Uniform(rng, 0, 120), share);
        const std::string key = RandomTyped(rng, Uniform(rng, 0, 120), share);
        ASSERT_EQ(GroupInFives(Worksheet::Encrypt(text, key).Letters()), EncryptText(text, key))
            << "text " << testing::PrintToString(text) << " key " << testing::PrintToString(key);
        ASSERT_EQ(Worksheet::Decrypt(text, key).Letters(), DecryptText(text, key))
            << "text " << testing::PrintToString(text) << " key " << testing::PrintToString(key);
    }
}

} // namespace
} // namespace drenvik
