// Replays the checked-in fuzz corpus of the preferences reader.
#include "tests/support/fuzz_corpus.h"
#include "fuzz/preferences_fuzz.h"

TEST(FuzzCorpus, PreferencesInputsReadBackTheSame) { TestSupport::ReplayFuzzCorpus("preferences", Fuzz::Preferences); }
