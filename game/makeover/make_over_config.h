#pragma once
// The clothing catalogue and the saved wardrobe and outfit.
#include <map>
#include <string>
#include <vector>

#include "engine/core/expected.h"

struct MakeOverConfig {
    std::string name;
    int id = 0;        // equals the element id that unlocks it
    std::string type;  // "hair", "up", "down" or "shoes"
    std::string path;  // below the character's root, '/'-separated
    std::string icon;
};

struct MakeOverConfigs {
    std::vector<MakeOverConfig> makeover;
};

struct MakeOverData {
    std::map<std::string, int> show;  // rebuilt from showForJson, never written
    std::vector<int> wardrobe;
    std::vector<int> showForJson;  // hair, up, down, shoes
};

Engine::Expected<MakeOverConfigs> ReadMakeOverConfigs(const std::string& text);
// Reads `wardrobe` and `showForJson`; `show` is left to the caller.
Engine::Expected<MakeOverData> ReadMakeOverData(const std::string& text);
// Compact: {"wardrobe":[...],"showForJson":[...]}
std::string WriteMakeOverData(const MakeOverData& data);
