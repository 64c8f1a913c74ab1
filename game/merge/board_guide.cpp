#include "game/merge/board_guide.h"

#include <algorithm>
#include <cmath>

#include "common/base/local_data_manager.h"
#include "common/table/localization_manager.h"
#include "common/ui/message_box_controller.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "game/merge/board_feedback.h"
#include "game/merge/board_rules.h"
#include "game/merge/element_model.h"

using Common::Base::LocalDataManager;
using Engine::Vec3;

namespace {

constexpr float kDragSeconds = 1.4f;  // one shown drag, the pause after it included
// A tap is shown as a bob with the same beat: slow enough that a few frames a second show it smoothly.
constexpr float kBobRate = 2 * 3.14159265f / kDragSeconds;  // radians a second

bool Shown(const Engine::Handle<Engine::RectTransform>& rect) {
    return rect && rect->gameObject()->activeInHierarchy();
}

}  // namespace

void BoardGuide::Start() {
    const int saved = LocalDataManager::GetInt(kStepKey, 0);
    // Keeps a stored number outside the enum from becoming an invalid step: -1 turns into MakeItem
    // and 9 into Done.
    mStep = Step(std::clamp(saved, 0, int(Step::Done)));
}

void BoardGuide::Update() {
    mTime += Engine::Time::timeSinceLastFrame();
    PulseWhenIdle();
    Target target;
    const bool showing =
        mStep != Step::Done && !AMessageBoxIsOpen() && !(StandAside && StandAside()) && FindTarget(target);
    Show(showing ? &target : nullptr);
    if (!showing) return;
    mStepShown += Engine::Time::timeSinceLastFrame();
    if (mStepShown >= kStepSeconds) Finish(mStep);  // long enough: the player has seen it
}

bool BoardGuide::AMessageBoxIsOpen() {
    for (Engine::GameObject* root : Engine::World::Get().rootObjects())
        if (root->GetComponent<Common::UI::MessageBoxController>() && !root->destroyPending()) return true;
    return false;
}

void BoardGuide::Dismiss() {
    if (mStep == Step::Done) return;
    Finish(mStep);
    Show(nullptr);
}

void BoardGuide::OnBoardChange(BoardChange change) {
    switch (change) {
        case BoardChange::Dropped:
            return Finish(Step::MakeItem);
        case BoardChange::Merged:
            return Finish(Step::Merge);
        case BoardChange::PackedUp:
            // Packing shows the player knows the board: the steps before it are done too.
            if (mStep < Step::PackUp) mStep = Step::PackUp;
            // From MakeItem, Merge or FirstOrder the step has just been raised to PackUp, so this
            // moves it on to OpenMakeover. At OpenMakeover or Done it changes nothing.
            return Finish(Step::PackUp);
    }
}

void BoardGuide::OnMakeoverOpened() { Finish(Step::OpenMakeover); }

void BoardGuide::OnOrderDelivered() {
    // A delivered order shows making and merging are known too.
    if (mStep < Step::FirstOrder) mStep = Step::FirstOrder;
    // Has no effect once the step is PackUp or later, so further orders do not turn the guide
    // back.
    Finish(Step::FirstOrder);
}

void BoardGuide::Finish(Step done) {
    if (mStep != done) return;
    mStep = Step(int(done) + 1);
    mStepShown = 0;
    LocalDataManager::SetInt(kStepKey, int(mStep));
}

bool BoardGuide::GeneratorTarget(const char* hint, Target& target) const {
    auto* model = ElementModel::GetInstance();
    // Takes the first element in map order that has a spreader config and a view. The two equal
    // positions make Show bob the hand as for a tap.
    for (const auto& [cell, data] : model->elements())
        if (data && model->GetSpreaderConfig(data->config->id))
            if (ElementView* view = Board->GetView(cell)) {
                target = {hint, view->transform().position(), view->transform().position()};
                return true;
            }
    return false;
}

bool BoardGuide::PairTarget(const char* hint, Target& target) const {
    const auto pair = BoardRules::FindMergeablePair(ElementModel::GetInstance()->elements());
    ElementView* a = pair ? Board->GetView(pair.first) : nullptr;
    ElementView* b = pair ? Board->GetView(pair.second) : nullptr;
    // Fails both when there is no pair and when either cell has no view yet, which lets the caller
    // try its next choice.
    if (!a || !b) return false;
    target = {hint, a->transform().position(), b->transform().position()};
    return true;
}

bool BoardGuide::FindTarget(Target& target) const {
    if (!Board) return false;
    switch (mStep) {
        case Step::MakeItem:
            return GeneratorTarget("guide_make_item", target);
        case Step::Merge:
            return PairTarget("guide_merge", target) || GeneratorTarget("guide_make_more", target);
        case Step::FirstOrder: {
            const char* hint = nullptr;
            Vec3 at;
            if (OrderTarget && OrderTarget(hint, at)) {
                target = {hint, at, at};
                return true;
            }
            return PairTarget("guide_keep_merging", target) || GeneratorTarget("guide_make_more", target);
        }
        case Step::PackUp: {
            if (Shown(PackupButton)) {
                target = {"guide_pack_up", PackupButton->transform().position(), PackupButton->transform().position()};
                return true;
            }
            for (const auto& [cell, data] : ElementModel::GetInstance()->elements())
                if (data && data->config->next == -1)
                    if (ElementView* view = Board->GetView(cell)) {
                        target = {"guide_select_finished", view->transform().position(), view->transform().position()};
                        return true;
                    }
            return false;  // quiet until a piece is finished
        }
        case Step::OpenMakeover:
            if (!Shown(MakeOverButton)) return false;
            target = {"guide_makeover", MakeOverButton->transform().position(), MakeOverButton->transform().position()};
            return true;
        case Step::Done:
            break;
    }
    return false;
}

