// libFuzzer target for the cipher core. The input is the keystream, one 0xFF byte, then the
// message (which may hold 0xFF itself); an input without 0xFF serves as both. Checks what must
// hold for any pair of byte strings, and aborts with a description when something does not. Each
// input runs once for every instruction set the core's vector passes were built for that this
// processor has, whole and in pieces; the slips of a result worked by hand, planted from the
// input's first bytes, are checked once.
#include "drenvik/cipher.h"
#include "drenvik/internal/fast_path.h"
#include "drenvik/slips.h"
#include "drenvik/worksheet.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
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
// run together, an encrypted one ended with its padding. Each buffer is exactly the room
// promised, so that the sanitizers see a write past it.
template <class SizeOf>
std::string InPieces(std::string_view text, std::string_view keystream, bool encrypt,
                     SizeOf sizeOf) {
    std::string out;
    drenvik::StreamPosition at;
    const auto feed = [&](std::string_view piece) {
        std::vector<char> buffer(encrypt ? drenvik::EncryptedPieceRoom(piece.size())
                                         : drenvik::DecryptedPieceRoom(piece.size()));
        const auto written = encrypt ? drenvik::EncryptPiece(piece, keystream, at, buffer)
                                     : drenvik::DecryptPiece(piece, keystream, at, buffer);
        Check(written.has_value(), "a piece refused its promised room", text, keystream);
        out.append(buffer.data(), written->size);
        at = written->next;
    };
    for (std::size_t i = 0, k = 0; i < text.size(); ++k) {
        const std::size_t size = sizeOf(k);
        feed(text.substr(i, size));
        i += size;
    }
    if (encrypt) {
        feed(drenvik::MessagePadding(at.keystream));
    }
    return out;
}

void CheckInput(std::string_view input) {
    const std::size_t separator = input.find('\xFF');
    const std::string_view key = input.substr(0, separator);
    const std::string_view text =
        separator == std::string_view::npos ? input : input.substr(separator + 1);

    const std::string preparedText = PrepareText(text);
    const std::string paddedText = PadMessage(preparedText);
    const std::string paddedKey = PadKeystream(PrepareText(key));

    const std::string encrypted = drenvik::EncryptText(text, key);
    Check(encrypted == drenvik::EncryptTextStepwise(text, key), "EncryptText != stepwise", text,
          key);
    Check(GroupedInFives(encrypted), "encryption not in groups of five", text, key);
    Check(LetterCount(encrypted) <= std::min(paddedText.size(), paddedKey.size()),
          "encryption has more letters than positions", text, key);

    const std::string decrypted = drenvik::DecryptText(text, key);
    Check(decrypted == drenvik::DecryptTextStepwise(text, key), "DecryptText != stepwise", text,
          key);
    Check(OnlyCapitals(decrypted), "decryption not only capitals", text, key);
    Check(decrypted.size() <= std::min(preparedText.size(), paddedKey.size()),
          "decryption has more letters than positions", text, key);

    // In pieces of every size from 1 to 70 in turn, and of one size the input picks.
    const auto cycling = [](std::size_t k) { return 1 + k % 70; };
    const auto fixed = [size = 1 + input.size() % 70](std::size_t) { return size; };
    Check(InPieces(text, paddedKey, true, cycling) == encrypted, "encryption in pieces != whole",
          text, key);
    Check(InPieces(text, paddedKey, true, fixed) == encrypted, "encryption in pieces != whole",
          text, key);
    Check(InPieces(text, paddedKey, false, cycling) == decrypted, "decryption in pieces != whole",
          text, key);
    Check(InPieces(encrypted, paddedKey, false, fixed) == drenvik::DecryptText(encrypted, key),
          "decryption of the ciphertext in pieces != whole", text, key);

    Check(drenvik::GroupInFives(drenvik::Worksheet::Encrypt(text, key).Letters()) == encrypted,
          "worksheet's result row != EncryptText", text, key);
    Check(drenvik::Worksheet::Decrypt(text, key).Letters() == decrypted,
          "worksheet's result row != DecryptText", text, key);

    const std::string roundTrip = drenvik::DecryptText(encrypted, key);
    Check(roundTrip == drenvik::DecryptTextStepwise(encrypted, key),
          "DecryptText of the ciphertext != stepwise", text, key);
    if (OnlyCapitals(paddedText) && OnlyCapitals(paddedKey) &&
        paddedKey.size() >= paddedText.size()) {
        Check(roundTrip == paddedText, "round trip lost the message", text, key);
    }
}

// The right letters with up to a dozen slips, each byte choosing what and where.
std::string Slipped(std::string hand, std::string_view bytes) {
    for (std::size_t i = 0; i < std::min<std::size_t>(bytes.size(), 12) && !hand.empty(); ++i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        const std::size_t at = (std::size_t{b} * 131U + i * 17U) % hand.size();
        switch (b % 9) {
        case 0:
            hand[at] = static_cast<char>('A' + (hand[at] - 'A' + 1 + b / 5) % 26);
            break;
        case 1:
            hand.erase(at, 1);
            break;
        case 2:
            hand.insert(hand.begin() + static_cast<std::ptrdiff_t>(at),
                        static_cast<char>('A' + b % 26));
            break;
        case 3:
            if (at + 1 < hand.size()) {
                std::swap(hand[at], hand[at + 1]);
            }
            break;
        case 4:
            hand.resize(at);
            break;
        case 5:
            // No letter where a letter goes, or a letter's number.
            hand.replace(at, 1,
                         b % 2 == 0 ? std::string(1, "@[07"[b % 4]) : std::to_string(b % 53));
            break;
        case 6: {
            // The letters before, written twice.
            const std::size_t length = std::min<std::size_t>(at, b % 7);
            hand.insert(at, hand.substr(at - length, length));
            break;
        }
        default:
            // A stretch one off.
            for (std::size_t k = at; k < std::min(hand.size(), at + 2 + b % 6); ++k) {
                hand[k] = static_cast<char>('A' + (hand[k] - 'A' + (b % 2 == 0 ? 1 : 25)) % 26);
            }
            break;
        }
    }
    return hand;
}

// Whatever the slips found, they give the hand letters back, and never more of them than a
// letter-by-letter comparison counts.
void CheckSlips(std::string_view input) {
    const std::size_t separator = input.find('\xFF');
    const std::string_view key = input.substr(0, separator);
    const std::string_view text =
        separator == std::string_view::npos ? input : input.substr(separator + 1);
    for (const bool encrypt : {true, false}) {
        const drenvik::Worksheet sheet = encrypt ? drenvik::Worksheet::Encrypt(text, key)
                                                 : drenvik::Worksheet::Decrypt(text, key);
        const std::string right = sheet.Letters();
        const std::string hand = Slipped(right, input);
        const auto slips = drenvik::FindSlips(sheet, hand);
        if (!slips) {
            continue;
        }
        Check(drenvik::ApplySlips(sheet, *slips) == hand, "slips do not give the hand back", text,
              key);
        Check(slips->size() <= drenvik::CountLetterByLetter(right, hand),
              "more slips than letter by letter", text, key);
        for (const drenvik::Slip& slip : *slips) {
            Check(!drenvik::DescribeSlip(sheet, slip).empty(), "a slip without words", text, key);
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::vector<std::string_view> targets = drenvik::internal::FastPathTargets();
    for (const std::string_view target : targets) {
        drenvik::internal::ForceFastPathTarget(target);
        targetName = target;
        CheckInput({reinterpret_cast<const char*>(data), size});
    }
    drenvik::internal::ResetFastPathTarget();
    CheckSlips({reinterpret_cast<const char*>(data), size});
    return 0;
}
