/*
 * Turns comma-separated text into typed rows and answers reads by row id and column name. A cell
 * is appended to the list of its column's type, and the first row fixes each column's position in
 * that list; a read finds the position, then the row, then the slot. Later rows must therefore
 * fill their lists in the same order. Holding rows is the sole sign of being loaded: an empty
 * table tries its resource again on the next read, while one with rows, even from a load that
 * broke off midway, is not loaded again.
 */
#include "common/table/table_data.h"

#include <fmt/format.h>

#include <charconv>
#include <exception>
#include <optional>
#include <type_traits>

#include "common/base/g_logger.h"
#include "common/base/resource_loader.h"
#include "engine/core/float_text.h"
#include "engine/core/resources.h"

namespace Common::Table {

using Common::Base::GLogger;

namespace {

constexpr const char* kTag = "table";

enum class Kind { Int, Long, Float, Double, String, IntArray, LongArray, StringArray, Ignored };

// Keywords match whole and untrimmed after ASCII upper-casing, so "int32" is an Int column while
// "INT " with a trailing blank is Ignored.
Kind KindOf(std::string keyword) {
    for (char& c : keyword)
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    if (keyword == "INT" || keyword == "INT8" || keyword == "INT16" || keyword == "INT32" || keyword == "UINT8" ||
        keyword == "UINT16" || keyword == "UINT32")
        return Kind::Int;
    if (keyword == "INT64") return Kind::Long;
    if (keyword == "FLOAT") return Kind::Float;
    if (keyword == "DOUBLE") return Kind::Double;
    if (keyword == "STRING") return Kind::String;
    if (keyword == "STRING_INT" || keyword == "STRING_INT8" || keyword == "STRING_INT16" || keyword == "STRING_INT32")
        return Kind::IntArray;
    if (keyword == "STRING_LONG") return Kind::LongArray;
    if (keyword == "STRING_ARRAY") return Kind::StringArray;
    return Kind::Ignored;
}

// Gives one piece more than there are separators, empty ones included: "a,,b" gives three and ""
// gives one empty piece. Callers may therefore take the first piece without a check, and cells
// keep their column numbers. The pieces are views into text, which has to outlive them.
std::vector<std::string_view> Split(std::string_view text, char separator) {
    std::vector<std::string_view> out;
    size_t start = 0;
    while (true) {
        const size_t at = text.find(separator, start);
        if (at == std::string_view::npos) {
            out.push_back(text.substr(start));
            return out;
        }
        out.push_back(text.substr(start, at - start));
        start = at + 1;
    }
}

std::string_view TrimBlanks(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

// Strips one leading '+'; false when another sign follows it ("+-5", "++5"), since from_chars would take a '-'.
bool StripPlus(std::string_view& s) {
    if (s.empty() || s.front() != '+') return true;
    s.remove_prefix(1);
    return s.empty() || (s.front() != '+' && s.front() != '-');
}

// Optional blanks around, an optional sign, decimal digits. Empty text fails.
template <class T>
bool ParseInteger(std::string_view text, T& out) {
    std::string_view s = TrimBlanks(text);
    if (!StripPlus(s) || s.empty()) return false;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    // from_chars stops quietly at the first character it cannot use, so "12a" is refused only
    // because end falls short. A value too big for T, such as 3000000000 for int32_t, sets ec.
    return ec == std::errc() && end == s.data() + s.size();
}

// Optional blanks and sign, digits with an optional decimal point and exponent; no inf or nan.
template <class T>
bool ParseReal(std::string_view text, T& out) {
    std::string_view s = TrimBlanks(text);
    if (!StripPlus(s) || s.empty()) return false;
    // This tests characters, not their order: "1e" or "5-3" gets through, and the engine's parser
    // has the last word.
    for (char c : s)
        if (!((c >= '0' && c <= '9') || c == '.' || c == 'e' || c == 'E' || c == '-' || c == '+')) return false;
    std::optional<T> value;
    if constexpr (std::is_same_v<T, float>)
        value = Engine::ParseFloat(s);
    else
        value = Engine::ParseDouble(s);
    if (value) out = *value;
    return value.has_value();
}

// The row is cut at commas and line ends before this runs, so a cell writes a comma as a backtick
// and a line break as a backslash followed by n: x`y\nz becomes "x,y", a line feed and "z". A
// backslash before anything else, or at the end, stays as it is.
std::string Unescape(std::string_view cell) {
    std::string out(cell);
    for (char& c : out)
        if (c == '`') c = ',';
    std::string result;
    result.reserve(out.size());
    for (size_t i = 0; i < out.size(); ++i) {
        if (out[i] == '\\' && i + 1 < out.size() && out[i + 1] == 'n') {
            result.push_back('\n');
            ++i;
        } else {
            result.push_back(out[i]);
        }
    }
    return result;
}

template <class T>
bool ParseArray(std::string_view cell, std::vector<T>& out) {
    // "1|2|3" gives three items. An empty cell is one empty item, which fails to parse, so it
    // counts as unreadable and not as an array without items. On failure out keeps the items read
    // so far; ParseRow replaces them with an empty array.
    for (std::string_view item : Split(cell, '|')) {
        T v{};
        if (!ParseInteger(item, v)) return false;
        out.push_back(v);
    }
    return true;
}

}  // namespace

TableData::TableData(std::string tableName, std::string tableFilePath)
    : mTableName(std::move(tableName)), mTableFilePath(std::move(tableFilePath)) {
    // Only this first load is caught. A load started later by a read, GetIDList or HasId passes
    // its exception on to that caller.
    try {
        InitTable();
    } catch (const std::exception& e) {
        GLogger::LogError(kTag, fmt::format("配表有错误 表名:{0}\n ID:{1}\n columnName：{2}\n err msg:{3}", mTableName,
                                            mCurId, mCurColumnName, e.what()));
    }
}

std::vector<std::string_view> TableData::SplitLines(std::string_view text) {
    std::vector<std::string_view> lines;
    size_t start = 0;
    for (size_t i = 0; i <= text.size(); ++i) {
        // The end of the text counts as a line end and is tested first, so text[i] is not read
        // there. CR LF leaves an empty piece between its two characters, which the length test
        // drops.
        if (i == text.size() || text[i] == '\r' || text[i] == '\n') {
            if (i > start) lines.push_back(text.substr(start, i - start));
            start = i + 1;
        }
    }
    return lines;
}

void TableData::InitTable() {
    if (!TableDatas.empty()) return;
    auto asset = Common::Project::ResourceLoader::LoadResource<Engine::TextAsset>(mTableFilePath, false);
    // A null asset is not an error here: the table stays empty and the next read tries again.
    if (!asset) return;
    LoadFromText(asset->text);
}

void TableData::LoadFromText(std::string_view text) {
    if (!TableDatas.empty()) return;
    // Positions from an earlier failed attempt would read as repeated columns now.
    ColumnIndices.clear();
    const auto lines = SplitLines(text);
    if (lines.size() < 3)
        throw TableLoadError("the table text has " + std::to_string(lines.size()) +
                             " non-empty lines; it needs a title, the column names and the type keywords");
    ColumnName.clear();
    ColumnDataType.clear();
    // The title needs at least one character: an empty one is dropped by SplitLines, and the type
    // keywords would then be taken as the names.
    for (auto name : Split(lines[1], ',')) ColumnName.emplace_back(name);
    for (auto keyword : Split(lines[2], ',')) ColumnDataType.emplace_back(keyword);
    for (size_t i = 3; i < lines.size(); ++i) ParseRow(lines[i], i == 3);
}

// With the keywords INT,STRING,INT,FLOAT,INT and the names id,name,hp,speed,atk, the row
// 7,Bob,30,1.5,9 fills IntDataList with 30 and 9, and ColumnIndices gets name 0, hp 0, speed 0 and
// atk 1. The row is built locally and stored last, so one that throws on the way leaves no
// half-filled entry.
void TableData::ParseRow(std::string_view line, bool firstRow) {
    RowInfo row;
    const auto fields = Split(line, ',');
    int32_t id = 0;
    if (!ParseInteger(fields[0], id))
        throw TableLoadError("the row id \"" + std::string(fields[0]) + "\" is not a 32-bit integer");
    // Starts past the id, which goes into no list; its column name gets no position either.
    for (size_t k = 1; k < fields.size(); ++k) {
        if (k >= ColumnDataType.size())
            throw TableLoadError("row " + std::to_string(id) + " has more fields than type keywords (" +
                                 std::to_string(ColumnDataType.size()) + ")");
        if (firstRow && k >= ColumnName.size())
            throw TableLoadError("row " + std::to_string(id) + " has more fields than column names (" +
                                 std::to_string(ColumnName.size()) + ")");
        const std::string_view cell = fields[k];
        const std::string& keyword = ColumnDataType[k];
        const Kind kind = KindOf(keyword);
        bool parsed = true;
        int32_t position = 0;
        auto at = [](const auto& list) { return int32_t(list.size()) - 1; };
        switch (kind) {
            case Kind::Int: {
                int32_t v = -1;
                parsed = ParseInteger(cell, v);
                row.IntDataList.push_back(parsed ? v : -1);
                position = at(row.IntDataList);
                break;
            }
            case Kind::Long: {
                int64_t v = -1;
                parsed = ParseInteger(cell, v);
                row.LongDataList.push_back(parsed ? v : -1);
                position = at(row.LongDataList);
                break;
            }
            case Kind::Float: {
                float v = -1;
                parsed = ParseReal(cell, v);
                row.FloatDataList.push_back(parsed ? v : -1.0f);
                position = at(row.FloatDataList);
                break;
            }
            case Kind::Double: {
                double v = -1;
                parsed = ParseReal(cell, v);
                row.DoubleDataList.push_back(parsed ? v : -1.0);
                position = at(row.DoubleDataList);
                break;
            }
            case Kind::String:
                row.StringDataList.push_back(Unescape(cell));
                position = at(row.StringDataList);
                break;
            case Kind::IntArray: {
                std::vector<int32_t> v;
                parsed = ParseArray(cell, v);
                row.IntArrayDataList.push_back(parsed ? std::move(v) : std::vector<int32_t>{});
                position = at(row.IntArrayDataList);
                break;
            }
            case Kind::LongArray: {
                std::vector<int64_t> v;
                parsed = ParseArray(cell, v);
                row.LongArrayDataList.push_back(parsed ? std::move(v) : std::vector<int64_t>{});
                position = at(row.LongArrayDataList);
                break;
            }
            case Kind::StringArray: {
                std::vector<std::string> v;
                // Unlike the number arrays this cannot fail: an empty cell becomes a list holding
                // one empty string.
                for (auto item : Split(cell, '|')) v.push_back(Unescape(item));
                row.StringArrayDataList.push_back(std::move(v));
                position = at(row.StringArrayDataList);
                break;
            }
            case Kind::Ignored:
                break;
        }
        if (!parsed) {
            GLogger::LogError(kTag, "cannot read the cell \"" + std::string(cell) + "\" of column " +
                                        (k < ColumnName.size() ? ColumnName[k] : std::to_string(k + 1)) + " as " +
                                        keyword + "; it reads as not found");
            GLogger::LogError(kTag, mTableName + std::string(line) + std::string(cell));
        }
        if (firstRow) {
            const std::string& name = ColumnName[k];
            // Only columns for which the first row has a cell come here. A trailing column it
            // leaves out gets no position, and reading it throws as unknown even if later rows
            // fill it.
            if (ColumnIndices.count(name)) {
                GLogger::LogError(kTag, "ColumnIndices already ContainsKey:" + name + " in " + mTableName + " table");
                throw TableLoadError("the column name \"" + name + "\" is used twice");
            }
            ColumnIndices[name] = position;
        }
    }
    if (TableDatas.count(id))
        GLogger::LogError(
            kTag, "ColumnIndices already ContainsKey1111:" + std::to_string(id) + " in " + mTableName + " table");
    mIDs.push_back(id);
    if (!TableDatas.emplace(id, std::move(row)).second)
        throw TableLoadError("the row id " + std::to_string(id) + " is used twice");
}

// The keyword takes no part in the lookup, so the caller has to use the getter of the column's own
// type: position 1 among the ints says nothing about the strings.
int32_t TableData::GetColumnIndex(const std::string& columnName, const std::string& typeKeyword) const {
    (void)typeKeyword;
    auto it = ColumnIndices.find(columnName);
    if (it == ColumnIndices.end())
        throw TableLookupError("the table " + mTableName + " has no column \"" + columnName + "\"");
    return it->second;
}

template <class T, class List>
T TableData::Read(int32_t id, const std::string& columnName, const char* keyword, List RowInfo::*list, T notFound) {
    // Set before anything can throw, so curId() and curColumnName() name the read that failed.
    mCurId = std::to_string(id);
    mCurColumnName = columnName;
    if (TableDatas.empty()) InitTable();
    if (TableDatas.empty()) return notFound;
    const int32_t position = GetColumnIndex(columnName, keyword);
    if (position < 0) return notFound;
    auto row = TableDatas.find(id);
    if (row == TableDatas.end())
        throw TableLookupError("the table " + mTableName + " has no row " + std::to_string(id));
    const List& values = row->second.*list;
    // A row may be shorter than the first one. If it stops before this column it has no slot here,
    // and the read answers not found without a log.
    if (size_t(position) >= values.size()) return notFound;
    return T(values[size_t(position)]);
}

int32_t TableData::GetInt(int32_t id, const std::string& columnName) {
    return Read<int32_t>(id, columnName, "INT", &RowInfo::IntDataList, -1);
}
int64_t TableData::GetLong(int32_t id, const std::string& columnName) {
    return Read<int64_t>(id, columnName, "LONG", &RowInfo::LongDataList, -1);
}
float TableData::GetFloat(int32_t id, const std::string& columnName) {
    return Read<float>(id, columnName, "FLOAT", &RowInfo::FloatDataList, -1.0f);
}
double TableData::GetDouble(int32_t id, const std::string& columnName) {
    return Read<double>(id, columnName, "DOUBLE", &RowInfo::DoubleDataList, -1.0);
}
std::optional<std::string> TableData::GetString(int32_t id, const std::string& columnName) {
    // The optional tells a missing cell from an empty one: a cell left blank is an empty string,
    // while nullopt means a table without rows or a row too short.
    return Read<std::optional<std::string>>(id, columnName, "STRING", &RowInfo::StringDataList, std::nullopt);
}
std::vector<int32_t> TableData::GetIntArray(int32_t id, const std::string& columnName) {
    return Read<std::vector<int32_t>>(id, columnName, "STRING_INT", &RowInfo::IntArrayDataList, {});
}
std::vector<std::string> TableData::GetStringArray(int32_t id, const std::string& columnName) {
    return Read<std::vector<std::string>>(id, columnName, "STRING_ARRAY", &RowInfo::StringArrayDataList, {});
}

const std::vector<int32_t>& TableData::GetIDList() {
    if (TableDatas.empty()) InitTable();
    return mIDs;
}

// Answers false when the load finds no resource, but a text that fails to parse throws.
bool TableData::HasId(int32_t id) {
    if (TableDatas.empty()) InitTable();
    return TableDatas.count(id) > 0;
}

}  // namespace Common::Table
