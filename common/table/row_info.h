#pragma once
// One parsed table row: each cell sits in the list of its column's type, in column order.
#include <cstdint>
#include <string>
#include <vector>

namespace Common::Table {

struct RowInfo {
    std::vector<int32_t> IntDataList;
    std::vector<int64_t> LongDataList;
    std::vector<std::string> StringDataList;
    std::vector<float> FloatDataList;
    std::vector<std::vector<int32_t>> IntArrayDataList;
    std::vector<std::vector<int64_t>> LongArrayDataList;
    std::vector<std::vector<std::string>> StringArrayDataList;
    std::vector<double> DoubleDataList;
};

}  // namespace Common::Table
