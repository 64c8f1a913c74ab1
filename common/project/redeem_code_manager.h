#pragma once
// The redeem-code panel: an input field, a notice image and two buttons. Every time the panel is
// shown it loads the notice image, from the package's own files first, else from a download address.
#include <string>

#include "engine/core/component.h"
#include "engine/core/routine.h"
#include "engine/ui/image.h"
#include "engine/ui/input_field.h"

namespace Common::Project {

class RedeemCodeManager : public Engine::Behaviour {
public:
    // Set by the scene.
    std::string NoticeImageName;
    std::string NoticeImageDownloadURL;
    Engine::Handle<Engine::InputField> RedeemCodeInput;
    Engine::Handle<Engine::Image> NoticeImage;

    // The confirm button: a code does nothing yet.
    void OnRedeemCode() {}
    // The close button: hides the panel.
    void OnClose();
    Engine::Routine LoadImage();

    void OnEnable() override;

    // The packaged image's address on this platform.
    std::string PackagedImageAddress() const;
    // Where a downloaded notice image is kept to be shown: the persistent-data folder.
    static std::string DownloadedImageFile();
};

}  // namespace Common::Project
