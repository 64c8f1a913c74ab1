#pragma once
// One board element on screen: its picture and level, and the tap that selects it.
#include "common/base/callback.h"
#include "engine/core/component.h"
#include "engine/ui/event_data.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "game/merge/element_config.h"

class ElementView : public Engine::Behaviour {
public:
    Engine::Handle<Engine::Image> ElementSprite;
    Engine::Handle<Engine::Text> Level;
    // What is drawn of the element (picture and level). Animations move and scale it; the element's
    // own rectangle, which takes the taps, stays on its cell.
    Engine::Handle<Engine::GameObject> Picture;

    bool selected() const { return mSelected; }
    void SetSelected(bool selected) { mSelected = selected; }
    const ElementDataPtr& data() const { return mData; }

    void Start() override;
    void Init(ElementDataPtr data);
    // The first tap selects the element: the flag is set, then the board is told through this.
    void SetSelectCallback(Callback<ElementDataPtr> callback) { mSelectCallback = std::move(callback); }
    // The first tap selects the element on the board; later taps are left to other handlers.
    void OnClick(Engine::GameObject* go, Engine::PointerEventData& e);

private:
    ElementDataPtr mData;
    bool mSelected = false;
    Callback<ElementDataPtr> mSelectCallback;
};

// Marks the board's scene object.
class Board : public Engine::Behaviour {};
