#pragma once
// The wardrobe button's measures, in canvas units: its name must fit inside the slot's rim.
#include "engine/core/math.h"

namespace App::WardrobeItemLayout {

inline constexpr Engine::Vec2 kCardSize{152, 156};
// The slot picture's rim and the worn frame drawn over it, on every side.
inline constexpr float kRim = 12;
inline constexpr Engine::Vec2 kNameSize{kCardSize.x - 2 * kRim, 42};
inline constexpr float kNameBottom = 8;
inline constexpr int kNameFontSize = 18;

}  // namespace App::WardrobeItemLayout
