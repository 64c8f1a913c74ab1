#pragma once
// Any text loads or fails with a load error; every stored row and column then answers a typed read
// or a lookup error, nothing else.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "common/table/table_data.h"

namespace Fuzz {

inline bool TableParser(const uint8_t* data, size_t size) {
    using namespace Common::Table;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    for (std::string_view line : TableData::SplitLines(text))
        if (line.empty() || line.find_first_of("\r\n") != std::string_view::npos) return false;

    TableData table("fuzz", "");  // no resource behind it
    try {
        table.LoadFromText(text);
    } catch (const TableLoadError&) {}
    std::vector<int32_t> ids = table.GetIDList();
    ids.resize(std::min<size_t>(ids.size(), 32));
    std::vector<std::string> columns;
    for (auto& [name, position] : table.columnIndices())
        if (columns.size() < 32) columns.push_back(name);
    columns.push_back("no such column");
    for (int32_t id : ids) {
        if (!table.HasId(id)) return false;
        for (const std::string& column : columns) {
            try {
                (void)table.GetInt(id, column);
                (void)table.GetLong(id, column);
                (void)table.GetFloat(id, column);
                (void)table.GetDouble(id, column);
                (void)table.GetString(id, column);
                (void)table.GetIntArray(id, column);
                (void)table.GetStringArray(id, column);
            } catch (const TableLookupError&) {
                if (table.columnIndices().count(column)) return false;  // only the unknown name may fail
            }
        }
    }
    return true;
}

}  // namespace Fuzz
