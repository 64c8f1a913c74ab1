/*
 * Awake hooks a listener into the preferences store, whose reports open or close the message box
 * through OnSaveState. Update separately retries on a timer while changes remain unsaved. Both
 * share mNextTry, where zero means no retry is scheduled.
 */
#include "app/scenes/save_failure_notice.h"

#include "common/table/localization_manager.h"
#include "engine/core/game_object.h"
#include "engine/core/preferences.h"
#include "engine/core/time.h"
#include "engine/core/world.h"

namespace App {

namespace {
Engine::Handle<SaveFailureNotice> sNotice;
}  // namespace

SaveFailureNotice* SaveFailureNotice::Ensure() {
    if (sNotice) return sNotice.get();
    Engine::GameObject* go = Engine::GameObject::Create("SaveFailureNotice");
    go->DontDestroyOnLoad();
    sNotice = go->AddComponent<SaveFailureNotice>();
    return sNotice.get();
}

const char* SaveFailureNotice::ReasonKey(const std::string& error) {
    // Matches part of the text, case-sensitively, so "Disk quota exceeded" counts as a full disk
    // too.
    for (const char* full : {"No space left", "File too large", "quota exceeded"})
        if (error.find(full) != std::string::npos) return "save_failed_disk_full";
    return "save_failed";
}

void SaveFailureNotice::Awake() {
    // The listener holds a handle instead of a bare `this`, so a report after destruction does
    // nothing.
    Engine::Handle<SaveFailureNotice> self(this);
    Engine::PlayerPrefs::SetSaveStateListener([self](const std::string& error) {
        if (self) self->OnSaveState(error);
    });
}

void SaveFailureNotice::OnDestroy() { Engine::PlayerPrefs::SetSaveStateListener({}); }

void SaveFailureNotice::Update() {
    if (!Engine::PlayerPrefs::HasUnsavedChanges()) return;
    const double now = Engine::Time::realtimeSinceStartupAsDouble();
    // The first frame with unsaved changes only starts the clock: seen at second 12, they are
    // retried at 17.
    if (mNextTry == 0) mNextTry = now + kRetrySeconds;
    if (now < mNextTry) return Engine::Time::RequestFrameWithinRealTime(mNextTry - now);
    // Set before the retry, so a success reported during that call can still reset it to zero.
    mNextTry = now + kRetrySeconds;
    (void)Engine::PlayerPrefs::RetryUnsaved();  // a failure was said once already
}

void SaveFailureNotice::OnSaveState(const std::string& error) {
    if (error.empty()) {
        mNextTry = 0;
        if (mBox) mBox->OnClose();
        mBox = nullptr;
        return;
    }
    if (mBox) return;
    auto* strings = Common::Table::LocalizationManager::GetInstance();
    const std::string key = ReasonKey(error);
    std::string message = strings ? strings->GetString(key) : key;
    // A text without the placeholder is shown unchanged.
    if (const size_t at = message.find("{0}"); at != std::string::npos) message.replace(at, 3, error);
    Common::UI::MessageBoxController::ShowMessage(message, Callback<bool>(), "", "");
    // The newest box is ours; it stays when the scene changes under it.
    for (Engine::GameObject* root : Engine::World::Get().rootObjects())
        if (auto* box = root->GetComponent<Common::UI::MessageBoxController>(); box && !root->destroyPending()) {
            // No break here: the last matching root wins, and boxes already being destroyed are
            // passed over.
            mBox = box;
        }
    if (mBox) mBox->gameObject()->DontDestroyOnLoad();
}

}  // namespace App
