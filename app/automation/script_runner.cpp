/*
 * Plays a text script against the game. Lines are split into words and become synthetic pointer
 * input, waits or checks, and the runner ticks the frames itself, so the game has reacted before
 * the next line is read. A bad line or an unmet expectation throws a Failure, which ends the run
 * with its status and a message naming the script and line. A restart shuts this game down, starts
 * a new process that resumes on the following line, and returns that process's status as its own.
 */
#include "app/automation/script_runner.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>

#include <nlohmann/json.hpp>

#include "app/automation/game_hooks.h"
#include "app/game_app.h"
#include "app/presentation.h"
#include "common/ui/message_box_controller.h"
#include "engine/core/durable_file.h"
#include "engine/core/engine.h"
#include "engine/core/float_text.h"
#include "engine/input/input.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "engine/ui/rect_mask.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/scroll_view.h"
#include "engine/ui/text.h"

extern char** environ;

namespace App::Automation {

namespace {

// A drag takes ten frames with this value: one after the press, eight moves and one after the
// lift.
constexpr int kDragSteps = 8;
constexpr int kTouch = 0;
constexpr float kScrollHold = 0.2f;
constexpr float kDefaultSceneWait = 60;

// Ends the run from any depth of a command. Status 1 means the game did not do what was expected,
// 2 that the line could not be carried out.
struct Failure : std::runtime_error {
    Failure(int status, const std::string& message) : std::runtime_error(message), status(status) {}
    int status;
};

// Splits a line into words; a word in double quotes may hold spaces.
std::vector<std::string> Words(const std::string& line, std::string* restAfterSecond = nullptr) {
    std::vector<std::string> words;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && std::isspace(static_cast<unsigned char>(line[i]))) ++i;
        if (i >= line.size()) break;
        // Taken before the third word is read, so the remainder keeps its inner spacing and its
        // quotes as written; only trailing whitespace is cut.
        if (words.size() == 2 && restAfterSecond) {
            std::string rest = line.substr(i);
            while (!rest.empty() && std::isspace(static_cast<unsigned char>(rest.back()))) rest.pop_back();
            *restAfterSecond = rest;
        }
        std::string w;
        // A quote counts only at the start of a word: ab"c is one plain word. Text straight after
        // a closing quote starts a new word, and "" gives an empty one.
        if (line[i] == '"') {
            size_t end = line.find('"', i + 1);
            if (end == std::string::npos) throw Failure(2, "unclosed quote");
            w = line.substr(i + 1, end - i - 1);
            i = end + 1;
        } else {
            while (i < line.size() && !std::isspace(static_cast<unsigned char>(line[i]))) w += line[i++];
        }
        words.push_back(w);
    }
    return words;
}

float Number(const std::string& word) {
    const std::optional<float> v = Engine::ParseFloat(word);
    // Infinity and NaN are refused here, so neither can become a pointer position or the length of
    // a wait.
    if (!v || !std::isfinite(*v)) throw Failure(2, "\"" + word + "\" is not a number");
    return *v;
}

int Whole(const std::string& word) {
    int v = 0;
    auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), v);
    // from_chars stops at the first character it cannot use, so "12x" would pass as 12 without the
    // check on the end. Values too large for an int are refused through ec.
    if (ec != std::errc() || end != word.data() + word.size())
        throw Failure(2, "\"" + word + "\" is not a whole number");
    return v;
}

void Arity(const std::vector<std::string>& w, size_t n) {
    // The command itself is w[0], hence one word more than its arguments.
    if (w.size() != n + 1) throw Failure(2, w[0] + " takes " + std::to_string(n) + " argument" + (n == 1 ? "" : "s"));
}

}  // namespace

Engine::Vec2 CanvasToScreen(Engine::Vec2 p) {
    const Engine::Vec2 ref = Engine::Canvas::kReferenceResolution;
    const float w = float(Engine::Screen::width()), h = float(Engine::Screen::height());
    // The smaller ratio makes the whole reference canvas fit, and the leftover is split evenly on
    // both sides. On a 1000 x 640 screen the scale is min(1.39, 0.5) = 0.5 and the side margin
    // (1000 - 360) / 2 = 320, so canvas point (100, 200) lands at (370, 100).
    const float s = std::min(w / ref.x, h / ref.y);
    return {(w - ref.x * s) / 2 + p.x * s, (h - ref.y * s) / 2 + p.y * s};
}

