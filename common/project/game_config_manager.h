#pragma once
// The remote game configuration: once the content bundles are in ("ASSETBUNDLE_DOWNLOAD_COMPLETE"),
// posts the channel and the client version to the configuration server and keeps its two switches,
// then broadcasts "GAME_CONFIG_LOADED". A failed fetch changes nothing and is not retried.
#include <optional>
#include <string>

#include "common/base/singleton.h"
#include "engine/core/routine.h"

namespace Common::Project {

struct ConfigSwitches {
    bool redeem = false;
    bool idle = false;
};

// The configuration server's answer: both switches must be JSON integers (1 is on); any other
// shape is no answer.
std::optional<ConfigSwitches> ReadConfigAnswer(const std::string& text);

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
