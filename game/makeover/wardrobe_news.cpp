/*
 * Keeps one saved number, the clothing count at the last opening, and takes the entries beyond it
 * as news. The badge compares the count each frame; a rise starts a countdown to the sparkle, and
 * the dot waits for it.
 */
#include "game/makeover/wardrobe_news.h"

#include <algorithm>

#include "common/base/local_data_manager.h"
#include "engine/core/time.h"
#include "game/makeover/make_over_model.h"

namespace WardrobeNews {

using Common::Base::LocalDataManager;

int ClothingCount() {
    auto* model = MakeOverModel::GetInstance();
    int n = 0;
    for (int id : model->wardrobe()) n += model->GetConfig(id) ? 1 : 0;
    return n;
}

int Seen() {
    // Before the first opening everything owned counts as seen: a fresh install has no news.
    if (!LocalDataManager::HasKey(kSeenKey)) MarkSeen();
    // The saved count can exceed what is owned if the wardrobe was replaced: 7 saved with 5 owned
    // gives 5, so Unseen is 0, not -2.
    return std::clamp(LocalDataManager::GetInt(kSeenKey, 0), 0, ClothingCount());
}

int Unseen() { return ClothingCount() - Seen(); }

void MarkSeen() {
    const int count = ClothingCount();
    // A missing key also reads as 0, so HasKey is needed for a count of 0 to be stored at all.
    if (LocalDataManager::HasKey(kSeenKey) && LocalDataManager::GetInt(kSeenKey, 0) == count) return;
    LocalDataManager::SetInt(kSeenKey, count);
}

}  // namespace WardrobeNews

void WardrobeNewsBadge::Start() {
    mKnown = WardrobeNews::ClothingCount();
    if (Dot) Dot->SetActive(WardrobeNews::Unseen() > 0);
}

void WardrobeNewsBadge::Update() {
    const int count = WardrobeNews::ClothingCount();
    // Another piece during the countdown starts it afresh, so both share one sparkle.
    if (count > mKnown) mSparkleIn = SparkleDelay;
    mKnown = count;
    if (mSparkleIn >= 0) {
        mSparkleIn -= Engine::Time::timeSinceLastFrame();
        if (mSparkleIn < 0 && Sparkle) Sparkle->Play();
        if (mSparkleIn >= 0) Engine::Time::RequestFrameWithin(mSparkleIn);
    }
    if (Dot && mSparkleIn < 0) {  // the dot comes with the sparkle
        const bool news = WardrobeNews::Unseen() > 0;
        if (Dot->activeSelf() != news) Dot->SetActive(news);
    }
}
