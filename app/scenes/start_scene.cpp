// The start scene: the long-lived services, each a scene-surviving singleton, and the login that
// opens the main scene. The services are built in one scope so their fields are set before they
// wake, as scene data would set them.
#include <algorithm>

#include "app/embedded_services.h"
#include "app/scenes/save_failure_notice.h"
#include "app/scenes/scenes.h"
#include "common/base/g_logger_canvas_controller.h"
#include "common/net/init_controller.h"
#include "common/net/net_controller.h"
#include "common/net/progress_sync.h"
#include "common/platform/android_adapter.h"
#include "common/project/game_config_manager.h"
#include "common/project/version_manager.h"
#include "common/table/localization_manager.h"
#include "common/table/localization_text.h"
#include "common/ui/audio_player_setup.h"
#include "common/ui/debug_canvas_setup.h"
#include "common/ui/lock_canvas_manager.h"
#include "common/ui/message_box_controller.h"
#include "engine/core/application.h"
#include "engine/core/context.h"
#include "engine/core/durable_file.h"
#include "engine/core/resources.h"
#include "engine/core/scene_manager.h"
#include "engine/core/world.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/slider.h"
#include "engine/ui/sprite.h"
#include "engine/ui/text.h"
#include "engine/ui/toggle.h"
#include "engine/web/web_request.h"
#include "game/makeover/make_over_model.h"
#include "game/makeover/wardrobe_news.h"
#include "game/merge/board_guide.h"
#include "game/merge/discovered_elements.h"
#include "game/merge/element_model.h"
#include "game/merge/player_credentials.h"
#include "game/orders/order_model.h"

