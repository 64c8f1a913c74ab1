#pragma once
// The packaged orders ("Configs/orders"): what each order asks for and pays, from which level it
// may appear and how often, and the stars each level needs with what reaching it unlocks. A fixed
// opening (the first orders and what follows each) leads a new player to her first garments.
#include <string>
#include <vector>

#include "engine/core/expected.h"

struct OrderReward {
    int energy = 0;
    int stars = 0;
    int item = 0;  // an element dropped on the board: a generator or a high-level item; 0 for none
};

struct OrderConfig {
    int id = 0;
    std::vector<int> items;  // one to three catalogue ids; an id listed twice asks for two
    OrderReward reward;
    int level = 1;  // the player level from which it may be drawn
    int weight = 1;
    int then = 0;  // the order that takes this one's place once delivered, instead of a draw; 0 for a draw
};

struct LevelConfig {
    int level = 1;
    int stars = 0;           // stars needed to leave this level for the next
    int unlock = 0;          // an element (usually a generator) placed on the board on reaching this level; 0 for none
    std::vector<int> items;  // reward elements placed on the board with it
};

struct OrderCatalogue {
    std::vector<LevelConfig> levels;  // ascending by level
    std::vector<OrderConfig> orders;
    std::vector<int> opening;  // the orders a fresh start shows, in slot order, before any draw
    // Entries left out because they do not read, each named with its index and why ("orders[3] ...").
    std::vector<std::string> skipped;
};

// Reads the text: the catalogue without the entries that do not read (listed in `skipped`), or why
// the text as a whole does not read (not JSON, not an object, a list that is not a list).
Engine::Expected<OrderCatalogue> ReadOrderCatalogue(const std::string& text);
