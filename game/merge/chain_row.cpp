/*
 * Draws a chain as a row of reused icons. Show hides what was there, grows the pool to the chain's
 * length, then places, scales and colours one icon per level; Hide switches icons off but keeps
 * them for the next chain. mShown counts the leading pool entries in use, and icons() reads back
 * that part of the pool.
 */
#include "game/merge/chain_row.h"

#include "common/base/resource_loader.h"
#include "engine/ui/rect_transform.h"

void ChainRow::Show(const std::vector<const ElementConfig*>& chain, int selectedId, const DiscoveredElements& made) {
    Hide();
    if (chain.size() < 2) return;
    while (mIcons.size() < chain.size()) {
        Engine::GameObject* go =
            Engine::CreateUIObject("Icon" + std::to_string(mIcons.size()), gameObject(), {}, {IconSize, IconSize});
        auto* image = go->AddComponent<Engine::Image>();
        image->SetRaycastTarget(false);
        image->SetPreserveAspect(true);
        mIcons.emplace_back(image);
    }
    for (size_t i = 0; i < chain.size(); ++i) {
        Engine::Image* icon = mIcons[i].get();
        if (!icon) continue;
        const ElementConfig& level = *chain[i];
        auto* rect = icon->GetComponent<Engine::RectTransform>();
        rect->SetAnchors({0, 0.5f}, {0, 0.5f});
        // The first offset is half an icon and each step is an icon plus a gap: with the defaults
        // x runs 22, 74, 126.
        rect->SetAnchoredPosition({float(i) * (IconSize + Spacing) + IconSize / 2, 0});
        const float scale = level.id == selectedId ? 1.2f : 1;
        icon->transform().SetLocalScale({scale, scale, 1});
        icon->SetSprite(Common::Project::ResourceLoader::LoadResource<Engine::Sprite>("Elements/" + level.res, false));
        icon->SetColor(made.Contains(level.id) ? Engine::Color::White() : kSilhouette);
        icon->gameObject()->SetActive(true);
    }
    mShown = chain.size();
}

void ChainRow::Hide() {
    for (auto& icon : mIcons)
        if (icon) icon->gameObject()->SetActive(false);
    // icons() stops at this count, so pooled icons left from a longer chain are not reported.
    mShown = 0;
}

std::vector<Engine::Image*> ChainRow::icons() const {
    std::vector<Engine::Image*> out;
    for (size_t i = 0; i < mShown && i < mIcons.size(); ++i)
        if (mIcons[i]) out.push_back(mIcons[i].get());
    return out;
}
