#include "game/merge/element_json.h"

#include <charconv>

#include "game/makeover/json_fields.h"

using GameJson::Json;
using GameJson::ReadError;

namespace {

CellPos ReadCellPos(const Json& value, const std::string& where) {
    GameJson::ExpectObject(value, where);
    CellPos pos;
    GameJson::ReadInt(value, "x", pos.x, where);
    GameJson::ReadInt(value, "y", pos.y, where);
    return pos;
}

template <class Body>
bool Guard(std::string& error, Body body) {
    try {
        body();
        return true;
    } catch (const ReadError& e) {
        error = e.message;
        return false;
    }
}

}  // namespace

bool ReadConfigs(const std::string& text, Configs& out, std::string& error) {
    Configs result;
    bool ok = Guard(error, [&] {
        Json root = GameJson::Parse(text);
        GameJson::ExpectObject(root, "the text");
        if (const Json* list = GameJson::ArrayMember(root, "elements", "")) {
            for (size_t i = 0; i < list->size(); ++i) {
                std::string where = "elements[" + std::to_string(i) + "]";
                const Json& e = GameJson::ExpectObject((*list)[i], where);
                ElementConfig c;
                GameJson::ReadString(e, "name", c.name, where);
                GameJson::ReadInt(e, "id", c.id, where);
                GameJson::ReadInt(e, "type", c.type, where);
                GameJson::ReadInt(e, "next", c.next, where);
                GameJson::ReadString(e, "info", c.info, where);
                GameJson::ReadString(e, "res", c.res, where);
                GameJson::ReadInt(e, "level", c.level, where);
                result.elements.push_back(std::move(c));
            }
        }
    });
    if (ok) out = std::move(result);
    return ok;
}

bool ReadElementJsonArray(const std::string& text, ElementJsonArray& out, std::string& error) {
    ElementJsonArray result;
    bool ok = Guard(error, [&] {
        Json root = GameJson::Parse(text);
        GameJson::ExpectObject(root, "the text");
        if (const Json* list = GameJson::ArrayMember(root, "elements", "")) {
            for (size_t i = 0; i < list->size(); ++i) {
                std::string where = "elements[" + std::to_string(i) + "]";
                const Json& e = GameJson::ExpectObject((*list)[i], where);
                ElementJson entry;
                if (const Json* pos = GameJson::Member(e, "pos")) entry.pos = ReadCellPos(*pos, where + ".pos");
                GameJson::ReadInt(e, "id", entry.id, where);
                result.elements.push_back(entry);
            }
        }
    });
    if (ok) out = std::move(result);
    return ok;
}

bool ReadSpreaderJsonArray(const std::string& text, SpreaderJsonArray& out, std::string& error) {
    SpreaderJsonArray result;
    bool ok = Guard(error, [&] {
        Json root = GameJson::Parse(text);
        GameJson::ExpectObject(root, "the text");
        if (const Json* list = GameJson::ArrayMember(root, "spreaders", "")) {
            for (size_t i = 0; i < list->size(); ++i) {
                std::string where = "spreaders[" + std::to_string(i) + "]";
                const Json& s = GameJson::ExpectObject((*list)[i], where);
                SpreaderConfig config;
                GameJson::ReadInt(s, "id", config.id, where);
                if (const Json* weights = GameJson::ArrayMember(s, "weights", where)) {
                    for (size_t k = 0; k < weights->size(); ++k) {
                        std::string wwhere = where + ".weights[" + std::to_string(k) + "]";
                        const Json& w = GameJson::ExpectObject((*weights)[k], wwhere);
                        SpreaderWeight weight;
                        GameJson::ReadInt(w, "id", weight.id, wwhere);
                        GameJson::ReadInt(w, "weight", weight.weight, wwhere);
                        config.weights.push_back(weight);
                    }
                }
                result.spreaders.push_back(std::move(config));
            }
        }
    });
    if (ok) out = std::move(result);
    return ok;
}

std::string WriteElementJsonArray(const ElementJsonArray& board) {
    // Integers only, so the compact text is written directly: every change saves the whole board,
    // and building a document tree for it would cost more than the numbers themselves.
    std::string out;
    out.reserve(16 + board.elements.size() * 36);
    char number[16];
    auto put = [&](int v) {
        auto [end, ec] = std::to_chars(number, number + sizeof number, v);
        out.append(number, end);
    };
    out += "{\"elements\":[";
    for (size_t i = 0; i < board.elements.size(); ++i) {
        const ElementJson& e = board.elements[i];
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
