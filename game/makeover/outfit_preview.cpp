/*
 * Polls the model's outfit each frame and redraws the part images only when it differs from the
 * copy drawn last.
 */
#include "game/makeover/outfit_preview.h"

#include "common/base/resource_loader.h"
#include "engine/ui/sprite.h"
#include "game/makeover/make_over_model.h"

void OutfitPreview::Start() { Update(); }

void OutfitPreview::Update() {
    auto* model = MakeOverModel::GetInstance();
    const auto& show = model->data().show;
    // The copy starts empty, so the first call already draws an outfit with at least one part. A
    // part without a catalogue item gets no sprite below.
    if (show == mShown) return;
    mShown = show;
    for (auto& [part, image] : Parts) {
        if (!image) continue;
        auto it = show.find(part);
        const MakeOverConfig* item = it == show.end() ? nullptr : model->GetConfig(it->second);
        auto sprite =
            item ? Common::Project::ResourceLoader::LoadResource<Engine::Sprite>("Character/" + item->path, false)
                 : nullptr;
        // An image without a picture would draw a plain rectangle.
        image->SetEnabled(sprite != nullptr);
        image->SetSprite(std::move(sprite));
    }
}
