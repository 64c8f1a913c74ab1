/*
 * Runs EncryptedData on real files in the test's data directory, both plain and enciphered. The
 * usual pattern is to change one store and then Init a second one of the same name, so that what
 * is compared came through the file and not from the first object's map. Other tests plant or read
 * the raw text to pin down the format, the treatment of damaged content and the way a rewrite
 * replaces the file. The cipher key is set by a static call before each test, as the stores take
 * none themselves.
 */
#include "common/storage/encrypted_data.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <thread>

#include "common/storage/encryption_handler.h"
#include "tests/support/engine_fixture.h"

using Common::Base::EncryptedData;
using Common::Base::EncryptedDataFormatError;
using Common::Base::EncryptedDataWriteError;
using Common::Base::EncryptionHandler;
using Common::Base::StoredNumberFormatError;

namespace fs = std::filesystem;

namespace {

class EncryptedDataTest : public TestSupport::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        EncryptionHandler::SetDES_KEY("At3lier!");
    }

    // A missing file also reads as "", so a test that needs the file to be there has to check that
    // separately.
    std::string ReadFile(const std::string& name) {
        std::ifstream in(dataDir() / (name + ".txt"), std::ios::binary);
        std::ostringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    // Replaces the whole content. The temporary stream is destroyed at the end of the statement,
    // so the text is on file before the caller goes on.
    void WriteFile(const std::string& name, const std::string& text) {
        std::ofstream(dataDir() / (name + ".txt"), std::ios::binary) << text;
    }
    std::vector<fs::path> SetAsideFiles(const std::string& name) {
        std::vector<fs::path> out;
        for (auto& e : fs::directory_iterator(dataDir()))
            if (e.path().filename().string().rfind(name + ".txt.damaged-", 0) == 0) out.push_back(e.path());
        return out;
    }
    // Tells a rewrite from no rewrite even when the bytes are equal, because a rewrite puts a new
    // file in place of the old one. A failed stat leaves the zeroed struct, and the result is 0.
    ino_t Inode(const std::string& name) {
        struct stat st {};
        ::stat((dataDir() / (name + ".txt")).c_str(), &st);
        return st.st_ino;
    }
};

// Covers a value longer than one cipher block, a key one character over a block, characters beyond
// U+00FF and characters between U+0080 and U+00FF, whose UTF-8 form differs from their single-byte
// value.
const std::map<std::string, std::string> kSample = {
    {"token", "3f2a-77"},
    {"nine char", "value that spans three blocks"},
    {"\xC5\x81\xC3\xB3"
     "d\xC5\xBA",
     "\xE4\xB8\xAD\xE6\x96\x87 \xC3\xA9 \xF0\x9F\x8E\x80"},  // Łódź, 中文 é 🎀
    {"latin1", "caf\xC3\xA9 na\xC3\xAFve \xC3\xBF"},
};

}  // namespace

TEST_F(EncryptedDataTest, FileHoldsBase64PairsEachFollowedByDash) {
    EncryptedData store("NET_WORK", false);
    store.Init();
    store.SetString("a", "1");
    store.SetString("key", "\xE4\xB8\xAD");
    // Each field is the Base64 of its UTF-8 bytes: "a" is YQ==, "1" is MQ==, "key" is a2V5. The
    // dash is outside the Base64 alphabet used here, so it cannot occur within a field.
    EXPECT_EQ(ReadFile("NET_WORK"), "YQ==-MQ==-a2V5-5Lit-");
    store.Clear();
    // ReadFile cannot tell an empty file from a missing one; Clear must leave an empty one.
    EXPECT_TRUE(fs::exists(dataDir() / "NET_WORK.txt"));
    EXPECT_EQ(ReadFile("NET_WORK"), "");
}

TEST_F(EncryptedDataTest, EntriesSurviveAReloadWithAndWithoutEncryption) {
    for (bool encrypt : {false, true}) {
        SCOPED_TRACE(encrypt ? "enciphered" : "plain");
        const std::string name = encrypt ? "secret" : "open";
        {
            // The inner block ends this store before the next one opens, so the file is all that
            // links them.
            EncryptedData store(name, encrypt);
            store.Init();
            for (auto& [k, v] : kSample) store.SetString(k, v);
            store.SetInt("count", -42);
            // This is 2^64 - 1, which a detour through a signed type would not preserve.
            store.SetULong("big", 18446744073709551615ull);
            store.SetFloat("ratio", 0.1f);
        }
        EncryptedData again(name, encrypt);
        again.Init();
        for (auto& [k, v] : kSample) EXPECT_EQ(again.GetString(k), v) << k;
        EXPECT_EQ(again.GetInt("count"), -42);
        EXPECT_EQ(again.GetULong("big"), 18446744073709551615ull);
        EXPECT_EQ(again.GetFloat("ratio"), 0.1f);
        auto plain = kSample;
        plain["count"] = "-42";
        plain["big"] = "18446744073709551615";
        // The float is written as the short text 0.1, not as 0.100000001, and still reads back as
        // the same float.
        plain["ratio"] = "0.1";
        EXPECT_EQ(again.ToDecodedDict(), plain);
        // Enciphered stores keep nothing readable in the file.
        const std::string file = ReadFile(name);
        // One comparison serves both rounds: the text must be absent when encrypt is true and
        // present when it is false.
        EXPECT_EQ(file.find("dG9rZW4=-") == std::string::npos, encrypt);  // Base64 of "token"
    }
}

