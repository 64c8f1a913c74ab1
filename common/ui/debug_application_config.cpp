/*
 * Hands FrameRate to the engine once, so later changes to the field have no effect.
 */
#include "common/ui/debug_application_config.h"

#include "engine/core/application.h"

namespace Common::UI {

void ApplicationConfig::Start() { Engine::Application::SetTargetFrameRate(FrameRate); }

}  // namespace Common::UI
