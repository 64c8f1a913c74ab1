#pragma once
// How the board's changes look. The model has changed (and saved) before any of these start: they
// animate an element's picture, never the element itself, so taps, drops and automation meet the
// finished board at once, and a view destroyed mid-way simply stops.
#include "engine/core/math.h"
#include "game/merge/element_view.h"

namespace BoardFeedback {

constexpr float kFlySeconds = 0.3f;
constexpr float kPullSeconds = 0.14f;
constexpr float kPopSeconds = 0.3f;

// A dropped element's picture flies in from `offset` (board units from its cell) and grows to size.
void FlyIn(ElementView& view, Engine::Vec2 offset);
// Copies of the pair's pictures are pulled together onto `cell` (a board point) and shrink away;
// a burst of sparkles marks the spot when they meet. Call before the pair's views are destroyed.
void PullTogether(const ElementView& dragged, const ElementView& occupant, Engine::Vec2 cell);
// The merged element's picture pops up once the pair has met.
void Pop(ElementView& view);
// A few slow beats, to draw the eye to an element.
void Pulse(ElementView& view);
// A burst of gold sparkles at `point` of `parent`, measured from its lower-left corner; it clears itself away.
void Burst(Engine::GameObject* parent, Engine::Vec2 point);

}  // namespace BoardFeedback