TEST_F(EncryptedDataTest, EncipheredKeyOfNineCharactersIsStoredAsSixteen) {
    EncryptedData store("secret", true);
    store.SetString("nine char", "v");
    ASSERT_EQ(store.storedEntries().size(), 1u);
    const auto& [key, value] = *store.storedEntries().begin();
    // Lengths are counted in UTF-16 units because each enciphered byte becomes one character, and
    // those from 0x80 up take two bytes in UTF-8. Nine characters are padded to 16, one to 8.
    EXPECT_EQ(Common::Base::Utf8ToUtf16(key).size(), 16u);
    EXPECT_EQ(Common::Base::Utf8ToUtf16(value).size(), 8u);
    EXPECT_EQ(store.GetString("nine char"), "v");
}

TEST_F(EncryptedDataTest, MissingAndEmptyValuesReadAsEmptyAndZero) {
    EncryptedData store("s", true);
    store.SetString("there", "x");
    store.SetString("there", "");
    EXPECT_TRUE(store.IsEmpty()) << "an empty value leaves no entry behind";
    for (const char* key : {"absent", "there"}) {
        EXPECT_EQ(store.GetString(key), "");
        // An absent key reads as zero without an exception; StoredNumberFormatError is kept for
        // text that is there but is no number.
        EXPECT_EQ(store.GetInt(key), 0);
        EXPECT_EQ(store.GetULong(key), 0u);
        EXPECT_EQ(store.GetFloat(key), 0.0f);
    }
    store.SetString("", "value");
    EXPECT_TRUE(store.IsEmpty());
    EXPECT_TRUE(mLog.Contains("an empty key cannot be stored"));
}

TEST_F(EncryptedDataTest, NumbersIgnoreTheCipherPaddingAndBadNumbersReachTheCaller) {
    EncryptedData store("s", true);
    store.SetInt("short", 7);  // one block: "7" and seven NUL bytes
    EXPECT_EQ(store.GetInt("short"), 7);
    // White space around the number and one leading plus are accepted. "99999999999" is beyond a
    // 32-bit int. "+-12" and "++12" guard against dropping a plus and then accepting a second
    // sign.
    const struct {
        const char* text;
        bool valid;
    } cases[] = {{"12", true}, {" 12 ", true},         {"+12", true},   {"12a", false}, {"1.5", false},
                 {"-", false}, {"99999999999", false}, {"+-12", false}, {"++12", false}};
    for (auto& c : cases) {
        store.SetString("n", c.text);
        if (c.valid)
            EXPECT_EQ(store.GetInt("n"), 12) << c.text;
        else
            EXPECT_THROW(store.GetInt("n"), StoredNumberFormatError) << c.text;
    }
    // Must be refused and not wrapped round to 2^64 - 1, as the C library's unsigned conversion
    // would do.
    store.SetString("n", "-1");
    EXPECT_THROW(store.GetULong("n"), StoredNumberFormatError);
    store.SetString("n", "2.5e3");
    EXPECT_EQ(store.GetFloat("n"), 2500.0f);
    store.SetString("n", "+-2.5");
    EXPECT_THROW(store.GetFloat("n"), StoredNumberFormatError);
}

TEST_F(EncryptedDataTest, DeleteSkipsAbsentKeysButRemoveAlwaysRewrites) {
    EncryptedData store("s", true);
    store.SetString("keep", "1");
    const std::string before = ReadFile("s");

    ino_t inode = Inode("s");
    store.Delete("absent");
    EXPECT_EQ(Inode("s"), inode) << "no rewrite";
    store.Remove("absent");
    // The replacement exists beside the old file before it takes its name, so the two cannot share
    // an inode number.
    EXPECT_NE(Inode("s"), inode) << "rewritten";
    EXPECT_EQ(ReadFile("s"), before);

    store.Remove("keep");  // Remove takes the key as stored: a plain key misses an enciphered entry
    EXPECT_EQ(store.GetString("keep"), "1");
    store.Delete("keep");  // Delete enciphers it first
    EXPECT_EQ(store.GetString("keep"), "");
    EXPECT_EQ(ReadFile("s"), "");
}

