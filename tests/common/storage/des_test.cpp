/*
 * Tests the DES class with fixed vectors, against OpenSSL, and on its own conventions for lengths,
 * parity bits and wide characters. The order of calls matters: setKey, then produceSubKey, then
 * setMsg and crypte for each block; deciphering starts from the enciphered bits instead. The
 * helpers turn 8-byte arrays, the form OpenSSL takes, into the 16-bit characters of the class and
 * back, so results compare byte for byte.
 */
#include "common/storage/des.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "tests/common/storage/openssl_oracle.h"

using Common::Base::DES;

namespace {

// Takes 16 hex digits, first pair into out[0]: "0123456789ABCDEF" gives 0x01 first and 0xEF last.
// A shorter string makes substr or stoul throw.
Oracle::Bytes8 FromHex(const std::string& hex) {
    Oracle::Bytes8 out{};
    for (size_t i = 0; i < 8; ++i) out[i] = uint8_t(std::stoul(hex.substr(2 * i, 2), nullptr, 16));
    return out;
}

// The iterator constructor keeps all 8 characters even when some are zero; a NUL-terminated
// pointer would stop at the first.
std::u16string Chars(const Oracle::Bytes8& bytes) { return std::u16string(bytes.begin(), bytes.end()); }

Oracle::Bytes8 Bytes(const DES::Block& block) {
    Oracle::Bytes8 out{};
    for (size_t i = 0; i < 8; ++i) {
        // Checked before the cast, which would silently drop a high byte. EXPECT is used because
        // ASSERT cannot appear in a function that returns a value.
        EXPECT_LE(block[i], 0xFF) << "an output character is always one byte";
        out[i] = uint8_t(block[i]);
    }
    return out;
}

Oracle::Bytes8 Encrypt(const Oracle::Bytes8& key, const Oracle::Bytes8& block) {
    DES des;
    des.setKey(Chars(key));
    des.produceSubKey();
    des.setMsg(Chars(block));
    des.crypte();
    return Bytes(des.m_cryptedMsg);
}

// Deciphering as the encrypted file does it: the 8 characters into m_cryptedMsg, then char2Bit.
Oracle::Bytes8 Decrypt(const Oracle::Bytes8& key, const Oracle::Bytes8& block) {
    DES des;
    des.setKey(Chars(key));
    des.produceSubKey();
    for (size_t i = 0; i < 8; ++i) des.m_cryptedMsg[i] = block[i];
    des.char2Bit(des.m_cryptedMsg, des.m_bCryptedMsg);
    des.decipher();
    return Bytes(des.m_decipher);
}

}  // namespace

TEST(DES, PublishedKnownAnswers) {
    struct Case {
        const char* key;
        const char* plain;
        const char* cipher;
    };
    // The worked example of the standard's literature and known-answer tests of NIST SP 800-17
    // (variable plaintext, variable key, permutation and substitution tables).
    const Case cases[] = {
        {"133457799BBCDFF1", "0123456789ABCDEF", "85E813540F0AB405"},
        {"0101010101010101", "8000000000000000", "95F8A5E5DD31D900"},
        {"0101010101010101", "0000000000000001", "166B40B44ABA4BD6"},
        {"8001010101010101", "0000000000000000", "95A8D72813DAA94D"},
        {"1046913489980131", "0000000000000000", "88D55E54F54C97B4"},
        {"7CA110454A1A6E57", "01A1D6D039776742", "690F5B0D9A26939B"},
        {"0131D9619DC1376E", "5CD54CA83DEF57DA", "7A389D10354BD271"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " " + c.plain);
        EXPECT_EQ(Encrypt(FromHex(c.key), FromHex(c.plain)), FromHex(c.cipher));
        EXPECT_EQ(Decrypt(FromHex(c.key), FromHex(c.cipher)), FromHex(c.plain));
    }
}

TEST(DES, AgreesWithOpenSslOnRandomKeysAndBlocks) {
    std::mt19937_64 rng(20261223);
    auto random8 = [&] {
        Oracle::Bytes8 b;
        const uint64_t v = rng();
        // Lowest byte first: v = 0x0102 gives b[0] = 0x02 and b[1] = 0x01.
        for (size_t i = 0; i < 8; ++i) b[i] = uint8_t(v >> (8 * i));
        return b;
    };
    for (int i = 0; i < 5000; ++i) {
        const auto key = random8(), block = random8();
        ASSERT_EQ(Encrypt(key, block), Oracle::DesEncrypt(key, block)) << "sample " << i;
        // The same random block serves as ciphertext, since any 8 bytes are a valid DES output.
        ASSERT_EQ(Decrypt(key, block), Oracle::DesDecrypt(key, block)) << "sample " << i;
    }
}

