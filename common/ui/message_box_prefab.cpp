/*
 * Builds the message box as a tree of interface objects and offers it as a template. Registration
 * hands BuildMessageBox to the prefab registry, which makes it the builder for the controller's
 * path. The builder lays out mask, panel, message and buttons, then stores the text and button
 * objects in the controller on the root, which needs them to fill in and reshape the box. Taps
 * travel from a button's listener through the controller's TakesTaps test to its answer or close
 * method.
 */
#include "common/ui/message_box_prefab.h"

#include "common/table/localization_text.h"
#include "common/ui/message_box_controller.h"
#include "engine/core/prefabs.h"
#include "engine/core/resources.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/sprite.h"
#include "engine/ui/text.h"

namespace Common::UI {

namespace {

// A label from the string table, in the player's language.
Engine::Text* AddLabel(Engine::GameObject* parent, const char* name, const std::string& stringId, int size) {
    Engine::GameObject* go = Engine::CreateUIObject(name, parent);
    go->GetComponent<Engine::RectTransform>()->Stretch();
    auto* label = go->AddComponent<Common::Table::LocalizationText>();
    label->SetStringId(stringId);
    label->SetFontSize(size);
    // The label stretches over its whole parent, so as a raycast target it would lie between the
    // tap and the button's own image.
    label->SetRaycastTarget(false);
    return label;
}

// The packaged picture when there is one; the plain colour stands in for it otherwise.
void Paint(Engine::GameObject* go, const char* picture, Engine::Color fallback) {
    auto* image = go->AddComponent<Engine::Image>();
    // White leaves the picture's own colours unchanged, as an image's colour multiplies its
    // sprite; the fallback would tint it.
    if (auto sprite = Engine::Resources::Load<Engine::Sprite>(picture)) {
        image->SetSprite(std::move(sprite));
        image->SetColor(Engine::Color::White());
    } else {
        image->SetColor(fallback);
    }
}

Engine::Button* AddButton(Engine::GameObject* panel, const char* name, Engine::Vec2 at, Engine::Vec2 size,
                          const char* picture, Engine::Color color, const std::string& label, Engine::Text** text) {
    Engine::GameObject* go = Engine::CreateUIObject(name, panel, at, size);
    Paint(go, picture, color);
    auto* button = go->AddComponent<Engine::Button>();
    // Without a label no text object is made and *text is left untouched, so a caller must
    // initialise its pointer.
    if (label.empty()) return button;
    Engine::Text* t = AddLabel(go, "Text", label, 32);
    t->SetColor(Engine::Color::White());
    if (text) *text = t;
    return button;
}

}  // namespace

Engine::GameObject* BuildMessageBox(Engine::GameObject* parent) {
    // Order 500 puts the box below the lock overlay's 1000, so a screen lock also covers an open
    // box.
    Engine::Canvas* canvas = Engine::CreateCanvas("MessageBox", kMessageBoxSortingOrder, parent);
    Engine::GameObject* root = canvas->gameObject();

    Engine::GameObject* mask = Engine::CreateUIObject("Mask", root);
    mask->GetComponent<Engine::RectTransform>()->Stretch();
    // Well past the canvas's own rectangle, which on a screen wider (or taller) than the reference is
    // only its middle: the whole screen is dimmed and no tap reaches what lies beside it.
    mask->GetComponent<Engine::RectTransform>()->SetSizeDelta({8000, 8000});
    mask->AddComponent<Engine::Image>()->SetColor({0, 0, 0, 0.6f});

    Engine::GameObject* panel = Engine::CreateUIObject("Panel", root, {0, 0}, {560, 360});
    Paint(panel, "UI/message_box", {0.98f, 0.95f, 0.92f, 1});

    auto* controller = root->AddComponent<MessageBoxController>();
    Engine::GameObject* message = Engine::CreateUIObject("TextMessage", panel, {0, 50}, {500, 200});
    // A plain text rather than a localized label, because the message arrives as a finished string
    // through the controller.
    auto* messageText = message->AddComponent<Engine::Text>();
    messageText->SetFontSize(34);
    messageText->SetRaycastTarget(false);
    controller->TextMessage = messageText;

    Engine::Text* yes = nullptr;
    Engine::Text* no = nullptr;
    // The listeners keep this handle by value and test it at each tap, so they do not depend on a
    // raw controller pointer staying valid.
    Engine::Handle<MessageBoxController> self = controller;
    // The confirm and cancel centres lie 260 apart and each button is 220 wide, which leaves a gap
    // of 40; widening one means moving them too.
    Engine::Button* ok =
        AddButton(panel, "ButtonYes", {-130, -110}, {220, 80}, "UI/button_green", {0.30f, 0.65f, 0.35f, 1}, "ok", &yes);
    ok->onClick.AddListener([self] {
        if (self && self->TakesTaps()) self->OnOK();
    });
    Engine::Button* cancel =
        AddButton(panel, "ButtonNo", {130, -110}, {220, 80}, "UI/button_pink", {0.75f, 0.35f, 0.35f, 1}, "cancel", &no);
    cancel->onClick.AddListener([self] {
        if (self && self->TakesTaps()) self->OnNo();
    });
    Engine::Button* close =
        AddButton(panel, "ButtonClose", {250, 150}, {60, 60}, "UI/button_close", {0.5f, 0.5f, 0.5f, 1}, "", nullptr);
    close->onClick.AddListener([self] {
        if (self && self->TakesTaps()) self->OnClose();
    });
    controller->TextYes = yes;
    controller->TextNo = no;
    controller->ButtonYes = ok->gameObject();
    controller->ButtonNo = cancel->gameObject();
    controller->ButtonClose = close->gameObject();
    return root;
}

void RegisterMessageBoxPrefab() {
    // The check keeps the builder already registered for this path, so repeated calls are
    // harmless.
    if (!Engine::Prefabs::IsRegistered(MessageBoxController::kPrefabPath))
        Engine::Prefabs::Register(MessageBoxController::kPrefabPath, BuildMessageBox);
}

}  // namespace Common::UI
