// Replays the checked-in fuzz corpus of the settings reader.
#include "tests/support/fuzz_corpus.h"
#include "fuzz/settings_fuzz.h"

TEST(FuzzCorpus, SettingsInputsAreRefusedByNameOrInRange) { TestSupport::ReplayFuzzCorpus("settings", Fuzz::Settings); }
