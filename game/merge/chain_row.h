#pragma once
// The selected element's chain as a row of small icons, first level on the left: the levels the
// player has made in colour, the rest as silhouettes, the selected one a little larger.
#include <vector>

#include "engine/core/component.h"
#include "engine/ui/image.h"
#include "game/merge/discovered_elements.h"
#include "game/merge/element_config.h"

class ChainRow : public Engine::Behaviour {
public:
    static constexpr Engine::Color kSilhouette{0.3f, 0.22f, 0.34f, 0.3f};

    float IconSize = 44;
    float Spacing = 8;

    // A chain of one (a generator, an element in no chain) shows nothing.
    void Show(const std::vector<const ElementConfig*>& chain, int selectedId, const DiscoveredElements& made);
    void Hide();
    // The icons shown, in order.
    std::vector<Engine::Image*> icons() const;

private:
    std::vector<Engine::Handle<Engine::Image>> mIcons;
    size_t mShown = 0;
};
