/*
 * ParseVersionFile() is the gate: it checks the shape once, so that BundleList() can read the
 * integer members without testing them again. The text members are not checked there; TextForm()
 * gives them a value whatever their type.
 */
#include "common/project/version_file.h"

#include <cstdint>

#include "engine/core/json_reader.h"

namespace Common::Project {

using json = nlohmann::ordered_json;  // logged as the server wrote it

namespace {

bool IsInteger(const json& object, const char* member) {
    auto it = object.find(member);
    return it != object.end() && it->is_number_integer();
}

// "e" is compared as the 32-bit error code; a number outside it is no code at all.
bool FitsErrorCode(const json& file) {
    if (!IsInteger(file, "e")) return false;
    const json& e = file["e"];
    // Large unsigned numbers are compared before any signed conversion: 18446744073709551615 would
    // otherwise turn into -1 and pass as a valid code.
    if (e.is_number_unsigned()) return e.get<uint64_t>() <= uint64_t(INT32_MAX);
    const int64_t value = e.get<int64_t>();
    return value >= INT32_MIN && value <= INT32_MAX;
}

}  // namespace

std::optional<json> ParseVersionFile(const std::string& text) {
    json file = Engine::ParseJsonOrDiscarded<json>(text);
    if (file.is_discarded() || !file.is_object() || !FitsErrorCode(file)) return std::nullopt;
    // A file that reports an error is accepted without looking at "ab", so callers must check that
    // "e" is 0 before calling BundleList().
    if (file["e"].get<int64_t>() != 0) return file;
    auto ab = file.find("ab");
    if (ab == file.end() || !ab->is_array()) return std::nullopt;
    // One malformed record rejects the whole file; no shortened list is passed on. An empty array
    // is accepted.
    for (const auto& record : *ab)
        if (!record.is_object() || !IsInteger(record, "v") || !IsInteger(record, "l") || !IsInteger(record, "s"))
            return std::nullopt;
    return file;
}

std::string TextForm(const json& object, const char* member) {
    auto it = object.find(member);
    if (it == object.end() || it->is_null()) return "";
    if (it->is_string()) return it->get<std::string>();
    // For example, the number 12 becomes "12" and true becomes "true".
    return it->dump();
}

std::vector<AssetBundleInfo> BundleList(const json& file) {
    std::vector<AssetBundleInfo> out;
    for (const auto& record : file["ab"]) {
        AssetBundleInfo info;
        // A name may come out empty here, when the member is missing or null; IsSafeBundleName()
        // is the test that refuses it. For the version, 4294967297 wraps to 1.
        info.Name = TextForm(record, "name");
        // Out-of-range numbers wrap as the 32-bit fields they land in.
        info.Version = int32_t(record["v"].get<int64_t>());
        info.URL = TextForm(record, "url");
        info.Local = record["l"].get<int64_t>() == 1;
        info.Size = float(record["s"].get<int64_t>());
        out.push_back(std::move(info));
    }
    return out;
}

// Any ".." is refused, even inside a name such as "a..b", while single dots as in "ui.bundle" are
// allowed.
bool IsSafeBundleName(const std::string& name) {
    return !name.empty() && name.find('/') == std::string::npos && name.find('\\') == std::string::npos &&
           name.find("..") == std::string::npos && name.find('\0') == std::string::npos;
}

}  // namespace Common::Project
