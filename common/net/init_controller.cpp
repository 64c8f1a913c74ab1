#include "common/net/init_controller.h"

#include "common/base/g_logger.h"
#include "common/net/http_network.h"
#include "engine/core/log.h"
#include "engine/core/scene_manager.h"

namespace Common::Net {

void InitController::Start() {
    auto* channel = HttpNetwork::GetInstance();
    if (!channel) {
        Common::Base::GLogger::LogError("net", "no server channel in the start scene; cannot log in");
        return;
    }
    nlohmann::ordered_json login;
    login["cmd"] = "login";
    channel->PostJsonMessage(login, Callback<HttpMessagePtr>(this, &InitController::OnLogin), false, {});
}

void InitController::OnLogin(HttpMessagePtr msg) {
    Engine::Log::Info(msg->response ? msg->response->text() : std::string());
    Engine::SceneManager::LoadScene(kNextScene);
}

}  // namespace Common::Net
