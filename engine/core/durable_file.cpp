/*
 * Replaces whole files so that a reader finds the old bytes or the new ones, and reads them back
 * with absence kept apart from failure. Write fills a sibling ".tmp" file, syncs it, renames it
 * over the target, syncs the folder and then runs the hook. A path given to NoteUnreadable is
 * refused by Write until a later Read of it succeeds. The list of such paths and the hook each
 * have their own mutex, and the write counters are atomic.
 */
#include "engine/core/durable_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <signal.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <mutex>

#include "engine/core/log.h"

namespace Engine::DurableFile {

namespace fs = std::filesystem;

namespace {

// write() may take only part of the data: if it accepts 4 of 10 bytes, the next round starts at
// offset 4 with 6 left. On failure errno still holds the cause for the caller.
bool WriteAll(int fd, std::string_view data) {
    size_t done = 0;
    while (done < data.size()) {
        const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        done += size_t(n);
    }
    return true;
}

std::string TimeStamp() {
    const std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &tm);
    return buf;
}

struct Unreadable {
    std::mutex mutex;
    std::vector<std::pair<fs::path, std::string>> files;
};
Unreadable& Marked() {  // of the process: a run that follows tries again
    static Unreadable u;
    return u;
}

// Makes different spellings of a path compare equal, so "saves/../a" and "a" match. It works on
// the text alone: the file need not exist, and symbolic links are not resolved.
fs::path Canonical(const fs::path& path) {
    std::error_code ec;
    fs::path absolute = fs::absolute(path, ec);
    return (ec ? path : absolute).lexically_normal();
}

void Unmark(const fs::path& path) {
    auto& u = Marked();
    std::lock_guard lock(u.mutex);
    std::erase_if(u.files, [&](const auto& entry) { return entry.first == Canonical(path); });
}

struct AfterWrite {
    std::mutex mutex;
    std::function<void()> hook;
};
AfterWrite& Hook() {
    static AfterWrite h;
    return h;
}

std::atomic<uint64_t> sWrites{0};
std::atomic<uint64_t> sKillAt{0};  // the write index that stops the process; 0 for none

#ifdef ATELIER_FAULT_INJECTION
// A killed process loses nothing the kernel holds: the kill tests, which start hundreds of games,
// may leave the syncs out (ATELIER_SKIP_FSYNC=1); power loss is another test's matter.
int Sync(int fd) {
    static const bool skip = [] {
        const char* text = std::getenv("ATELIER_SKIP_FSYNC");
        return text && std::string_view(text) == "1";
    }();
    return skip ? 0 : ::fsync(fd);
}

void KillIfAsked(uint64_t index) {
    static const uint64_t fromEnvironment = [] {
        const char* text = std::getenv("ATELIER_KILL_AT_WRITE");
        return text && *text ? std::strtoull(text, nullptr, 10) : 0ull;
    }();
    // Indexes start at 1, so the 0 that stands for none never matches. SIGKILL cannot be caught,
    // so no cleanup runs.
    if (index == fromEnvironment || index == sKillAt.load()) ::raise(SIGKILL);
}
#else
int Sync(int fd) { return ::fsync(fd); }
void KillIfAsked(uint64_t) {}
#endif

}  // namespace

void SetAfterWriteHook(std::function<void()> hook) {
    auto& h = Hook();
    std::lock_guard lock(h.mutex);
    h.hook = std::move(hook);
}

uint64_t WriteCount() { return sWrites.load(); }

// Counts from now: after 5 writes, n = 2 stores 7 and the second write from here is the one
// stopped. It has an effect only in builds with ATELIER_FAULT_INJECTION.
void KillAtWrite(uint64_t n) { sKillAt = n == 0 ? 0 : sWrites.load() + n; }

namespace {
// Makes parents first, by recursion that ends at an existing folder, an empty path or a root,
// which is its own parent.
Expected<void> MakeMissing(const fs::path& folder) {
    std::error_code ec;
    if (folder.empty() || fs::is_directory(folder, ec)) return {};
    if (auto parent = folder.parent_path(); parent != folder)
        if (auto made = MakeMissing(parent); !made) return made;
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
        return Unexpected("cannot create " + folder.string() + ": " + std::strerror(errno));
    ::chmod(folder.c_str(), 0700);  // mkdir's rights went through the umask
    return {};
}
}  // namespace

// Tightens only the last folder of the path, and only if it already exists, belongs to this user
// and is writable by group or others: 0775 becomes 0700, while 0755 stays.
Expected<void> CreateFolders(const fs::path& folder) {
    struct stat st {};
    // A shared folder (the sticky bit of /tmp) is not ours to close.
    if (!folder.empty() && ::stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && (st.st_mode & 0022) != 0 &&
        (st.st_mode & S_ISVTX) == 0 && st.st_uid == ::geteuid() && ::chmod(folder.c_str(), 0700) == 0)
        Log::Warning(folder.string() + " could be written by other users; it is now the user's alone");
    return MakeMissing(folder);
}

