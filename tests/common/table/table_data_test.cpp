/*
 * Writes small text tables as resource files, loads them through TableData or TableDataManager,
 * and checks the values read, the not-found answers, the exceptions and the logged errors. A table
 * text has a title line, a line of column names, a line of type keywords and then the rows, with
 * the id in the first field. The keyword decides which of a row's typed lists a cell goes to, and
 * the column name leads to a position in that list. A failure while a table is constructed goes to
 * the log, whereas a failure during a later query is thrown.
 */
#include "common/table/table_data.h"

#include <gtest/gtest.h>

#include "common/table/table_data_manager.h"
#include "tests/common/table/table_fixture.h"

using Common::Table::TableData;
using Common::Table::TableDataManager;
using Common::Table::TableLoadError;
using Common::Table::TableLookupError;

namespace {

// Every keyword family, lower-case keywords, an unknown keyword, escapes and empty fields.
const std::string kAllTypes =
    "any title, never read\n"
    "id,i,i8,u32,l,f,d,s,ia,la,sa,note,s2\n"
    "INT,INT,int8,UINT32,INT64,FLOAT,double,STRING,STRING_INT,STRING_LONG,STRING_ARRAY,COMMENT,string\n"
    "1,-7,8,2147483647,-9000000000,1.5,2.25,a`b\\nc\\t,1|-2|3,4|5,x|y`z|,ignored,last\n"
    "2,1,2,3,4,-0.5,1e3,,7,8,,,\n"
    "3\n";

}  // namespace

TEST_F(TableFileTest, ReadsEveryTypeUnderItsColumnName) {
    WriteTable("Tables/all", kAllTypes);
    TableData t("all", "Tables/all");
    EXPECT_EQ(t.GetIDList(), (std::vector<int32_t>{1, 2, 3}));
    EXPECT_EQ(t.GetInt(1, "i"), -7);
    EXPECT_EQ(t.GetInt(1, "i8"), 8);
    EXPECT_EQ(t.GetInt(1, "u32"), 2147483647);
    EXPECT_EQ(t.GetLong(1, "l"), -9000000000);
    EXPECT_EQ(t.GetFloat(1, "f"), 1.5f);
    EXPECT_EQ(t.GetDouble(1, "d"), 2.25);
    // A backtick in the file stands for a comma, which would otherwise end the field, and the two
    // characters backslash and n become a line break. Backslash and t stay two characters.
    EXPECT_EQ(t.GetString(1, "s"), "a,b\nc\\t");
    EXPECT_EQ(t.GetIntArray(1, "ia"), (std::vector<int32_t>{1, -2, 3}));
    // The cell is split at the bars and backticks turn into commas within an element, so x|y`z|
    // gives x, then y,z, then an empty text after the closing bar.
    EXPECT_EQ(t.GetStringArray(1, "sa"), (std::vector<std::string>{"x", "y,z", ""}));
    EXPECT_EQ(t.GetString(1, "s2"), "last");
    // Position 0 among the integers belongs to column i, as the id is not stored with them, so the
    // answer is i's -7.
    EXPECT_EQ(t.GetInt(1, "note"), -7) << "an unknown keyword has position 0 and stores nothing";

    // Empty cells: an empty text, an array of one empty text.
    EXPECT_EQ(t.GetString(2, "s"), "");
    EXPECT_EQ(t.GetStringArray(2, "sa"), (std::vector<std::string>{""}));
    EXPECT_EQ(t.GetDouble(2, "d"), 1000.0);
    EXPECT_EQ(t.GetString(2, "s2"), "");

    // A row with only its id answers the not-found values.
    EXPECT_EQ(t.GetInt(3, "i"), -1);
    EXPECT_EQ(t.GetLong(3, "l"), -1);
    EXPECT_EQ(t.GetFloat(3, "f"), -1.0f);
    EXPECT_EQ(t.GetDouble(3, "d"), -1.0);
    EXPECT_EQ(t.GetString(3, "s"), std::nullopt);
    EXPECT_TRUE(t.GetIntArray(3, "ia").empty());
    EXPECT_TRUE(t.GetStringArray(3, "sa").empty());
    EXPECT_TRUE(mLog.errors().empty());
}

