#include "engine/core/durable_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>

namespace Engine::DurableFile {

namespace fs = std::filesystem;

namespace {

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

}  // namespace

std::string WriteSynced(const fs::path& path, std::string_view bytes, mode_t mode) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
    if (fd < 0) return "cannot write " + path.string() + ": " + std::strerror(errno);
    ::fchmod(fd, mode);  // an older file may have been created with other rights
    const bool ok = WriteAll(fd, bytes) && ::fsync(fd) == 0;
    const int err = errno;
    ::close(fd);
    if (!ok) return "cannot write " + path.string() + ": " + std::strerror(err);
    return {};
}

void SyncFolder(const fs::path& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

std::string Write(const fs::path& path, std::string_view bytes, mode_t mode) {
    fs::path tmp = path;
    tmp += ".tmp";
    if (std::string error = WriteSynced(tmp, bytes, mode); !error.empty()) {
        ::unlink(tmp.c_str());
        return error;
    }
    if (::rename(tmp.c_str(), path.c_str()) != 0) {
        const int err = errno;
        ::unlink(tmp.c_str());
        return "cannot replace " + path.string() + ": " + std::strerror(err);
    }
    SyncFolder(path.has_parent_path() ? path.parent_path() : fs::path("."));
    return {};
}

std::optional<fs::path> SetAside(const fs::path& file, std::string* error) {
    const std::string stamp = TimeStamp();
    fs::path aside = file;
    aside += ".damaged-" + stamp;
    std::error_code ec;
    for (int n = 1; fs::exists(aside, ec); ++n) {
        aside = file;
        aside += ".damaged-" + stamp + "-" + std::to_string(n);
    }
    fs::rename(file, aside, ec);
    if (ec) {
        if (error) *error = ec.message();
        return std::nullopt;
    }
    return aside;
}

}  // namespace Engine::DurableFile