// Gives nullopt for a file that does not exist, an error for any other failure, and an empty
// string for an empty file.
Expected<std::optional<std::string>> Read(const fs::path& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT) return std::nullopt;
        return Unexpected(std::string(std::strerror(errno)));
    }
    struct stat st {};
    // Opening a folder read-only succeeds, so the type has to be checked here.
    if (::fstat(fd, &st) == 0 && !S_ISREG(st.st_mode)) {
        ::close(fd);
        return Unexpected(std::string(S_ISDIR(st.st_mode) ? "is a folder" : "is not a regular file"));
    }
    std::string bytes;
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            const int err = errno;
            ::close(fd);
            return Unexpected(std::string(std::strerror(err)));
        }
        if (n == 0) break;
        bytes.append(buffer, size_t(n));
    }
    ::close(fd);
    // Reached only after reading to the end, so a file that failed earlier may be saved again.
    Unmark(path);
    return std::optional<std::string>(std::move(bytes));
}

// The first reason is kept, and a repeated call for the same path logs nothing. The inner scope
// releases the mutex before logging.
void NoteUnreadable(const fs::path& path, const std::string& reason) {
    {
        auto& u = Marked();
        std::lock_guard lock(u.mutex);
        for (const auto& entry : u.files)
            if (entry.first == Canonical(path)) return;
        u.files.emplace_back(Canonical(path), reason);
    }
    Log::Error(path.string() + " cannot be read (" + reason +
               "); it is left as it is and nothing is saved to it this run");
}

bool IsUnreadable(const fs::path& path) {
    auto& u = Marked();
    std::lock_guard lock(u.mutex);
    for (const auto& entry : u.files)
        if (entry.first == Canonical(path)) return true;
    return false;
}

std::vector<std::pair<fs::path, std::string>> UnreadableFiles() {
    auto& u = Marked();
    std::lock_guard lock(u.mutex);
    return u.files;
}

Expected<void> WriteSynced(const fs::path& path, std::string_view bytes, mode_t mode) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
    if (fd < 0) return Unexpected("cannot write " + path.string() + ": " + std::strerror(errno));
    ::fchmod(fd, mode);  // an older file may have been created with other rights
    const bool ok = WriteAll(fd, bytes) && Sync(fd) == 0;
    // Saved before close(), which may overwrite errno.
    const int err = errno;
    ::close(fd);
    if (!ok) return Unexpected("cannot write " + path.string() + ": " + std::strerror(err));
    return {};
}

void SyncFolder(const fs::path& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    (void)Sync(fd);
    ::close(fd);
}

Expected<void> Write(const fs::path& path, std::string_view bytes, mode_t mode) {
    if (IsUnreadable(path))
        return Unexpected("not saved to " + path.string() + ": it could not be read and is kept as it is");
    // Refused writes are not counted, but ones that fail further on are.
    const uint64_t index = ++sWrites;
    fs::path tmp = path;
    tmp += ".tmp";
    if (auto written = WriteSynced(tmp, bytes, mode); !written) {
        ::unlink(tmp.c_str());
        return written;
    }
    // Stopping here leaves the complete ".tmp" file beside the untouched old target.
    KillIfAsked(index);
    if (::rename(tmp.c_str(), path.c_str()) != 0) {
        const int err = errno;
        ::unlink(tmp.c_str());
        return Unexpected("cannot replace " + path.string() + ": " + std::strerror(err));
    }
    // The rename is a change to the folder, so the folder needs its own sync to survive power
    // loss. A bare file name has no parent and uses ".".
    SyncFolder(path.has_parent_path() ? path.parent_path() : fs::path("."));
    // Copied under the lock and called outside it, so a hook that calls SetAfterWriteHook does not
    // deadlock.
    std::function<void()> hook;
    {
        auto& h = Hook();
        std::lock_guard lock(h.mutex);
        hook = h.hook;
    }
    if (hook) hook();
    return {};
}

// Renames the file, so its bytes are kept. If the stamped name is taken, as when two are set aside
// within one second, "-1", "-2" and so on are tried.
Expected<fs::path> SetAside(const fs::path& file) {
    const std::string stamp = TimeStamp();
    fs::path aside = file;
    aside += ".damaged-" + stamp;
    std::error_code ec;
    for (int n = 1; fs::exists(aside, ec); ++n) {
        aside = file;
        aside += ".damaged-" + stamp + "-" + std::to_string(n);
    }
    fs::rename(file, aside, ec);
    if (ec) return Unexpected(ec.message());
    return aside;
}

}  // namespace Engine::DurableFile
