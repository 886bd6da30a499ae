// Not part of the cipher: the switch by which the tests and the fuzzer hold EncryptText and
// DecryptText to the stepwise definition on every instruction set the fast path was built for,
// not only on the best one this processor has.
#pragma once

#include <string_view>
#include <vector>

namespace drenvik::internal {

// The instruction sets compiled that this processor can run, the best first.
std::vector<std::string_view> FastPathTargets();

// EncryptText and DecryptText use the named one of those from now on; false, and no change, for
// any other name.
bool ForceFastPathTarget(std::string_view name);

// Back to the best one this processor has.
void ResetFastPathTarget();

} // namespace drenvik::internal
