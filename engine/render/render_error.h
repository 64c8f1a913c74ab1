#pragma once
// Failures to open the window, the surface or the font: raised at start-up, never mid-frame.
#include <stdexcept>
#include <string>

namespace Engine {

struct RenderError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// No font that covers Latin and Chinese text; the message names the font and where it was looked for.
struct FontNotFoundError : RenderError {
    using RenderError::RenderError;
};

}  // namespace Engine
