#include "engine/bundle/asset_bundle.h"

#include <zip.h>

#include <algorithm>

namespace Engine {
namespace {

zip_t* Archive(void* p) { return static_cast<zip_t*>(p); }

std::string ZipErrorText(int code) {
    zip_error_t e;
    zip_error_init_with_code(&e, code);
    std::string text = zip_error_strerror(&e);
    zip_error_fini(&e);
    return text;
}

void SetError(std::string* error, std::string text) {
    if (error) *error = std::move(text);
}

bool HasPictureExtension(const std::string& name) {
    std::string lower = name;
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    for (const char* ext : {".png", ".jpg", ".jpeg"})
        if (lower.size() > std::string(ext).size() && lower.ends_with(ext)) return true;
    return false;
}

std::string StripExtension(const std::string& path) {
    const size_t slash = path.rfind('/');
    const size_t dot = path.rfind('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash) || dot == 0) return path;
    return path.substr(0, dot);
}

std::optional<std::string> ReadEntry(zip_t* archive, zip_uint64_t index, std::string* error) {
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(archive, index, 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE)) {
        SetError(error, zip_strerror(archive));
        return std::nullopt;
    }
    zip_file_t* file = zip_fopen_index(archive, index, 0);
    if (!file) {
        SetError(error, zip_strerror(archive));
        return std::nullopt;
    }
    std::string out(st.size, '\0');
    zip_uint64_t got = 0;
    while (got < st.size) {
        const zip_int64_t n = zip_fread(file, out.data() + got, st.size - got);
        if (n <= 0) break;
        got += zip_uint64_t(n);
    }
    // libzip checks the entry's checksum when a read reaches its end: read once more to get there.
    char probe;
    const bool atEnd = got == st.size && zip_fread(file, &probe, 1) == 0;
    std::string readError = atEnd ? "" : zip_file_strerror(file);
    const int closed = zip_fclose(file);
    if (!atEnd || closed != 0) {
        SetError(error, readError.empty() ? ZipErrorText(closed) : readError);
        return std::nullopt;
    }
    return out;
}

}  // namespace

AssetBundle::~AssetBundle() { Unload(); }

std::shared_ptr<AssetBundle> AssetBundle::Open(void* sourcePtr, std::string name, std::string* error) {
    auto* source = static_cast<zip_source_t*>(sourcePtr);
    zip_error_t zerr;
    zip_error_init(&zerr);
    zip_t* archive = zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &zerr);
    if (!archive) {
        SetError(error, "not a readable zip archive (" + std::string(zip_error_strerror(&zerr)) + ")");
        zip_error_fini(&zerr);
        zip_source_free(source);
        return nullptr;
    }
    zip_error_fini(&zerr);
    if (zip_get_num_entries(archive, 0) <= 0) {
        SetError(error, "the archive holds no entries");
        zip_discard(archive);
        return nullptr;
    }
    std::shared_ptr<AssetBundle> bundle(new AssetBundle());
    bundle->mName = std::move(name);
    bundle->mArchive = archive;
    return bundle;
}

std::shared_ptr<AssetBundle> AssetBundle::LoadFromFile(const std::filesystem::path& file, std::string* error) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) {
        SetError(error, "no bundle file at " + file.string());
        return nullptr;
    }
    zip_error_t zerr;
    zip_error_init(&zerr);
    zip_source_t* source = zip_source_file_create(file.c_str(), 0, -1, &zerr);
    if (!source) {
        SetError(error, "cannot read " + file.string() + " (" + zip_error_strerror(&zerr) + ")");
        zip_error_fini(&zerr);
        return nullptr;
    }
    zip_error_fini(&zerr);
    return Open(source, file.stem().string(), error);
}

std::shared_ptr<AssetBundle> AssetBundle::LoadFromMemory(std::string bytes, std::string* error) {
    // The archive reads the bytes in place, so they move into the bundle before it opens.
    std::shared_ptr<std::string> keep = std::make_shared<std::string>(std::move(bytes));
    zip_error_t zerr;
    zip_error_init(&zerr);
    zip_source_t* source = zip_source_buffer_create(keep->data(), keep->size(), 0, &zerr);
    zip_error_fini(&zerr);
    if (!source) {
        SetError(error, "out of memory");
        return nullptr;
    }
    auto bundle = Open(source, "", error);
    if (bundle) bundle->mMemory = std::move(keep);
    return bundle;
}

bool AssetBundle::Verify(const std::filesystem::path& file, std::string* error) {
    auto bundle = LoadFromFile(file, error);
    if (!bundle) return false;
    zip_t* archive = Archive(bundle->mArchive);
    const zip_int64_t n = zip_get_num_entries(archive, 0);
    for (zip_int64_t i = 0; i < n; ++i) {
        std::string why;
        if (!ReadEntry(archive, zip_uint64_t(i), &why)) {
            const char* entry = zip_get_name(archive, zip_uint64_t(i), 0);
            SetError(error, "entry \"" + std::string(entry ? entry : "?") + "\" is damaged (" + why + ")");
            return false;
        }
    }
    return true;
}

std::vector<std::string> AssetBundle::GetAllAssetNames() const {
    std::vector<std::string> names;
    if (!mArchive) return names;
    const zip_int64_t n = zip_get_num_entries(Archive(mArchive), 0);
    for (zip_int64_t i = 0; i < n; ++i) {
        const char* entry = zip_get_name(Archive(mArchive), zip_uint64_t(i), 0);
        if (entry && !std::string_view(entry).ends_with('/')) names.emplace_back(entry);
    }
    return names;
}

std::optional<long long> AssetBundle::FindEntry(const std::string& assetName) const {
    if (!mArchive || assetName.empty()) return std::nullopt;
    const zip_int64_t exact = zip_name_locate(Archive(mArchive), assetName.c_str(), 0);
    if (exact >= 0) return exact;
    std::optional<long long> found;
    const zip_int64_t n = zip_get_num_entries(Archive(mArchive), 0);
    for (zip_int64_t i = 0; i < n; ++i) {
        const char* entry = zip_get_name(Archive(mArchive), zip_uint64_t(i), 0);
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
    return ReadEntry(Archive(mArchive), zip_uint64_t(*index), nullptr);
}

std::shared_ptr<TextAsset> AssetBundle::LoadText(const std::string& assetName) const {
    auto bytes = LoadBytes(assetName);
    if (!bytes) return nullptr;
    auto asset = std::make_shared<TextAsset>();
    asset->path = assetName;
    asset->text = std::move(*bytes);
    return asset;
}

std::optional<std::string> AssetBundle::LoadPictureBytes(const std::string& assetName) const {
    const auto index = FindEntry(assetName);
    if (!index) return std::nullopt;
    const char* entry = zip_get_name(Archive(mArchive), zip_uint64_t(*index), 0);
    if (!entry || !HasPictureExtension(entry)) return std::nullopt;
    return ReadEntry(Archive(mArchive), zip_uint64_t(*index), nullptr);
}

void AssetBundle::Unload(bool) {
    if (mArchive) zip_discard(Archive(mArchive));
    mArchive = nullptr;
    mMemory.reset();
}

}  // namespace Engine
