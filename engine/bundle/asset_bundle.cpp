/*
 * Opens a zip archive from disk or from memory as a bundle and copies single entries out of it on
 * request. Both loaders build a libzip source and pass it to Open, which creates the bundle and
 * hands it the archive. Lookups turn an asset name into an entry index through FindEntry, then
 * ReadEntry reads that entry whole and checks it. Loaders report a failure as text, while lookups
 * answer with an empty result, which is also what they give after Unload.
 */
#include "engine/bundle/asset_bundle.h"

#include <zip.h>

#include <algorithm>

namespace Engine {
namespace {

// The text belongs to the temporary error object, so it is copied before zip_error_fini releases
// it.
std::string ZipErrorText(int code) {
    zip_error_t e;
    zip_error_init_with_code(&e, code);
    std::string text = zip_error_strerror(&e);
    zip_error_fini(&e);
    return text;
}

// Compares in lower case, so "Logo.PNG" counts. The size test asks for something before the
// extension: a bare ".png" does not count.
bool HasPictureExtension(const std::string& name) {
    std::string lower = name;
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    for (const char* ext : {".png", ".jpg", ".jpeg"})
        if (lower.size() > std::string(ext).size() && lower.ends_with(ext)) return true;
    return false;
}

// Only a dot in the last path part starts an extension: "ui/logo.png" gives "ui/logo", but
// "ui.v2/logo" stays whole because its dot comes before the slash. A leading dot, as in ".config",
// is kept too.
std::string StripExtension(const std::string& path) {
    const size_t slash = path.rfind('/');
    const size_t dot = path.rfind('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash) || dot == 0) return path;
    return path.substr(0, dot);
}

Expected<std::string> ReadEntry(zip_t* archive, zip_uint64_t index) {
    zip_stat_t st;
    zip_stat_init(&st);
    // The size sets how much is allocated and read below, so an entry whose size libzip does not
    // report is refused.
    if (zip_stat_index(archive, index, 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE))
        return Unexpected(std::string(zip_strerror(archive)));
    UniqueZipFile file(zip_fopen_index(archive, index, 0));
    if (!file) return Unexpected(std::string(zip_strerror(archive)));
    std::string out(st.size, '\0');
    zip_uint64_t got = 0;
    // zip_fread may return less than asked, so reading goes on until the size is reached. An empty
    // entry skips the loop and still gets the end check below.
    while (got < st.size) {
        const zip_int64_t n = zip_fread(file.get(), out.data() + got, st.size - got);
        if (n <= 0) break;
        got += zip_uint64_t(n);
    }
    // libzip checks the entry's checksum when a read reaches its end: read once more to get there.
    char probe;
    const bool atEnd = got == st.size && zip_fread(file.get(), &probe, 1) == 0;
    // The message is taken now because zip_fclose frees the handle that holds it.
    std::string readError = atEnd ? "" : zip_file_strerror(file.get());
    const int closed = zip_fclose(file.release());  // closed here for its verdict
    if (!atEnd || closed != 0) return Unexpected(readError.empty() ? ZipErrorText(closed) : readError);
    return out;
}

// Asked for by asset name, an entry that cannot be read is as good as absent.
std::optional<std::string> ReadIfSound(zip_t* archive, zip_uint64_t index) {
    auto read = ReadEntry(archive, index);
    if (!read) return std::nullopt;
    return std::move(*read);
}

}  // namespace

AssetBundle::~AssetBundle() { Unload(); }

Expected<std::shared_ptr<AssetBundle>> AssetBundle::Open(UniqueZipSource source, std::string name) {
    zip_error_t zerr;
    zip_error_init(&zerr);
    // On failure libzip leaves the source with the caller, and `source` frees it on return. Only
    // after success may it be released, or it would be freed twice.
    UniqueZip archive(zip_open_from_source(source.get(), ZIP_RDONLY | ZIP_CHECKCONS, &zerr));
    if (!archive) {
        std::string why = "not a readable zip archive (" + std::string(zip_error_strerror(&zerr)) + ")";
        zip_error_fini(&zerr);
        return Unexpected(std::move(why));
    }
    zip_error_fini(&zerr);
    (void)source.release();  // the archive took it over
    if (zip_get_num_entries(archive.get(), 0) <= 0) return Unexpected("the archive holds no entries");
    // The constructor is private, so std::make_shared cannot reach it.
    std::shared_ptr<AssetBundle> bundle(new AssetBundle());
    bundle->mName = std::move(name);
    bundle->mArchive = std::move(archive);
    return bundle;
}

Expected<std::shared_ptr<AssetBundle>> AssetBundle::LoadFromFile(const std::filesystem::path& file) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) return Unexpected("no bundle file at " + file.string());
    zip_error_t zerr;
    zip_error_init(&zerr);
    // Offset 0 and length -1 select the whole file.
    UniqueZipSource source(zip_source_file_create(file.c_str(), 0, -1, &zerr));
    if (!source) {
        std::string why = "cannot read " + file.string() + " (" + zip_error_strerror(&zerr) + ")";
        zip_error_fini(&zerr);
        return Unexpected(std::move(why));
    }
    zip_error_fini(&zerr);
    return Open(std::move(source), file.stem().string());
}

