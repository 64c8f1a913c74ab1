/*
 * Shows one element's picture and level and reports the tap that selects it. Init has to be given
 * data with a configuration, since it reads both without a test. After one reported tap the view
 * stays silent until SetSelected(false) arms it again.
 */
#include "game/merge/element_view.h"

#include "common/base/resource_loader.h"
#include "common/ui/event_trigger_manager.h"
#include "engine/ui/sprite.h"

using Engine::GameObject;
using Engine::PointerEventData;

void ElementView::Start() {
    Common::Event::EventTriggerManager::SetClickHandler(
        gameObject(), [self = Engine::Handle<ElementView>(this)](GameObject* go, PointerEventData& e) {
            if (self) self->OnClick(go, e);
        });
}

void ElementView::Init(ElementDataPtr data) {
    mData = std::move(data);
    if (ElementSprite)
        ElementSprite->SetSprite(
            Common::Project::ResourceLoader::LoadResource<Engine::Sprite>("Elements/" + mData->config->res, false));
    if (Level) Level->SetText(std::to_string(mData->config->level));
}

void ElementView::OnClick(GameObject*, PointerEventData&) {
    if (mSelected) return;
    // Set before the callback, so the board already sees this view as selected while it handles
    // the tap.
    mSelected = true;
    mSelectCallback(mData);
}
