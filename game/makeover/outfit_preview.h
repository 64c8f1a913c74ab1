#pragma once
// A small picture of her in what she wears now, kept up to date as the outfit changes: one image
// for her body and one per body part, stacked shoes, lower body, upper body, hair.
#include <map>
#include <string>

#include "engine/core/component.h"
#include "engine/ui/image.h"

class OutfitPreview : public Engine::Behaviour {
public:
    // The image showing each part ("hair", "up", "down", "shoes").
    std::map<std::string, Engine::Handle<Engine::Image>> Parts;

    void Start() override;
    void Update() override;

private:
    std::map<std::string, int> mShown;
};