namespace App {

namespace {

using Engine::GameObject;
using Engine::Vec2;

constexpr int kEffectSources = 4;

// Stretches an interface object over its parent.
GameObject* FillParent(const std::string& name, GameObject* parent) {
    GameObject* go = Engine::CreateUIObject(name, parent);
    auto* rect = go->GetComponent<Engine::RectTransform>();
    rect->SetAnchors({0, 0}, {1, 1});
    rect->SetSizeDelta({0, 0});
    return go;
}

void BuildServerChannel(const Settings& settings) {
    auto* channel = GameObject::Create("NetWork")->AddComponent<Common::Net::NetController>();
    channel->URL = settings.endpoints.game;
    channel->TestURL = settings.endpoints.test;
    channel->IsTest = settings.isTest;
    channel->SetCredentials(std::make_shared<PlayerCredentials>());
    // The version check holds the channel and the client version; the build's own values stand in
    // should it be gone.
    const Common::Net::ClientInfo fallback{settings.channel, settings.packageVersion};
    channel->SetClientInfoSource([fallback] {
        auto* versions = Common::Project::VersionManager::GetInstance();
        if (!versions) return fallback;
        return Common::Net::ClientInfo{int(versions->Channel), versions->GetVersion().GetString()};
    });
    // The board, the wardrobe, the outfit, the orders and the level are kept on the server too, with
    // what a restored player would otherwise meet again (the guide, the news badge, the chain pictures).
    Common::Net::ProgressSync::Configure(
        {ElementModel::kPlayerData, MakeOverModel::kMakeOverData, OrderModel::kOrdersData, OrderModel::kPlayerLevel,
         WardrobeNews::kSeenKey, BoardGuide::kStepKey, DiscoveredElements::kKey},
        [] {
            ElementModel::GetInstance()->ReloadSaved();
            MakeOverModel::GetInstance()->ReloadSaved();
            OrderModel::GetInstance()->ReloadSaved();
            if (Engine::SceneManager::activeSceneName() == "MainScene") Engine::SceneManager::LoadScene("MainScene");
        });
}

Engine::Text* AddLabel(GameObject* parent, const std::string& name, Vec2 position, Vec2 size, int fontSize) {
    GameObject* go = Engine::CreateUIObject(name, parent, position, size);
    auto* text = go->AddComponent<Engine::Text>();
    text->SetFontSize(fontSize);
    text->SetColor({0.33f, 0.16f, 0.33f, 1});  // dark plum reads on the light title card
    return text;
}

// The title card behind the start screen's texts; a plain backdrop when the picture is missing.
void BuildTitleCard(GameObject* screen) {
    GameObject* card = FillParent("TitleCard", screen);
    auto* image = card->AddComponent<Engine::Image>();
    if (auto splash = Engine::Resources::Load<Engine::Sprite>("UI/splash")) {
        image->SetSprite(std::move(splash));
    } else {
        image->SetColor({0.17f, 0.13f, 0.22f, 1});
    }
    GameObject* ribbon = Engine::CreateUIObject("Title", card, {0, 415}, {480, 90});
    auto* title = ribbon->AddComponent<Common::Table::LocalizationText>();  // the game's name, "app_name"
    title->SetFontSize(56);
    title->SetColor({1, 1, 1, 1});
    title->SetRaycastTarget(false);
}

// The version check with its texts and progress bar on the start screen, and the remote
// configuration that follows it.
void BuildVersionCheck(const Settings& settings, GameObject* screen) {
    GameObject* go = GameObject::Create("VersionManager");
    auto* versions = go->AddComponent<Common::Project::VersionManager>();
    versions->Channel = Common::Project::EChannelType(settings.channel);
    versions->PackageVersionString = settings.packageVersion;
    versions->PublishType = Common::Project::EPublishType(settings.publishType);
    versions->VersionURL = settings.endpoints.version;
    versions->LocalizedText = [](const std::string& key) {
        return Common::Table::LocalizationManager::GetInstance()->FindString(key);
    };
    if (!settings.localVersionFile.empty())
        versions->LocalVersionFile = Engine::Resources::LoadText(settings.localVersionFile);
    // Below the figure's shoes and her shadow: the bar, its percentage, the tip, the version.
    versions->VersionText = AddLabel(screen, "VersionText", {0, -605}, {600, 40}, 22);
    versions->TipText = AddLabel(screen, "TipText", {0, -550}, {640, 50}, 26);
    versions->ProcessText = AddLabel(screen, "ProcessText", {0, -502}, {300, 40}, 22);
    GameObject* bar = Engine::CreateUIObject("ProcessSlider", screen, {0, -465}, {560, 24});
    bar->AddComponent<Engine::Image>()->SetColor({1, 1, 1, 0.3f});
    GameObject* fill = FillParent("Fill", bar);
    fill->AddComponent<Engine::Image>()->SetColor({0.94f, 0.38f, 0.57f, 1});
    auto* slider = bar->AddComponent<Engine::Slider>();
    slider->SetInteractable(false);  // it shows progress, it takes no input
    slider->SetFillRect(fill->GetComponent<Engine::RectTransform>());
    versions->ProcessSlider = slider;

    auto* config = GameObject::Create("GameConfigManager")->AddComponent<Common::Project::GameConfigManager>();
    config->ConfigURL = settings.endpoints.config;
}

// Music starts once the player has started (its sources are awake by then).
void BuildAudioPlayer() {
    auto* player = Common::UI::CreateAudioPlayer(kEffectSources);
    player->RegisterMethod("StartBGM", [player] { player->StartBGM(); });
    player->Invoke("StartBGM", 0);
}

void BuildLogPanel() {
    auto* canvas = Engine::CreateCanvas("GLoggerCanvas", 900);
    GameObject* panel = FillParent("Panel", canvas->gameObject());
    panel->AddComponent<Engine::Image>()->SetColor({0, 0, 0, 0.75f});
    GameObject* text = FillParent("Text", panel);
    auto* content = text->AddComponent<Engine::Text>();
    content->SetColor({1, 1, 1, 1});
    content->SetFontSize(20);
    content->SetAlignment(Engine::TextAnchor::UpperLeft);

    GameObject* close = Engine::CreateUIObject("Close", panel, {-50, -50}, {80, 80});
    close->GetComponent<Engine::RectTransform>()->SetAnchors({1, 1}, {1, 1});
    close->AddComponent<Engine::Image>()->SetColor({0.8f, 0.3f, 0.3f, 1});
    GameObject* pause = Engine::CreateUIObject("Pause", panel, {-140, -50}, {80, 80});
    pause->GetComponent<Engine::RectTransform>()->SetAnchors({1, 1}, {1, 1});
    pause->AddComponent<Engine::Image>()->SetColor({0.4f, 0.4f, 0.8f, 1});

    auto* logger = panel->AddComponent<Common::Base::GLoggerCanvasController>();
    logger->TextContent = content;
    logger->ButtonClose = close->AddComponent<Engine::Button>();
    logger->TogglePause = pause->AddComponent<Engine::Toggle>();
    logger->TogglePause->SetIsOnWithoutNotify(false);
    logger->SetEnable(false);  // off until the version check switches it on for a debug build
    canvas->gameObject()->DontDestroyOnLoad();
}

// The payment service's bridge starts only on Android; elsewhere the adapter stays idle.
void BuildPaymentBridge(const Settings& settings) {
    auto* adapter = GameObject::Create("AndroidAdapter")->AddComponent<Common::Platform::AndroidAdapter>();
    adapter->SetPaymentSettings(settings.paymentBridgeClass, settings.paymentKey);
}

std::string Localized(const std::string& key) {
    auto* strings = Common::Table::LocalizationManager::GetInstance();
    return strings ? strings->GetString(key) : key;
}

// Why the login failed, on the start screen, until it succeeds; a tap anywhere tries again at once.
void BuildLoginStatus(GameObject* screen, Common::Net::InitController* login) {
    GameObject* area = FillParent("RetryArea", screen);
    area->AddComponent<Engine::Image>()->SetColor({0, 0, 0, 0});
    Engine::Handle<Common::Net::InitController> handle(login);
    area->AddComponent<Engine::Button>()->onClick.AddListener([handle] {
        if (handle) handle->RetryNow();
    });
    area->SetActive(false);
    Engine::Text* status = AddLabel(screen, "LoginText", {0, -380}, {640, 50}, 26);
    status->SetRaycastTarget(false);
    Engine::Handle<Engine::Text> text(status);
    Engine::Handle<GameObject> tapArea(area);
    login->ShowFailure = [text, tapArea](const std::string& reasonKey) {
        // No answer because this device failed at start: its own reason, not the network's.
        const auto local = NotedLocalFailure();
        if (text) text->SetText(Localized(reasonKey == "network_error" && local ? local->reasonKey : reasonKey));
        if (tapArea) tapArea->SetActive(true);
    };
}

// Files of the player's that exist but cannot be read are kept as they are; the player hears of
// them once per run, in a box that stays over the scene change.
struct UnreadableFilesTold {
    bool told = false;
};
ATELIER_CONTEXT_STATE(UnreadableFilesTold, StartScene);

void TellOfUnreadableFiles() {
    bool& told = Engine::Context::Get<UnreadableFilesTold>().told;
    (void)Engine::SystemInfo::deviceUniqueIdentifier();  // read now, so a device_id that fails is named too
    const auto files = Engine::DurableFile::UnreadableFiles();
    if (told || files.empty()) return;
    told = true;
    std::string list;
    for (const auto& [path, reason] : files)
        list += (list.empty() ? "" : ", ") + path.filename().string() + " (" + reason + ")";
    std::string message = Localized("files_unreadable");
    if (const size_t at = message.find("{0}"); at != std::string::npos) message.replace(at, 3, list);
    Common::UI::MessageBoxController::ShowMessage(message, Callback<bool>(), "", "");
    for (GameObject* root : Engine::World::Get().rootObjects())
        if (root->GetComponent<Common::UI::MessageBoxController>()) root->DontDestroyOnLoad();
}

// Starts after every service of the scene has woken and read its files.
class UnreadableFilesNotice : public Engine::Behaviour {
public:
    void Start() override { TellOfUnreadableFiles(); }
};

void BuildStartScene(const Settings& settings) {
    Engine::WebRequest::SetDefaultTimeout(settings.requestTimeoutSeconds);
    // Headless frames run as fast as the machine goes; let one frame wait about a frame's time
    // for the network, so scripts see answers after a similar number of frames everywhere.
    if (Engine::Application::isHeadless()) Engine::WebRequest::SetPollWait(1.0 / std::max(1, settings.frameRate));
    GameObject* screen = nullptr;
    {
        Engine::BuildScope scope;
        // A second visit of the start scene finds the survivors in place.
        SaveFailureNotice::Ensure();
        if (!Common::Net::HttpNetwork::GetInstance()) BuildServerChannel(settings);
        if (!Common::UI::AudioPlayer::GetInstance()) BuildAudioPlayer();
        if (!Common::Base::GLoggerCanvasController::GetInstance()) BuildLogPanel();
        if (!Common::UI::DebugCanvasController::GetInstance())
            Common::UI::CreateDebugCanvas(settings.publishType == 1);  // the frame rate, in debug builds
        if (!Common::UI::LockCanvasManager::GetInstance()) Common::UI::LockCanvasManager::Build();
        if (!Common::Platform::AndroidAdapter::GetInstance()) BuildPaymentBridge(settings);
        screen = Engine::CreateCanvas("StartCanvas")->gameObject();
        BuildTitleCard(screen);
        if (!Common::Project::VersionManager::GetInstance()) BuildVersionCheck(settings, screen);
    }
    // Last, so the channel above is awake when the login starts.
    GameObject* controller = GameObject::Create("InitController");
    BuildLoginStatus(screen, controller->AddComponent<Common::Net::InitController>());
    controller->AddComponent<UnreadableFilesNotice>();
}

}  // namespace

void RegisterStartScene(const Settings& settings) {
    Engine::SceneManager::Register("StartScene", [settings] { BuildStartScene(settings); });
}

}  // namespace App
