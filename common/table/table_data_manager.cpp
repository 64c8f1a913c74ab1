/*
 * Keeps one parsed table per name, so LoadTable must come before the first GetTable.
 */
#include "common/table/table_data_manager.h"

namespace Common::Table {

void TableDataManager::LoadTable(const std::string& tableName, const std::string& tablePath) {
    // The replaced table is destroyed, so references taken to it dangle.
    mDatas[tableName] = std::make_unique<TableData>(tableName, tablePath);
}

TableData& TableDataManager::GetTable(const std::string& tableName) {
    auto it = mDatas.find(tableName);
    if (it == mDatas.end()) throw TableLookupError("no table named \"" + tableName + "\" is loaded");
    return *it->second;
}

}  // namespace Common::Table
