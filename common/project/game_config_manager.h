#pragma once
// The remote game configuration: once the content bundles are in ("ASSETBUNDLE_DOWNLOAD_COMPLETE"),
// posts the channel and the client version to the configuration server and keeps its two switches,
// then broadcasts "GAME_CONFIG_LOADED". A failed fetch changes nothing and is not retried.
#include <string>

#include "common/base/singleton.h"
#include "engine/core/routine.h"

namespace Common::Project {

class GameConfigManager : public Common::Base::MonoSingleton<GameConfigManager> {
public:
    std::string ConfigURL;  // set by the scene
    bool ShowRedeem = false;
    bool ShowIdleButton = false;

    bool IsValid() const { return mValid; }
    void OnLoadComplete();
    Engine::Routine LoadConfig();

    void Start() override;
    void OnDestroy() override;

private:
    bool mValid = false;
    bool mListening = false;
};

}  // namespace Common::Project
