#include "common/storage/encrypted_data.h"

#include <cerrno>
#include <charconv>
#include <cstring>
#include <fstream>
#include <optional>
#include <sstream>
#include <type_traits>
#include <vector>

#include "common/base/g_logger.h"
#include "common/storage/encryption_handler.h"
#include "common/util/base64.h"
#include "engine/core/application.h"
#include "engine/core/durable_file.h"
#include "engine/core/float_text.h"

namespace Common::Base {

namespace fs = std::filesystem;

namespace {

constexpr const char* kTag = "storage";

// Numbers are read from deciphered text, which may end in the NUL padding of its last block.
std::string_view NumberText(std::string_view text) {
    while (!text.empty() && (text.back() == '\0' || text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    // Any mix of NULs, spaces and tabs goes from the end, but only spaces and tabs from the front.
    // The result is a view into the caller's text.
    return text;
}

template <class T>
T ParseNumber(const std::string& key, const std::string& text) {
    std::string_view s = NumberText(text);
    if (s.empty() && text.empty()) return T{};
    // One optional sign: from_chars takes '-' itself, so a '+' may only stand before a digit.
    if (!s.empty() && s.front() == '+') {
        s.remove_prefix(1);
        if (!s.empty() && (s.front() == '-' || s.front() == '+')) s = {};
    }
    std::optional<T> value;
    if constexpr (std::is_floating_point_v<T>) {
        value = Engine::ParseFloat(s);
    } else {
        T whole{};
        const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), whole);
        if (ec == std::errc() && end == s.data() + s.size()) value = whole;
    }
    if (s.empty() || !value)
        throw StoredNumberFormatError("the value \"" + text + "\" of \"" + key + "\" is not a valid number");
    return *value;
}

// NULs that belong to the end of the value itself are removed along with the padding.
std::string StripPadding(std::string text) {
    while (!text.empty() && text.back() == '\0') text.pop_back();
    return text;
}

}  // namespace

EncryptedData::EncryptedData(std::string fileName, bool needEncrypt)
    : m_fileName(std::move(fileName)), m_bNeedEncrypt(needEncrypt) {}

fs::path EncryptedData::filePath() const { return Engine::Application::persistentDataPath() / (m_fileName + ".txt"); }

// Key "a" with value "1" becomes "YQ==-MQ==-". Parse splits at the dashes, so the encoded text
// must not contain one.
std::string EncryptedData::Field(const std::string& key, const std::string& value) {
    std::string out = Util::Base64Encode(key);
    out += '-';
    out += Util::Base64Encode(value);
    out += '-';
    return out;
}

std::string EncryptedData::Format(const std::map<std::string, std::string>& entries) {
    std::string out;
    for (auto& [key, value] : entries) out += Field(key, value);
    return out;
}

void EncryptedData::Parse(const std::string& text, std::map<std::string, std::string>& out, bool& odd) {
    std::vector<std::string_view> fields;
    std::string_view rest(text);
    while (!rest.empty()) {
        const size_t dash = rest.find('-');
        const std::string_view field = rest.substr(0, dash);
        // Dropping empty pieces absorbs the dash after the last field. An empty key or value would
        // shift every later pair, which is why Set stores neither.
        if (!field.empty()) fields.push_back(field);
        if (dash == std::string_view::npos) break;
        rest.remove_prefix(dash + 1);
    }
    odd = fields.size() % 2 != 0;
    for (size_t i = 0; i + 1 < fields.size(); i += 2) {
        auto decode = [&](size_t index) {
            try {
                return Util::Utf8Sanitize(Util::Base64Decode(fields[index]));
            } catch (const Util::Base64FormatError& e) {
                throw EncryptedDataFormatError("field " + std::to_string(index + 1) + " is not Base64: " + e.what());
            }
        };
        std::string key = decode(i);
        std::string value = decode(i + 1);
        // A repeated key keeps its last value. Pairs go straight into out, so those before a bad
        // field remain when decoding throws.
        out[std::move(key)] = std::move(value);
    }
}

void EncryptedData::Init() {
    // Deserialize fills m_dataDict without touching mFields, so the cache is declared stale and
    // the next Serialize rebuilds it.
    mFieldsValid = false;
    Deserialize();
}

void EncryptedData::Clear() {
    m_dataDict.clear();
    mFields.clear();
    Serialize();
}

void EncryptedData::Refield(const std::string& stored) {
    // A stale cache is rebuilt in full by Serialize, so there is nothing to maintain yet.
    if (!mFieldsValid) return;
    auto it = m_dataDict.find(stored);
    if (it == m_dataDict.end())
        mFields.erase(stored);
    else
        mFields[stored] = Field(it->first, it->second);
}

std::string EncryptedData::Plain(const std::string& stored) const {
    return m_bNeedEncrypt ? StripPadding(EncryptionHandler::decrypt(stored)) : stored;
}

std::string EncryptedData::Get(const std::string& key) const {
    // The lookup works only because enciphering the same key gives the same text each time.
    const std::string stored = m_bNeedEncrypt ? EncryptionHandler::encrypt(key) : key;
    auto it = m_dataDict.find(stored);
    if (it == m_dataDict.end()) return {};
    return Plain(it->second);
}

void EncryptedData::Set(const std::string& key, const std::string& value) {
    if (key.empty()) {
        GLogger::LogError(kTag, "EncryptedData " + m_fileName + ": an empty key cannot be stored");
        return;
    }
    const std::string stored = m_bNeedEncrypt ? EncryptionHandler::encrypt(key) : key;
    // Storing an empty value removes the entry; Get returns an empty string for a missing key, so
    // readers see no difference.
    if (value.empty())
        m_dataDict.erase(stored);
    else
        m_dataDict[stored] = m_bNeedEncrypt ? EncryptionHandler::encrypt(value) : value;
    Refield(stored);
    Serialize();
}

int32_t EncryptedData::GetInt(const std::string& key) const { return ParseNumber<int32_t>(key, Get(key)); }
void EncryptedData::SetInt(const std::string& key, int32_t value) { Set(key, std::to_string(value)); }
uint64_t EncryptedData::GetULong(const std::string& key) const { return ParseNumber<uint64_t>(key, Get(key)); }
void EncryptedData::SetULong(const std::string& key, uint64_t value) { Set(key, std::to_string(value)); }
float EncryptedData::GetFloat(const std::string& key) const { return ParseNumber<float>(key, Get(key)); }

void EncryptedData::SetFloat(const std::string& key, float value) {
    // The shortest text that reads back as the same float, with '.' whatever the locale.
    Set(key, Engine::FormatShortest(value));
}

void EncryptedData::Delete(const std::string& key) {
    const std::string stored = m_bNeedEncrypt ? EncryptionHandler::encrypt(key) : key;
    // An unknown key returns before the file is written.
    if (m_dataDict.erase(stored) == 0) return;
    Refield(stored);
    Serialize();
}

// Takes the key as m_dataDict holds it, enciphered if the file is, whereas Delete takes the plain
// one. It writes the file even when nothing was removed.
void EncryptedData::Remove(const std::string& key) {
    m_dataDict.erase(key);
    Refield(key);
    Serialize();
}

bool EncryptedData::readable() const { return !Engine::DurableFile::IsUnreadable(filePath()); }

std::map<std::string, std::string> EncryptedData::ToDecodedDict() const {
    std::map<std::string, std::string> out;
    for (auto& [key, value] : m_dataDict) out[Plain(key)] = Plain(value);
    return out;
}

void EncryptedData::Serialize() const {
    if (!mFieldsValid) {
        mFields.clear();
        // m_dataDict is walked in key order, so the end is the right hint for each insertion.
        for (auto& [key, value] : m_dataDict) mFields.emplace_hint(mFields.end(), key, Field(key, value));
        mFieldsValid = true;
    }
    size_t size = 0;
    for (auto& [key, field] : mFields) size += field.size();
    std::string text;
    text.reserve(size);
    for (auto& [key, field] : mFields) text += field;
    // Mode 0600 limits the file to its owner. When the write fails the change is already in
    // memory, so the caller gets the exception while Get returns the new value.
    if (auto written = Engine::DurableFile::Write(filePath(), text, 0600); !written)
        throw EncryptedDataWriteError(written.error());
}

void EncryptedData::SetAside(const std::string& why) const {
    const fs::path file = filePath();
    const auto aside = Engine::DurableFile::SetAside(file);
    if (!aside) {
        GLogger::LogError(kTag, file.string() + " " + why + "; could not set it aside: " + aside.error());
        // Returning before Serialize keeps the file that could not be moved from being overwritten
        // here.
        return;
    }
    GLogger::LogError(kTag, file.string() + " " + why + "; set aside as " + aside->string());
    try {
        // Starts a new file with the entries in memory, including the pairs Parse decoded before
        // the bad field.
        Serialize();
    } catch (const EncryptedDataWriteError& e) {
        // Only logged, so that Deserialize can still throw the error that led here.
        GLogger::LogError(kTag, e.what());
    }
}

void EncryptedData::Deserialize() {
    const fs::path file = filePath();
    const auto read = Engine::DurableFile::Read(file);
    if (!read) {
        // Kept as it is for a run that can read it; writes to it are refused until then.
        Engine::DurableFile::NoteUnreadable(file, read.error());
        throw EncryptedDataFormatError(file.string() + " cannot be read (" + read.error() + ")");
    }
    // The read worked but there is no text: the entries stay as they are and nothing is written.
    if (!*read) return;
    bool odd = false;
    try {
        Parse(**read, m_dataDict, odd);
    } catch (const EncryptedDataFormatError& e) {
        const std::string why = std::string("cannot be read back (") + e.what() + ")";
        SetAside(why);
        throw EncryptedDataFormatError(file.string() + " " + why);
    }
    // Only the lone last field is lost; the file stays as it is until the next change rewrites it.
    if (odd) GLogger::LogError(kTag, file.string() + " ends with a key that has no value; that field is dropped");
}

}  // namespace Common::Base
