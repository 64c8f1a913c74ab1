#pragma once
// The save folder of the browser build, kept in the browser's IndexedDB. Files are written to
// memory first; they reach IndexedDB when the folder is synced: after every durable write (the one
// write of each player action) and when the page is hidden or closed, so closing the tab right
// after a move loses nothing.
#include <functional>
#include <string>

namespace Engine::Browser {

// Mounts the folder at `path`, reads back what IndexedDB holds, then runs `ready` (the game starts
// there). From then on every durable write syncs it.
void MountSaveFolder(const std::string& path, std::function<void()> ready);

// Starts writing the folder to IndexedDB; a sync under way is followed by one more.
void SyncSaveFolder();

}  // namespace Engine::Browser
