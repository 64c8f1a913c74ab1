// Replays the checked-in fuzz corpora of the version file and configuration answer readers.
#include "tests/support/fuzz_corpus.h"
#include "fuzz/answers_fuzz.h"

TEST(FuzzCorpus, VersionFileInputsAreRefusedOrUsable) {
    TestSupport::ReplayFuzzCorpus("version_file", Fuzz::VersionFile);
}
TEST(FuzzCorpus, ConfigAnswerInputsReadTheSameEachTime) {
    TestSupport::ReplayFuzzCorpus("config_answer", Fuzz::ConfigAnswer);
}
