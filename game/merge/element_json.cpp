/*
 * Converts between JSON text and the records of the catalogue, the board and the generators. Each
 * reader gives ReadDocument a function that fills the result member by member, handing the path
 * `where` down so that an error can name the place. The writer builds its text by hand, and the
 * shape must stay the one ReadElementJsonArray reads, because the saved board makes that round
 * trip.
 */
#include "game/merge/element_json.h"

#include <charconv>

#include "game/shared/json_fields.h"

using GameJson::Json;

namespace {

CellPos ReadCellPos(const Json& value, const std::string& where) {
    GameJson::ExpectObject(value, where);
    CellPos pos;
    GameJson::ReadInt(value, "x", pos.x, where);
    GameJson::ReadInt(value, "y", pos.y, where);
    return pos;
}

}  // namespace

Engine::Expected<Configs> ReadConfigs(const std::string& text) {
    return GameJson::ReadDocument<Configs>(text, [](const Json& root, Configs& result) {
        GameJson::ForEachObject(root, "elements", "", [&](const Json& e, const std::string& where) {
            ElementConfig c;
            GameJson::ReadString(e, "name", c.name, where);
            GameJson::ReadInt(e, "id", c.id, where);
            GameJson::ReadInt(e, "type", c.type, where);
            GameJson::ReadInt(e, "next", c.next, where);
            GameJson::ReadString(e, "info", c.info, where);
            GameJson::ReadString(e, "res", c.res, where);
            GameJson::ReadInt(e, "level", c.level, where);
            // Records keep the order of the text, and repeated ids are not filtered here.
            result.elements.push_back(std::move(c));
        });
    });
}

Engine::Expected<ElementJsonArray> ReadElementJsonArray(const std::string& text) {
    return GameJson::ReadDocument<ElementJsonArray>(text, [](const Json& root, ElementJsonArray& result) {
        GameJson::ForEachObject(root, "elements", "", [&](const Json& e, const std::string& where) {
            ElementJson entry;
            // An entry for which no "pos" is found keeps the default cell (0, 0).
            if (const Json* pos = GameJson::Member(e, "pos")) entry.pos = ReadCellPos(*pos, where + ".pos");
            GameJson::ReadInt(e, "id", entry.id, where);
            result.elements.push_back(entry);
        });
    });
}

Engine::Expected<SpreaderJsonArray> ReadSpreaderJsonArray(const std::string& text) {
    return GameJson::ReadDocument<SpreaderJsonArray>(text, [](const Json& root, SpreaderJsonArray& result) {
        GameJson::ForEachObject(root, "spreaders", "", [&](const Json& s, const std::string& where) {
            SpreaderConfig config;
            GameJson::ReadInt(s, "id", config.id, where);
            // The generator's own path goes in as the parent, so `at` describes a weight inside
            // that generator.
            GameJson::ForEachObject(s, "weights", where, [&](const Json& w, const std::string& at) {
                SpreaderWeight weight;
                GameJson::ReadInt(w, "id", weight.id, at);
                GameJson::ReadInt(w, "weight", weight.weight, at);
                config.weights.push_back(weight);
            });
            result.spreaders.push_back(std::move(config));
        });
    });
}

std::string WriteElementJsonArray(const ElementJsonArray& board) {
    // Integers only, so the compact text is written directly: every change saves the whole board,
    // and building a document tree for it would cost more than the numbers themselves.
    std::string out;
    // An element takes 26 fixed characters with its comma, which leaves 10 for its three numbers;
    // the outer text takes 15. Longer numbers just make the string grow.
    out.reserve(16 + board.elements.size() * 36);
    // The longest 32-bit value, -2147483648, has 11 characters, so to_chars has room for it. It
    // writes no terminating zero, which is why the append goes by the end pointer.
    char number[16];
    auto put = [&](int v) {
        auto [end, ec] = std::to_chars(number, number + sizeof number, v);
        out.append(number, end);
    };
    out += "{\"elements\":[";
    for (size_t i = 0; i < board.elements.size(); ++i) {
        const ElementJson& e = board.elements[i];
        // The comma goes before each element but the first; an empty board gives {"elements":[]}.
        if (i) out += ',';
        out += "{\"pos\":{\"x\":";
        put(e.pos.x);
        out += ",\"y\":";
        put(e.pos.y);
        out += "},\"id\":";
        put(e.id);
        out += '}';
    }
    out += "]}";
    return out;
}
