// Replays the checked-in fuzz corpus of the table parser.
#include "tests/support/fuzz_corpus.h"
#include "fuzz/table_parser_fuzz.h"

TEST(TableParserCorpus, EveryInputKeepsTheParserInvariants) {
    TestSupport::ReplayFuzzCorpus("table_parser", Fuzz::TableParser);
}
