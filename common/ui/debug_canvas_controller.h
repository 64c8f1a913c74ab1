#pragma once
// Development overlay: a frame-rate counter and a forced localisation language for testing.
#include <cstdint>

#include "common/base/singleton.h"
#include "engine/core/application.h"
#include "engine/ui/text.h"

namespace Common::UI {

class DebugCanvasController : public Common::Base::MonoSingleton<DebugCanvasController> {
public:
    Engine::Handle<Engine::Text> FPSText;
    float FPSUpdateInterval = 0.5f;
    bool showFPS = false;
    bool TestLanguage = false;
    Engine::SystemLanguage Language = Engine::SystemLanguage::English;

    void Start() override;
    void Update() override;

private:
    float accum = 0;
    int32_t frames = 0;
    float timeleft = 0;
};

}  // namespace Common::UI