nlohmann::ordered_json StateDump() {
    nlohmann::ordered_json dump;
    dump["frame"] = Engine::Time::frameCount();
    dump["scene"] = Engine::SceneManager::activeSceneName();
    dump["durable_writes"] = Engine::DurableFile::WriteCount();
    // Stays null when no root object carries a message box, so the member is present in every
    // dump; with several boxes the last root wins.
    nlohmann::ordered_json box = nullptr;
    for (Engine::GameObject* root : Engine::World::Get().rootObjects())
        if (auto* c = root->GetComponent<Common::UI::MessageBoxController>();
            c && !root->destroyPending() && c->TextMessage)
            box = c->TextMessage->text();
    dump["message_box"] = box;
    // The game's sections share the top level with the members above, so a section named like one
    // of them would replace its value.
    GameHooks::FillDump(dump);
    nlohmann::ordered_json prefs = nlohmann::ordered_json::object();
    for (auto& [key, value] : Engine::PlayerPrefs::Snapshot())
        std::visit([&prefs, &key = key](auto& v) { prefs[key] = v; }, value);
    // Dumps end up in logs and bug reports: say whether there is a login token, never what it is.
    if (auto token = prefs.find("token");
        token != prefs.end() && token->is_string() && !token->get_ref<const std::string&>().empty())
        *token = "(hidden)";
    dump["preferences"] = prefs;
    return dump;
}

namespace {

// One pass over a script. The host is held by reference and must outlive the runner. mLine is the
// 1-based line being run, which dumps print and a restart counts on from; mStatus matters only
// once Execute has returned false.
class Runner {
public:
    Runner(const ScriptHost& host, const std::filesystem::path& script) : mHost(host), mScript(script) {}

    // Returns the exit status; `relaunched` is set when the rest ran in another process.
    int Run(const std::vector<std::string>& lines, int firstLine) {
        if (mHost.start) mHost.start();
        Frames(1);  // the first frame shows the scene before any input, as on a device
        for (size_t n = size_t(std::max(1, firstLine)); n <= lines.size(); ++n) {
            mLine = int(n);
            try {
                if (!Execute(lines[n - 1])) return mStatus;
            } catch (const Failure& f) {
                // Dumps already printed come out before the error when both streams go to the same
                // place.
                std::cout.flush();
                std::cerr << "atelier: " << mScript.string() << ":" << n << ": " << f.what() << "\n";
                return f.status;
            }
            // The waiting loops stop quietly on a quit, so this is where it ends the script, with
            // the game's own exit code and the remaining lines left unrun.
            if (Engine::Application::quitRequested()) return Engine::Application::exitCode();
        }
        return 0;
    }

private:
    void Frames(int n) {
        for (int i = 0; i < n && !Engine::Application::quitRequested(); ++i) Engine::Frame::Tick();
    }

    // Looks the cell up at the moment of the command. Both ends of a drag are resolved before the
    // finger goes down, so a bad second cell fails without leaving a press behind.
    Engine::Vec2 Cell(const std::string& xs, const std::string& ys) {
        if (!GameHooks::HasCellToCanvasPoint()) throw Failure(2, "board cells are not available here");
        const int x = Whole(xs), y = Whole(ys);
        auto p = GameHooks::CellToCanvas(x, y);
        if (!p) throw Failure(2, "no board cell (" + xs + ", " + ys + ")");
        return CanvasToScreen(*p);
    }

    void Tap(Engine::Vec2 at) {
        Engine::Input::SimulatePointerDown(at, kTouch);
        // Gives the press a frame of its own before the lift.
        Frames(1);
        Engine::Input::SimulatePointerUp(at, kTouch);
        Frames(1);
    }

    void Drag(Engine::Vec2 from, Engine::Vec2 to) {
        Engine::Input::SimulatePointerDown(from, kTouch);
        Frames(1);
        for (int i = 1; i <= kDragSteps; ++i) {
            // Moves in even steps that end exactly on the target: from x = 100 to 180 the finger
            // visits 110, 120 and so on up to 180, so the lift happens where the last move left
            // it.
            Engine::Input::SimulatePointerMove(from + (to - from) * (float(i) / kDragSteps), kTouch);
            Frames(1);
        }
        Engine::Input::SimulatePointerUp(to, kTouch);
        Frames(1);
    }

    Engine::GameObject* Find(const std::string& path) {
        Engine::GameObject* go = Engine::World::Get().Find(path);
        // An object already marked for destruction counts as gone, even if the lookup still
        // returns it.
        if (!go || !go->IsAlive() || go->destroyPending()) throw Failure(2, "no object at " + path);
        return go;
    }

