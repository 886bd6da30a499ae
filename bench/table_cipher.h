#pragma once

#include <string>
#include <string_view>

namespace drenvik::bench {

// The core's EncryptText and DecryptText as they were before their SIMD passes; same results.
std::string TableEncryptText(std::string_view messageText, std::string_view keyText);
std::string TableDecryptText(std::string_view cipherText, std::string_view keyText);

} // namespace drenvik::bench
