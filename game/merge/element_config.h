#pragma once
// The element catalogue and the placed board, as records that map one to one onto their JSON.
#include <memory>
#include <string>
#include <vector>

#include "game/merge/cell_pos.h"

struct ElementConfig {
    std::string name;
    int id = 0;
    int type = 0;
    int next = -1;  // what two of these merge into; -1 ends a chain
    std::string info;
    std::string res;
    int level = 0;
};

struct Configs {
    std::vector<ElementConfig> elements;
};

// One placed element. The configuration is shared with the catalogue, which never changes.
struct ElementData {
    const ElementConfig* config = nullptr;
    CellPos pos;
};
using ElementDataPtr = std::shared_ptr<ElementData>;

struct ElementJson {
    CellPos pos;
    int id = 0;
};

struct ElementJsonArray {
    std::vector<ElementJson> elements;
};
