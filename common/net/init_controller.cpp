#include "common/net/init_controller.h"

#include "common/base/g_logger.h"
#include "common/net/http_network.h"
#include "common/net/progress_sync.h"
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
    const std::string body = msg->response ? msg->response->text() : std::string();
    Engine::Log::Info(body);
    // A new install finds the progress the server keeps before the main scene reads it.
    ProgressSync::TakeLoginAnswer(body);
    Engine::SceneManager::LoadScene(kNextScene);
}

}  // namespace Common::Net
