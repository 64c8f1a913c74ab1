// Replays the checked-in fuzz corpora of the encrypted file reader and of Base64.
#include "tests/support/fuzz_corpus.h"
#include "fuzz/base64_fuzz.h"
#include "fuzz/encrypted_file_fuzz.h"

TEST(FuzzCorpus, EncryptedFileInputsReadBackConsistently) {
    TestSupport::ReplayFuzzCorpus("encrypted_file", Fuzz::EncryptedFile);
}
TEST(FuzzCorpus, Base64InputsRoundTrip) { TestSupport::ReplayFuzzCorpus("base64", Fuzz::Base64); }