TEST(DES, OneInstanceEnciphersBlockAfterBlockUnderItsRoundKeys) {
    const auto key = FromHex("0E329232EA6D0D73");
    DES des;
    des.setKey(Chars(key));
    des.produceSubKey();
    std::mt19937 rng(7);
    for (int i = 0; i < 200; ++i) {
        Oracle::Bytes8 block;
        for (auto& b : block) b = uint8_t(rng());
        des.setMsg(Chars(block));
        des.crypte();
        ASSERT_EQ(Bytes(des.m_cryptedMsg), Oracle::DesEncrypt(key, block));
        // No char2Bit is needed here: crypte leaves the instance holding what decipher works from.
        des.decipher();
        ASSERT_EQ(Bytes(des.m_decipher), block);
    }
}

TEST(DES, OnlyTheLowByteOfEachCharacterCounts) {
    DES upper, lower;
    for (DES* des : {&upper, &lower}) {
        des->setKey(u"k\u0165y-8ch!");  // U+0165 keys like U+0065 ('e')
        des->produceSubKey();
    }
    // Low bytes agree pairwise: 0x0141 and 0x0041 give 0x41, 0x4E2D gives 0x2D, 0x6587 gives 0x87.
    // Both messages have seven characters, so the eighth stays NUL.
    upper.setMsg(u"\u0141ODZ-\u4E2D\u6587");
    lower.setMsg(u"\u0041ODZ-\u002D\u0087");
    upper.crypte();
    lower.crypte();
    EXPECT_EQ(upper.m_cryptedMsg, lower.m_cryptedMsg);

    // The first two instances share the wide key, so this third one, with a plain 'e', is what
    // shows that the key's high byte plays no part.
    DES plain;
    plain.setKey(u"key-8ch!");
    plain.produceSubKey();
    plain.setMsg(u"AODZ-\u002D\u0087");
    plain.crypte();
    EXPECT_EQ(plain.m_cryptedMsg, lower.m_cryptedMsg);
}

TEST(DES, KeysDifferingOnlyInParityBitsGiveTheSameRoundKeys) {
    DES a, b;
    // Each byte pair differs in its lowest bit alone, as 0x13 and 0x12 do; DES leaves that bit out
    // of the key.
    a.setKey(u"\x13\x34\x57\x79\x9B\xBC\xDF\xF1");
    b.setKey(u"\x12\x35\x56\x78\x9A\xBD\xDE\xF0");
    a.produceSubKey();
    b.produceSubKey();
    for (int round = 0; round < 16; ++round) EXPECT_EQ(a.subKey(round), b.subKey(round)) << "round " << round + 1;
}

TEST(DES, SetKeyAndSetMsgIgnoreLengthsTheyDoNotAccept) {
    DES fresh;
    fresh.setKey(u"");
    fresh.setKey(u"ninechars");
    EXPECT_EQ(fresh.key(), DES::Block{});
    EXPECT_EQ(fresh.bkey(), DES::Bits{});

    DES des;
    des.setMsg(u"ABCDEFGH");
    des.setMsg(u"123456789");
    EXPECT_EQ(std::u16string(des.msg().begin(), des.msg().end()), u"ABCDEFGH");
    // A short message overwrites the front and keeps the old tail, so a caller that reuses an
    // instance must pad the last block itself.
    des.setMsg(u"xyz");
    EXPECT_EQ(std::u16string(des.msg().begin(), des.msg().end()), u"xyzDEFGH");

    // A short key fills the first positions; the rest stays NUL in a fresh instance.
    DES shortKey, padded;
    shortKey.setKey(u"abc");
    // The explicit length keeps the NULs; the literal alone would end after "abc".
    padded.setKey(std::u16string(u"abc\0\0\0\0\0", 8));
    EXPECT_EQ(shortKey.bkey(), padded.bkey());
}

TEST(DES, CharactersToBitsMostSignificantFirst) {
    DES des;
    DES::Bits bits;
    // Starting from all ones shows that char2Bit also clears bits 16 to 63, for which the input
    // has no characters. 0x80 sets bit 0 and 0x01 sets bit 15.
    bits.fill(true);
    des.char2Bit(u"\x80\x01", bits);
    for (size_t i = 0; i < 64; ++i) EXPECT_EQ(bits[i], i == 0 || i == 15) << "bit " << i;
}
