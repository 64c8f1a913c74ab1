#pragma once
// Reading a version file (the version server's answer, or the packaged fallback).
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "common/project/asset_bundle_info.h"

namespace Common::Project {

// The parsed file, or none when the text is not JSON or not of the version file's shape: an object
// with an integer "e"; when "e" is 0, "ab" an array of records with integer "v", "l" and "s".
// Well-formed JSON of another shape counts as unparsable, never as a crash further on.
std::optional<nlohmann::ordered_json> ParseVersionFile(const std::string& text);

// The text form of a member: a string as it is, null or absent as "", anything else as compact JSON.
std::string TextForm(const nlohmann::ordered_json& object, const char* member);

// The bundle records of "ab", in order (the file must have passed ParseVersionFile).
std::vector<AssetBundleInfo> BundleList(const nlohmann::ordered_json& file);

// A packaged bundle's name becomes part of a path: no separator, no "..", no NUL, not empty.
bool IsSafeBundleName(const std::string& name);

}  // namespace Common::Project
