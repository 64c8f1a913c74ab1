#pragma once
// Any file text reads (or fails with a format error) into pairs that write back and read back
// unchanged; every stored text deciphers to whole blocks without failing.
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

#include "common/storage/encrypted_data.h"
#include "common/storage/encryption_handler.h"

namespace Fuzz {

inline bool EncryptedFile(const uint8_t* data, size_t size) {
    using namespace Common::Base;
    if (!EncryptionHandler::HasKey()) EncryptionHandler::SetDES_KEY("fuzzKey1");
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::map<std::string, std::string> entries;
    bool odd = false;
    try {
        EncryptedData::Parse(text, entries, odd);
    } catch (const EncryptedDataFormatError&) {}
    std::map<std::string, std::string> storable;
    for (auto& [key, value] : entries) {
        if (EncryptionHandler::decrypt(key).size() % 8 != 0) return false;
        if (!key.empty() && !value.empty()) storable[key] = value;
    }
    std::map<std::string, std::string> again;
    bool oddAgain = false;
    try {
        EncryptedData::Parse(EncryptedData::Format(storable), again, oddAgain);
    } catch (const EncryptedDataFormatError&) {
        return false;
    }
    return again == storable && !oddAgain;
}

}  // namespace Fuzz
