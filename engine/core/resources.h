#pragma once
// Packaged resources by path and kind: "Configs/configs" is resources/Configs/configs.<ext>.
// Paths are '/'-separated, relative to the resource root, without extension. Loading is
// synchronous and uncached. Other folders register loaders for their kinds (pictures, audio).
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <typeindex>
#include <vector>

#include "engine/core/expected.h"

namespace Engine {

// A text or binary resource.
struct TextAsset {
    std::string path;
    std::string text;  // the file's bytes, unchanged
    const std::string& bytes() const { return text; }
};

class Resources {
public:
    static void SetRoot(std::filesystem::path root);
    // Folders searched in order: what the build draws comes first, the packaged resources last.
    static void SetRoots(std::vector<std::filesystem::path> roots);
    // The packaged resources folder: the last one searched.
    static const std::filesystem::path& root();

    // The file behind a path, trying the given extensions in order (an exact match first), in the
    // first folder that has one.
    static std::optional<std::filesystem::path> Locate(const std::string& path,
                                                       const std::vector<std::string>& extensions);
    // A path that tries to leave the resource root (absolute, "..") finds nothing.
    static bool IsSafePath(const std::string& path);

    // None when no file answers the path; one that does but cannot be read is also logged.
    static std::shared_ptr<TextAsset> LoadText(const std::string& path);
    // The bytes, nothing when no file answers the path, or why the file that does cannot be read.
    static Expected<std::optional<std::string>> ReadText(const std::string& path);

    // Typed loads through registered loaders: Load<TextAsset>, Load<Prefab>, Load<Texture> ...
    template <class T>
    static std::shared_ptr<T> Load(const std::string& path) {
        auto any = LoadAny(typeid(T), path);
        return std::static_pointer_cast<T>(any);
    }
    template <class T>
    static void RegisterLoader(std::function<std::shared_ptr<T>(const std::string&)> loader) {
        RegisterAny(typeid(T),
                    [loader = std::move(loader)](const std::string& p) -> std::shared_ptr<void> { return loader(p); });
    }

private:
    static std::shared_ptr<void> LoadAny(std::type_index type, const std::string& path);
    static void RegisterAny(std::type_index type, std::function<std::shared_ptr<void>(const std::string&)> loader);
};

}  // namespace Engine
