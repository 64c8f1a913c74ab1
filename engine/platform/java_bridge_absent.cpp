// Desktop builds: no Java host unless one is installed (a phone backend, a test's fake).
#include "engine/platform/java_bridge.h"

namespace Engine {

namespace {
JavaBridge* gBridge = nullptr;
}

JavaBridge* JavaBridge::Current() { return gBridge; }

void JavaBridge::SetCurrent(JavaBridge* bridge) { gBridge = bridge; }

}  // namespace Engine
