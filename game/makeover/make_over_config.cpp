#include "game/makeover/make_over_config.h"

#include "game/makeover/json_fields.h"

using GameJson::Json;
using GameJson::ReadError;

namespace {

std::vector<int> ReadIntList(const Json& object, const char* key) {
    std::vector<int> out;
    if (const Json* list = GameJson::ArrayMember(object, key, "")) {
        for (size_t i = 0; i < list->size(); ++i)
            out.push_back(GameJson::ToInt((*list)[i], std::string(key) + "[" + std::to_string(i) + "]"));
    }
    return out;
}

}  // namespace

bool ReadMakeOverConfigs(const std::string& text, MakeOverConfigs& out, std::string& error) {
    try {
        Json root = GameJson::Parse(text);
        GameJson::ExpectObject(root, "the text");
        MakeOverConfigs result;
        if (const Json* list = GameJson::ArrayMember(root, "makeover", "")) {
            for (size_t i = 0; i < list->size(); ++i) {
                std::string where = "makeover[" + std::to_string(i) + "]";
                const Json& e = GameJson::ExpectObject((*list)[i], where);
                MakeOverConfig c;
                GameJson::ReadString(e, "name", c.name, where);
                GameJson::ReadInt(e, "id", c.id, where);
                GameJson::ReadString(e, "type", c.type, where);
                GameJson::ReadString(e, "path", c.path, where);
                GameJson::ReadString(e, "icon", c.icon, where);
                result.makeover.push_back(std::move(c));
            }
        }
        out = std::move(result);
        return true;
    } catch (const ReadError& e) {
        error = e.message;
        return false;
    }
}

bool ReadMakeOverData(const std::string& text, MakeOverData& out, std::string& error) {
    try {
        Json root = GameJson::Parse(text);
        GameJson::ExpectObject(root, "the text");
        MakeOverData result;
        result.wardrobe = ReadIntList(root, "wardrobe");
        result.showForJson = ReadIntList(root, "showForJson");
        out = std::move(result);
        return true;
    } catch (const ReadError& e) {
        error = e.message;
        return false;
    }
}

std::string WriteMakeOverData(const MakeOverData& data) {
    Json root = Json::object();
    root["wardrobe"] = data.wardrobe;
    root["showForJson"] = data.showForJson;
    return root.dump();
}
