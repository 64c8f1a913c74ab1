#pragma once
// The order in which the context makes its states, one place for the whole program: what a state
// uses comes before it, and the context frees them in reverse. Each state names its place where it
// is defined (ATELIER_CONTEXT_STATE); a binary makes only the states of the code it links.
namespace Engine {

enum class StateOrder : int {
    // engine/core
    Clock,
    ResourceRoots,
    Application,
    Preferences,
    Random,
    Scheduler,
    Frame,
    World,
    Scenes,
    Prefabs,
    // the rest of the engine
    Input,
    InputStage,
    EventSystem,
    PointerStage,
    WebSettings,
    LocalFiles,
    CurlTransport,
    FetchTransport,
    WebStage,
    JavaBridge,
    Audio,
    Render,
    Cameras,
    SpriteRenderers,
    ParticleSprite,
    Tweens,
    // common
    Singletons,
    LoggerPanel,
    Messenger,
    EventCenter,
    Timers,
    CipherKey,
    Lang,
    UiUtil,
    UrlOpener,
    PlatformAdapter,
    ProgressSync,
    // game
    BoardFeedback,
    // app
    Launch,
    StartScene,
    AutomationHooks,
    // states a test binary adds for itself
    Tests,
};

}  // namespace Engine
