#pragma once
// Text enciphering for the encrypted key-value file: DES on 8-byte pieces of a text's UTF-8 bytes.
//
// An enciphered text is a string of characters U+0000..U+00FF, one per enciphered byte, held as
// UTF-8 like every other text; the file then stores it as Base64 of that UTF-8. Deciphering reads
// the low byte of each character back. Enciphering the UTF-8 bytes (not the low byte of each
// 16-bit character) keeps every character of the plain text intact; for ASCII both are the same.
#include <stdexcept>
#include <string>
#include <string_view>

namespace Common::Base {

// No cipher key set, or a key of the wrong length.
struct CipherKeyError : std::logic_error {
    using std::logic_error::logic_error;
};

class EncryptionHandler {
public:
    // The 8-character key comes from the build's settings; only the low byte of each character
    // counts. 1 to 8 characters (a shorter key is NUL-padded, as the cipher pads it).
    static void SetDES_KEY(std::string_view key);
    static const std::u16string& DES_KEY() { return Key(); }
    static bool HasKey() { return !Key().empty(); }

    // n bytes become 8 * ceil(n / 8) characters; the last piece is padded with NUL bytes.
    static std::string encrypt(std::string_view text);
    // Whole 8-character blocks back to bytes, padding included; a length that is not a positive
    // multiple of 8 characters gives the empty text.
    static std::string decrypt(std::string_view text);

private:
    static std::u16string& Key();
};

// Text helpers for the framing: UTF-8 to 16-bit units (ill-formed bytes read as U+FFFD) and
// characters 0..255 to UTF-8.
std::u16string Utf8ToUtf16(std::string_view text);
void AppendLatin1AsUtf8(char16_t c, std::string& out);

}  // namespace Common::Base
