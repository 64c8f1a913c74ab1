#pragma once
// Shows the character's turn about her vertical axis as a picture can: instead of narrowing her
// (a flat figure seen edge-on), she keeps her width, grows darker towards a side-on view and is
// mirrored while she faces away. The turn itself stays on the root's rotation, where the drag puts
// it; her layers (the root's children) cancel it and take the mirror and the shade.
#include "engine/core/component.h"

class CharacterTurnView : public Engine::Behaviour {
public:
    // How much darker she is seen side-on (0: not at all, 1: black).
    float SideShade = 0.3f;

    void Start() override;
    void Update() override;

    // The shade (1: full light) and the mirror for a turn of `degrees` about the vertical axis.
    static float Light(float degrees, float sideShade);
    static bool FacesAway(float degrees);

private:
    void Apply();
    float mShown = -1;  // the turn last applied, in degrees; -1 before the first
};