    void Press(const std::string& path) {
        Engine::GameObject* go = Find(path);
        if (!go->activeInHierarchy()) throw Failure(2, path + " is hidden");
        auto* rt = go->GetComponent<Engine::RectTransform>();
        if (!rt) throw Failure(2, path + " is not an interface object");
        const Engine::Vec2 at = rt->screenRect().center();
        // A player cannot tap what they cannot see: scripts scroll to it first.
        if (Engine::GameObject* mask = Engine::RectMask::HiddenBy(go, at))
            throw Failure(2, path + " is clipped by " + mask->path());
        // Points exactly on the edge still count as on screen.
        if (at.x < 0 || at.y < 0 || at.x > float(Engine::Screen::width()) || at.y > float(Engine::Screen::height()))
            throw Failure(2, path + " is off screen");
        // The topmost target must be the object or something inside it, such as the label of a
        // button. A hit on anything else, its own parent included, means the tap would go
        // elsewhere.
        Engine::GameObject* hit = Engine::EventSystem::current().Raycast(at);
        if (!hit || (hit != go && !hit->IsChildOf(go)))
            throw Failure(2, path + " is covered by " + (hit ? hit->path() : std::string("nothing that takes taps")));
        Tap(at);
    }

    // A finger drag across the view at `path`, from its middle, held still before lifting so the
    // content stops where the finger does.
    void Scroll(const std::string& path, Engine::Vec2 by) {
        Engine::GameObject* go = Find(path);
        if (!go->activeInHierarchy()) throw Failure(2, path + " is hidden");
        if (!go->GetComponent<Engine::ScrollView>()) throw Failure(2, path + " does not scroll");
        const Engine::Vec2 from = go->GetComponent<Engine::RectTransform>()->screenRect().center();
        // `by` is a distance, not a point: subtracting the converted origin cancels the margins
        // and leaves only the scale. With scale 0.5 and a side margin of 320, (0, 200) becomes
        // (320, 100) - (320, 0) = (0, 100).
        const Engine::Vec2 to = from + (CanvasToScreen(by) - CanvasToScreen({0, 0}));
        Engine::Input::SimulatePointerDown(from, kTouch);
        Frames(1);
        for (int i = 1; i <= kDragSteps; ++i) {
            Engine::Input::SimulatePointerMove(from + (to - from) * (float(i) / kDragSteps), kTouch);
            Frames(1);
        }
        WaitSeconds(kScrollHold);
        Engine::Input::SimulatePointerUp(to, kTouch);
        Frames(1);
    }

    void Expect(const std::string& path, const std::string& want) {
        Engine::GameObject* go = Find(path);
        auto* text = go->GetComponent<Engine::Text>();
        if (!text) text = go->GetComponentInChildren<Engine::Text>(true);
        // No text component at all is a mistake in the script (2); a text that exists but is
        // hidden or different is a failed expectation (1).
        if (!text) throw Failure(2, path + " shows no text");
        if (!text->gameObject()->activeInHierarchy() || !text->enabled())
            throw Failure(1, "expected " + path + " to show \"" + want + "\", but it is hidden");
        if (text->text() != want)
            throw Failure(1, "expected " + path + " to show \"" + want + "\", it shows \"" + text->text() + "\"");
    }

    void Dump() {
        nlohmann::ordered_json dump;
        // Set first because ordered_json keeps insertion order: the line number leads the output,
        // and update() appends the state after it.
        dump["line"] = mLine;
        dump.update(StateDump());
        // Indent -1 keeps the dump on one line, `true` escapes non-ASCII characters, and the
        // replace handler substitutes invalid UTF-8 where the default would throw.
        std::cout << dump.dump(-1, ' ', true, nlohmann::ordered_json::error_handler_t::replace) << "\n";
        std::cout.flush();
    }

    // Stepped time moves on every frame; a game that stopped time would never get to `seconds`.
    static long long FrameBound(float seconds) {
        // The floor keeps a zero step from dividing by zero. The bound is four times the frames
        // needed plus 600: at a step of 1/64 s, 2 s needs 128 frames and may take 1112.
        const double step = std::max(Engine::Clock::step(), 1e-4);
        return (long long)(double(seconds) / step) * 4 + 600;
    }

    void WaitSeconds(float seconds) {
        if (seconds < 0) throw Failure(2, "a wait cannot be negative");
        const double end = Engine::Time::timeAsDouble() + double(seconds);
        const long long limit = FrameBound(seconds);
        // The tolerance absorbs rounding in the summed steps, which could otherwise cost one more
        // frame. A wait of 0 runs no frame.
        for (long long i = 0; Engine::Time::timeAsDouble() < end - 1e-9; ++i) {
            if (i >= limit) throw Failure(2, "game time does not move (is the time scale 0?)");
            if (Engine::Application::quitRequested()) return;
            Engine::Frame::Tick();
        }
    }