TEST_F(EncryptedDataTest, StoresWithDifferentNamesKeepSeparateFiles) {
    EncryptedData a("NET_WORK", false), b("other", false);
    a.SetString("k", "a");
    b.SetString("k", "b");
    EXPECT_TRUE(fs::exists(dataDir() / "NET_WORK.txt"));
    EncryptedData again("NET_WORK", false);
    again.Init();
    EXPECT_EQ(again.GetString("k"), "a");
}

TEST_F(EncryptedDataTest, ReadingMergesIntoTheMapAndTheLaterDuplicateWins) {
    WriteFile("s", "YQ==-MQ==-Yg==-Mg==-YQ==-Mw==-");  // a=1, b=2, a=3
    EncryptedData store("s", false);
    store.Init();
    EXPECT_EQ(store.ToDecodedDict(), (std::map<std::string, std::string>{{"a", "3"}, {"b", "2"}}));
    WriteFile("s", "Yw==-NA==-");  // c=4
    // Init does not empty the map first: the file now holds c alone, yet a and b stay from the
    // first read. An entry gone from the file therefore does not leave a store that is already
    // loaded.
    store.Init();
    EXPECT_EQ(store.ToDecodedDict(), (std::map<std::string, std::string>{{"a", "3"}, {"b", "2"}, {"c", "4"}}));
    EXPECT_TRUE(SetAsideFiles("s").empty());
}

TEST_F(EncryptedDataTest, EveryChangeRewritesTheWholeMapWhateverCameBefore) {
    for (bool encrypted : {false, true}) {
        const std::string name = encrypted ? "mix_enciphered" : "mix";
        auto writeFromElsewhere = [&](const std::string& key, const std::string& value) {
            EncryptedData other(name, encrypted);
            // Needed because a change writes out the map and nothing else; without Init the file
            // would be cut down to this one entry.
            other.Init();
            other.SetString(key, value);
        };
        writeFromElsewhere("a", "1");
        writeFromElsewhere("b", "2");
        EncryptedData store(name, encrypted);
        store.Init();
        std::map<std::string, std::string> expected{{"a", "1"}, {"b", "2"}};
        auto check = [&](const char* step) {
            EncryptedData reread(name, encrypted);
            reread.Init();
            // Compares the entries in their stored form, enciphered where that applies; the next
            // check compares the decoded ones with the map kept by hand.
            EXPECT_EQ(reread.storedEntries(), store.storedEntries()) << step << " " << name;
            EXPECT_EQ(reread.ToDecodedDict(), expected) << step << " " << name;
        };
        store.SetString("c", "3"), expected["c"] = "3";
        check("add");
        store.SetString("a", "one"), expected["a"] = "one";
        check("overwrite");
        store.Delete("c"), expected.erase("c");
        check("delete");
        // The second call takes the entry out again, so expected stays as it was.
        store.SetString("d", "4"), store.SetString("d", "");
        check("set empty");
        writeFromElsewhere("e", "5"), expected["e"] = "5";
        // The other store added e behind this one's back. Without this Init, the rewrite for f
        // would drop e from the file.
        store.Init();
        store.SetString("f", "6"), expected["f"] = "6";
        check("read again, then add");
        store.Clear(), expected.clear();
        check("clear");
        store.SetString("g", "7"), expected["g"] = "7";
        check("add after clear");
    }
}

