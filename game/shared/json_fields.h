#pragma once
// Strict reading of JSON records: a member that is absent keeps the field's default, a member of
// the wrong kind (or a number outside 32 bits) is an error that names the member.
#include <cstdint>
#include <limits>
#include <stdexcept>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/core/expected.h"
#include "engine/core/json_reader.h"

namespace GameJson {

using Json = nlohmann::ordered_json;

struct ReadError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

inline const Json* Member(const Json& object, const char* key) {
    auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}

inline int ToInt(const Json& value, const std::string& where) {
    if (value.is_number_integer()) {
        if (value.is_number_unsigned()) {
            auto u = value.get<uint64_t>();
            if (u <= uint64_t(std::numeric_limits<int32_t>::max())) return int(u);
        } else {
            auto i = value.get<int64_t>();
            if (i >= std::numeric_limits<int32_t>::min() && i <= std::numeric_limits<int32_t>::max()) return int(i);
        }
        throw ReadError(where + " is outside the 32-bit range");
    }
    throw ReadError(where + " is not an integer");
}

inline void ReadInt(const Json& object, const char* key, int& out, const std::string& where) {
    if (const Json* v = Member(object, key)) out = ToInt(*v, where + "." + key);
}

inline void ReadString(const Json& object, const char* key, std::string& out, const std::string& where) {
    if (const Json* v = Member(object, key)) {
        if (!v->is_string()) throw ReadError(where + "." + key + " is not a string");
        out = v->get<std::string>();
    }
}

inline const Json& ExpectObject(const Json& value, const std::string& where) {
    if (!value.is_object()) throw ReadError(where + " is not an object");
    return value;
}

// The array under `key`, or none when the member is absent.
inline const Json* ArrayMember(const Json& object, const char* key, const std::string& where) {
    const Json* v = Member(object, key);
    if (v && !v->is_array()) throw ReadError(where + "." + key + " is not an array");
    return v;
}

// Calls `each(element, where)` for every element of the array under `key` (none when absent); each
// element must be an object, and `where` names it for errors ("elements[3]", "spreaders[0].weights[1]").
template <class Each>
void ForEachObject(const Json& object, const char* key, const std::string& where, Each each) {
    const Json* list = ArrayMember(object, key, where);
    if (!list) return;
    const std::string prefix = where.empty() ? key : where + "." + key;
    for (size_t i = 0; i < list->size(); ++i) {
        const std::string at = prefix + "[" + std::to_string(i) + "]";
        each(ExpectObject((*list)[i], at), at);
    }
}

// Parses a whole text; a syntax error becomes a ReadError with the parser's position.
inline Json Parse(const std::string& text) {
    try {
        return Engine::ParseJson<Json>(text);
    } catch (const Json::parse_error& e) {
        throw ReadError(std::string("not valid JSON (") + e.what() + ")");
    }
}

// Reads one document through `fill(root, record)`: the record when the whole text reads,
// otherwise what is wrong with it.
template <class Record, class Fill>
Engine::Expected<Record> ReadDocument(const std::string& text, Fill fill) {
    try {
        Json root = Parse(text);
        ExpectObject(root, "the text");
        Record result;
        fill(root, result);
        return result;
    } catch (const ReadError& e) {
        return Engine::Unexpected(std::string(e.what()));
    }
}

}  // namespace GameJson
