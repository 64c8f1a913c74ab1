#pragma once
// Tells the player when progress stops reaching the disk (a full disk), once per spell of failures,
// in a box that stays over scene changes; play goes on in memory. The store is tried again every
// few seconds (and at every action); once a write succeeds the latest state is on disk and the box
// goes away by itself.
#include <string>

#include "common/ui/message_box_controller.h"
#include "engine/core/component.h"

namespace App {

class SaveFailureNotice : public Engine::Behaviour {
public:
    static constexpr double kRetrySeconds = 5;

    // The one notice of the process, made on first call and kept across scenes.
    static SaveFailureNotice* Ensure();

    void Awake() override;
    void OnDestroy() override;
    void Update() override;

    // The string table key of what the player is told about a failed write's `error`.
    static const char* ReasonKey(const std::string& error);

private:
    void OnSaveState(const std::string& error);

    Engine::Handle<Common::UI::MessageBoxController> mBox;
    double mNextTry = 0;
};

}  // namespace App
