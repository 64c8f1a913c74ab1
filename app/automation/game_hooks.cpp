/*
 * Keeps the callbacks through which the game answers the automation driver, in one state object
 * held in the engine's context. Registering only stores a function: cell positions and dump
 * members are worked out when a script or the page asks, so they show the game at that moment.
 */
#include "app/automation/game_hooks.h"

#include <nlohmann/json.hpp>
#include <utility>
#include <vector>

#include "engine/core/context.h"

namespace App::Automation {

namespace {
struct Hooks {
    GameHooks::CellToCanvasPoint cell;
    std::vector<std::pair<std::string, GameHooks::DumpSection>> sections;
};
ATELIER_CONTEXT_STATE(Hooks, AutomationHooks);
Hooks& H() { return Engine::Context::Get<Hooks>(); }
}  // namespace

void GameHooks::SetCellToCanvasPoint(CellToCanvasPoint fn) { H().cell = std::move(fn); }
bool GameHooks::HasCellToCanvasPoint() { return bool(H().cell); }
std::optional<Engine::Vec2> GameHooks::CellToCanvas(int x, int y) {
    if (!H().cell) return std::nullopt;
    return H().cell(x, y);
}

void GameHooks::SetDumpSection(const std::string& name, DumpSection fn) {
    for (auto& [n, f] : H().sections)
        if (n == name) {
            f = std::move(fn);
            return;
        }
    H().sections.emplace_back(name, std::move(fn));
}

void GameHooks::RemoveDumpSection(const std::string& name) {
    std::erase_if(H().sections, [&](auto& s) { return s.first == name; });
}

void GameHooks::FillDump(nlohmann::ordered_json& dump) {
    // Growing the stored list cannot move the function being run here; a section added during a
    // dump first appears in the next one.
    auto sections = H().sections;  // a section may register others
    for (auto& [name, fn] : sections)
        if (fn) dump[name] = fn();
}

void GameHooks::Clear() { H() = Hooks{}; }

}  // namespace App::Automation
