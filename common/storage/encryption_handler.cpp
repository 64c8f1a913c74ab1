#include "common/storage/encryption_handler.h"

#include "common/storage/des.h"

namespace Common::Base {

std::u16string Utf8ToUtf16(std::string_view text) {
    std::u16string out;
    out.reserve(text.size());
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    const size_t n = text.size();
    size_t i = 0;
    while (i < n) {
        const unsigned c = s[i];
        unsigned cp = 0xFFFD;
        size_t len = 1;
        auto cont = [&](size_t k, unsigned lo = 0x80, unsigned hi = 0xBF) {
            return i + k < n && s[i + k] >= lo && s[i + k] <= hi;
        };
        if (c < 0x80) {
            cp = c;
        } else if (c >= 0xC2 && c <= 0xDF) {
            if (cont(1)) cp = (c & 0x1F) << 6 | (s[i + 1] & 0x3F), len = 2;
        } else if (c >= 0xE0 && c <= 0xEF) {
            const unsigned lo = c == 0xE0 ? 0xA0 : 0x80, hi = c == 0xED ? 0x9F : 0xBF;
            if (cont(1, lo, hi)) {
                if (cont(2))
                    cp = (c & 0x0F) << 12 | (s[i + 1] & 0x3F) << 6 | (s[i + 2] & 0x3F), len = 3;
                else
                    len = 2;
            }
        } else if (c >= 0xF0 && c <= 0xF4) {
            const unsigned lo = c == 0xF0 ? 0x90 : 0x80, hi = c == 0xF4 ? 0x8F : 0xBF;
            if (cont(1, lo, hi)) {
                if (cont(2)) {
                    if (cont(3))
                        cp = (c & 0x07) << 18 | (s[i + 1] & 0x3F) << 12 | (s[i + 2] & 0x3F) << 6 | (s[i + 3] & 0x3F),
                        len = 4;
                    else
                        len = 3;
                } else {
                    len = 2;
                }
            }
        }
        i += len;
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out.push_back(char16_t(0xD800 + (cp >> 10)));
            out.push_back(char16_t(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(char16_t(cp));
        }
    }
    return out;
}

void AppendLatin1AsUtf8(char16_t c, std::string& out) {
    const unsigned v = c & 0xFF;
    if (v < 0x80) {
        out.push_back(char(v));
    } else {
        out.push_back(char(0xC0 | (v >> 6)));
        out.push_back(char(0x80 | (v & 0x3F)));
    }
}

void EncryptionHandler::SetDES_KEY(std::string_view key) {
    std::u16string units = Utf8ToUtf16(key);
    if (units.empty() || units.size() > 8)
        throw CipherKeyError("the cipher key must have 1 to 8 characters, not " + std::to_string(units.size()));
    sDesKey = std::move(units);
}

std::string EncryptionHandler::encrypt(std::string_view text) {
    std::string out;
    out.reserve((text.size() + 7) / 8 * 12);
    for (size_t at = 0; at < text.size(); at += 8) singleEncrypt(text.substr(at, 8), out);
    return out;
}

std::string EncryptionHandler::decrypt(std::string_view text) {
    const std::u16string units = Utf8ToUtf16(text);
    if (units.size() < 8 || units.size() % 8 != 0) return {};
    std::string out;
    out.reserve(units.size());
    for (size_t at = 0; at < units.size(); at += 8) singleDecrypt(units.data() + at, out);
    return out;
}

void EncryptionHandler::singleEncrypt(std::string_view piece, std::string& out) {
    if (sDesKey.empty()) throw CipherKeyError("no cipher key set");
    DES des;
    des.setKey(sDesKey);
    des.produceSubKey();
    DES::Block block{};
    for (size_t i = 0; i < piece.size(); ++i) block[i] = char16_t(static_cast<unsigned char>(piece[i]));
    des.setMsg(std::u16string_view(block.data(), 8));
    des.crypte();
    for (char16_t c : des.m_cryptedMsg) AppendLatin1AsUtf8(c, out);
}

void EncryptionHandler::singleDecrypt(const char16_t* block, std::string& out) {
    if (sDesKey.empty()) throw CipherKeyError("no cipher key set");
    DES des;
    des.setKey(sDesKey);
    des.produceSubKey();
    for (size_t i = 0; i < 8; ++i) des.m_cryptedMsg[i] = block[i];
    des.char2Bit(des.m_cryptedMsg, des.m_bCryptedMsg);
    des.decipher();
    for (char16_t c : des.m_decipher) out.push_back(char(c & 0xFF));
}

}  // namespace Common::Base
