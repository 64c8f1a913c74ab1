#pragma once
// Files that must survive a crash at any moment: written whole under a temporary name, synced, then
// renamed over the old one, so a reader finds the old or the new content, never a torn one. Files that
// cannot be read back are renamed aside, never deleted. A file that exists but cannot be read at all
// (no permission, an I/O error, a folder in its place) is left where it is and not written this run.
#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Engine::DurableFile {

struct ReadResult {
    enum class Kind { Missing, Read, Unreadable };
    Kind kind = Kind::Missing;
    std::string bytes;   // the whole file, when read
    std::string reason;  // why it could not be read ("Permission denied", "is a folder")
};

// Reads a whole file. A file read whole is taken off the unreadable list (it has become readable).
ReadResult Read(const std::filesystem::path& path);

// Marks an existing file that could not be read: logs it once, and Write refuses it from now on,
// so the file stays as it was for a later run that can read it.
void NoteUnreadable(const std::filesystem::path& path, const std::string& reason);
bool IsUnreadable(const std::filesystem::path& path);
// The files marked this run, with their reasons, in the order met.
std::vector<std::pair<std::filesystem::path, std::string>> UnreadableFiles();

// Replaces `path` with `bytes` (temporary file beside it, fsync, rename, folder fsync).
// Returns an error text naming the file, empty on success; the old file is untouched on failure
// and when it was marked unreadable.
std::string Write(const std::filesystem::path& path, std::string_view bytes, mode_t mode = 0600);

// Writes and syncs `path` itself, for content that is checked before it takes its final name.
std::string WriteSynced(const std::filesystem::path& path, std::string_view bytes, mode_t mode = 0600);

void SyncFolder(const std::filesystem::path& folder);

// Renames `file` to "<file>.damaged-<local time>" (with a counter if taken). Returns the new path,
// or nothing with `error` set.
std::optional<std::filesystem::path> SetAside(const std::filesystem::path& file, std::string* error = nullptr);

}  // namespace Engine::DurableFile
