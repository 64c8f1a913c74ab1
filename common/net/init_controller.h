#pragma once
// The start scene's controller: logs in through the channel when the scene starts and opens
// "MainScene" once the login has been answered successfully. A login that never succeeds leaves
// the start scene as it is.
#include "common/net/http_message.h"
#include "engine/core/component.h"

namespace Common::Net {

class InitController : public Engine::Behaviour {
public:
    static constexpr const char* kNextScene = "MainScene";

    void Start() override;
    void OnLogin(HttpMessagePtr msg);
};

}  // namespace Common::Net
