#pragma once
// Files that must survive a crash at any moment: written whole under a temporary name, synced, then
// renamed over the old one, so a reader finds the old or the new content, never a torn one. Files that
// cannot be read back are renamed aside, never deleted.
#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace Engine::DurableFile {

// Replaces `path` with `bytes` (temporary file beside it, fsync, rename, folder fsync).
// Returns an error text naming the file, empty on success; the old file is untouched on failure.
std::string Write(const std::filesystem::path& path, std::string_view bytes, mode_t mode = 0600);

// Writes and syncs `path` itself, for content that is checked before it takes its final name.
std::string WriteSynced(const std::filesystem::path& path, std::string_view bytes, mode_t mode = 0600);

void SyncFolder(const std::filesystem::path& folder);

// Renames `file` to "<file>.damaged-<local time>" (with a counter if taken). Returns the new path,
// or nothing with `error` set.
std::optional<std::filesystem::path> SetAside(const std::filesystem::path& file, std::string* error = nullptr);

}  // namespace Engine::DurableFile
