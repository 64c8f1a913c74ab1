#include "common/storage/encryption_handler.h"

#include "common/storage/des.h"
#include "engine/core/context.h"

namespace Common::Base {
namespace {
struct CipherKey {
    std::u16string units;
    DES schedule;  // the round keys of the key in force, made when it is set: the key never changes between blocks
};
ATELIER_CONTEXT_STATE(CipherKey, CipherKey);
CipherKey& InForce() { return Engine::Context::Get<CipherKey>(); }
DES& KeySchedule() { return InForce().schedule; }
}  // namespace

std::u16string& EncryptionHandler::Key() { return InForce().units; }

std::u16string Utf8ToUtf16(std::string_view text) {
    std::u16string out;
    out.reserve(text.size());
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    const size_t n = text.size();
    size_t i = 0;
    while (i < n) {
        const unsigned c = s[i];
        // Unless a branch below accepts more, one byte is consumed as U+FFFD, so the loop advances
        // on any input.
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
            // The narrowed second-byte range shuts out overlong forms after E0 and surrogates
            // after ED. E2 82 AC gives 0x2000 | 0x80 | 0x2C = U+20AC; E2 82 followed by 41 gives
            // one U+FFFD for the first two bytes, then "A".
            const unsigned lo = c == 0xE0 ? 0xA0 : 0x80, hi = c == 0xED ? 0x9F : 0xBF;
            if (cont(1, lo, hi)) {
                if (cont(2))
                    cp = (c & 0x0F) << 12 | (s[i + 1] & 0x3F) << 6 | (s[i + 2] & 0x3F), len = 3;
                else
                    len = 2;
            }
        } else if (c >= 0xF0 && c <= 0xF4) {
            // F0 needs a second byte from 90 up to exclude overlong forms, F4 one up to 8F to stay
            // within U+10FFFF.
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
        // U+1F600 leaves 0xF600 after the subtraction and becomes the pair D83D DE00.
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
    // The count is in UTF-16 units, so a character above U+FFFF takes two of the eight.
    if (units.empty() || units.size() > 8)
        throw CipherKeyError("the cipher key must have 1 to 8 characters, not " + std::to_string(units.size()));
    DES schedule;  // fresh, so a shorter key is NUL-padded rather than left with an old tail
    schedule.setKey(units);
    schedule.produceSubKey();
    // Stored only once the checks and the schedule are done, so a refused key leaves the earlier
    // one in force.
    KeySchedule() = schedule;
    Key() = std::move(units);
}

std::string EncryptionHandler::encrypt(std::string_view text) {
    // Comes before the key check, so an empty text needs no key.
    if (text.empty()) return {};
    if (Key().empty()) throw CipherKeyError("no cipher key set");
    const DES& des = KeySchedule();
    // Each enciphered byte is one character of at most two UTF-8 bytes.
    std::string out((text.size() + 7) / 8 * 16, '\0');
    char* at = out.data();
    for (size_t from = 0; from < text.size(); from += 8) {
        uint64_t word = 0;  // the last piece is padded with NUL bytes
        for (size_t i = 0; i < 8; ++i)
            word = (word << 8) | (from + i < text.size() ? static_cast<unsigned char>(text[from + i]) : 0u);
        const uint64_t cipher = des.encipherWord(word);
        for (int shift = 56; shift >= 0; shift -= 8) {
            const unsigned v = unsigned(cipher >> shift) & 0xFF;
            if (v < 0x80) {
                *at++ = char(v);
            } else {
                *at++ = char(0xC0 | (v >> 6));
                *at++ = char(0x80 | (v & 0x3F));
            }
        }
    }
    out.resize(size_t(at - out.data()));
    return out;
}

std::string EncryptionHandler::decrypt(std::string_view text) {
    const std::u16string units = Utf8ToUtf16(text);
    // The length is counted in characters, not bytes: one enciphered block may take up to 16 bytes
    // of UTF-8 yet gives eight units.
    if (units.size() < 8 || units.size() % 8 != 0) return {};
    if (Key().empty()) throw CipherKeyError("no cipher key set");
    const DES& des = KeySchedule();
    std::string out;
    out.reserve(units.size());
    for (size_t at = 0; at < units.size(); at += 8) {
        uint64_t word = 0;
        for (size_t i = 0; i < 8; ++i) word = (word << 8) | (units[at + i] & 0xFF);
        const uint64_t plain = des.decipherWord(word);
        for (int shift = 56; shift >= 0; shift -= 8) out.push_back(char((plain >> shift) & 0xFF));
    }
    return out;
}

}  // namespace Common::Base
