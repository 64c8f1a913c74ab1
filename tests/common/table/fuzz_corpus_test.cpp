// Replays the checked-in fuzz corpus of the table parser.
#include "fuzz/table_parser_fuzz.h"
#include "tests/support/fuzz_corpus.h"

TEST(TableParserCorpus, EveryInputKeepsTheParserInvariants) {
    TestSupport::ReplayFuzzCorpus("table_parser", Fuzz::TableParser);
}
