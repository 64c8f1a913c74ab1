#pragma once
// One content bundle of the version file's list.
#include <cstdint>
#include <memory>
#include <string>

#include "engine/bundle/asset_bundle.h"

namespace Common::Project {

class AssetBundleInfo {
public:
    std::string Name;                         // key of the loaded bundles; file name of a packaged bundle
    int32_t Version = 0;                      // version for the bundle cache
    std::string URL;                          // download address of a network bundle
    std::shared_ptr<Engine::AssetBundle> AB;  // set once loaded; none after a failed load
    bool Local = false;                       // true: from the package's own files
    float Size = 0;                           // as the version file gives it, in k
};

}  // namespace Common::Project
