#pragma once
// The orders on the merge screen, the player's level and its stars. Delivering takes the asked-for
// items off the board through the board model, pays the reward and draws a new order; orders and
// level are saved under keys of their own, so they come back after a relaunch or a kill.
#include <functional>
#include <string>
#include <vector>

#include "common/base/singleton.h"
#include "game/merge/cell_pos.h"
#include "game/orders/order_catalogue.h"

class OrderModel : public Common::Base::Singleton<OrderModel> {
public:
    static constexpr const char* kCataloguePath = "Configs/orders";
    static constexpr const char* kOrdersData = "orders_data";
    static constexpr const char* kDamagedOrdersData = "orders_data_damaged";
    static constexpr const char* kPlayerLevel = "player_level";
    static constexpr const char* kDamagedPlayerLevel = "player_level_damaged";

    // How the model changes the board. By default through the board model alone; the merge screen
    // hands in its controller's calls so the views follow.
    struct BoardAccess {
        std::function<void(CellPos)> remove;
        std::function<bool(int id, CellPos)> place;
    };

    struct Delivery {
        bool delivered = false;
        OrderReward reward;
        int levelsGained = 0;
        std::vector<CellPos> removedFrom;
        std::vector<CellPos> placedOn;  // reward items and unlocked generators
    };

    void OnInitSingleton() override;
    // Also places what a delivery cut short left to place.
    void SetBoardAccess(BoardAccess access);
    // Reads the saved orders and level again (after the progress was replaced from the server).
    void ReloadSaved();

    // The orders showing, in slot order (two at first, three from level 3).
    const std::vector<const OrderConfig*>& orders() const { return mOrders; }
    int level() const { return mLevel; }
    int stars() const { return mStars; }
    // Stars the current level needs before the next one; 0 at the last level.
    int starsForNextLevel() const;
    // Per asked-for item of the order in `slot`: whether the board holds one for it (an id asked for
    // twice needs two, and an element another card counts is not this card's).
    std::vector<bool> ItemsOnBoard(size_t slot) const;
    bool CanDeliver(size_t slot) const;
    // Nothing happens (and `delivered` is false) unless every item is on the board.
    Delivery Deliver(size_t slot);

    // Faults of "Configs/orders" found while loading, also in the log.
    const std::vector<std::string>& dataErrors() const { return mDataErrors; }
    const OrderCatalogue& catalogue() const { return mCatalogue; }

private:
    void LoadCatalogue();
    void LoadSaves();
    size_t SlotCount() const;
    void Refill();
    const OrderConfig* Draw(int justDelivered = 0) const;
    bool Reachable(const OrderConfig& order) const;
    // The cells each showing order counts as its own, CellPos::None() where an item is missing. An
    // element counts toward one card only: cards the board can fill claim theirs first, in slot
    // order, and the others then share what is left, in slot order.
    std::vector<std::vector<CellPos>> Claims() const;
    std::vector<CellPos> PlacePending(CellPos near);
    const OrderConfig* FindOrder(int id) const;
    void Save() const;
    void ReportDataError(std::string text);

    OrderCatalogue mCatalogue;
    std::vector<const OrderConfig*> mOrders;
    std::vector<int> mPending;  // rewards and unlocks still to be placed (the board was full, or a kill came first)
    int mLevel = 1;
    int mStars = 0;
    bool mCatalogueRead = false;  // false: "Configs/orders" does not read, and the saves are left as they are
    BoardAccess mBoard;
    std::vector<std::string> mDataErrors;
};
