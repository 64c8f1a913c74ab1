#pragma once
// Parsed tables by name, for the whole process.
#include <map>
#include <memory>
#include <string>

#include "common/base/singleton.h"
#include "common/table/table_data.h"

namespace Common::Table {

class TableDataManager : public Common::Base::Singleton<TableDataManager> {
public:
    // Parses the table now and stores it under the name, replacing any table of that name.
    void LoadTable(const std::string& tableName, const std::string& tablePath);
    // Throws TableLookupError for a name that holds no table.
    TableData& GetTable(const std::string& tableName);
    bool HasTable(const std::string& tableName) const { return mDatas.count(tableName) > 0; }
    void DeleteTable(const std::string& tableName) { mDatas.erase(tableName); }
    void OnUninitSingleton() override {}

private:
    friend class Common::Base::Singleton<TableDataManager>;
    TableDataManager() = default;

    // Tables sit behind pointers so that a reference from GetTable survives other loads.
    std::map<std::string, std::unique_ptr<TableData>> mDatas;
};

}  // namespace Common::Table
