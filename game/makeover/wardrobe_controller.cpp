#include "game/makeover/wardrobe_controller.h"

#include "common/base/g_logger.h"
#include "common/base/resource_loader.h"
#include "common/ui/util.h"
#include "engine/core/prefabs.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/sprite.h"
#include "game/makeover/make_over_model.h"
#include "game/makeover/makeover_controller.h"

void WardrobeController::Start() { UpdateList(); }

void WardrobeController::UpdateList() {
    if (!Container) return;
    Common::UI::Util::RemoveAllChildren(Container.get());

    auto* model = MakeOverModel::GetInstance();
    int index = 0;
    for (int id : model->wardrobe()) {
        const MakeOverConfig* item = model->GetConfig(id);
        if (!item) continue;
        auto prefab = Common::Project::ResourceLoader::LoadResource<Engine::Prefab>(kItemPrefab, false);
        if (!prefab) {
            Common::Base::GLogger::LogError("game", std::string(kItemPrefab) + " is not registered");
            return;
        }
        Engine::GameObject* copy = Engine::Prefabs::Instantiate(*prefab);
        if (auto* button = copy->GetComponent<WardrobeItemController>()) button->Init(item);
        copy->SetParent(Container.get(), false);
        copy->transform().SetLocalScale({1, 1, 1});
        auto* rect = Engine::GetOrAddRectTransform(copy);
        const int columns = Columns > 0 ? Columns : 1;
        rect->SetAnchors({0, 1}, {0, 1});
        rect->SetAnchoredPosition(
            {CellSize.x * (float(index % columns) + 0.5f), -CellSize.y * (float(index / columns) + 0.5f)});
        ++index;
    }
}

void WardrobeItemController::Init(const MakeOverConfig* config) {
    mConfig = config;
    // Named after the item, so scripts and tools find a button by what it stands for.
    if (config) gameObject()->SetName("Item" + std::to_string(config->id));
    if (Icon && config)
        Icon->SetSprite(Common::Project::ResourceLoader::LoadResource<Engine::Sprite>("Icons/" + config->icon, false));
}

void WardrobeItemController::OnClick() {
    if (!mConfig) return;
    if (auto* makeover = MakeoverController::GetInstance()) makeover->Change(mConfig->id);
}
