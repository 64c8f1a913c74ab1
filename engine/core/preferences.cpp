/*
 * Holds string and integer preferences in memory and moves them to and from one checksummed text
 * file. The first access goes through Values, which reads and parses the file; getters and setters
 * then touch only the map, and a change reaches the disk only through a save. Save writes at once
 * through Flush, or inside a batch merely sets a flag that the outermost batch's end acts on.
 * These functions share one PrefsState taken from the context, including the unsaved flag that
 * Flush maintains and RetryUnsaved consults.
 */
#include "engine/core/preferences.h"

#include <zlib.h>

#include <nlohmann/json.hpp>
#include <optional>
#include <utility>
#include <vector>

#include "engine/core/application.h"
#include "engine/core/context.h"
#include "engine/core/durable_file.h"
#include "engine/core/json_reader.h"
#include "engine/core/log.h"

namespace Engine {

namespace fs = std::filesystem;

namespace {
constexpr const char* kMagic = "atelier-preferences 1\n";

struct PrefsState {
    // Empty until the first access; an empty map inside it means the file was already tried.
    std::optional<std::map<std::string, PlayerPrefs::Value>> values;
    fs::path file;
    int batchDepth = 0;
    bool changedInBatch = false;
    std::vector<std::pair<std::string, std::function<void()>>> atBatchEnd;
    bool unsaved = false;  // the last write failed: memory holds what the file does not
    std::function<void(const std::string&)> saveStateListener;
};
ATELIER_CONTEXT_STATE(PrefsState, Preferences);
PrefsState& S() { return Context::Get<PrefsState>(); }

std::string Hex32(uint32_t v) {
    // Eight digits and the terminator; zero padding fixes the length, so 0x1a2b gives 00001a2b.
    char buf[9];
    std::snprintf(buf, sizeof buf, "%08x", v);
    return buf;
}

void SetAside(const fs::path& file, const std::string& why) {
    if (auto aside = DurableFile::SetAside(file))
        Log::Error("preferences: " + file.string() + " " + why + "; set aside as " + aside->string() +
                   ", starting from empty preferences");
    else
        Log::Error("preferences: " + file.string() + " " + why + "; could not set it aside: " + aside.error());
}

std::map<std::string, PlayerPrefs::Value>& Values() {
    auto& s = S();
    if (s.values) return *s.values;
    // The map exists before the read, so a failed read leaves an empty store that counts as
    // loaded, and later accesses do not try the file again.
    s.values.emplace();
    const fs::path file = PlayerPrefs::file();
    const auto read = DurableFile::Read(file);
    if (!read) {
        // The save is still there: run from empty preferences, and never write over it.
        DurableFile::NoteUnreadable(file, read.error());
        return *s.values;
    }
    // The read worked but gave no text. The file is not noted as unreadable, so Save may still
    // write it.
    if (!*read) return *s.values;
    if (auto values = PlayerPrefs::Parse(**read))
        *s.values = std::move(*values);
    else
        SetAside(file, "cannot be read back");
    return *s.values;
}
}  // namespace

namespace {
bool IsValidUtf8(const std::string& s) {
    for (size_t i = 0; i < s.size();) {
        const auto c = static_cast<unsigned char>(s[i]);
        if (c < 0x80) {
            ++i;
            continue;
        }
        size_t len = c >= 0xF0 && c <= 0xF4 ? 4 : c >= 0xE0 ? 3 : c >= 0xC2 && c < 0xE0 ? 2 : 0;
        if (len == 0 || i + len > s.size()) return false;
        for (size_t k = 1; k < len; ++k)
            if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
        const auto c1 = static_cast<unsigned char>(s[i + 1]);
        // The second byte's range is narrower after four lead bytes: E0 and F0 would otherwise
        // allow overlong forms, ED the surrogates U+D800 to U+DFFF, and F4 values above U+10FFFF.
        if ((c == 0xE0 && c1 < 0xA0) || (c == 0xED && c1 > 0x9F) || (c == 0xF0 && c1 < 0x90) ||
            (c == 0xF4 && c1 > 0x8F))
            return false;
        i += len;
    }
    return true;
}

// Written by hand: building a JSON tree for every flush cost more than the disk.
void AppendJsonString(std::string& out, const std::string& s) {
    if (!IsValidUtf8(s)) {  // rare: let the library replace what cannot be stored as text
        out += nlohmann::json(s).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
        return;
    }
    out += '"';
    size_t run = 0;  // start of the bytes that need no escape, copied in one go
    for (size_t i = 0; i < s.size(); ++i) {
        const auto c = static_cast<unsigned char>(s[i]);
        if (c != '"' && c != '\\' && c >= 0x20) continue;
        out.append(s, run, i - run);
        run = i + 1;
        if (c == '"' || c == '\\') {
            out += '\\';
            out += char(c);
        } else {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04x", c);
            out += buf;
        }
    }
    out.append(s, run, std::string::npos);
    out += '"';
}
}  // namespace

// One pass per type over a sorted map, so equal stores give equal text. With a = "x" and n = 3 the
// body is {"strings":{"a":"x"},"ints":{"n":3}}; the checksum covers that body alone, without the
// first line or the trailer.
std::string PlayerPrefs::Serialize(const std::map<std::string, Value>& values) {
    std::string text = "{\"strings\":{";
    bool first = true;
    for (auto& [k, v] : values)
        if (auto* s = std::get_if<std::string>(&v)) {
            if (!first) text += ',';
            first = false;
            AppendJsonString(text, k);
            text += ':';
            AppendJsonString(text, *s);
        }
    text += "},\"ints\":{";
    first = true;
    for (auto& [k, v] : values)
        if (auto* n = std::get_if<int32_t>(&v)) {
            if (!first) text += ',';
            first = false;
            AppendJsonString(text, k);
            text += ':';
            text += std::to_string(*n);
        }
    text += "}}";
    const uint32_t crc = uint32_t(crc32(0, reinterpret_cast<const Bytef*>(text.data()), uInt(text.size())));
    return std::string(kMagic) + text + "\ncrc32 " + Hex32(crc) + "\n";
}

// Checks from the outside in: first line, trailer, checksum, then the JSON. A failure returns an
// error and no partial map, so Values keeps its empty one.
Expected<std::map<std::string, PlayerPrefs::Value>> PlayerPrefs::Parse(const std::string& text) {
    const std::string magic = kMagic;
    if (text.compare(0, magic.size(), magic) != 0) return Unexpected("not a preferences file");
    // The last match is the trailer. Serialize escapes newlines inside strings, so its body holds
    // no raw one that could be taken for it.
    const size_t tail = text.rfind("\ncrc32 ");
    if (tail == std::string::npos || tail < magic.size()) return Unexpected("no checksum");
    const std::string body = text.substr(magic.size(), tail - magic.size());
    // Rebuilding the whole trailer and comparing up to the end of the text also refuses a missing
    // last newline or bytes added after it.
    const std::string expected =
        "\ncrc32 " + Hex32(uint32_t(crc32(0, reinterpret_cast<const Bytef*>(body.data()), uInt(body.size())))) + "\n";
    if (text.compare(tail, std::string::npos, expected) != 0) return Unexpected("the checksum does not match");
    auto json = ParseJsonOrDiscarded(body);
    if (json.is_discarded() || !json.is_object()) return Unexpected("not a JSON object");
    auto strings = json.find("strings");
    auto ints = json.find("ints");
    if (strings == json.end() || ints == json.end() || !strings->is_object() || !ints->is_object())
        return Unexpected("no \"strings\" and \"ints\" objects");
    std::map<std::string, Value> values;
    for (auto& [k, v] : strings->items()) {
        if (!v.is_string()) return Unexpected("strings." + k + " is not a string");
        values[k] = v.get<std::string>();
    }
    for (auto& [k, v] : ints->items()) {
        if (!v.is_number_integer()) return Unexpected("ints." + k + " is not an integer");
        const auto n = v.get<int64_t>();
        if (n < INT32_MIN || n > INT32_MAX) return Unexpected("ints." + k + " is outside the 32-bit range");
        values[k] = int32_t(n);
    }
    return values;
}

bool PlayerPrefs::HasKey(const std::string& key) { return Values().count(key) > 0; }

std::string PlayerPrefs::GetString(const std::string& key, const std::string& defaultValue) {
    auto& v = Values();
    auto it = v.find(key);
    if (it == v.end()) return defaultValue;
    auto* s = std::get_if<std::string>(&it->second);
    return s ? *s : defaultValue;
}

// A key holds one value of either kind: a string set here replaces an integer under the same key,
// and GetInt then returns its default.
void PlayerPrefs::SetString(const std::string& key, const std::string& value) { Values()[key] = value; }

int32_t PlayerPrefs::GetInt(const std::string& key, int32_t defaultValue) {
    auto& v = Values();
    auto it = v.find(key);
    if (it == v.end()) return defaultValue;
    auto* i = std::get_if<int32_t>(&it->second);
    return i ? *i : defaultValue;
}

void PlayerPrefs::SetInt(const std::string& key, int32_t value) { Values()[key] = value; }
void PlayerPrefs::DeleteKey(const std::string& key) { Values().erase(key); }
void PlayerPrefs::DeleteAll() { Values().clear(); }

namespace {
// The unsaved flag is updated before the listener is called, so a listener that asks
// HasUnsavedChanges gets the new state. Log and listener hear only a change of state, but each
// failed call still returns its error.
Expected<void> Flush() {
    auto& s = S();
    const fs::path target = PlayerPrefs::file();
    (void)DurableFile::CreateFolders(target.parent_path());
    // 0600: the store holds the login token.
    auto written = DurableFile::Write(target, PlayerPrefs::Serialize(Values()), 0600);
    const bool wasUnsaved = s.unsaved;
    s.unsaved = !written;
    if (!written && !wasUnsaved) {
        // Said once per spell of failures: the retries that follow would only repeat it.
        Log::Error("preferences: " + written.error() + "; play goes on and the save is tried again");
        if (s.saveStateListener) s.saveStateListener(written.error());
    } else if (written && wasUnsaved) {
        Log::Info("preferences: saved again after failed writes");
        if (s.saveStateListener) s.saveStateListener("");
    }
    return written;
}
}  // namespace

// Values must come before the unreadable check, because the first read is what notes the file.
// That check comes before the batch test, so the caller gets the error inside a batch too; success
// inside a batch means only that a write is due.
Expected<void> PlayerPrefs::Save() {
    const fs::path target = file();
    Values();                               // reads the file first, if not yet read
    if (DurableFile::IsUnreadable(target))  // said once when it was read
        return Unexpected("preferences: " + target.string() + " could not be read and is kept as it is");
    auto& s = S();
    if (s.batchDepth > 0) {
        s.changedInBatch = true;
        return {};
    }
    return Flush();
}

PlayerPrefs::Batch::Batch() { ++S().batchDepth; }

PlayerPrefs::Batch::~Batch() {
    auto& s = S();
    // An inner batch only steps the count back; queued work and the changed flag wait for the
    // outermost one.
    if (s.batchDepth > 1) {
        --s.batchDepth;
        return;
    }
    // Still inside the batch: what this work saves joins the one write below.
    while (!s.atBatchEnd.empty()) {
        // The work leaves the queue before it runs, because it may call AtBatchEnd itself and grow
        // the vector; the loop then picks up what it added.
        auto work = std::move(s.atBatchEnd.front().second);
        s.atBatchEnd.erase(s.atBatchEnd.begin());
        try {
            work();
        } catch (const std::exception& e) {
            Log::Error(std::string("preferences: work at the end of a batch failed: ") + e.what());
        }
    }
    // The count drops to zero only now, so that the Save below reaches Flush instead of setting
    // the flag again. If no Save was called during the batch, nothing is written and changed
    // values stay in memory.
    s.batchDepth = 0;
    if (!std::exchange(s.changedInBatch, false)) return;
    (void)Save();  // a failure is logged and kept for the next try
}

bool PlayerPrefs::InBatch() { return S().batchDepth > 0; }

void PlayerPrefs::AtBatchEnd(const std::string& key, std::function<void()> work) {
    auto& s = S();
    if (s.batchDepth == 0) return work();
    // The first work queued under a key stays; later work under that key is dropped, even if it
    // differs.
    for (const auto& [k, w] : s.atBatchEnd)
        if (k == key) return;
    s.atBatchEnd.emplace_back(key, std::move(work));
}

bool PlayerPrefs::HasUnsavedChanges() { return S().unsaved; }

Expected<void> PlayerPrefs::RetryUnsaved() {
    // Inside a batch this neither writes nor marks the batch as changed, so success here can mean
    // that nothing was tried.
    if (!S().unsaved || InBatch()) return {};
    return Save();
}

void PlayerPrefs::SetSaveStateListener(std::function<void(const std::string& error)> listener) {
    S().saveStateListener = std::move(listener);
}

std::map<std::string, PlayerPrefs::Value> PlayerPrefs::Snapshot() { return Values(); }

fs::path PlayerPrefs::file() {
    auto& s = S();
    return s.file.empty() ? Application::persistentDataPath() / "preferences.dat" : s.file;
}

void PlayerPrefs::Reload() { S().values.reset(); }

void PlayerPrefs::SetFile(fs::path file) {
    S().file = std::move(file);
    // Without this the next Save would write the old file's values into the new one.
    S().values.reset();
}

}  // namespace Engine
