/*
 * Turns a frame's pointer input into reports to interface objects. Process, run in the Pointer
 * stage, first updates the selected object, then passes the input events in order to the down,
 * move and up steps, and handles scrolling last. Those steps share one PointerEventData per
 * pointer id, which carries press, hover and drag state from one event to the next. Objects are
 * found by hit testing a cached target list, rebuilt once a handler has run or a new frame has
 * begun.
 */
#include "engine/ui/event_system.h"

#include <algorithm>

#include "engine/core/context.h"
#include "engine/core/frame.h"
#include "engine/core/time.h"
#include "engine/input/input.h"
#include "engine/ui/canvas_walk.h"
#include "engine/ui/event_handlers.h"

namespace Engine {

EventSystem::EventSystem() = default;

ATELIER_CONTEXT_STATE(EventSystem, EventSystem);
EventSystem& EventSystem::current() { return Context::Get<EventSystem>(); }

namespace {
// The constructor does the registering, so Install only has to ask the context for this object.
struct PointerStage {
    PointerStage() {
        (void)Input::pointerEvents();  // the input stage comes with it
        Frame::AddHandler(FrameStage::Pointer, [] { EventSystem::current().Process(); });
    }
};
}  // namespace

ATELIER_CONTEXT_STATE(PointerStage, PointerStage);
void EventSystem::Install() { (void)Context::Get<PointerStage>(); }

// Sends no exit, pointer-up, end-drag or deselect reports; the state is simply dropped. The
// enabled flag and the drag threshold survive.
void EventSystem::Reset() {
    mPointers.clear();
    mSelected.reset();
    mTargets.clear();
    mTargetsValid = false;
}

void EventSystem::BuildTargets() {
    mTargets.clear();
    Detail::WalkCanvases([&](Graphic& g, const Mat4& world, const Rect& local, const Detail::Clip& clip) {
        if (!g.raycastTarget()) return;
        Target t;
        t.object = g.gameObject();
        t.screen = Detail::ScreenBounds(world, local);
        t.clip = clip;
        // Without these cross terms the rectangle is neither turned nor sheared on the screen, so
        // its bounds are exact and no inverse is needed. A quarter turn has them too and takes the
        // slower test.
        t.axisAligned = world.at(1, 0) == 0 && world.at(0, 1) == 0;
        t.local = local;
        if (!t.axisAligned) t.worldToLocal = world.Inverse();
        mTargets.push_back(t);
    });
    mTargetsValid = true;
    mTargetsFrame = Time::frameCount();
}

std::vector<RaycastResult> EventSystem::RaycastAll(Vec2 screen) {
    if (!mTargetsValid || mTargetsFrame != Time::frameCount()) BuildTargets();
    std::vector<RaycastResult> hits;
    // Targets are stored in drawing order, so going backwards yields the top-most first. With
    // three targets the top one is reported with depth 2.
    for (size_t i = mTargets.size(); i-- > 0;) {
        const Target& t = mTargets[i];
        if (!t.screen.Contains(screen) || !t.clip.Shows(screen)) continue;
        // A 100 by 100 square turned by 45 degrees has bounds of about 141 by 141, so a point near
        // a corner of the bounds passes the test above and is rejected here.
        if (!t.axisAligned && !t.local.Contains(t.worldToLocal.MultiplyPoint({screen.x, screen.y, 0}).xy())) continue;
        if (!t.object) continue;
        hits.push_back({t.object, screen, int(i)});
    }
    return hits;
}

GameObject* EventSystem::Raycast(Vec2 screen) {
    if (!mTargetsValid || mTargetsFrame != Time::frameCount()) BuildTargets();
    for (size_t i = mTargets.size(); i-- > 0;) {
        const Target& t = mTargets[i];
        if (!t.screen.Contains(screen) || !t.clip.Shows(screen)) continue;
        if (!t.axisAligned && !t.local.Contains(t.worldToLocal.MultiplyPoint({screen.x, screen.y, 0}).xy())) continue;
        if (GameObject* go = t.object.get()) return go;
    }
    return nullptr;
}

// Answers from the pointer's last recorded hit, without a new hit test. A finger's release empties
// that record, so the answer is then false.
bool EventSystem::IsPointerOverGameObject(int pointerId) {
    auto it = mPointers.find(pointerId);
    return it != mPointers.end() && it->second.pointerCurrentRaycast().isValid();
}

const PointerEventData* EventSystem::pointerData(int pointerId) const {
    auto it = mPointers.find(pointerId);
    return it == mPointers.end() ? nullptr : &it->second;
}

void EventSystem::SetSelectedGameObject(GameObject* go) {
    if (go == mSelected.get()) return;
    Handle<GameObject> old = mSelected;
    // Stored before either report, so handlers already see the new selection and a nested call
    // with the same object returns at the check above. Both reports carry the new object, not the
    // old one.
    mSelected = go;
    BaseEventData data;
    data.SetSelectedObject(go);
    ExecuteEvent<IDeselectHandler>(old.get(), [&](IDeselectHandler& h) { h.OnDeselect(data); });
    ExecuteEvent<ISelectHandler>(go, [&](ISelectHandler& h) { h.OnSelect(data); });
}

void EventSystem::UpdateSelected() {
    GameObject* go = mSelected.get();
    if (!go) return;
    BaseEventData data;
    data.SetSelectedObject(go);
    ExecuteEvent<IUpdateSelectedHandler>(go, [&](IUpdateSelectedHandler& h) { h.OnUpdateSelected(data); });
}

namespace {
RaycastResult Hit(EventSystem& es, Vec2 p) {
    RaycastResult r;
    r.screenPosition = p;
    r.gameObject = es.Raycast(p);
    return r;
}
}  // namespace

void EventSystem::UpdateHover(PointerEventData& data, GameObject* newEnter) {
    GameObject* oldEnter = data.pointerEnter();
    if (oldEnter == newEnter) return;
    // Objects under both stay entered; the others get exit (old chain) and enter (new chain),
    // child first.
    GameObject* common = nullptr;
    // Moving from an icon in button A to button B of the same panel makes the panel common: the
    // icon and A get exit, B gets enter. If newEnter is none, common stays none and the whole old
    // chain exits.
    for (GameObject* n = newEnter; n && !common; n = n->parent())
        for (GameObject* o = oldEnter; o; o = o->parent())
            if (o == n) {
                common = n;
                break;
            }
    std::vector<Handle<GameObject>> exits, enters;
    for (GameObject* o = oldEnter; o && o != common; o = o->parent()) exits.emplace_back(o);
    for (GameObject* n = newEnter; n && n != common; n = n->parent()) enters.emplace_back(n);
    data.SetPointerEnter(newEnter);
    for (auto& h : exits)
        ExecuteEvent<IPointerExitHandler>(h.get(), [&](IPointerExitHandler& x) { x.OnPointerExit(data); });
    for (auto& h : enters)
        ExecuteEvent<IPointerEnterHandler>(h.get(), [&](IPointerEnterHandler& x) { x.OnPointerEnter(data); });
}

void EventSystem::ProcessDown(PointerEventData& data, Vec2 position) {
    if (data.pressed()) ProcessUp(data, data.position());  // a release we never saw
    data.Reset();
    data.SetDelta(position - data.position());
    data.SetPosition(position);
    data.SetPressPosition(position);
    data.SetPressed(true);
    data.SetEligibleForClick(true);
    data.SetDragging(false);
    const RaycastResult hit = Hit(*this, position);
    data.SetPointerCurrentRaycast(hit);
    data.SetPointerPressRaycast(hit);
    GameObject* over = hit.gameObject.get();
    UpdateHover(data, over);

    // Selection goes to what takes it, or to nothing.
    SetSelectedGameObject(GetEventHandler<ISelectHandler>(over));

    Handle<GameObject> pressed = GetEventHandler<IPointerDownHandler>(over);
    Handle<GameObject> drag = GetEventHandler<IDragHandler>(over);
    Handle<GameObject> raw = over;
    // The pressed object is set before the report so that the handler can read it, and again below
    // in case the handler destroyed it. An object found by the click fallback gets no
    // pointer-down.
    if (pressed) {
        data.SetPointerPress(pressed.get());
        ExecuteEvent<IPointerDownHandler>(pressed.get(), [&](IPointerDownHandler& h) { h.OnPointerDown(data); });
    } else {
        pressed = GetEventHandler<IPointerClickHandler>(over);
    }
    data.SetClickCount(1);
    data.SetClickTime(Time::unscaledTime());
    data.SetPointerPress(pressed.get());
    data.SetRawPointerPress(raw.get());
    data.SetPointerDrag(drag.get());
    if (drag)
        ExecuteEvent<IInitializePotentialDragHandler>(
            drag.get(), [&](IInitializePotentialDragHandler& h) { h.OnInitializePotentialDrag(data); });
}

void EventSystem::ProcessMove(PointerEventData& data, Vec2 position) {
    data.SetDelta(position - data.position());
    data.SetPosition(position);
    const RaycastResult hit = Hit(*this, position);
    data.SetPointerCurrentRaycast(hit);
    if (!data.pressed()) {
        if (data.pointerId() < 0) UpdateHover(data, hit.gameObject.get());  // a finger only hovers while down
        return;
    }
    UpdateHover(data, hit.gameObject.get());
    Handle<GameObject> drag = data.pointerDrag();
    if (!drag || !data.IsPointerMoving()) return;
    if (!data.dragging()) {
        const Vec2 d = data.position() - data.pressPosition();
        const float t = float(mDragThreshold);
        // With a threshold of 10, an offset of (6, 8) gives 36 + 64 = 100 and starts the drag,
        // while (6, 7) gives 85 and does not.
        if (d.x * d.x + d.y * d.y < t * t) return;
        ExecuteEvent<IBeginDragHandler>(drag.get(), [&](IBeginDragHandler& h) { h.OnBeginDrag(data); });
        data.SetDragging(true);
    }
    // A button inside a list that takes drags loses its press here. On later moves pointerPress is
    // none, so the block runs again without sending anything. If both are the same object, the
    // press stays clickable even after a drag.
    if (data.pointerPress() != drag.get()) {
        Handle<GameObject> pressed = data.pointerPress();
        data.SetEligibleForClick(false);
        data.SetPointerPress(nullptr);
        data.SetRawPointerPress(nullptr);
        ExecuteEvent<IPointerUpHandler>(pressed.get(), [&](IPointerUpHandler& h) { h.OnPointerUp(data); });
    }
    ExecuteEvent<IDragHandler>(drag.get(), [&](IDragHandler& h) { h.OnDrag(data); });
}

void EventSystem::ProcessUp(PointerEventData& data, Vec2 position) {
    if (!data.pressed()) return;
    // A release away from the last position counts as a move first. With the default threshold, a
    // drag taker pressed at (100, 100) and released at (100, 130) still gets begin-drag and drag
    // before the end.
    if (position.x != data.position().x || position.y != data.position().y) ProcessMove(data, position);
    const RaycastResult hit = Hit(*this, position);
    data.SetPointerCurrentRaycast(hit);
    GameObject* over = hit.gameObject.get();
    Handle<GameObject> pressed = data.pointerPress();
    Handle<GameObject> drag = data.pointerDrag();
    Handle<GameObject> overHandle = over;

    ExecuteEvent<IPointerUpHandler>(pressed.get(), [&](IPointerUpHandler& h) { h.OnPointerUp(data); });
    // Looked up after pointer-up, whose handler may have changed the scene. A click-only button
    // inside a panel that takes pointer-down gets no click, because the panel is the pressed
    // object.
    GameObject* clickTaker = GetEventHandler<IPointerClickHandler>(overHandle.get());
    if (pressed && data.eligibleForClick() && clickTaker == pressed.get())
        ExecuteEvent<IPointerClickHandler>(pressed.get(), [&](IPointerClickHandler& h) { h.OnPointerClick(data); });
    // Drop goes before end-drag and the drag fields are cleared after both, so a drop handler can
    // read the dropped object from pointerDrag.
    if (data.dragging()) {
        if (GameObject* dropTaker = GetEventHandler<IDropHandler>(overHandle.get()))
            ExecuteEvent<IDropHandler>(dropTaker, [&](IDropHandler& h) { h.OnDrop(data); });
        ExecuteEvent<IEndDragHandler>(drag.get(), [&](IEndDragHandler& h) { h.OnEndDrag(data); });
    }
    data.SetEligibleForClick(false);
    data.SetPointerPress(nullptr);
    data.SetRawPointerPress(nullptr);
    data.SetPointerDrag(nullptr);
    data.SetDragging(false);
    data.SetPressed(false);
    // A lifted finger is over nothing, so its whole chain exits. The mouse is hit tested again,
    // since the reports above may have changed what lies under it.
    if (data.pointerId() >= 0) {
        UpdateHover(data, nullptr);
        data.SetPointerCurrentRaycast({});
    } else {
        UpdateHover(data, Raycast(position));
    }
}

void EventSystem::Process() {
    mTargetsValid = false;
    // Events of a disabled frame are not kept here for later. A press held at that time stays
    // marked as pressed, and the pointer's next Down ends it first.
    if (!mEnabled) return;
    // Comes before the events, so an object selected by a press in this frame gets its first
    // update in the next one.
    UpdateSelected();
    const auto events = Input::pointerEvents();  // a handler may feed more input
    for (const PointerInput& e : events) {
        auto& data = mPointers[e.pointerId];
        data.SetPointerId(e.pointerId);
        switch (e.action) {
            case PointerAction::Down:
                ProcessDown(data, e.position);
                break;
            case PointerAction::Move:
                ProcessMove(data, e.position);
                break;
            case PointerAction::Up:
                ProcessUp(data, e.position);
                break;
        }
    }
    const Vec2 scroll = Input::mouseScrollDelta();
    if (scroll.x != 0 || scroll.y != 0) {
        auto& data = mPointers[-1];
        data.SetPointerId(-1);
        data.SetScrollDelta(scroll);
        if (GameObject* taker = GetEventHandler<IScrollHandler>(Raycast(Input::mousePosition())))
            ExecuteEvent<IScrollHandler>(taker, [&](IScrollHandler& h) { h.OnScroll(data); });
    }
}

}  // namespace Engine
