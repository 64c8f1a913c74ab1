/*
 * Checks the scene side of the engine: frame handlers, transforms, lookup by path, scene switches,
 * prefabs, resources and seeded random numbers. Scenes and prefabs are registered as builder
 * functions under a name and built when asked for. Requested scene switches take effect only once
 * a frame has run, so tests call RunFrames before looking at the result.
 */
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <fstream>
#include <vector>

#include "tests/support/engine_fixture.h"

using namespace Engine;

namespace {

class Scenes : public TestSupport::EngineTest {};

// The tolerance is needed because a rotation by 90 degrees leaves small rounding errors in floats.
void ExpectNear(Vec3 actual, Vec3 expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-4f);
    EXPECT_NEAR(actual.y, expected.y, 1e-4f);
    EXPECT_NEAR(actual.z, expected.z, 1e-4f);
}

TEST_F(Scenes, FrameHandlersKeepTheirOwnStateAndMayRemoveThemselves) {
    std::vector<int> seen;
    int id = 0;
    // The count lives in the closure, so it lasts only if the same stored handler is called again
    // instead of a fresh copy. The id is captured by reference because it is known only after
    // AddHandler returns.
    id = Frame::AddHandler(FrameStage::Pacing, [&seen, &id, count = 0]() mutable {
        seen.push_back(++count);
        if (count == 3) Frame::RemoveHandler(id);
    });
    Frame::Run(5);
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 3})) << "the count carries from frame to frame";
}

TEST_F(Scenes, ParentingKeepsWorldPositionOnlyWhenAsked) {
    auto* board = GameObject::Create("Board");
    board->transform().SetLocalPosition({100, 50, 0});
    board->transform().SetLocalScale({2, 2, 1});
    board->transform().SetLocalEulerAngles({0, 0, 90});
    auto* item = GameObject::Create("Item");
    item->transform().SetLocalPosition({10, 0, 0});

    item->SetParent(board, true);
    ExpectNear(item->transform().position(), {10, 0, 0});
    // From the world point (10, 0), taking off the offset gives (-90, -50), turning back by 90
    // degrees gives (-50, 90), and halving gives (-25, 45).
    ExpectNear(item->transform().localPosition(), {-25, 45, 0});  // undo the offset, the rotation, the scale

    auto* other = GameObject::Create("Other");
    other->transform().SetLocalPosition({10, 0, 0});
    other->SetParent(board, false);
    // Here the local position is kept and the world one follows: (10, 0) scaled is (20, 0), turned
    // is (0, 20), and with the offset (100, 70).
    ExpectNear(other->transform().position(), {100, 70, 0});
    ExpectNear(board->transform().InverseTransformPoint(other->transform().position()), {10, 0, 0});
}

TEST_F(Scenes, FindByPathSiblingOrderAndActivation) {
    auto* canvas = GameObject::Create("Canvas");
    auto* panel = GameObject::Create("Panel", canvas);
    auto* a = GameObject::Create("Button", panel);
    auto* b = GameObject::Create("Button", panel);
    EXPECT_EQ(World::Get().Find("Canvas/Panel/Button"), a) << "the first match wins";
    EXPECT_EQ(canvas->Find("Panel/Button"), a);
    EXPECT_EQ(World::Get().Find("Canvas/Nope"), nullptr);
    EXPECT_EQ(World::Get().Find(""), nullptr);
    // Both buttons have the same path, so sibling order alone decides which one is found.
    b->SetAsFirstSibling();
    EXPECT_EQ(World::Get().Find("Canvas/Panel/Button"), b);
    EXPECT_EQ(a->GetSiblingIndex(), 1);
    EXPECT_EQ(a->path(), "Canvas/Panel/Button");

    canvas->SetActive(false);
    // An inactive ancestor does not touch the object's own flag, so activating the canvas brings
    // the button back by itself.
    EXPECT_TRUE(a->activeSelf());
    EXPECT_FALSE(a->activeInHierarchy());
    canvas->SetActive(true);
    EXPECT_TRUE(a->activeInHierarchy());
}

