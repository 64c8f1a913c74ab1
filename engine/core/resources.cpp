/*
 * Finds resource files under a list of root folders and hands them out as text or through loaders
 * registered by type. Text lookups go through Locate, which refuses paths that IsSafePath rejects
 * and takes the first match; ReadText and LoadText build on it, and LoadAny dispatches by type.
 * The roots belong to the context, while the loaders are shared by the whole process.
 */
#include "engine/core/resources.h"

#include <algorithm>
#include <map>
#include <string_view>

#include "engine/core/assert.h"
#include "engine/core/context.h"
#include "engine/core/durable_file.h"
#include "engine/core/log.h"

namespace Engine {

namespace fs = std::filesystem;

namespace {
struct ResourceRoot {
    std::vector<fs::path> roots{"resources"};
};
using Loaders = std::map<std::type_index, std::function<std::shared_ptr<void>(const std::string&)>>;
// Loaders are registered while the program starts and stay for the process.
Loaders& RegisteredLoaders() {
    // Built on first use, so a static initializer in another file can register a loader before
    // this file's own globals are set up.
    static Loaders loaders;
    return loaders;
}
const std::vector<std::string> kTextExtensions = {".json", ".txt", ".csv", ".tsv", ".bytes", ".xml", ".text"};
}  // namespace

ATELIER_CONTEXT_STATE(ResourceRoot, ResourceRoots);
void Resources::SetRoot(fs::path root) { Context::Get<ResourceRoot>().roots = {std::move(root)}; }
void Resources::SetRoots(std::vector<fs::path> roots) {
    if (roots.empty()) roots.emplace_back("resources");
    Context::Get<ResourceRoot>().roots = std::move(roots);
}
const fs::path& Resources::root() { return Context::Get<ResourceRoot>().roots.back(); }

bool Resources::IsSafePath(const std::string& path) {
    if (path.empty() || path.front() == '/' || path.find('\0') != std::string::npos ||
        path.find('\\') != std::string::npos)
        return false;
    // Split by hand: libc++ refuses a range-for over the parts of an fs::path.
    for (size_t start = 0; start <= path.size();) {
        const size_t end = std::min(path.find('/', start), path.size());
        // Only a whole part counts: a/../b is refused, a..b passes.
        if (std::string_view(path).substr(start, end - start) == "..") return false;
        start = end + 1;
    }
    return true;
}

std::optional<fs::path> Resources::Locate(const std::string& path, const std::vector<std::string>& extensions) {
    if (!IsSafePath(path)) return std::nullopt;
    std::error_code ec;
    // Roots are searched in order, so an earlier one shadows a later one. In each root the exact
    // name comes before the extensions, which are appended and not swapped in: a.b with .json
    // becomes a.b.json.
    for (auto& dir : Context::Get<ResourceRoot>().roots) {
        const fs::path base = dir / path;
        if (fs::is_regular_file(base, ec)) return base;
        for (auto& ext : extensions) {
            fs::path candidate = base;
            candidate += ext;
            if (fs::is_regular_file(candidate, ec)) return candidate;
        }
    }
    return std::nullopt;
}

// Three outcomes: no such file gives an empty optional, a file that fails to read gives an error,
// and otherwise the text is returned. LoadText turns the first two into null and logs only the
// second.
Expected<std::optional<std::string>> Resources::ReadText(const std::string& path) {
    auto file = Locate(path, kTextExtensions);
    if (!file) return std::nullopt;
    auto read = DurableFile::Read(*file);
    if (!read) return Unexpected(file->string() + " cannot be read (" + read.error() + ")");
    return read;
}

std::shared_ptr<TextAsset> Resources::LoadText(const std::string& path) {
    auto text = ReadText(path);
    if (!text) {
        Log::Error("resources: " + text.error());
        return nullptr;
    }
    if (!*text) return nullptr;
    return std::make_shared<TextAsset>(TextAsset{path, std::move(**text)});
}

std::shared_ptr<void> Resources::LoadAny(std::type_index type, const std::string& path) {
    if (type == typeid(TextAsset)) return LoadText(path);
    auto& loaders = RegisteredLoaders();
    auto it = loaders.find(type);
    ATELIER_FAIL_IF(it == loaders.end(), nullptr, "no loader is registered for this kind of resource");
    return it->second(path);
}

void Resources::RegisterAny(std::type_index type, std::function<std::shared_ptr<void>(const std::string&)> loader) {
    RegisteredLoaders()[type] = std::move(loader);
}

}  // namespace Engine
