/*
 * Passes a chosen item from the wardrobe list through the model to the figure in the scene. Change
 * saves the new outfit first, then redresses the character from it and refreshes the worn frames,
 * so both follow the model.
 */
#include "game/makeover/makeover_controller.h"

#include "engine/core/preferences.h"
#include "game/makeover/make_over_model.h"
#include "game/makeover/wardrobe_controller.h"
#include "game/makeover/wardrobe_news.h"

void MakeoverController::Open() {
    gameObject()->SetActive(true);
    if (CharacterRoot) CharacterRoot->SetActive(true);
    if (Wardrobe) {
        // Must come before MarkSeen, which raises the seen count to the total: with 5 of 7 entries
        // seen, the list marks from entry 5 on.
        Wardrobe->SetNews(WardrobeNews::Unseen() > 0 ? WardrobeNews::Seen() : -1);
        Wardrobe->UpdateList();
    }
    UpdateCharacter();
    WardrobeNews::MarkSeen();
}

void MakeoverController::OnClose() {
    if (GamePanel) GamePanel->SetActive(true);
    if (CharacterRoot) CharacterRoot->SetActive(false);
    if (MakeOverPanel) MakeOverPanel->SetActive(false);
}

void MakeoverController::UpdateCharacter() {
    auto* model = MakeOverModel::GetInstance();
    for (const auto& [part, id] : model->data().show)
        if (const MakeOverConfig* item = model->GetConfig(id)) SetPartShow(item->path, true);
}

void MakeoverController::Change(int id) {
    auto* model = MakeOverModel::GetInstance();
    const MakeOverConfig* item = model->GetConfig(id);
    if (!item) return;
    const MakeOverConfig* worn = model->GetShowConfig(item->type);
    if (!worn) return;
    std::string wornPath = worn->path;
    Engine::PlayerPrefs::Batch action;  // the outfit and whatever wearing it moves on (the guide): one write
    model->Change(item->type, item->id);
    // Hidden before UpdateCharacter, which only switches parts on: if both items share a path, or
    // the worn one is chosen again, the part still ends up visible.
    SetPartShow(wornPath, false);
    UpdateCharacter();
    if (Wardrobe) Wardrobe->ShowWorn();
    if (OnWorn) OnWorn(*item);
}

void MakeoverController::SetPartShow(const std::string& path, bool show) {
    if (!CharacterRoot) return;
    if (Engine::GameObject* part = CharacterRoot->Find(path)) part->SetActive(show);
}