void BoardGuide::Show(const Target* target) {
    if (Hand) Hand->gameObject()->SetActive(target != nullptr);
    // What the player asked the info bar for (an order's item, a sale to undo) is not covered.
    const bool asked = Board && (Board->wantedId() != 0 || Board->CanUndoSale());
    if (HintPanel) HintPanel->SetActive(target != nullptr && !asked);
    if (!target) {
        mHintKey.clear();
        return;
    }
    if (HintText && mHintKey != target->hint)
        HintText->SetText(Common::Table::LocalizationManager::GetInstance()->GetString(target->hint));
    mHintKey = target->hint;
    if (!Hand) return PlaceHint();
    // A drag is shown as a glide from one to the other and a pause; a tap as a gentle bob.
    Vec3 at = target->at;
    const float scale = Hand->transform().lossyScale().y;
    if (target->to != target->at) {
        const float phase = std::fmod(mTime, kDragSeconds);
        const float t = std::min(1.0f, phase / (kDragSeconds - 0.4f));
        if (t >= 1) Engine::Time::RequestFrameWithin(kDragSeconds - phase);  // the pause ends with a jump back
        const float k = t * t * (3 - 2 * t);
        at = target->at + (target->to - target->at) * k;
    } else {
        at.y -= (8 + 8 * std::sin(mTime * kBobRate)) * scale;
    }
    // The hand hangs below its fingertip: near the bottom edge it points from a little higher up.
    const float below = Hand->size().y * Hand->pivot().y * scale;
    at.y = std::max(at.y, below + 4 * scale);
    Hand->transform().SetPosition(at);
    PlaceHint();
}

void BoardGuide::PlaceHint() {
    auto* hint = HintPanel ? HintPanel->GetComponent<Engine::RectTransform>() : nullptr;
    if (!hint) return;
    // Off the board, where no cell is covered: on the place given for it, else on the strip just above the board.
    Engine::Rect area;
    if (HintArea)
        area = HintArea->screenRect();
    else if (Board && Board->ElementParent) {
        const Engine::Rect board = Board->ElementParent->screenRect();
        const float height = hint->size().y * hint->transform().lossyScale().y;
        area = {board.x, board.y + board.height, board.width, height};
    } else {
        return;
    }
    // Beside the buttons at the bar's end while they show, so they stay in reach.
    std::vector<Engine::Handle<Engine::RectTransform>> clear = KeepClear;
    clear.push_back(PackupButton);
    for (const auto& rect : clear) {
        if (!Shown(rect)) continue;
        const Engine::Rect button = rect->screenRect();
        const float gap = 6 * hint->transform().lossyScale().x;
        if (button.x < area.x + area.width && button.x - gap > area.x) area.width = button.x - gap - area.x;
    }
    // Beside the hand where it reaches down into that place (pointing at an order above it), on the
    // wider side, so the text is never under the finger.
    if (Hand && Hand->gameObject()->activeSelf()) {
        const Engine::Rect hand = Hand->screenRect();
        const float gap = 6 * hint->transform().lossyScale().x;
        const bool across = hand.y < area.y + area.height && hand.y + hand.height > area.y &&
                            hand.x < area.x + area.width && hand.x + hand.width > area.x;
        if (across) {
            const float left = hand.x - gap - area.x, right = area.x + area.width - (hand.x + hand.width + gap);
            if (right >= left)
                area = {hand.x + hand.width + gap, area.y, right, area.height};
            else
                area.width = left;
        }
    }
    const float scale = std::max(1e-6f, hint->transform().lossyScale().y);
    hint->SetSizeDelta({area.width / scale, area.height / scale});
    const Engine::Vec2 center = area.center();
    hint->transform().SetPosition({center.x, center.y, 0});
}

void BoardGuide::PulseWhenIdle() {
    // Only a press or a drag is the player at work: a mouse merely passing over the window is not.
    for (const auto& e : Engine::Input::pointerEvents()) {
        const auto held = std::find(mPressed.begin(), mPressed.end(), e.pointerId);
        const bool dragging = e.action == Engine::PointerAction::Move && held != mPressed.end();
        if (e.action == Engine::PointerAction::Down && held == mPressed.end()) mPressed.push_back(e.pointerId);
        if (e.action == Engine::PointerAction::Up && held != mPressed.end()) mPressed.erase(held);
        if (e.action != Engine::PointerAction::Move || dragging) {
            mIdle = 0;
            mPulses = 0;
        }
    }
    if (mPulses >= kPulsesUntilRest || !Board) return;
    mIdle += Engine::Time::timeSinceLastFrame();
    if (mIdle < kIdleSeconds) return Engine::Time::RequestFrameWithin(kIdleSeconds - mIdle);
    mIdle = 0;
    const auto pair = BoardRules::FindMergeablePair(ElementModel::GetInstance()->elements());
    if (!pair) return;
    ++mPulses;
    for (CellPos cell : {pair.first, pair.second})
        if (ElementView* view = Board->GetView(cell)) BoardFeedback::Pulse(*view);
}
