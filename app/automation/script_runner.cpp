#include "app/automation/script_runner.h"

#include <iostream>

namespace App::Automation {

int RunScript(const std::filesystem::path& script) {
    std::cerr << "atelier: " << script.string() << ": scripts are not available in this build\n";
    return 2;
}

}  // namespace App::Automation