// The same two rows are written with LF, CRLF and bare CR line ends, and with empty lines in
// between, even before the title. The CR text also has no line end after its last row.
TEST_F(TableFileTest, LineEndingsAndBlankLinesReadTheSame) {
    const struct {
        const char* name;
        const char* text;
    } cases[] = {
        {"lf", "t\nid,a,b\nINT,INT,STRING\n1,10,x\n2,20,y\n"},
        {"crlf", "t\r\nid,a,b\r\nINT,INT,STRING\r\n1,10,x\r\n2,20,y\r\n"},
        {"cr", "t\rid,a,b\rINT,INT,STRING\r1,10,x\r2,20,y"},
        {"blank", "\n\nt\n\r\n\nid,a,b\n\nINT,INT,STRING\n\n1,10,x\n\r\n2,20,y\n\n\n"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteTable(std::string("Tables/") + c.name, c.text);
        TableData t(c.name, std::string("Tables/") + c.name);
        EXPECT_EQ(t.GetIDList(), (std::vector<int32_t>{1, 2}));
        EXPECT_EQ(t.GetInt(2, "a"), 20);
        EXPECT_EQ(t.GetString(2, "b"), "y");
    }
}

TEST_F(TableFileTest, ABadCellKeepsItsSlotSoLaterCellsReadUnderTheirOwnNames) {
    WriteTable("Tables/bad",
               "t\nid,a,b,c,arr,n\nINT,UINT32,INT,INT,STRING_INT,INT\n"
               "1,4294967295,,5,1|x,6\n"
               "2,1,2,3,4,5\n");
    TableData t("bad", "Tables/bad");
    // 4294967295 is one less than 2^32 and does not fit the signed 32-bit result. A wrapped value
    // would also read as -1, so the logged errors checked below are what show that the cell was
    // refused.
    EXPECT_EQ(t.GetInt(1, "a"), -1);
    EXPECT_EQ(t.GetInt(1, "b"), -1);
    EXPECT_EQ(t.GetInt(1, "c"), 5);
    // One bad element discards the whole array: the 1 in 1|x is not kept.
    EXPECT_TRUE(t.GetIntArray(1, "arr").empty());
    EXPECT_EQ(t.GetInt(1, "n"), 6);
    EXPECT_EQ(t.GetInt(2, "b"), 2) << "positions come from the columns, not from what parsed";
    EXPECT_EQ(t.GetInt(2, "n"), 5);
    // Two errors per bad cell: what failed, then table name, whole line and cell joined.
    const auto errors = mLog.errors();
    ASSERT_EQ(errors.size(), 6u);
    EXPECT_NE(errors[0].find("4294967295"), std::string::npos);
    // The parts are joined without separators: bad, then the line ending in 6, then the cell
    // 4294967295. For the empty cell two entries later nothing follows the line.
    EXPECT_NE(errors[1].find("]:bad1,4294967295,,5,1|x,64294967295"), std::string::npos) << errors[1];
    EXPECT_NE(errors[3].find("]:bad1,4294967295,,5,1|x,6"), std::string::npos);
    EXPECT_NE(errors[5].find("]:bad1,4294967295,,5,1|x,61|x"), std::string::npos);
    // With a start position of 0, rfind can match only at the beginning, so this is a prefix test.
    for (auto& e : errors) EXPECT_EQ(e.rfind("[table][", 0), 0u) << e;
}

TEST_F(TableFileTest, NothingIsTrimmedFromKeywordsOrNames) {
    WriteTable("Tables/spaces", "t\nid,a,Name\nINT, INT,STRING\n1,5,x\n");
    TableData t("spaces", "Tables/spaces");
    EXPECT_EQ(t.GetInt(1, "a"), -1) << "\" INT\" is not a keyword: nothing stored";
    EXPECT_EQ(t.GetString(1, "Name"), "x");
    EXPECT_THROW(t.GetString(1, "name"), TableLookupError);
}

TEST_F(TableFileTest, UnknownColumnsAndIdsReachTheCaller) {
    WriteTable("Tables/t", "t\nid,a,s\nINT,INT,STRING\n1,10,x\n");
    TableData t("t", "Tables/t");
    EXPECT_THROW(t.GetInt(1, "missing"), TableLookupError);
    EXPECT_THROW(t.GetInt(2, "a"), TableLookupError);
    EXPECT_THROW(t.GetColumnIndex("missing", "INT"), TableLookupError);
    // These hold the id and column of the last value read, GetInt(2, "a"), even though it threw.
    // The GetColumnIndex call after it leaves them alone.
    EXPECT_EQ(t.curId(), "2");
    EXPECT_EQ(t.curColumnName(), "a");
    EXPECT_TRUE(t.HasId(1));
    EXPECT_FALSE(t.HasId(2));
    // No type check: an INT read of a STRING column reads the integers at the string's position.
    EXPECT_EQ(t.GetInt(1, "s"), 10);
}

// Each case breaks the format in one way. In dup_id the repeated 1 is already in the id list when
// its row is refused, so the list reads 1, 2, 1 and row 3 is not reached. In two_signs the single
// plus of +1 is accepted, while +-2 ends the load.
TEST_F(TableFileTest, LoadFailuresAreLoggedWithTheTableAndKeepEarlierRows) {
    const struct {
        const char* name;
        const char* text;
        std::vector<int32_t> ids;  // as listed after the failure
        const char* cause;         // part of the logged message
    } cases[] = {
        {"dup_id",
         "t\nid,a\nINT,INT\n1,10\n2,20\n1,30\n3,40\n",
         {1, 2, 1},
         "ColumnIndices already ContainsKey1111:1 in dup_id table"},
        {"dup_col", "t\nid,a,a\nINT,INT,INT\n1,10,11\n", {}, "ColumnIndices already ContainsKey:a in dup_col table"},
        {"bad_id", "t\nid,a\nINT,INT\n1,10\nx,20\n", {1}, "\"x\" is not a 32-bit integer"},
        {"two_signs", "t\nid,a\nINT,INT\n+1,10\n+-2,20\n", {1}, "\"+-2\" is not a 32-bit integer"},
        {"wide_row", "t\nid,a\nINT,INT\n1,10,11\n", {}, "more fields than type keywords"},
        {"too_short", "t\nid,a\n", {}, "2 non-empty lines"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared per case, so that a message from an earlier case cannot satisfy the checks.
        mLog.Clear();
        WriteTable(std::string("Tables/") + c.name, c.text);
        TableData t(c.name, std::string("Tables/") + c.name);
        EXPECT_TRUE(mLog.Contains(c.cause));
        // ID and columnName are blank because the load runs in the constructor, before a query has
        // set them.
        EXPECT_TRUE(mLog.Contains(std::string("配表有错误 表名:") + c.name + "\n ID:\n columnName：\n err msg:"));
        // The list is read only where rows are expected, since a query on a table without rows
        // loads again and may throw, as the next test shows.
        if (!c.ids.empty()) {
            EXPECT_EQ(t.GetIDList(), c.ids);
        }
    }
    TableData dup("dup_id", "Tables/dup_id");
    EXPECT_EQ(dup.GetInt(2, "a"), 20);
    EXPECT_EQ(dup.GetInt(1, "a"), 10) << "the first row of a repeated id is kept";
    EXPECT_THROW(dup.GetInt(3, "a"), TableLookupError) << "rows after the repeated id are not loaded";
}

TEST_F(TableFileTest, ATableWithoutRowsReadsItsResourceAgainAtEveryQuery) {
    WriteTable("Tables/later", "t\nid,a,s\nINT,INT,STRING\n");
    TableData t("later", "Tables/later");
    EXPECT_TRUE(t.GetIDList().empty());
    EXPECT_FALSE(t.HasId(1));
    // With no rows at all the answer is the not-found value, whereas an unknown id in a table that
    // has rows throws.
    EXPECT_EQ(t.GetInt(1, "a"), -1);
    EXPECT_EQ(t.GetString(1, "s"), std::nullopt);

    WriteTable("Tables/later", "t\nid,a,s\nINT,INT,STRING\n1,7,x\n");
    // The same object sees the new row, because the query found the table empty and read the file
    // again.
    EXPECT_EQ(t.GetInt(1, "a"), 7);

    TableData broken("missing", "Tables/missing");  // no resource: empty, no message
    EXPECT_TRUE(mLog.errors().empty());
    EXPECT_EQ(broken.GetInt(1, "a"), -1);
    // Three fields against two type keywords make the row too wide, so this reload fails.
    WriteTable("Tables/missing", "t\nid,a\nINT,INT\n1,2,3\n");
    EXPECT_THROW(broken.GetInt(1, "a"), TableLoadError) << "a reload failure reaches the caller";
    EXPECT_EQ(broken.curId(), "1");
}

TEST_F(TableFileTest, ManagerLoadsReplacesAndDeletesByName) {
    auto* manager = TableDataManager::GetInstance();
    WriteTable("Tables/a", "t\nid,v\nINT,INT\n1,1\n");
    WriteTable("Tables/b", "t\nid,v\nINT,INT\n1,2\n");
    manager->LoadTable("x", "Tables/a");
    EXPECT_EQ(manager->GetTable("x").GetInt(1, "v"), 1);
    // Loading under a name already in use replaces the table, so v changes from 1 to 2.
    manager->LoadTable("x", "Tables/b");
    EXPECT_EQ(manager->GetTable("x").GetInt(1, "v"), 2);
    manager->DeleteTable("x");
    // Deleting an unknown name is allowed and does nothing.
    manager->DeleteTable("never loaded");
    EXPECT_THROW(manager->GetTable("x"), TableLookupError);
}

TEST(TableText, SplitsAtAnyLineEndAndDropsEmptyLines) {
    // The results are views, not copies, so the text has to outlive them. CRLF counts as one line
    // end, and a lone CR also ends a line.
    EXPECT_EQ(TableData::SplitLines("a\r\n\r\nb\rc\n"), (std::vector<std::string_view>{"a", "b", "c"}));
    EXPECT_TRUE(TableData::SplitLines("\r\n\n").empty());
}
