// Properties over many random inputs, with fixed seeds so that a failure repeats: the round trip
// on letters, and the fast EncryptText and DecryptText against the stepwise definition.
#include "drenvik/cipher.h"

#include <gtest/gtest.h>
#include <random>
#include <string>
#include <string_view>

namespace drenvik {
namespace {

std::size_t Uniform(std::mt19937& rng, std::size_t low, std::size_t high) {
    return std::uniform_int_distribution<std::size_t>(low, high)(rng);
}

std::string RandomLetters(std::mt19937& rng, std::size_t length) {
    std::string text(length, 'A');
    for (char& ch : text) {
        ch = static_cast<char>((Uniform(rng, 0, 1) != 0 ? 'a' : 'A') + Uniform(rng, 0, 25));
    }
    return text;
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
testing::AssertionResult AgreesWithStepwise(const std::string& text, const std::string& key) {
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

constexpr double kNonLetterShares[] = {0.0, 0.02, 0.2, 0.6, 1.0};

TEST(FastPath, AgreesWithStepwiseOnShortTexts) {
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
TEST(FastPath, AgreesWithStepwiseAroundBlockBoundaries) {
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
TEST(FastPath, AgreesWithStepwiseOnLongTexts) {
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

TEST(FastPath, AgreesWithStepwiseOnRandomLengths) {
    std::mt19937 rng(31337);
    for (int i = 0; i < 3000; ++i) {
        const double share = kNonLetterShares[Uniform(rng, 0, std::size(kNonLetterShares) - 1)];
        ASSERT_TRUE(AgreesWithStepwise(RandomTyped(rng, Uniform(rng, 0, 300), share),
                                       RandomTyped(rng, Uniform(rng, 0, 300), share)));
    }
}

} // namespace
} // namespace drenvik
