// libFuzzer target for the cipher core. The input is the keystream, one 0xFF byte, then the
// message (which may hold 0xFF itself); an input without 0xFF serves as both. Either of the two
// that starts with 0xFE and a count n stands for the rest of it repeated n + 1 times, up to 5,000
// bytes: so short inputs reach past the tuned functions' chunks of 4,000 positions, and most
// inputs stay short and quick. Checks what must hold for any pair of byte strings, and aborts with
// a description when something does not. The stepwise definition is worked once per input; the
// tuned functions whole once for every instruction set the core's vector passes were built for that
// this processor has, and in pieces on one of them in turn, as the pieces' own code is the same for
// all. The worksheet and the check's slips have a target of their own (fuzz_slips.cpp).
#include "drenvik/cipher.h"
#include "drenvik/internal/fast_path.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

using drenvik::PadKeystream;
using drenvik::PadMessage;
using drenvik::PrepareText;

std::string_view targetName; // the instruction set this run forces

void Check(bool holds, const char* what, std::string_view text, std::string_view key) {
    if (holds) {
        return;
    }
    std::fprintf(stderr, "fuzz_cipher: %s (%.*s)\n  text %zu bytes, key %zu bytes\n", what,
                 static_cast<int>(targetName.size()), targetName.data(), text.size(), key.size());
    std::abort();
}

bool IsCapital(char ch) {
    return ch >= 'A' && ch <= 'Z';
}
bool OnlyCapitals(std::string_view text) {
    return std::all_of(text.begin(), text.end(), IsCapital);
}

// Capitals in groups of five separated by single spaces, the last group of one to five.
bool GroupedInFives(std::string_view text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        const bool spaceHere = i % 6 == 5;
        if (spaceHere ? text[i] != ' ' : !IsCapital(text[i])) {
            return false;
        }
    }
    return text.empty() || text.back() != ' ';
}

std::size_t LetterCount(std::string_view text) {
    return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), IsCapital));
}

// The text cut into pieces of the sizes `sizeOf` gives the first, second... piece, their outputs
// run together, an encrypted one ended with its padding. Each piece is given exactly the room
// promised, at the end of its buffer, so that the sanitizers see a write past it; the buffer is
// made once, as allocating one per piece took more time than the cipher.
template <class SizeOf>
std::string InPieces(std::string_view text, std::string_view keystream, bool encrypt,
                     std::size_t largestPiece, SizeOf sizeOf) {
    const auto roomFor = [encrypt](std::size_t size) {
        return encrypt ? drenvik::EncryptedPieceRoom(size) : drenvik::DecryptedPieceRoom(size);
    };
    const std::size_t capacity = roomFor(std::max<std::size_t>(largestPiece, drenvik::kGroupSize));
    const auto buffer = std::make_unique_for_overwrite<char[]>(capacity);
    std::string out;
    drenvik::StreamPosition at;
    const auto feed = [&](std::string_view piece) {
        const std::size_t room = roomFor(piece.size());
        const std::span<char> space(buffer.get() + capacity - room, room);
        const auto written = encrypt ? drenvik::EncryptPiece(piece, keystream, at, space)
                                     : drenvik::DecryptPiece(piece, keystream, at, space);
        Check(written.has_value(), "a piece refused its promised room", text, keystream);
        out.append(space.data(), written->size);
        at = written->next;
    };
    for (std::size_t i = 0, k = 0; i < text.size(); ++k) {
        const std::string_view piece = text.substr(i, sizeOf(k));
        feed(piece);
        i += piece.size();
    }
    if (encrypt) {
        feed(drenvik::MessagePadding(at.keystream));
    }
    return out;
}

// What the tuned functions must give for one input, from the definition.
struct Expected {
    std::string text;
    std::string key;
    std::string paddedKey;
    std::string encrypted;
    std::string decrypted;
    std::string roundTrip; // the ciphertext decrypted
};

std::string Expanded(std::string_view part) {
    constexpr std::size_t kLongest = 5'000; // past the first chunk, even with a few spaces
    if (part.size() < 3 || part[0] != '\xFE') {
        return std::string(part);
    }
    const std::string_view unit = part.substr(2);
    const std::size_t times = std::size_t{static_cast<unsigned char>(part[1])} + 1;
    std::string whole;
    for (std::size_t i = 0; i < times && whole.size() < kLongest; ++i) {
        whole += unit;
    }
    whole.resize(std::min(whole.size(), kLongest));
    return whole;
}

