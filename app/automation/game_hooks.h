#pragma once
// What the game tells the automation driver: where a board cell is, and its own parts of a dump.
// The game fills these in when its scenes are registered; the driver works without them (board
// cell commands then stop the script with a clear line).
#include <functional>
#include <optional>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "engine/core/math.h"

namespace App::Automation {

class GameHooks {
public:
    // A board cell's centre in canvas units (the 720 x 1280 reference canvas, origin at its
    // lower-left corner); none for a cell off the board or while no board is shown.
    using CellToCanvasPoint = std::function<std::optional<Engine::Vec2>(int x, int y)>;
    static void SetCellToCanvasPoint(CellToCanvasPoint fn);
    static bool HasCellToCanvasPoint();
    static std::optional<Engine::Vec2> CellToCanvas(int x, int y);

    // A named member of every dump ("board", "energy", "wardrobe", "outfit"); setting a name again
    // replaces it. Sections appear in the order they were first added.
    using DumpSection = std::function<nlohmann::ordered_json()>;
    static void SetDumpSection(const std::string& name, DumpSection fn);
    static void RemoveDumpSection(const std::string& name);
    // Adds every section's current value to `dump`.
    static void FillDump(nlohmann::ordered_json& dump);

    static void Clear();
};

}  // namespace App::Automation