TEST_F(EncryptedDataTest, DamagedFilesAreSetAsideAndWhatCouldBeReadIsKept) {
    // Reading stops at the first bad field. In bad_base64 the value of b fails, so b is not kept
    // and the later a=3 is never reached, which leaves a=1.
    const struct {
        const char* name;
        const char* text;
        bool throws;
        std::map<std::string, std::string> kept;
    } cases[] = {
        {"bad_base64", "YQ==-MQ==-Yg==-M!g==-YQ==-Mw==-", true, {{"a", "1"}}},
        {"torn_group", "YQ==-MQ==-Yg==-Mg=", true, {{"a", "1"}}},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFile(c.name, c.text);
        EncryptedData store(c.name, false);
        if (c.throws)
            EXPECT_THROW(store.Init(), EncryptedDataFormatError);
        else
            EXPECT_NO_THROW(store.Init());
        // The object stays usable after the exception and holds the pairs completed before the bad
        // field.
        EXPECT_EQ(store.ToDecodedDict(), c.kept);
        const auto aside = SetAsideFiles(c.name);
        ASSERT_EQ(aside.size(), 1u);
        std::ifstream in(aside[0], std::ios::binary);
        std::string original((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(original, c.text) << "the damaged file is kept as it was";
        // The store's own file now mirrors what was read, so the next run starts from it.
        EncryptedData next(c.name, false);
        next.Init();
        EXPECT_EQ(next.ToDecodedDict(), c.kept);
    }
    EXPECT_TRUE(mLog.Contains("set aside as"));
}

TEST_F(EncryptedDataTest, AnOddLastFieldIsDroppedAndTheFileLeftUntilTheNextChange) {
    const std::string text = "YQ==-MQ==-Yg==-";  // a=1, then a key without its value
    WriteFile("odd", text);
    const ino_t before = Inode("odd");
    EncryptedData store("odd", false);
    EXPECT_NO_THROW(store.Init());
    EXPECT_EQ(store.ToDecodedDict(), (std::map<std::string, std::string>{{"a", "1"}}));
    EXPECT_TRUE(mLog.Contains("ends with a key that has no value"));
    EXPECT_EQ(ReadFile("odd"), text) << "reading writes nothing";
    EXPECT_EQ(Inode("odd"), before);
    EXPECT_TRUE(SetAsideFiles("odd").empty());
    // The rewrite comes from the map, which never took in the lone key b, so the file ends up with
    // a and c.
    store.SetString("c", "3");
    EXPECT_EQ(ReadFile("odd"), "YQ==-MQ==-Yw==-Mw==-");
}

TEST_F(EncryptedDataTest, AFailedWriteReachesTheCallerAndLeavesTheOldFileWhole) {
    EncryptedData store("s", false);
    store.SetString("a", "1");
    const std::string before = ReadFile("s");
    fs::create_directory(dataDir() / "s.txt.tmp");  // the temporary file cannot be created
    EXPECT_THROW(store.SetString("b", "2"), EncryptedDataWriteError);
    EXPECT_EQ(store.GetString("b"), "2") << "the map keeps the change";
    EXPECT_EQ(ReadFile("s"), before);
    fs::remove(dataDir() / "s.txt.tmp");
    // This write carries b too, since the whole map goes out each time; the failed change needs no
    // second call.
    store.SetString("c", "3");
    EncryptedData again("s", false);
    again.Init();
    EXPECT_EQ(again.ToDecodedDict(), (std::map<std::string, std::string>{{"a", "1"}, {"b", "2"}, {"c", "3"}}));
}

// A child rewrites the store in a loop and is killed at a random moment: the file must always hold a
// state the map was in. Key i holds the latest round n with n % kKeys == i, so a state is checkable.
TEST_F(EncryptedDataTest, KilledWhileWritingLeavesTheOldOrTheNewMap) {
    constexpr int kKeys = 12;
    std::mt19937 rng(4242);
    for (int attempt = 0; attempt < 120; ++attempt) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // The child must leave this branch through a signal or _exit, or it would go on to run
            // the rest of the test as a second process.
            EncryptedData store("NET_WORK", false);
            try {
                store.Init();
                // Carries on from the round the previous child reached, as all attempts share one
                // file. In the first attempt "round" is absent and reads as 0, so n starts at 1.
                for (long n = store.GetInt("round") + 1;; ++n) {
                    // The tail of n % 50 letters makes the length follow from the number: n = 61
                    // goes to key1 as "61" and eleven x's, so a cut value shows.
                    store.SetString("key" + std::to_string(n % kKeys),
                                    std::to_string(n) + std::string(size_t(n % 50), 'x'));
                    store.SetInt("round", int(n));
                }
            } catch (...) {
                ::_exit(3);
            }
        }
        // Waits 500 to 4499 microseconds, so the kill can fall before the first write or between
        // or during later ones.
        std::this_thread::sleep_for(std::chrono::microseconds(500 + rng() % 4000));
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        // A child that left through the catch block has exited with 3 and not by a signal, which
        // would make the checks below meaningless.
        ASSERT_TRUE(WIFSIGNALED(status)) << "the writer stopped by itself, status " << status;

        EncryptedData store("NET_WORK", false);
        ASSERT_NO_THROW(store.Init()) << "attempt " << attempt;
        ASSERT_TRUE(SetAsideFiles("NET_WORK").empty());
        const int round = store.GetInt("round");
        for (int i = 0; i < kKeys; ++i) {
            // The round counter is written after the key, so the file may be one key ahead of it.
            const std::string value = store.GetString("key" + std::to_string(i));
            // In the first rounds some keys have not been written yet.
            if (value.empty()) continue;
            // stol stops at the first x, so it yields the number in front of the tail.
            const long n = std::stol(value);
            EXPECT_EQ(n % kKeys, i);
            EXPECT_EQ(value, std::to_string(n) + std::string(size_t(n % 50), 'x'));
            EXPECT_LE(n, round + 1);
            // With round = 61 the twelve keys hold 50 to 61, so the oldest allowed value is 50,
            // just above 61 - 12.
            EXPECT_GT(n, round - kKeys) << "key" << i << " is older than the map ever was";
        }
    }
}
