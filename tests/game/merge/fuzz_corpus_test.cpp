// Replays the checked-in fuzz corpora of the game's two saves.
#include "tests/support/fuzz_corpus.h"
#include "fuzz/game_saves_fuzz.h"

TEST(FuzzCorpus, PlayerDataInputsReadBackTheSame) { TestSupport::ReplayFuzzCorpus("player_data", Fuzz::PlayerData); }
TEST(FuzzCorpus, MakeOverDataInputsReadBackTheSame) {
    TestSupport::ReplayFuzzCorpus("make_over_data", Fuzz::MakeOverData);
}
