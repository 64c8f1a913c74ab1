#pragma once
// Failures of the typed tables that reach the caller.
#include <stdexcept>

namespace Common::Table {

// An unknown table name, column name or row id.
struct TableLookupError : std::out_of_range {
    using std::out_of_range::out_of_range;
};

// A table text that cannot be loaded (too few lines, a bad row id, a repeated column or id ...).
struct TableLoadError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

}  // namespace Common::Table
