#pragma once
// Scenes are registered builder functions; LoadScene switches after the current frame.
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace Engine {

class SceneManager {
public:
    using Builder = std::function<void()>;

    static void Register(const std::string& name, Builder builder);
    static bool IsRegistered(const std::string& name);
    // Asks for a switch at the end of this frame (the last request of a frame wins).
    // Unknown names are an error in the log and change nothing.
    static void LoadScene(const std::string& name);
    // Switches now: destroys the scene's objects (survivors stay) and builds the new scene.
    static bool LoadSceneNow(const std::string& name);
    static const std::string& activeSceneName();
    // The frame loop applies a pending switch; true when one happened.
    static bool ApplyPending();
    static std::optional<std::string> pendingScene();

    // Called after every scene build, with the scene's name.
    static int AddLoadedListener(std::function<void(const std::string&)> listener);
    static void RemoveLoadedListener(int id);

    static void Clear();  // forgets the active scene and any pending switch (tests)
};

}  // namespace Engine
