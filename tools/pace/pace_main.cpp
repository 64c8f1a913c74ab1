// atelier_pace [--resources DIR] [--seed N] [--minutes M] [--collect]: plays the game's models greedily,
// as a quick player would, and reports the pace: taps, energy, orders, levels and the wardrobe over time.
// --collect: a player after the whole wardrobe (see pace_player.h).
#include <unistd.h>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/core/application.h"
#include "engine/core/log.h"
#include "engine/core/preferences.h"
#include "engine/core/random.h"
#include "engine/core/resources.h"
#include "game/merge/element_model.h"
#include "game/orders/order_model.h"
#include "tools/pace/pace_player.h"

int main(int argc, char** argv) {
    namespace fs = std::filesystem;
    fs::path resources = ATELIER_RESOURCES_DIR;
    unsigned seed = 1;
    Pace::Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string flag = argv[i];
        // A flag that takes a value is matched only when another argument follows it, so a
        // trailing --seed is passed over and the default seed of 1 stays.
        const bool valued = i + 1 < argc;
        if (flag == "--collect")
            options.collect = true;
        else if (flag == "--resources" && valued)
            resources = argv[++i];
        else if (flag == "--seed" && valued)
            seed = unsigned(std::stoul(argv[++i]));
        else if (flag == "--minutes" && valued)
            options.minutes = std::stod(argv[++i]);
    }
    // The process id in the name keeps runs going at the same time from sharing one preferences
    // file.
    const fs::path data = fs::temp_directory_path() / ("atelier-pace-" + std::to_string(::getpid()));
    fs::create_directories(data);
    Engine::Log::SetEchoLevel(Engine::LogLevel::Error);
    // These settings have to be in place before Play, which reaches the models through
    // GetInstance; a root, preferences file or seed set later would miss whatever was read or
    // drawn before it.
    Engine::Resources::SetRoot(resources);
    Engine::Application::SetPersistentDataPath(data);
    Engine::PlayerPrefs::SetFile(data / "preferences.dat");
    Engine::Random::InitState(seed);

    const Pace::Report r = Pace::Play(options);
    std::printf("played %.1f min: %d taps, %d drags, %d energy (%.1f launches of 50, %d refills of +10)\n",
                r.seconds / 60, r.taps, r.drags, r.energySpent, r.energySpent / 50.0, r.refills);
    // The divisor is held at 1 or more: 3 orders for 20 energy print 3.0 per launch, not 7.5, and
    // a run that spent no energy does not divide by zero.
    std::printf("orders delivered: %d (%.1f per launch of energy); garments packed: %d; wardrobe %zu of %zu\n",
                r.delivered, r.delivered / std::max(1.0, r.energySpent / 50.0), r.packed, r.WardrobeAt(r.seconds / 60),
                r.collection);
    if (r.firstPackAt >= 0)
        std::printf("first garment at %.1f min\n", r.firstPackAt);
    else
        std::printf("no garment\n");
    // Minutes past the end of the run repeat the final count: with --minutes 20, the 30 and 60
    // columns show the same number.
    std::printf("wardrobe at 5/15/30/60 min: %zu %zu %zu %zu\n", r.WardrobeAt(5), r.WardrobeAt(15), r.WardrobeAt(30),
                r.WardrobeAt(60));
    std::printf("new garments at (min):");
    for (double at : r.newGarmentAt) std::printf(" %.1f", at);
    std::printf("\n");
    if (r.collectionCompleteAt >= 0) std::printf("collection complete at %.1f min\n", r.collectionCompleteAt);
    for (const auto& [level, at] : r.levelAt) std::printf("level %d at %.1f min\n", level, at);
    // Only the variable's presence is tested, so an empty value turns this on too. The dump shows
    // the orders and board as the run left them, elements as id@x,y.
    if (std::getenv("ATELIER_PACE_BOARD")) {
        for (const OrderConfig* o : OrderModel::GetInstance()->orders()) {
            std::printf("order %d:", o->id);
            for (int id : o->items) std::printf(" %d", id);
            std::printf("\n");
        }
        std::printf("board:");
        for (const auto& [pos, e] : ElementModel::GetInstance()->elements())
            if (e) std::printf(" %d@%d,%d", e->config->id, pos.x, pos.y);
        std::printf("\n");
    }
    std::printf("steps without an order in reach: %d%s\n", r.dryMoments, r.boardFull ? "; stopped: board full" : "");
    // Play has returned by now, so its preferences batch has closed before the directory goes.
    fs::remove_all(data);
    return 0;
}
