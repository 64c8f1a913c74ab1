#pragma once
// Writes zip archives for content bundles (the development server and tests make real bundles).
// Entries get a fixed time stamp, so the same input gives the same bytes.
#include <filesystem>
#include <map>
#include <string>

#include "engine/core/expected.h"

namespace Engine {

class BundleWriter {
public:
    // Entry path -> content. The archive's bytes, or why libzip refused.
    static Expected<std::string> Pack(const std::map<std::string, std::string>& entries);
    // Every regular file below `folder`, under its '/'-separated path relative to `folder`.
    static Expected<std::string> PackFolder(const std::filesystem::path& folder);
};

}  // namespace Engine
