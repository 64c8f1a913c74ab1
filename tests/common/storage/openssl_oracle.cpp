// OpenSSL 3 marks its low-level DES functions deprecated; they are what the reference needs.
#define OPENSSL_SUPPRESS_DEPRECATED
#include "tests/common/storage/openssl_oracle.h"

#include <openssl/des.h>
#include <openssl/evp.h>

#include <cstring>

namespace Oracle {

namespace {
// The last argument picks the direction, DES_ENCRYPT or DES_DECRYPT; the key schedule is the same
// for both.
Bytes8 Des(const Bytes8& key, const Bytes8& block, int enc) {
    DES_cblock k;
    std::memcpy(k, key.data(), 8);
    DES_key_schedule schedule;
    // The checked variant refuses keys with wrong parity and weak keys, which random test keys
    // would often run into.
    DES_set_key_unchecked(&k, &schedule);
    DES_cblock in, out;
    std::memcpy(in, block.data(), 8);
    DES_ecb_encrypt(&in, &out, &schedule, enc);
    Bytes8 r;
    std::memcpy(r.data(), out, 8);
    return r;
}
}  // namespace

Bytes8 DesEncrypt(const Bytes8& key, const Bytes8& block) { return Des(key, block, DES_ENCRYPT); }
Bytes8 DesDecrypt(const Bytes8& key, const Bytes8& block) { return Des(key, block, DES_DECRYPT); }

void DesEcbEncrypt(const Bytes8& key, const unsigned char* in, unsigned char* out, size_t size) {
    DES_cblock k;
    std::memcpy(k, key.data(), 8);
    DES_key_schedule schedule;
    DES_set_key_unchecked(&k, &schedule);
    // A tail shorter than a block is left out: with size 20, blocks start at 0 and 8, and out[16]
    // to out[19] stay untouched.
    for (size_t at = 0; at + 8 <= size; at += 8) {
        DES_cblock i, o;
        // Each block is copied before its output is written, so in and out may be the same buffer.
        std::memcpy(i, in + at, 8);
        DES_ecb_encrypt(&i, &o, &schedule, DES_ENCRYPT);
        std::memcpy(out + at, o, 8);
    }
}

std::string Base64Encode(std::string_view bytes) {
    // EVP_EncodeBlock also writes a closing NUL, hence the extra byte: 4 input bytes need 8 + 1.
    // Its return value leaves out the NUL, and resize cuts it off.
    std::string out(4 * ((bytes.size() + 2) / 3) + 1, '\0');
    const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                  reinterpret_cast<const unsigned char*>(bytes.data()), int(bytes.size()));
    out.resize(size_t(n));
    return out;
}

}  // namespace Oracle