Expected Define(std::string_view input) {
    const std::size_t separator = input.find('\xFF');
    const std::string keyBytes = Expanded(input.substr(0, separator));
    const std::string textBytes =
        Expanded(separator == std::string_view::npos ? input : input.substr(separator + 1));
    const std::string_view key = keyBytes;
    const std::string_view text = textBytes;

    const std::string preparedText = PrepareText(text);
    const std::string paddedText = PadMessage(preparedText);
    Expected e{std::string(text),
               std::string(key),
               PadKeystream(PrepareText(key)),
               drenvik::EncryptTextStepwise(text, key),
               drenvik::DecryptTextStepwise(text, key),
               {}};
    e.roundTrip = drenvik::DecryptTextStepwise(e.encrypted, key);

    Check(GroupedInFives(e.encrypted), "encryption not in groups of five", text, key);
    Check(LetterCount(e.encrypted) <= std::min(paddedText.size(), e.paddedKey.size()),
          "encryption has more letters than positions", text, key);
    Check(OnlyCapitals(e.decrypted), "decryption not only capitals", text, key);
    Check(e.decrypted.size() <= std::min(preparedText.size(), e.paddedKey.size()),
          "decryption has more letters than positions", text, key);
    if (OnlyCapitals(paddedText) && OnlyCapitals(e.paddedKey) &&
        e.paddedKey.size() >= paddedText.size()) {
        Check(e.roundTrip == paddedText, "round trip lost the message", text, key);
    }
    return e;
}

void CheckWhole(const Expected& e) {
    const std::string_view text = e.text;
    const std::string_view key = e.key;
    Check(drenvik::EncryptText(text, key) == e.encrypted, "EncryptText != stepwise", text, key);
    Check(drenvik::DecryptText(text, key) == e.decrypted, "DecryptText != stepwise", text, key);
    Check(drenvik::DecryptText(e.encrypted, key) == e.roundTrip,
          "DecryptText of the ciphertext != stepwise", text, key);
}

void CheckPieces(const Expected& e, std::size_t pieceSize) {
    const std::string_view text = e.text;
    const std::string_view key = e.key;

    // In pieces of every size from 1 to 70 in turn and then the rest in one, across the chunks
    // of the tuned functions; and of one size the input picks, in at most 128 pieces: each piece
    // costs far more than its bytes under the sanitizers, and more of them reach nothing new.
    constexpr std::size_t kLargest = 70;
    const auto growing = [](std::size_t k) {
        return k < kLargest ? 1 + k : std::numeric_limits<std::size_t>::max();
    };
    const auto fixedFor = [pieceSize](std::string_view t) {
        const std::size_t size = std::max(pieceSize, (t.size() + 127) / 128);
        return std::pair{size, [size](std::size_t) { return size; }};
    };
    const auto [size, fixed] = fixedFor(text);
    const auto [cipherSize, cipherFixed] = fixedFor(e.encrypted);
    Check(InPieces(text, e.paddedKey, true, text.size(), growing) == e.encrypted,
          "encryption in pieces != whole", text, key);
    Check(InPieces(text, e.paddedKey, true, size, fixed) == e.encrypted,
          "encryption in pieces != whole", text, key);
    Check(InPieces(text, e.paddedKey, false, text.size(), growing) == e.decrypted,
          "decryption in pieces != whole", text, key);
    Check(InPieces(e.encrypted, e.paddedKey, false, cipherSize, cipherFixed) == e.roundTrip,
          "decryption of the ciphertext in pieces != whole", text, key);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::vector<std::string_view> targets = drenvik::internal::FastPathTargets();
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    targetName = "stepwise";
    const Expected expected = Define(input);
    for (const std::string_view target : targets) {
        drenvik::internal::ForceFastPathTarget(target);
        targetName = target;
        CheckWhole(expected);
    }
    const std::size_t inTurn = size % targets.size();
    drenvik::internal::ForceFastPathTarget(targets[inTurn]);
    targetName = targets[inTurn];
    CheckPieces(expected, 1 + size % 70);
    drenvik::internal::ResetFastPathTarget();
    return 0;
}
