#pragma once
// A generator on the board: a tap on it while it is selected spends one energy and drops an element.
#include "common/base/callback.h"
#include "engine/core/component.h"
#include "engine/ui/event_data.h"
#include "game/merge/board_size.h"
#include "game/merge/element_config.h"
#include "game/merge/spreader_config.h"

class Spreader : public Engine::Behaviour {
public:
    static constexpr const char* kNoSpace = "No Space!";
    static constexpr const char* kNeedEnergy = "Need More Energy!";
    static constexpr const char* kAddEnergyLabel = "+10";
    // Their keys in the string table: what the player reads, in their language.
    static constexpr const char* kNoSpaceKey = "no_space";
    static constexpr const char* kNeedEnergyKey = "need_more_energy";
    static constexpr const char* kAddEnergyKey = "add_energy";
    static constexpr int kEnergyGift = 10;

    void Start() override;
    void Init(const SpreaderConfig* config) { mConfig = config; }
    // The board it drops onto, and who shows a placed element (told the generator's own cell).
    // A generator on no board drops nothing.
    void SetBoard(BoardSize size, Callback<ElementDataPtr, CellPos> placed) {
        mBoardSize = size;
        mPlacedCallback = std::move(placed);
    }
    void OnClick(Engine::GameObject* go, Engine::PointerEventData& e);
    void OnAddEnergy(bool yes);

private:
    const SpreaderConfig* mConfig = nullptr;
    BoardSize mBoardSize;
    Callback<ElementDataPtr, CellPos> mPlacedCallback;
};
