#pragma once
// The order row above the board: each order's items with a tick when the board holds one, its
// reward, and a Deliver button once all are there; the level with its star progress beside them.
#include <cstdint>
#include <functional>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "game/orders/order_model.h"

class OrderPanel : public Engine::Behaviour {
public:
    static constexpr size_t kItemsPerOrder = 3;

    struct Slot {
        Engine::Handle<Engine::GameObject> Root;
        std::vector<Engine::Handle<Engine::Image>> Icons;       // kItemsPerOrder
        std::vector<Engine::Handle<Engine::GameObject>> Ticks;  // kItemsPerOrder
        Engine::Handle<Engine::GameObject> EnergyReward;        // hidden when the order pays no energy
        Engine::Handle<Engine::Text> EnergyText;
        Engine::Handle<Engine::Text> StarsText;
        Engine::Handle<Engine::GameObject> DeliverButton;
    };
    std::vector<Slot> Slots;
    Engine::Handle<Engine::Text> LevelText;
    Engine::Handle<Engine::RectTransform> LevelFill;  // its right anchor follows the stars

    // How deliveries change the board; the scene hands in the board controller's calls so views follow.
    OrderModel::BoardAccess Board;

    void Start() override;
    void Update() override;
    void Deliver(size_t slot);
    // Told after every delivery (the first-run guide listens).
    std::function<void()> OnDelivered;
    // For the guide: the first order's Deliver button when it is ready, else its items.
    bool GuideTarget(const char*& hint, Engine::Vec3& at) const;

private:
    void Refresh();
    static uint64_t BoardSignature();

    uint64_t mShownBoard = 0;
    bool mShown = false;
};
