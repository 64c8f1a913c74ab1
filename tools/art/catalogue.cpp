/*
 * Turns the game's JSON files into plain structs that drawing code can walk: elements grouped into
 * chains, generators, and clothing numbered within its part. ReadJson loads a file or records a
 * problem, and Get reads one field with a fallback, so a bad file or value leaves a gap instead of
 * ending the run. The spreader list has to be read before the chains are built, because a
 * generator must not start a chain. Results follow file order, and for clothing that order also
 * sets the variant.
 */
#include "tools/art/catalogue.h"

#include <fstream>
#include <set>
#include <sstream>

#include <nlohmann/json.hpp>

namespace Art {
namespace {

using nlohmann::json;

// Leaves `out` as it was on failure. ReadCatalogue reuses one `j` for its files, so it must test
// the result before looking inside.
bool ReadJson(const std::filesystem::path& file, json& out, std::vector<std::string>& problems) {
    std::ifstream in(file);
    if (!in) {
        problems.push_back("missing " + file.string());
        return false;
    }
    try {
        std::stringstream ss;
        ss << in.rdbuf();
        out = json::parse(ss.str());
        return true;
    } catch (const json::exception& e) {
        problems.push_back("unreadable " + file.string() + ": " + e.what());
        return false;
    }
}

// A missing, null or wrongly typed field gives the fallback. String callers spell out T, since a
// literal would otherwise deduce a char pointer.
template <class T>
T Get(const json& j, const char* key, T fallback) {
    auto it = j.find(key);
    if (it == j.end() || it->is_null()) return fallback;
    try {
        return it->get<T>();
    } catch (const json::exception&) {
        return fallback;
    }
}

}  // namespace

Catalogue ReadCatalogue(const std::filesystem::path& resources) {
    Catalogue cat;
    std::map<int, ElementEntry> elements;
    std::vector<int> order;
    json j;
    if (ReadJson(resources / "Configs" / "configs.json", j, cat.problems) && j.contains("elements") &&
        j["elements"].is_array()) {
        for (auto& e : j["elements"]) {
            if (!e.is_object()) continue;
            ElementEntry entry{Get(e, "id", 0), Get(e, "next", -1), Get(e, "level", 0), Get<std::string>(e, "name", ""),
                               Get<std::string>(e, "res", "")};
            // A repeated id keeps its first place in the order but takes the data of its last
            // entry.
            if (!elements.count(entry.id)) order.push_back(entry.id);
            elements[entry.id] = entry;
        }
    }

    std::set<int> spreaders;  // generator ids
    std::vector<int> spreaderOrder;
    if (ReadJson(resources / "Configs" / "spreader.json", j, cat.problems) && j.contains("spreaders") &&
        j["spreaders"].is_array()) {
        for (auto& s : j["spreaders"]) {
            if (!s.is_object()) continue;
            const int id = Get(s, "id", 0);
            if (spreaders.insert(id).second) spreaderOrder.push_back(id);
        }
    }

    // Ids that some `next` points to; such an element is not the start of a chain.
    std::set<int> targets;
    for (auto& [id, e] : elements)
        if (e.next != -1) targets.insert(e.next);
    std::set<int> placed;
    for (int id : order) {
        if (spreaders.count(id) || targets.count(id) || placed.count(id)) continue;
        Chain chain;
        // Links 1 to 2 to 3 to -1 give one chain of three. `placed` stops the walk at an element
        // already taken: if 1 and 2 both lead to 3, the first chain gets 3 and the second holds 2
        // alone.
        for (int cur = id; cur != -1 && elements.count(cur) && !placed.count(cur); cur = elements[cur].next) {
            placed.insert(cur);
            chain.elements.push_back(elements[cur]);
        }
        cat.chains.push_back(std::move(chain));
    }
    // Whatever is left sits in a loop of `next` links: drawn as chains of one so it still has a picture.
    for (int id : order) {
        if (spreaders.count(id) || placed.count(id)) continue;
        cat.problems.push_back("element " + std::to_string(id) + " is not reached from the start of any chain");
        placed.insert(id);
        Chain chain;
        chain.elements.push_back(elements[id]);
        cat.chains.push_back(std::move(chain));
    }

    // A spreader id without an element entry yields no generator.
    for (int id : spreaderOrder)
        if (elements.count(id)) cat.generators.push_back({elements[id]});

    if (ReadJson(resources / "Configs" / "configs_makeover.json", j, cat.problems) && j.contains("makeover") &&
        j["makeover"].is_array()) {
        std::map<std::string, int> perPart;
        for (auto& m : j["makeover"]) {
            if (!m.is_object()) continue;
            ClothingEntry c{Get(m, "id", 0),
                            Get<std::string>(m, "name", ""),
                            Get<std::string>(m, "type", ""),
                            Get<std::string>(m, "path", ""),
                            Get<std::string>(m, "icon", ""),
                            0};
            // Counted per type in file order: hair, up, hair get 0, 0, 1.
            c.variant = perPart[c.type]++;
            cat.clothing.push_back(std::move(c));
        }
    }
    return cat;
}

PictureBook ReadPictureBook(const std::filesystem::path& file, std::vector<std::string>& problems) {
    PictureBook book;
    json j;
    if (!ReadJson(file, j, problems)) return book;
    for (auto [key, into] : {std::pair{"pictures", &book.pictures}, std::pair{"badges", &book.badges}})
        if (j.contains(key) && j[key].is_object())
            for (auto& [name, emoji] : j[key].items())
                if (emoji.is_string()) (*into)[name] = emoji.get<std::string>();
    return book;
}

}  // namespace Art