TEST_F(Scenes, LoadSceneSwitchesAfterTheFrameAndKeepsSurvivors) {
    std::vector<std::string> loaded;
    // Only the object marked with DontDestroyOnLoad outlives the switch; Splash goes with its
    // scene.
    SceneManager::Register("StartScene", [] {
        GameObject::Create("Services")->DontDestroyOnLoad();
        GameObject::Create("Splash");
    });
    SceneManager::Register("MainScene", [] { GameObject::Create("Board"); });
    SceneManager::AddLoadedListener([&](const std::string& name) { loaded.push_back(name); });

    ASSERT_TRUE(SceneManager::LoadSceneNow("StartScene"));
    SceneManager::LoadScene("MainScene");
    EXPECT_NE(World::Get().Find("Splash"), nullptr) << "the switch waits for the end of the frame";
    RunFrames(1);
    EXPECT_EQ(SceneManager::activeSceneName(), "MainScene");
    EXPECT_EQ(World::Get().Find("Splash"), nullptr);
    EXPECT_NE(World::Get().Find("Services"), nullptr);
    EXPECT_NE(World::Get().Find("Board"), nullptr);
    EXPECT_EQ(loaded, (std::vector<std::string>{"StartScene", "MainScene"}));

    // An unknown name leaves the current scene in place and puts the name in the log.
    SceneManager::LoadScene("NoSuchScene");
    RunFrames(1);
    EXPECT_EQ(SceneManager::activeSceneName(), "MainScene");
    EXPECT_TRUE(mLog.Contains("NoSuchScene"));
}

TEST_F(Scenes, PrefabBuildsAFreshTreeEachTime) {
    // The builder attaches its root to the given parent and returns it; that root is what
    // Instantiate hands back.
    Prefabs::Register("Prefabs/element", [](GameObject* parent) {
        auto* root = GameObject::Create("element", parent);
        GameObject::Create("Level", root);
        return root;
    });
    auto* board = GameObject::Create("Board");
    auto* first = Prefabs::Instantiate("Prefabs/element", board);
    auto second = Resources::Load<Prefab>("Prefabs/element");
    ASSERT_NE(second, nullptr);
    auto* copy = Prefabs::Instantiate(*second, board);
    EXPECT_NE(first, copy);
    // Only direct children count: the two roots, not the "Level" inside them.
    EXPECT_EQ(board->childCount(), 2u);
    EXPECT_NE(copy->Find("Level"), nullptr);
    EXPECT_EQ(Prefabs::Instantiate("Prefabs/none"), nullptr);
}

TEST_F(Scenes, ResourcesReadByPathAndRefuseToLeaveTheirFolder) {
    TestSupport::TempDir root;
    std::filesystem::create_directories(root.path() / "Configs");
    std::ofstream(root.path() / "Configs" / "init.json") << R"([{"id":1}])";
    // Gives the paths that climb out of the root something to reach. It lies outside the TempDir,
    // so the test removes it itself.
    std::ofstream(root.path().parent_path() / "outside.txt") << "secret";
    Resources::SetRoot(root.path());

    auto text = Resources::LoadText("Configs/init");
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->text, R"([{"id":1}])");
    EXPECT_EQ(Resources::LoadText("Configs/missing"), nullptr);
    // The last path enters a real folder first and then climbs two levels, ending where the first
    // one does.
    for (const char* escape : {"../outside", "/etc/passwd", "Configs/../../outside"})
        EXPECT_EQ(Resources::LoadText(escape), nullptr) << escape;
    std::filesystem::remove(root.path().parent_path() / "outside.txt");
}

// A packaged file this process may not read is not taken for a missing one: the log names it and why.
TEST_F(Scenes, ResourceThatCannotBeReadIsAnErrorNotAbsence) {
    TestSupport::TempDir root;
    std::filesystem::create_directories(root.path() / "Configs");
    const auto file = root.path() / "Configs" / "init.json";
    std::ofstream(file) << "[]";
    ::chmod(file.c_str(), 0);
    Resources::SetRoot(root.path());
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The checks run in the child because its captured log is a copy the parent never sees.
    // Leaving through _exit skips the destructors, TempDir's among them, while the parent still
    // uses the folder.
    if (child == 0) {
        // The file has no permission bits left, which stops an ordinary user but not root, so only
        // root has to change user.
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(3);  // nobody
        if (Resources::ReadText("Configs/init") || Resources::LoadText("Configs/init")) ::_exit(1);
        ::_exit(mLog.Contains("resources: " + file.string() + " cannot be read (Permission denied)") ? 0 : 2);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: read as if readable or missing, 2: not logged";
}

TEST_F(Scenes, SeededRandomRepeatsAndRangesHoldTheirBounds) {
    Random::InitState(42);
    std::vector<int> first;
    for (int i = 0; i < 20; ++i) first.push_back(Random::Range(0, 10));
    Random::InitState(42);
    for (int i = 0; i < 20; ++i) EXPECT_EQ(Random::Range(0, 10), first[i]);
    for (int i = 0; i < 1000; ++i) {
        // The int range leaves out its upper bound, giving 3 to 6; the float range may return it.
        const int n = Random::Range(3, 7);
        EXPECT_TRUE(n >= 3 && n < 7);
        const float f = Random::Range(0.5f, 0.75f);
        EXPECT_TRUE(f >= 0.5f && f <= 0.75f);
    }
}

}  // namespace
