#include "common/ui/message_box_prefab.h"

#include "common/ui/message_box_controller.h"
#include "engine/core/prefabs.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"

namespace Common::UI {

namespace {

Engine::Text* AddLabel(Engine::GameObject* parent, const char* name, const std::string& text, int size) {
    Engine::GameObject* go = Engine::CreateUIObject(name, parent);
    go->GetComponent<Engine::RectTransform>()->Stretch();
    auto* label = go->AddComponent<Engine::Text>();
    label->SetText(text);
    label->SetFontSize(size);
    label->SetRaycastTarget(false);
    return label;
}

Engine::Button* AddButton(Engine::GameObject* panel, const char* name, Engine::Vec2 at, Engine::Vec2 size,
                          Engine::Color color, const std::string& label, Engine::Text** text) {
    Engine::GameObject* go = Engine::CreateUIObject(name, panel, at, size);
    go->AddComponent<Engine::Image>()->SetColor(color);
    auto* button = go->AddComponent<Engine::Button>();
    Engine::Text* t = AddLabel(go, "Text", label, 32);
    t->SetColor(Engine::Color::White());
    if (text) *text = t;
    return button;
}

}  // namespace

Engine::GameObject* BuildMessageBox(Engine::GameObject* parent) {
    Engine::Canvas* canvas = Engine::CreateCanvas("MessageBox", kMessageBoxSortingOrder, parent);
    Engine::GameObject* root = canvas->gameObject();

    Engine::GameObject* mask = Engine::CreateUIObject("Mask", root);
    mask->GetComponent<Engine::RectTransform>()->Stretch();
    mask->AddComponent<Engine::Image>()->SetColor({0, 0, 0, 0.6f});

    Engine::GameObject* panel = Engine::CreateUIObject("Panel", root, {0, 0}, {560, 360});
    panel->AddComponent<Engine::Image>()->SetColor({0.98f, 0.95f, 0.92f, 1});

    auto* controller = root->AddComponent<MessageBoxController>();
    Engine::GameObject* message = Engine::CreateUIObject("TextMessage", panel, {0, 50}, {500, 200});
    auto* messageText = message->AddComponent<Engine::Text>();
    messageText->SetFontSize(34);
    messageText->SetRaycastTarget(false);
    controller->TextMessage = messageText;

    Engine::Text* yes = nullptr;
    Engine::Text* no = nullptr;
    Engine::Handle<MessageBoxController> self = controller;
    AddButton(panel, "ButtonYes", {-130, -110}, {220, 80}, {0.30f, 0.65f, 0.35f, 1}, "OK", &yes)
        ->onClick.AddListener([self] {
            if (self) self->OnOK();
        });
    AddButton(panel, "ButtonNo", {130, -110}, {220, 80}, {0.75f, 0.35f, 0.35f, 1}, "Cancel", &no)
        ->onClick.AddListener([self] {
            if (self) self->OnNo();
        });
    Engine::Button* close = AddButton(panel, "ButtonClose", {250, 150}, {60, 60}, {0.5f, 0.5f, 0.5f, 1}, "X", nullptr);
    close->onClick.AddListener([self] {
        if (self) self->OnClose();
    });
    controller->TextYes = yes;
    controller->TextNo = no;
    return root;
}

void RegisterMessageBoxPrefab() {
    if (!Engine::Prefabs::IsRegistered(MessageBoxController::kPrefabPath))
        Engine::Prefabs::Register(MessageBoxController::kPrefabPath, BuildMessageBox);
}

}  // namespace Common::UI
