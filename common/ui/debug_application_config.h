#pragma once
// Sets the engine's target frame rate when its object starts (the builder passes the settings'
// frame rate).
#include <cstdint>

#include "common/base/singleton.h"

namespace Common::UI {

class ApplicationConfig : public Common::Base::MonoSingleton<ApplicationConfig> {
public:
    int32_t FrameRate = 60;

    void Start() override;
};

// Scene markers without behaviour of their own.
class PreLoad : public Engine::Behaviour {};
class Test : public Engine::Behaviour {};

}  // namespace Common::UI
