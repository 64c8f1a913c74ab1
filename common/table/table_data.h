#pragma once
// A typed table parsed from a packaged text resource:
//   line 1  free text, never read
//   line 2  column names, ','-separated
//   line 3  type keywords (case-insensitive): INT.., INT64, FLOAT, DOUBLE, STRING, STRING_INT..,
//           STRING_LONG, STRING_ARRAY; anything else is ignored
//   line 4+ rows: an integer id, then one cell per column (no quoting; '|' separates array items)
// Empty lines are dropped wherever they stand; CR, LF and CR LF all end a line.
//
// A cell that fails to parse keeps its slot with the not-found value (-1, or an empty array), so
// every other cell of the row still reads under its own column's name.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/table/row_info.h"
#include "common/table/table_errors.h"

namespace Common::Table {

class TableData {
public:
    // Loads at once; a load failure is logged under "table" and leaves a usable (partial) table.
    TableData(std::string tableName, std::string tableFilePath);

    // Loads the resource unless the table already holds rows. A load failure throws TableLoadError.
    void InitTable();
    // The load of InitTable on the given text (tools, tests, fuzzing).
    void LoadFromText(std::string_view text);

    // The column's position within its type's list; unknown names throw TableLookupError.
    int32_t GetColumnIndex(const std::string& columnName, const std::string& typeKeyword) const;

    // Typed reads by row id and column name. An unknown column or row id throws TableLookupError;
    // a table without rows reloads first and answers the not-found value if it still has none.
    int32_t GetInt(int32_t id, const std::string& columnName);
    int64_t GetLong(int32_t id, const std::string& columnName);
    float GetFloat(int32_t id, const std::string& columnName);
    double GetDouble(int32_t id, const std::string& columnName);
    std::optional<std::string> GetString(int32_t id, const std::string& columnName);
    std::vector<int32_t> GetIntArray(int32_t id, const std::string& columnName);
    std::vector<std::string> GetStringArray(int32_t id, const std::string& columnName);

    // Row ids in file order.
    const std::vector<int32_t>& GetIDList();
    bool HasId(int32_t id);

    const std::string& tableName() const { return mTableName; }
    const std::string& tableFilePath() const { return mTableFilePath; }
    const std::string& curId() const { return mCurId; }
    const std::string& curColumnName() const { return mCurColumnName; }
    const std::map<int32_t, RowInfo>& tableDatas() const { return TableDatas; }
    const std::vector<std::string>& columnDataType() const { return ColumnDataType; }
    const std::vector<std::string>& columnName() const { return ColumnName; }
    const std::map<std::string, int32_t>& columnIndices() const { return ColumnIndices; }

    // Non-empty lines, split at any CR or LF.
    static std::vector<std::string_view> SplitLines(std::string_view text);

private:
    template <class T, class List>
    T Read(int32_t id, const std::string& columnName, const char* keyword, List RowInfo::*list, T notFound);
    void ParseRow(std::string_view line, bool firstRow);

    std::string mTableName;
    std::string mTableFilePath;
    std::string mCurId;
    std::string mCurColumnName;
    std::vector<int32_t> mIDs;
    std::map<int32_t, RowInfo> TableDatas;
    std::vector<std::string> ColumnDataType;
    std::vector<std::string> ColumnName;
    std::map<std::string, int32_t> ColumnIndices;
};

}  // namespace Common::Table
