#pragma once
// Random identifiers.
#include <string>

namespace Common::Util {

// 32 lower-case hexadecimal digits of a random (version 4) UUID, no hyphens.
std::string NewUuid();

}  // namespace Common::Util
