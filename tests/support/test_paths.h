#pragma once
// Folders of this checkout and its build, for tests that run the real binaries on the real files.
// Functions, not macros on every test's command line, so a clone in another folder reuses compiled
// tests through ccache.
namespace TestSupport {

const char* ResourcesDir();       // the packaged resources
const char* BuildResourcesDir();  // the resources the build draws (item art)
const char* BinaryDir();          // the build folder
const char* SourceDir();          // the checkout

}  // namespace TestSupport