    // Scenes often wait on real work (the login talks to a server in real time while game time races
    // ahead), so the bound is real time; a scene that has not come by then fails like an expectation.
    // A scene is built at the end of a frame: one more frame starts it and shows it before any input.
    void WaitScene(const std::string& name, float seconds) {
        if (seconds < 0) throw Failure(2, "a wait cannot be negative");
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<float>(seconds);
        // The name is tested before the clock, so a scene that is already active passes even with
        // 0 seconds. A quit during the wait is reported as status 1, not as the game's exit code.
        while (Engine::SceneManager::activeSceneName() != name) {
            if (std::chrono::steady_clock::now() >= end || Engine::Application::quitRequested()) {
                std::ostringstream why;
                why << "the scene is still \"" << Engine::SceneManager::activeSceneName() << "\", not \"" << name
                    << "\", after " << seconds << " s";
                throw Failure(1, why.str());
            }
            Engine::Frame::Tick();
        }
        Frames(1);
    }

    int Relaunch() {
        if (!mHost.relaunchCommand) throw Failure(2, "restart is not available here");
        // Built before the shutdown, while the game whose options and data path it may read is
        // still up.
        const auto command = mHost.relaunchCommand();
        if (mHost.shutdown) mHost.shutdown();
        // Nothing buffered here may appear after the output of the new process.
        std::cout.flush();
        std::cerr.flush();
        std::vector<std::string> env;
        const std::string prefix = std::string(kResumeLineVariable) + "=";
        // Drops an inherited resume line, so the one added below is the only one the new process
        // sees. The "=" in the prefix spares variables whose names merely start the same way.
        for (char** e = environ; e && *e; ++e)
            if (std::string(*e).rfind(prefix, 0) != 0) env.emplace_back(*e);
        env.push_back(prefix + std::to_string(mLine + 1));
        // These arrays point into the strings of `command` and `env`, so neither may change from
        // here until the spawn. Both must end with a null pointer.
        std::vector<char*> argv, envp;
        for (auto& a : command) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        for (auto& e : env) envp.push_back(e.data());
        envp.push_back(nullptr);
        pid_t pid = 0;
        // posix_spawn returns the error number rather than setting errno.
        if (int err = posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), envp.data()); err != 0)
            throw Failure(2, "restart: cannot start " + command[0] + ": " + std::strerror(err));
        int status = 0;
        // A signal handled in this process can interrupt the wait; only that case is retried.
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
        // The new process wrote the store: read it again rather than write ours over it.
        Engine::PlayerPrefs::Reload();
        // With several restarts each process waits for its successor, so the last one's status
        // travels back to the first. A successor killed by a signal, as kill-at-write does, gives
        // 2.
        if (WIFEXITED(status)) return WEXITSTATUS(status);
        std::cerr << "atelier: " << mScript.string() << ":" << mLine << ": the relaunched game ended by signal "
                  << (WIFSIGNALED(status) ? WTERMSIG(status) : 0) << "\n";
        return 2;
    }

    // False when the run is over (mStatus holds the status).
    bool Execute(const std::string& raw) {
        // Spaces and tabs may stand before a '#', so comments can be indented.
        const size_t first = raw.find_first_not_of(" \t");
        if (first == std::string::npos || raw[first] == '#') return true;
        std::string rest;
        const auto w = Words(raw, &rest);
        const std::string& cmd = w[0];
        if (cmd == "tap") {
            Arity(w, 2);
            Tap(Cell(w[1], w[2]));
        } else if (cmd == "drag") {
            Arity(w, 4);
            Drag(Cell(w[1], w[2]), Cell(w[3], w[4]));
        } else if (cmd == "tap-at") {
            Arity(w, 2);
            Tap(CanvasToScreen({Number(w[1]), Number(w[2])}));
        } else if (cmd == "drag-at") {
            Arity(w, 4);
            Drag(CanvasToScreen({Number(w[1]), Number(w[2])}), CanvasToScreen({Number(w[3]), Number(w[4])}));
        } else if (cmd == "press") {
            Arity(w, 1);
            Press(w[1]);
        } else if (cmd == "scroll") {
            Arity(w, 3);
            Scroll(w[1], {Number(w[2]), Number(w[3])});
        } else if (cmd == "wait-frames") {
            Arity(w, 1);
            const int n = Whole(w[1]);
            if (n < 0) throw Failure(2, "a wait cannot be negative");
            Frames(n);
        } else if (cmd == "wait-seconds") {
            Arity(w, 1);
            WaitSeconds(Number(w[1]));
        } else if (cmd == "wait-scene") {
            if (w.size() != 2 && w.size() != 3) throw Failure(2, "wait-scene takes a scene name and at most seconds");
            WaitScene(w[1], w.size() == 3 ? Number(w[2]) : kDefaultSceneWait);
        } else if (cmd == "restart") {
            Arity(w, 0);
            // The lines after this one belong to the new process, so the loop here has to stop.
            mStatus = Relaunch();
            return false;
        } else if (cmd == "dump") {
            Arity(w, 0);
            Dump();
        } else if (cmd == "screenshot") {
            Arity(w, 1);
            // A missing screenshot is only noted on stdout and the script goes on.
            if (!SaveScreenshot(w[1])) std::cout << "screenshot " << w[1] << ": not available\n" << std::flush;
        } else if (cmd == "seed") {
            Arity(w, 1);
            Engine::Random::InitState(uint64_t(Whole(w[1])));
        } else if (cmd == "kill-at-write") {
            Arity(w, 1);
            const int n = Whole(w[1]);
            // Checked before the conversion to unsigned, where -1 would turn into a huge count.
            if (n < 1) throw Failure(2, "kill-at-write counts from 1");
            Engine::DurableFile::KillAtWrite(uint64_t(n));
        } else if (cmd == "expect") {
            if (w.size() < 3) throw Failure(2, "expect takes a path and a text");
            // With exactly three words the text comes from the parsed word, its quotes removed;
            // with more, from the raw remainder. So both "Two words" in quotes and a bare Two
            // words expect the same text.
            std::string want = w.size() == 3 ? w[2] : rest;
            Expect(w[1], want);
        } else {
            throw Failure(2, "unknown command \"" + cmd + "\"");
        }
        return true;
    }

    const ScriptHost& mHost;
    std::filesystem::path mScript;
    int mLine = 0;
    int mStatus = 0;
};

