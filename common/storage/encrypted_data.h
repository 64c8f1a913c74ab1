#pragma once
// A persistent map of texts, one file per store name in the persistent-data folder
// (<folder>/<name>.txt). Every change rewrites the whole file: Base64 of each key's and value's
// UTF-8, each followed by '-'. With encryption on, keys and values are enciphered before they
// enter the map.
//
// The file is replaced atomically (temporary file beside it, synced, renamed over it), so a crash
// leaves the old or the new content. A damaged file is renamed aside, never deleted.
#include <cstdint>
#include <filesystem>
#include <map>
#include <stdexcept>
#include <string>

namespace Common::Base {

// The file could not be read back (a field that is not Base64). The readable pairs are kept.
struct EncryptedDataFormatError : std::runtime_error {
    using std::runtime_error::runtime_error;
};
// The file could not be written; the map keeps the change and the old file stays whole.
struct EncryptedDataWriteError : std::runtime_error {
    using std::runtime_error::runtime_error;
};
// A stored value read through GetInt, GetULong or GetFloat is not such a number.
struct StoredNumberFormatError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

class EncryptedData {
public:
    EncryptedData(std::string fileName, bool needEncrypt);

    // Reads the file into the map. Throws EncryptedDataFormatError for a damaged file, after
    // setting it aside and writing back what could be read, and for a file that cannot be read at
    // all, which stays as it is (writes then throw EncryptedDataWriteError).
    void Init();
    bool IsEmpty() const { return m_dataDict.empty(); }
    // False while the file exists but could not be read; nothing is written to it then.
    bool readable() const;
    void Clear();

    std::string GetString(const std::string& key) const { return Get(key); }
    // An empty value removes the entry (it reads back as the empty text either way); an empty key
    // is refused with an error line, since the file format cannot hold it.
    void SetString(const std::string& key, const std::string& value) { Set(key, value); }
    int32_t GetInt(const std::string& key) const;
    void SetInt(const std::string& key, int32_t value);
    uint64_t GetULong(const std::string& key) const;
    void SetULong(const std::string& key, uint64_t value);
    float GetFloat(const std::string& key) const;
    void SetFloat(const std::string& key, float value);

    // Removes the (enciphered) key if present, then rewrites; an absent key writes nothing.
    void Delete(const std::string& key);
    // Removes the key exactly as given (never enciphered) and rewrites in any case.
    void Remove(const std::string& key);
    // Every entry in plain form (deciphered, NUL padding removed, when encryption is on).
    std::map<std::string, std::string> ToDecodedDict() const;

    const std::string& fileName() const { return m_fileName; }
    bool needEncrypt() const { return m_bNeedEncrypt; }
    std::filesystem::path filePath() const;
    // The entries as stored (enciphered when encryption is on).
    const std::map<std::string, std::string>& storedEntries() const { return m_dataDict; }

    // The file text of a map, and its reader (exposed for tests and fuzzing). Parse stores pairs
    // into `out` until a field fails to decode (then throws EncryptedDataFormatError); `odd` tells
    // whether a last field was left without a partner.
    static std::string Format(const std::map<std::string, std::string>& entries);
    static void Parse(const std::string& text, std::map<std::string, std::string>& out, bool& odd);

private:
    std::string Get(const std::string& key) const;
    void Set(const std::string& key, const std::string& value);
    std::string Plain(const std::string& stored) const;
    void Serialize() const;
    void Deserialize();
    void SetAside(const std::string& why) const;
    // The file text of one entry ("key-value-", each Base64).
    static std::string Field(const std::string& key, const std::string& value);
    // Keeps the written field of one stored key in step with the map.
    void Refield(const std::string& stored);

    std::string m_fileName;
    bool m_bNeedEncrypt;
    std::map<std::string, std::string> m_dataDict;
    // Each entry's file text, kept so that a write encodes only what changed; built on the first
    // write after the map was filled from the file.
    mutable std::map<std::string, std::string> mFields;
    mutable bool mFieldsValid = false;
};

}  // namespace Common::Base
