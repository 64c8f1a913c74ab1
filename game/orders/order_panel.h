#pragma once
// The order row above the board: each order's items with a tick when the board holds one, its
// reward, and a Deliver button once all are there; the level with its star progress beside them.
// A delivery is finished and saved at once; what moves afterwards are copies of pictures.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/sprite.h"
#include "engine/ui/text.h"
#include "game/merge/elements_controller.h"
#include "game/orders/level_up_panel.h"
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
        Engine::Handle<Engine::GameObject> StarReward;
        Engine::Handle<Engine::Image> ItemReward;  // the element the order pays; hidden when it pays none
        Engine::Handle<Engine::GameObject> DeliverButton;
    };
    std::vector<Slot> Slots;
    Engine::Handle<Engine::Text> LevelText;
    Engine::Handle<Engine::RectTransform> LevelFill;  // its right anchor follows the stars
    Engine::Handle<Engine::Text> LevelProgressText;   // "stars/needed"
    Engine::Handle<Engine::GameObject> LevelStar;
    // Where the delivered items come from and rewards land (optional: without them nothing flies).
    Engine::Handle<ElementsController> BoardView;
    Engine::Handle<Engine::RectTransform> EnergyCounter;
    // Shown once the star of a delivery that reached a level lands on the badge (optional).
    Engine::Handle<LevelUpPanel> LevelUp;

    // From the tap to the new order standing in place.
    static constexpr float kItemFlySeconds = 0.4f;
    static constexpr float kItemStagger = 0.08f;
    static constexpr float kRewardFlySeconds = 0.45f;
    static constexpr float kCardSwapSeconds = 0.25f;

    // How deliveries change the board; the scene hands in the board controller's calls so views follow.
    OrderModel::BoardAccess Board;

    void Start() override;
    void Update() override;
    void Deliver(size_t slot);
    // A tap on an asked-for item: the board shows it with its chain and lights up its generator.
    void ShowItem(size_t slot, size_t item);
    // Told after every delivery (the first-run guide listens).
    std::function<void()> OnDelivered;
    // For the guide: the first order's Deliver button when it is ready, else its items.
    bool GuideTarget(const char*& hint, Engine::Vec3& at) const;

private:
    using Pictures = std::vector<std::shared_ptr<Engine::Sprite>>;
    void Refresh();
    void ShowLevel(int level, int stars, int need);
    // `before`: the pictures the card showed, one per item place (none where nothing was asked).
    // True while the order's star flies to the badge.
    bool ShowDelivery(size_t slot, const Pictures& before, const OrderModel::Delivery& delivery);
    static uint64_t BoardSignature();
    void ShowLevelUp();

    uint64_t mShownBoard = 0;
    bool mShown = false;
    bool mLevelHeld = false;               // while a delivered star is on its way to the badge
    int mLevelUpFrom = 0, mLevelUpTo = 0;  // levels reached that the box has not shown yet
    std::vector<CellPos> mLevelUpPlaced;
};
