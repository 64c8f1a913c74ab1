/*
 * Builds a zip archive in a libzip memory buffer and returns its bytes as a string. PackFolder
 * reads a folder into a path-to-content map and passes it to Pack, which does the writing. The
 * map's sorted order, together with the fixed entry time, keeps the output independent of the
 * order in which the folder was listed.
 */
#include "engine/bundle/bundle_writer.h"

#include <zip.h>

#include <fstream>
#include <sstream>

#include "engine/bundle/zip_handles.h"

namespace Engine {
namespace {

// 2020-01-01 00:00:00 UTC: any fixed time makes the archive reproducible.
constexpr time_t kEntryTime = 1577836800;

}  // namespace

Expected<std::string> BundleWriter::Pack(const std::map<std::string, std::string>& entries) {
    // libzip would write no file at all for an empty archive.
    if (entries.empty()) return Unexpected("a bundle needs at least one entry");
    zip_error_t zerr;
    zip_error_init(&zerr);
    UniqueZipSource target(zip_source_buffer_create(nullptr, 0, 0, &zerr));
    zip_error_fini(&zerr);
    if (!target) return Unexpected("out of memory");
    zip_error_init(&zerr);
    // ZIP_TRUNCATE starts from an empty archive whatever the buffer holds.
    UniqueZip archive(zip_open_from_source(target.get(), ZIP_TRUNCATE, &zerr));
    if (!archive) {
        std::string why = zip_error_strerror(&zerr);
        zip_error_fini(&zerr);
        return Unexpected(std::move(why));
    }
    zip_error_fini(&zerr);
    // The archive took `target` over; one more reference lets the bytes be read back after it closes.
    zip_source_keep(target.get());

    for (const auto& [path, content] : entries) {
        // libzip does not copy the content here and reads it only in zip_close, so `entries` must
        // stay unchanged until then.
        UniqueZipSource data(zip_source_buffer(archive.get(), content.data(), content.size(), 0));
        const zip_int64_t index = data ? zip_file_add(archive.get(), path.c_str(), data.get(), ZIP_FL_ENC_UTF_8) : -1;
        // On this early return `data` frees its source and `archive` is discarded, so nothing is
        // written.
        if (index < 0) return Unexpected("cannot add \"" + path + "\": " + zip_strerror(archive.get()));
        (void)data.release();  // added: the archive owns it
        zip_file_set_mtime(archive.get(), zip_uint64_t(index), kEntryTime, 0);
    }
    // A failed zip_close leaves the archive allocated, and the handle then discards it. After
    // success it is already freed, so the handle must let go.
    if (zip_close(archive.get()) != 0) return Unexpected(std::string(zip_strerror(archive.get())));
    (void)archive.release();  // written and freed by zip_close

    std::string out;
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_source_stat(target.get(), &st) == 0 && zip_source_open(target.get()) == 0) {
        out.resize(st.size);
        const zip_int64_t n = zip_source_read(target.get(), out.data(), st.size);
        zip_source_close(target.get());
        // A short read empties `out`, which the check below reports as an error. A written archive
        // has at least its end record, so empty cannot mean success.
        if (n < 0 || zip_uint64_t(n) != st.size) out.clear();
    }
    if (out.empty()) return Unexpected("cannot read the written archive back");
    return out;
}

Expected<std::string> BundleWriter::PackFolder(const std::filesystem::path& folder) {
    std::error_code ec;
    if (!std::filesystem::is_directory(folder, ec)) return Unexpected("no folder at " + folder.string());
    std::map<std::string, std::string> entries;
    // An error while listing ends the loop, and the test of `ec` after it keeps a partial listing
    // from being packed.
    for (auto it = std::filesystem::recursive_directory_iterator(folder, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        if (!it->is_regular_file()) continue;
        std::ifstream in(it->path(), std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        // An empty file sets the fail bit on `bytes`, not on `in`, so it is packed as an empty
        // entry. A file that could not be opened fails here.
        if (!in) return Unexpected("cannot read " + it->path().string());
        entries[std::filesystem::relative(it->path(), folder).generic_string()] = bytes.str();
    }
    if (ec) return Unexpected("cannot list " + folder.string() + ": " + ec.message());
    return Pack(entries);
}

}  // namespace Engine
