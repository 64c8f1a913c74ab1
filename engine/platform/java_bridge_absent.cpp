// Desktop builds: no Java host unless one is installed (a phone backend, a test's fake).
#include "engine/platform/java_bridge.h"

#include "engine/core/context.h"

namespace Engine {

namespace {
struct InstalledBridge {
    JavaBridge* bridge = nullptr;
};
}  // namespace

ATELIER_CONTEXT_STATE(InstalledBridge, JavaBridge);
JavaBridge* JavaBridge::Current() { return Context::Get<InstalledBridge>().bridge; }

void JavaBridge::SetCurrent(JavaBridge* bridge) { Context::Get<InstalledBridge>().bridge = bridge; }

}  // namespace Engine
