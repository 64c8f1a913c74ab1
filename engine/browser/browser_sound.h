#pragma once
// Sound in a page: browsers hold it back until the player makes a gesture, and a phone's browser
// counts a touch only when the finger lifts. SDL asks once, at the first touch's start, which
// such a browser refuses; this asks again at every gesture while the sound is held back.
namespace Engine::Browser {

// Installs the page's listeners; once is enough.
void StartSoundAtGestures();

}  // namespace Engine::Browser
