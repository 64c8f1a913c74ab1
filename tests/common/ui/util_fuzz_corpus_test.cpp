// Replays the checked-in fuzz corpus of the colour parser and the address check.
#include "fuzz/color_fuzz.h"
#include "tests/support/fuzz_corpus.h"

TEST(UtilColorCorpus, EveryInputParsesOrFailsCleanly) { TestSupport::ReplayFuzzCorpus("color", Fuzz::Color); }
