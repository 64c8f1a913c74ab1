#pragma once
// libzip's archives, sources and open entries, each owned by a std::unique_ptr that hands it back
// to libzip. Only the types are named here, so users of this header need not see <zip.h>.
#include <memory>

struct zip;
struct zip_file;
struct zip_source;

namespace Engine {

// Drops what was not written: an archive is saved only by zip_close, where the caller checks it.
struct ZipDiscard {
    void operator()(zip* archive) const;
};
// libzip counts references to a source: this gives back one.
struct ZipSourceFree {
    void operator()(zip_source* source) const;
};
struct ZipFileClose {
    void operator()(zip_file* file) const;
};

using UniqueZip = std::unique_ptr<zip, ZipDiscard>;
using UniqueZipSource = std::unique_ptr<zip_source, ZipSourceFree>;
using UniqueZipFile = std::unique_ptr<zip_file, ZipFileClose>;

}  // namespace Engine
