// The UI library's translation unit; widgets are header-only so far.
#include "engine/ui/button.h"
#include "engine/ui/text.h"
#include "engine/ui/toggle.h"
