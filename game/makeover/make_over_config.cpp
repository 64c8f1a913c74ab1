/*
 * Converts the clothing catalogue and the saved outfit from JSON, and the outfit back to it. Each
 * reader fills its result in a callback run by ReadDocument, and the returned Expected holds
 * either that result or an error text. The writer emits the same two keys that the save reader
 * takes.
 */
#include "game/makeover/make_over_config.h"

#include "game/shared/json_fields.h"

using GameJson::Json;

namespace {

// Gives an empty list when ArrayMember returns null. Each element is converted under its own
// label, such as "wardrobe[2]" for the third.
std::vector<int> ReadIntList(const Json& object, const char* key) {
    std::vector<int> out;
    if (const Json* list = GameJson::ArrayMember(object, key, "")) {
        for (size_t i = 0; i < list->size(); ++i)
            out.push_back(GameJson::ToInt((*list)[i], std::string(key) + "[" + std::to_string(i) + "]"));
    }
    return out;
}

}  // namespace

Engine::Expected<MakeOverConfigs> ReadMakeOverConfigs(const std::string& text) {
    return GameJson::ReadDocument<MakeOverConfigs>(text, [](const Json& root, MakeOverConfigs& result) {
        GameJson::ForEachObject(root, "makeover", "", [&](const Json& e, const std::string& where) {
            MakeOverConfig c;
            GameJson::ReadString(e, "name", c.name, where);
            GameJson::ReadInt(e, "id", c.id, where);
            GameJson::ReadString(e, "type", c.type, where);
            GameJson::ReadString(e, "path", c.path, where);
            GameJson::ReadString(e, "icon", c.icon, where);
            result.makeover.push_back(std::move(c));
        });
    });
}

Engine::Expected<MakeOverData> ReadMakeOverData(const std::string& text) {
    return GameJson::ReadDocument<MakeOverData>(text, [](const Json& root, MakeOverData& result) {
        result.wardrobe = ReadIntList(root, "wardrobe");
        result.showForJson = ReadIntList(root, "showForJson");
    });
}

// Leaves out `show`, so the caller must first bring showForJson up to date, as MakeOverModel::Save
// does.
std::string WriteMakeOverData(const MakeOverData& data) {
    Json root = Json::object();
    root["wardrobe"] = data.wardrobe;
    root["showForJson"] = data.showForJson;
    return root.dump();
}
