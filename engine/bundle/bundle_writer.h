#pragma once
// Writes zip archives for content bundles (the development server and tests make real bundles).
// Entries get a fixed time stamp, so the same input gives the same bytes.
#include <filesystem>
#include <map>
#include <optional>
#include <string>

namespace Engine {

class BundleWriter {
public:
    // Entry path -> content. None (and the reason in `error`) when libzip refuses.
    static std::optional<std::string> Pack(const std::map<std::string, std::string>& entries,
                                           std::string* error = nullptr);
    // Every regular file below `folder`, under its '/'-separated path relative to `folder`.
    static std::optional<std::string> PackFolder(const std::filesystem::path& folder, std::string* error = nullptr);
};

}  // namespace Engine