std::optional<std::vector<std::string>> ReadLines(const std::filesystem::path& script) {
    std::ifstream in(script, std::ios::binary);
    if (!in) return std::nullopt;
    std::vector<std::string> lines;
    std::string line;
    while (std::getline(in, line)) {
        // Scripts saved with Windows line endings would otherwise carry a '\r' into the last word
        // or an expected text.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

}  // namespace

// Reads the variable and removes it whatever it held, so it counts once: a second call gives 1, as
// do a missing, unreadable or zero value.
int TakeResumeLine() {
    const char* v = std::getenv(kResumeLineVariable);
    int line = 1;
    if (v && *v) {
        auto [end, ec] = std::from_chars(v, v + std::strlen(v), line);
        if (ec != std::errc() || line < 1) line = 1;
    }
    ::unsetenv(kResumeLineVariable);
    return line;
}

int RunScriptWith(const std::filesystem::path& script, const ScriptHost& host, int firstLine) {
    auto lines = ReadLines(script);
    // An unreadable script fails before the host starts the game.
    if (!lines) {
        std::cerr << "atelier: cannot read the script " << script.string() << "\n";
        return 2;
    }
    Runner runner(host, script);
    return runner.Run(*lines, firstLine);
}

int RunScript(const std::filesystem::path& script) {
    ScriptHost host;
    host.start = [] { GameApp::Start(); };
    host.shutdown = [] { GameApp::Shutdown(); };
    // Captures the path by value, since the function is called later, from within a restart.
    host.relaunchCommand = [script] {
        const LaunchOptions& o = GameApp::options();
        std::error_code ec;
        // Names the running binary itself, whatever the working directory or the way it was
        // started; the executable from the launch options is the fallback.
        auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
        std::vector<std::string> cmd = {ec ? o.executable : self.string(),
                                        "--headless",
                                        "--script",
                                        std::filesystem::absolute(script, ec).string(),
                                        "--data-dir",
                                        Engine::Application::persistentDataPath().string()};
        // Paths are made absolute so that they do not depend on the directory the new process
        // resolves them from. Options that were not given are left out, so the new process treats
        // them as unset too.
        if (!o.settingsFile.empty())
            cmd.insert(cmd.end(), {"--settings", std::filesystem::absolute(o.settingsFile, ec).string()});
        if (!o.resourcesDir.empty())
            cmd.insert(cmd.end(), {"--resources", std::filesystem::absolute(o.resourcesDir, ec).string()});
        if (o.language) cmd.insert(cmd.end(), {"--language", *o.language});
        return cmd;
    };
    // A relaunched process comes through here as well, which is how it picks up the line left for
    // it.
    return RunScriptWith(script, host, TakeResumeLine());
}

}  // namespace App::Automation
