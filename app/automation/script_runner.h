#pragma once
// Drives the game from a script of synthetic input (headless). One command per line; blank lines
// and lines starting with '#' are skipped.
//   tap X Y               tap a board cell
//   drag X1 Y1 X2 Y2      drag from one board cell to another
//   tap-at X Y            tap a point in canvas units (720 x 1280, origin lower-left)
//   drag-at X1 Y1 X2 Y2   drag between points in canvas units
//   press PATH            tap the middle of the object at a '/' scene path; refused (status 2) when
//                         its middle is off screen, clipped by a scroll view or covered
//   scroll PATH DX DY     drag the scroll view at PATH from its middle by DX, DY canvas units (y up:
//                         a positive DY brings up what lies below), then lift the finger
//   wait-frames N         run N frames
//   wait-seconds S        run frames until S seconds of game time have passed
//   wait-scene NAME [S]   run frames until NAME is the active scene, then one more; fails
//                         (status 1) after S seconds of real time (default 60)
//   restart               end this process's game and go on in a new process on the same data
//   dump                  print the state as one line of JSON (with the durable writes so far)
//   screenshot FILE       save the last drawn frame as PNG
//   expect PATH TEXT      the text shown at PATH must be TEXT (the rest of the line, or "quoted")
//   seed N                seed the game's random draws (drops, orders), so a run can be repeated
//   kill-at-write N       test builds: the process stops with SIGKILL inside its Nth durable write
//                         from here (the kill tests); other builds ignore it
// Paths and texts may be written in double quotes when they hold spaces.
#include <filesystem>
#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/core/math.h"

namespace App::Automation {

// The state a dump prints: frame, scene, the message box's text, the game's sections (board,
// energy, wardrobe, outfit) and the preferences, the login token hidden.
nlohmann::ordered_json StateDump();
// Canvas units of the reference canvas (720 x 1280, origin lower-left) to screen pixels, as a
// fitted root canvas places them.
Engine::Vec2 CanvasToScreen(Engine::Vec2 p);

// Exit status: 0 done, 1 an expectation failed, 2 a bad line or a missing object.
int RunScript(const std::filesystem::path& script);

struct ScriptHost {
    // Builds the first scene of a fresh process.
    std::function<void()> start;
    // Ends the game of this process before a relaunch (saves, closes).
    std::function<void()> shutdown;
    // The command line of a new process that runs the same script on the same data.
    std::function<std::vector<std::string>()> relaunchCommand;
};

// Runs `script` from line `firstLine` (1-based). The environment variable named by
// kResumeLineVariable tells a relaunched process where to go on.
int RunScriptWith(const std::filesystem::path& script, const ScriptHost& host, int firstLine = 1);
inline constexpr const char* kResumeLineVariable = "ATELIER_SCRIPT_RESUME_LINE";
// The line to start at in this process (1 unless it was relaunched), clearing the variable.
int TakeResumeLine();

}  // namespace App::Automation
