#pragma once
// What the art is drawn for: the game's JSON catalogues, read as they stand in resources/Configs,
// so a new element or clothing item gets its picture on the next generator run.
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace Art {

struct ElementEntry {
    int id = 0;
    int next = -1;
    int level = 0;
    std::string name;
    std::string res;
};

struct Chain {
    std::vector<ElementEntry> elements;  // lowest level first
};

struct Generator {
    ElementEntry element;
};

struct ClothingEntry {
    int id = 0;
    std::string name;
    std::string type;  // "hair", "up", "down", "shoes"
    std::string path;
    std::string icon;
    int variant = 0;  // its place among the items of its part
};

struct Catalogue {
    std::vector<Chain> chains;
    std::vector<Generator> generators;
    std::vector<ClothingEntry> clothing;
    std::vector<std::string> problems;  // missing or unreadable catalogues, loops in chains
};

// Which emoji shows each picture name (an element's `res`, a clothing item's `icon`), and the
// badge each generator wears: tools/art/pictures.json.
struct PictureBook {
    std::map<std::string, std::string> pictures;
    std::map<std::string, std::string> badges;
};
PictureBook ReadPictureBook(const std::filesystem::path& file, std::vector<std::string>& problems);

// Reads Configs/configs.json, Configs/spreader.json and Configs/configs_makeover.json under `resources`.
// Missing files leave their part empty (and say so in `problems`).
Catalogue ReadCatalogue(const std::filesystem::path& resources);

}  // namespace Art
