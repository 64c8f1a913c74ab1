#pragma once
// OpenSSL as the reference the tests and benchmarks compare our cipher and codec with.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace Oracle {

using Bytes8 = std::array<uint8_t, 8>;

// DES-ECB of one block; the key's parity bits are not checked (they play no part).
Bytes8 DesEncrypt(const Bytes8& key, const Bytes8& block);
Bytes8 DesDecrypt(const Bytes8& key, const Bytes8& block);
std::string Base64Encode(std::string_view bytes);
// DES-ECB of `size` bytes (a multiple of 8) under one key schedule.
void DesEcbEncrypt(const Bytes8& key, const unsigned char* in, unsigned char* out, size_t size);

}  // namespace Oracle
