/*
 * Returns path macros set at compile time, so callers need only the declarations, not the macros.
 */
#include "tests/support/test_paths.h"

namespace TestSupport {

const char* ResourcesDir() { return ATELIER_RESOURCES_DIR; }
const char* BuildResourcesDir() { return ATELIER_BUILD_RESOURCES_DIR; }
const char* BinaryDir() { return ATELIER_BINARY_DIR; }
const char* SourceDir() { return ATELIER_SOURCE_DIR; }

}  // namespace TestSupport
