// The Base64 codec of the store's file, against OpenSSL's encoder and on hand-picked texts.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "common/util/base64.h"
#include "tests/common/storage/openssl_oracle.h"

using Common::Util::Base64Decode;
using Common::Util::Base64Encode;
using Common::Util::Base64FormatError;
using Common::Util::Utf8Sanitize;

TEST(Base64, AgreesWithOpenSslOnRandomBytes) {
    std::mt19937 rng(99);
    for (int i = 0; i < 3000; ++i) {
        std::string bytes(rng() % 70, '\0');
        for (char& c : bytes) c = char(rng());
        const std::string encoded = Base64Encode(bytes);
        ASSERT_EQ(encoded, Oracle::Base64Encode(bytes)) << "sample " << i;
        ASSERT_EQ(Base64Decode(encoded), bytes) << "sample " << i;
    }
}

TEST(Base64, DecodesWellFormedTextAndRefusesTheRest) {
    const struct {
        const char* text;
        const char* decoded;  // nullptr: a format error
    } cases[] = {
        {"", ""},
        {"Zg==", "f"},
        {"Zm8=", "fo"},
        {"Zm9v", "foo"},
        {"Zm9vYmFy", "foobar"},
        {"Zm9v\r\nYmFy\n", "foobar"},  // white space between groups is skipped
        {"Zh==", "f"},                 // unused low bits are not checked
        {"Zm9", nullptr},              // not whole groups
        {"Zg=", nullptr},
        {"Z===", nullptr},
        {"=Zg=", nullptr},
        {"Zg==Zg==", nullptr},  // data after padding
        {"Zm-v", nullptr},
        {"Zm9v\x80", nullptr},
        {"Zg==\n=", nullptr},
    };
    for (auto& c : cases) {
        if (c.decoded)
            EXPECT_EQ(Base64Decode(c.text), c.decoded) << c.text;
        else
            EXPECT_THROW(Base64Decode(c.text), Base64FormatError) << c.text;
    }
}

TEST(Base64, IllFormedUtf8BecomesReplacementCharacters) {
    const struct {
        std::string in, out;
    } cases[] = {
        {"plain", "plain"},
        {"\xE4\xB8\xAD\xF0\x9F\x8E\x80", "\xE4\xB8\xAD\xF0\x9F\x8E\x80"},
        {"a\xFF"
         "b",
         "a\xEF\xBF\xBD"
         "b"},
        {"\xE4\xB8", "\xEF\xBF\xBD"},                              // a truncated sequence is one replacement
        {"\xC0\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD"},                  // over-long form
        {"\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // a surrogate
    };
    for (auto& c : cases) EXPECT_EQ(Utf8Sanitize(c.in), c.out);
}
