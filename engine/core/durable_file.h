#pragma once
// Files that must survive a crash at any moment: written whole under a temporary name, synced, then
// renamed over the old one, so a reader finds the old or the new content, never a torn one. Files that
// cannot be read back are renamed aside, never deleted. A file that exists but cannot be read at all
// (no permission, an I/O error, a folder in its place) is left where it is and not written this run.
#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/expected.h"

namespace Engine::DurableFile {

// Reads a whole file: its bytes, nothing when there is no file, or why an existing one could not be
// read ("Permission denied", "is a folder"). A file read whole is taken off the unreadable list.
Expected<std::optional<std::string>> Read(const std::filesystem::path& path);

// Marks an existing file that could not be read: logs it once, and Write refuses it from now on,
// so the file stays as it was for a later run that can read it.
void NoteUnreadable(const std::filesystem::path& path, const std::string& reason);
bool IsUnreadable(const std::filesystem::path& path);
// The files marked this run, with their reasons, in the order met.
std::vector<std::pair<std::filesystem::path, std::string>> UnreadableFiles();

// Replaces `path` with `bytes` (temporary file beside it, fsync, rename, folder fsync). The error
// names the file; the old file is untouched on failure and when it was marked unreadable.
Expected<void> Write(const std::filesystem::path& path, std::string_view bytes, mode_t mode = 0600);

// Writes and syncs `path` itself, for content that is checked before it takes its final name.
Expected<void> WriteSynced(const std::filesystem::path& path, std::string_view bytes, mode_t mode = 0600);

void SyncFolder(const std::filesystem::path& folder);

// Creates `folder` and its missing parents readable by the user alone (0700), whatever the umask.
// Folders that already exist keep their rights, except that `folder` itself, when others may write
// into it (an older run under umask 000), becomes the user's alone: another user could plant files.
Expected<void> CreateFolders(const std::filesystem::path& folder);

// Runs `hook` after every successful Write, on the thread that wrote (the main thread in the game):
// the browser build copies its save folder to IndexedDB there. An empty function removes it.
void SetAfterWriteHook(std::function<void()> hook);

// Writes done by Write this process, successful or not (a test counts the writes of an action).
uint64_t WriteCount();

// Test builds only: stop the process with SIGKILL inside its Nth Write, the temporary file written
// and synced but not yet renamed. The environment variable ATELIER_KILL_AT_WRITE=N counts from the
// start of the process; KillAtWrite(n) from now (0 turns it off). Release builds ignore both, and
// ATELIER_SKIP_FSYNC=1, with which test builds leave out the syncs (a kill does not need them).
void KillAtWrite(uint64_t n);

// Renames `file` to "<file>.damaged-<local time>" (with a counter if taken). Returns the new path,
// or why the rename failed.
Expected<std::filesystem::path> SetAside(const std::filesystem::path& file);

}  // namespace Engine::DurableFile
