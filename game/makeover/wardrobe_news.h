#pragma once
// What the player has not seen in the wardrobe yet: clothing packed since it was last opened.
// The count seen is kept in the preferences ("wardrobe_seen"), so the news outlives a restart.
//
// WardrobeNewsBadge sits on the button that opens the wardrobe: its dot shows while there is news,
// and a sparkle plays a moment after a new piece arrives (when the packed item has flown there).
#include "engine/core/component.h"
#include "engine/effects/particle_system.h"

namespace WardrobeNews {

inline constexpr const char* kSeenKey = "wardrobe_seen";

// Clothing entries of the wardrobe (ids with a catalogue item; duplicates count).
int ClothingCount();
// Entries gained since the wardrobe was last opened.
int Unseen();
// Clothing entries seen, counted from the first in the order gained; those after them are news.
int Seen();
void MarkSeen();

}  // namespace WardrobeNews

class WardrobeNewsBadge : public Engine::Behaviour {
public:
    Engine::Handle<Engine::GameObject> Dot;
    Engine::Handle<Engine::ParticleSystem> Sparkle;
    // Seconds from the pack-up to the sparkle.
    float SparkleDelay = 0.2f;

    void Start() override;
    void Update() override;

private:
    int mKnown = 0;
    float mSparkleIn = -1;
};
