/*
 * Checks the text cipher on its own: the UTF-8 bytes of a text are padded with NULs to whole
 * blocks of eight, each block is enciphered separately with DES, and each resulting byte is
 * carried as one character of a UTF-8 string. Tests therefore convert to UTF-16 before counting or
 * comparing cipher bytes. The key is shared static state, so a test sets the one it relies on
 * before it enciphers.
 */
#include "common/storage/encryption_handler.h"

#include <gtest/gtest.h>

#include <string>

#include "common/storage/des.h"
#include "tests/common/storage/openssl_oracle.h"

using Common::Base::CipherKeyError;
using Common::Base::EncryptionHandler;
using Common::Base::Utf8ToUtf16;

namespace {

class EncryptionHandlerTest : public ::testing::Test {
protected:
    void SetUp() override { EncryptionHandler::SetDES_KEY("At3lier!"); }
};

}  // namespace

TEST_F(EncryptionHandlerTest, AsciiTextIsDesEcbOfItsNulPaddedBytes) {
    const std::string text = "player_token:0123456789";  // 23 bytes: three blocks
    const std::u16string enciphered = Utf8ToUtf16(EncryptionHandler::encrypt(text));
    ASSERT_EQ(enciphered.size(), 24u);
    Oracle::Bytes8 key;
    for (size_t i = 0; i < 8; ++i) key[i] = uint8_t("At3lier!"[i]);
    for (size_t block = 0; block < 3; ++block) {
        // Starts zeroed, so the last block, "3456789", gets its NUL as the eighth byte.
        Oracle::Bytes8 plain{};
        for (size_t i = 0; i < 8 && 8 * block + i < text.size(); ++i) plain[i] = uint8_t(text[8 * block + i]);
        const auto expected = Oracle::DesEncrypt(key, plain);
        for (size_t i = 0; i < 8; ++i) EXPECT_EQ(enciphered[8 * block + i], expected[i]);
    }
}

TEST_F(EncryptionHandlerTest, RoundTripKeepsEveryCharacterUpToThePadding) {
    const std::string texts[] = {"a",
                                 "12345678",
                                 "nine char",
                                 "\xC5\x81\xC3\xB3"  // NOLINT(bugprone-suspicious-missing-comma): ends the escape
                                 "d\xC5\xBA",
                                 "\xE4\xB8\xAD\xE6\x96\x87 + \xF0\x9F\x8E\x80",
                                 std::string("nul\0inside", 10)};
    for (const std::string& text : texts) {
        const std::string enciphered = EncryptionHandler::encrypt(text);
        // The length follows the UTF-8 bytes, not the characters: the text with the emoji has 7
        // UTF-16 units but 13 bytes, and so gives 16.
        EXPECT_EQ(Utf8ToUtf16(enciphered).size(), (text.size() + 7) / 8 * 8) << text;
        std::string back = EncryptionHandler::decrypt(enciphered);
        ASSERT_EQ(back.size() % 8, 0u);
        ASSERT_GE(back.size(), text.size());
        EXPECT_EQ(back.substr(0, text.size()), text);
        // decrypt leaves the padding on, and its caller has to deal with it. Cutting at the first
        // NUL would lose the end of "nul\0inside".
        EXPECT_EQ(back.substr(text.size()), std::string(back.size() - text.size(), '\0'));
    }
}

TEST_F(EncryptionHandlerTest, DecryptRefusesLengthsThatAreNotWholeBlocks) {
    const std::string sixteen = EncryptionHandler::encrypt("nine char");
    const std::u16string units = Utf8ToUtf16(sixteen);
    ASSERT_EQ(units.size(), 16u);
    std::string fifteen;
    // Built unit by unit, because cutting the UTF-8 string by bytes could split a two-byte
    // character.
    for (size_t i = 0; i < 15; ++i) Common::Base::AppendLatin1AsUtf8(units[i], fifteen);
    EXPECT_EQ(EncryptionHandler::encrypt(""), "");
    // Lengths of 0, 7, 9 and 15 characters all give an empty result, not an exception.
    for (const std::string& bad : {std::string(), std::string("1234567"), std::string("123456789"), fifteen})
        EXPECT_EQ(EncryptionHandler::decrypt(bad), "") << bad.size();
}

TEST(EncryptionHandlerKey, MustBeSetAndOneToEightCharacters) {
    EXPECT_THROW(EncryptionHandler::SetDES_KEY(""), CipherKeyError);
    EXPECT_THROW(EncryptionHandler::SetDES_KEY("ninechars"), CipherKeyError);
    EncryptionHandler::SetDES_KEY("\xE5\xAF\x86\xE9\x92\xA5");  // two characters
    // The key is kept as two UTF-16 units, not as the six bytes it was given in.
    EXPECT_EQ(EncryptionHandler::DES_KEY(), u"\u5BC6\u94A5");
}

TEST(EncryptionHandlerKey, ANewKeyTakesOverWholeAndAShorterOneIsNulPadded) {
    EncryptionHandler::SetDES_KEY("At3lier!");
    const std::string first = EncryptionHandler::encrypt("12345678");
    EncryptionHandler::SetDES_KEY("ab");
    const std::u16string second = Utf8ToUtf16(EncryptionHandler::encrypt("12345678"));
    // Positions 2 to 7 must be zero; anything left of the longer key set before would change the
    // result.
    const Oracle::Bytes8 key{'a', 'b', 0, 0, 0, 0, 0, 0};
    const Oracle::Bytes8 plain{'1', '2', '3', '4', '5', '6', '7', '8'};
    const auto expected = Oracle::DesEncrypt(key, plain);
    ASSERT_EQ(second.size(), 8u);
    for (size_t i = 0; i < 8; ++i) EXPECT_EQ(second[i], expected[i]);
    EXPECT_EQ(EncryptionHandler::decrypt(EncryptionHandler::encrypt("12345678")), "12345678");
    EncryptionHandler::SetDES_KEY("At3lier!");
    // Going back to the first key gives the first ciphertext again, so nothing of the key in
    // between remains.
    EXPECT_EQ(EncryptionHandler::encrypt("12345678"), first);
}
