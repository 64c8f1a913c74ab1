#include "engine/bundle/bundle_writer.h"

#include <zip.h>

#include <fstream>
#include <sstream>

namespace Engine {
namespace {

// 2020-01-01 00:00:00 UTC: any fixed time makes the archive reproducible.
constexpr time_t kEntryTime = 1577836800;

void SetError(std::string* error, std::string text) {
    if (error) *error = std::move(text);
}

}  // namespace

std::optional<std::string> BundleWriter::Pack(const std::map<std::string, std::string>& entries, std::string* error) {
    if (entries.empty()) {
        SetError(error, "a bundle needs at least one entry");  // libzip writes nothing for an empty archive
        return std::nullopt;
    }
    zip_error_t zerr;
    zip_error_init(&zerr);
    zip_source_t* target = zip_source_buffer_create(nullptr, 0, 0, &zerr);
    zip_error_fini(&zerr);
    if (!target) {
        SetError(error, "out of memory");
        return std::nullopt;
    }
    zip_source_keep(target);  // read the bytes back after the archive closes
    zip_error_init(&zerr);
    zip_t* archive = zip_open_from_source(target, ZIP_TRUNCATE, &zerr);
    if (!archive) {
        SetError(error, zip_error_strerror(&zerr));
        zip_error_fini(&zerr);
        zip_source_free(target);
        return std::nullopt;
    }
    zip_error_fini(&zerr);

    for (const auto& [path, content] : entries) {
        zip_source_t* data = zip_source_buffer(archive, content.data(), content.size(), 0);
        const zip_int64_t index = data ? zip_file_add(archive, path.c_str(), data, ZIP_FL_ENC_UTF_8) : -1;
        if (index < 0) {
            SetError(error, "cannot add \"" + path + "\": " + zip_strerror(archive));
            if (data) zip_source_free(data);
            zip_discard(archive);
            zip_source_free(target);
            return std::nullopt;
        }
        zip_file_set_mtime(archive, zip_uint64_t(index), kEntryTime, 0);
    }
    if (zip_close(archive) != 0) {
        SetError(error, zip_strerror(archive));
        zip_discard(archive);
        zip_source_free(target);
        return std::nullopt;
    }

    std::string out;
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_source_stat(target, &st) == 0 && zip_source_open(target) == 0) {
        out.resize(st.size);
        const zip_int64_t n = zip_source_read(target, out.data(), st.size);
        zip_source_close(target);
        if (n < 0 || zip_uint64_t(n) != st.size) out.clear();
    }
    zip_source_free(target);
    if (out.empty()) {
        SetError(error, "cannot read the written archive back");
        return std::nullopt;
    }
    return out;
}

std::optional<std::string> BundleWriter::PackFolder(const std::filesystem::path& folder, std::string* error) {
    std::error_code ec;
    if (!std::filesystem::is_directory(folder, ec)) {
        SetError(error, "no folder at " + folder.string());
        return std::nullopt;
    }
    std::map<std::string, std::string> entries;
    for (auto it = std::filesystem::recursive_directory_iterator(folder, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        if (!it->is_regular_file()) continue;
        std::ifstream in(it->path(), std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        if (!in) {
            SetError(error, "cannot read " + it->path().string());
            return std::nullopt;
        }
        entries[std::filesystem::relative(it->path(), folder).generic_string()] = bytes.str();
    }
    if (ec) {
        SetError(error, "cannot list " + folder.string() + ": " + ec.message());
        return std::nullopt;
    }
    return Pack(entries, error);
}

}  // namespace Engine
