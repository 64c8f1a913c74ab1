#pragma once
// A greedy player over the game's real models and catalogues, as a quick player would play: how
// soon the first garment comes, how the wardrobe grows and how long the content lasts.
//
// One move a step, first that applies: deliver a ready order; pack a finished garment; merge a pair
// (on the way to what an order wants first, never one an order needs); tap a generator (the one
// whose drops the showing orders need most).
// A tap is counted as 1.2 s of play, a drag as 1.6 s; an empty energy bar is refilled with the
// +10 prompt (two taps), and every 50 energy spent counts as one launch's worth.
#include <cstddef>
#include <map>
#include <vector>

namespace Pace {

struct Options {
    double minutes = 90;
    // A player after the whole wardrobe: taps the generators whose garments she lacks first (orders
    // break ties) and stops once every garment is owned.
    bool collect = false;
};

struct Report {
    double seconds = 0;
    int taps = 0, drags = 0, energySpent = 0, refills = 0, delivered = 0, packed = 0;
    std::map<int, double> levelAt;     // level -> minute reached
    std::vector<double> newGarmentAt;  // minute each garment not owned before entered the wardrobe
    double firstPackAt = -1;           // minute of the first pack-up; -1 for none
    std::size_t collection = 0;        // clothing items in the catalogue
    std::size_t startingWardrobe = 0;  // distinct items owned before play
    double collectionCompleteAt = -1;  // minute every item was owned; -1 if never
    int dryMoments = 0;                // steps where no showing order could be made from the board
    bool boardFull = false;            // stopped early: nothing to merge, deliver or place

    // Distinct items in the wardrobe after `minute` of play.
    std::size_t WardrobeAt(double minute) const;
};

// Plays on the models as they load (resources root, preferences file and random seed set by the
// caller), inside one preferences batch so the run does not write the store at every step.
Report Play(const Options& options);

}  // namespace Pace