Expected<std::shared_ptr<AssetBundle>> AssetBundle::LoadFromMemory(std::string bytes) {
    // The archive reads the bytes in place, so they move into the bundle before it opens.
    std::shared_ptr<std::string> keep = std::make_shared<std::string>(std::move(bytes));
    zip_error_t zerr;
    zip_error_init(&zerr);
    // The 0 tells libzip not to free the buffer, which `keep` owns.
    UniqueZipSource source(zip_source_buffer_create(keep->data(), keep->size(), 0, &zerr));
    zip_error_fini(&zerr);
    if (!source) return Unexpected("out of memory");
    auto bundle = Open(std::move(source), "");
    // Only the pointer moves here. The string object stays where it is, so the address given to
    // libzip holds even for bytes short enough to sit inside the string itself.
    if (bundle) (*bundle)->mMemory = std::move(keep);
    return bundle;
}

// Stops at the first entry that fails and names it. The bundle opened for the check is closed
// again on return.
Expected<void> AssetBundle::Verify(const std::filesystem::path& file) {
    auto bundle = LoadFromFile(file);
    if (!bundle) return Unexpected(std::move(bundle).error());
    zip_t* archive = (*bundle)->mArchive.get();
    const zip_int64_t n = zip_get_num_entries(archive, 0);
    for (zip_int64_t i = 0; i < n; ++i) {
        if (auto read = ReadEntry(archive, zip_uint64_t(i)); !read) {
            const char* entry = zip_get_name(archive, zip_uint64_t(i), 0);
            return Unexpected("entry \"" + std::string(entry ? entry : "?") + "\" is damaged (" + read.error() + ")");
        }
    }
    return {};
}

std::vector<std::string> AssetBundle::GetAllAssetNames() const {
    std::vector<std::string> names;
    if (!mArchive) return names;
    const zip_int64_t n = zip_get_num_entries(mArchive.get(), 0);
    for (zip_int64_t i = 0; i < n; ++i) {
        const char* entry = zip_get_name(mArchive.get(), zip_uint64_t(i), 0);
        // Folder entries end in '/' and hold no asset.
        if (entry && !std::string_view(entry).ends_with('/')) names.emplace_back(entry);
    }
    return names;
}

// A full entry path wins over a shortened one: with both "logo" and "logo.png" present, "logo"
// finds the first. Otherwise the whole archive is scanned, since a second match must turn the
// answer into none. The index is meaningful only for the archive now open.
std::optional<long long> AssetBundle::FindEntry(const std::string& assetName) const {
    if (!mArchive || assetName.empty()) return std::nullopt;
    const zip_int64_t exact = zip_name_locate(mArchive.get(), assetName.c_str(), 0);
    if (exact >= 0) return exact;
    std::optional<long long> found;
    const zip_int64_t n = zip_get_num_entries(mArchive.get(), 0);
    for (zip_int64_t i = 0; i < n; ++i) {
        const char* entry = zip_get_name(mArchive.get(), zip_uint64_t(i), 0);
        if (!entry || StripExtension(entry) != assetName) continue;
        if (found) return std::nullopt;  // "ui/logo" with both logo.png and logo.txt: ambiguous
        found = i;
    }
    return found;
}

bool AssetBundle::Contains(const std::string& assetName) const { return FindEntry(assetName).has_value(); }

std::optional<std::string> AssetBundle::LoadBytes(const std::string& assetName) const {
    const auto index = FindEntry(assetName);
    if (!index) return std::nullopt;
    // A found index implies an open archive, because FindEntry gives none without one.
    return ReadIfSound(mArchive.get(), zip_uint64_t(*index));
}

std::shared_ptr<TextAsset> AssetBundle::LoadText(const std::string& assetName) const {
    auto bytes = LoadBytes(assetName);
    if (!bytes) return nullptr;
    auto asset = std::make_shared<TextAsset>();
    // Keeps the name as asked for: "ui/help" stays so even if the entry is "ui/help.txt".
    asset->path = assetName;
    asset->text = std::move(*bytes);
    return asset;
}

std::optional<std::string> AssetBundle::LoadPictureBytes(const std::string& assetName) const {
    const auto index = FindEntry(assetName);
    if (!index) return std::nullopt;
    const char* entry = zip_get_name(mArchive.get(), zip_uint64_t(*index), 0);
    // The entry's own name is tested, since the asset may have been asked for as "ui/logo",
    // without an extension.
    if (!entry || !HasPictureExtension(entry)) return std::nullopt;
    return ReadIfSound(mArchive.get(), zip_uint64_t(*index));
}

// The archive goes first because it may still read from mMemory. The flag has no effect, and a
// second call finds both members already empty.
void AssetBundle::Unload(bool) {
    mArchive.reset();
    mMemory.reset();
}

}  // namespace Engine
