#pragma once
// The clothing catalogue and the saved wardrobe and outfit.
#include <map>
#include <string>
#include <vector>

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

bool ReadMakeOverConfigs(const std::string& text, MakeOverConfigs& out, std::string& error);
// Reads `wardrobe` and `showForJson`; `show` is left to the caller.
bool ReadMakeOverData(const std::string& text, MakeOverData& out, std::string& error);
// Compact: {"wardrobe":[...],"showForJson":[...]}
std::string WriteMakeOverData(const MakeOverData& data);
