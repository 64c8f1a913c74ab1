/*
 * Turns a JSON settings file into a checked Settings value. LoadSettings reads the whole file and
 * passes its text to ParseSettings, which copies known members over the defaults through a Reader,
 * then checks ranges and required endpoints. Bad values end in a SettingsError that starts with
 * the origin, while unknown members only add a warning. Putting the embedded server's address into
 * the endpoints is a separate step, done by calling ResolveEmbedded on the result.
 */
#include "app/settings.h"

#include <fstream>
#include <limits>
#include <set>
#include <sstream>
#include <type_traits>

#include <fmt/format.h>

#include "common/project/channel_type.h"
#include "engine/core/json_reader.h"

namespace App {
namespace {

using nlohmann::json;

// Expects a JSON integer, as the caller checks first. For int, 3000000000 is above 2147483647 and
// gives false.
template <typename T>
bool FitsIn(const json& number) {
    // Unsigned values are compared as uint64_t first, because one above the int64_t maximum would
    // not survive the conversion below.
    if (number.is_number_unsigned()) return number.get<uint64_t>() <= uint64_t(std::numeric_limits<T>::max());
    const int64_t value = number.get<int64_t>();
    return value >= int64_t(std::numeric_limits<T>::min()) && value <= int64_t(std::numeric_limits<T>::max());
}

// Keeps a reference to the root, not a copy, so the root must outlive the reader and stay in place
// while it is used.
class Reader {
public:
    Reader(const json& root, std::string origin) : mRoot(root), mOrigin(std::move(origin)) {}

    // An absent key leaves `out` untouched, which is how the defaults in Settings survive. `path`
    // serves only the error message: "window." and "width" are reported as "window.width".
    template <typename T>
    void Optional(const json& object, const char* path, const char* key, T& out) const {
        auto it = object.find(key);
        if (it == object.end()) return;
        const auto wrongType = [&] {
            return SettingsError(
                fmt::format("{}: \"{}{}\" has the wrong type ({})", mOrigin, path, key, it->type_name()));
        };
        // The library would turn 2.5 or 1e30 into an int unchecked: integers must be integers that fit.
        if constexpr (std::is_integral_v<T> && !std::is_same_v<T, bool>)
            if (it->is_number() && !(it->is_number_integer() && FitsIn<T>(*it))) throw wrongType();
        // The library's own exception is turned into a SettingsError, so a frame_rate written as
        // the string "60" is reported by name with the type found.
        try {
            out = it->template get<T>();
        } catch (const json::exception&) {
            throw wrongType();
        }
    }

    // A missing section yields a shared empty object, so the Optional calls on it find nothing and
    // keep the defaults. The object is static because a reference to it is returned. A section
    // that is present but null is still an error.
    const json& Object(const char* key) const {
        static const json empty = json::object();
        auto it = mRoot.find(key);
        if (it == mRoot.end()) return empty;
        if (!it->is_object()) throw SettingsError(fmt::format("{}: \"{}\" must be an object", mOrigin, key));
        return *it;
    }

    const json& root() const { return mRoot; }

private:
    const json& mRoot;
    std::string mOrigin;
};

// Every member a reader of the settings knows, by path; an object's members are listed under it.
const std::set<std::string>& KnownMembers() {
    // A member newly read by ParseSettings has to be added here too, or files using it get a
    // warning. The dev_server entries are not read into fields by ParseSettings; they remain
    // available through `raw`.
    static const std::set<std::string> known = {"endpoints",
                                                "endpoints.game",
                                                "endpoints.test",
                                                "endpoints.version",
                                                "endpoints.config",
                                                "endpoints.notice_image",
                                                "is_test",
                                                "channel",
                                                "package_version",
                                                "publish_type",
                                                "local_version_file",
                                                "notice_image_name",
                                                "window",
                                                "window.width",
                                                "window.height",
                                                "frame_rate",
                                                "embedded_server",
                                                "request_timeout_seconds",
                                                "keys",
                                                "keys.cipher",
                                                "keys.payment",
                                                "payment_bridge_class",
                                                "dev_server",
                                                "dev_server.minimum_client_version",
                                                "dev_server.redeem",
                                                "dev_server.idle"};
    return known;
}

// Walks nested objects, building dotted paths: a misspelt "widht" inside "window" is reported as
// "window.widht". An unknown object gives one warning and is not entered, and arrays are not
// searched.
void NoteUnknownMembers(const json& object, const std::string& prefix, const std::string& origin,
                        std::vector<std::string>& warnings) {
    for (auto& [key, value] : object.items()) {
        const std::string path = prefix + key;
        if (!KnownMembers().count(path)) {
            warnings.push_back(fmt::format("{}: unknown member \"{}\" ignored", origin, path));
        } else if (value.is_object()) {
            NoteUnknownMembers(value, path + ".", origin, warnings);
        }
    }
}

// Both bounds are allowed values. T is deduced from all three numbers, so they must share a type;
// that is why the timeout's upper bound is written 3600.0.
template <typename T>
void CheckRange(const std::string& origin, const char* member, T value, T low, T high) {
    if (value < low || value > high)
        throw SettingsError(
            fmt::format("{}: \"{}\" must be between {} and {}, not {}", origin, member, low, high, value));
}

// The search resumes after the inserted text, so a replacement that itself contains `from` cannot
// loop forever. `from` must not be empty, since an empty string matches everywhere.
void ReplaceAll(std::string& text, const std::string& from, const std::string& to) {
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

}  // namespace

// An endpoint without the placeholder is left as it is, and one that has it keeps the rest of its
// text: "{embedded}/config" becomes the base address followed by "/config".
void Settings::ResolveEmbedded(const std::string& baseUrl) {
    for (std::string* url :
         {&endpoints.game, &endpoints.test, &endpoints.version, &endpoints.config, &endpoints.noticeImage})
        ReplaceAll(*url, "{embedded}", baseUrl);
}

Settings ParseSettings(const std::string& text, const std::string& origin) {
    json root;
    try {
        root = Engine::ParseJson<json>(text);
    } catch (const json::parse_error& e) {
        throw SettingsError(fmt::format("{}: not valid JSON ({})", origin, e.what()));
    }
    if (!root.is_object()) throw SettingsError(fmt::format("{}: the settings must be a JSON object", origin));

    Reader reader(root, origin);
    Settings s;
    // These section references point into root or at the shared empty object, so root must not be
    // moved before the last read.
    const json& endpoints = reader.Object("endpoints");
    reader.Optional(endpoints, "endpoints.", "game", s.endpoints.game);
    reader.Optional(endpoints, "endpoints.", "test", s.endpoints.test);
    reader.Optional(endpoints, "endpoints.", "version", s.endpoints.version);
    reader.Optional(endpoints, "endpoints.", "config", s.endpoints.config);
    reader.Optional(endpoints, "endpoints.", "notice_image", s.endpoints.noticeImage);
    reader.Optional(root, "", "is_test", s.isTest);
    reader.Optional(root, "", "channel", s.channel);
    reader.Optional(root, "", "package_version", s.packageVersion);
    reader.Optional(root, "", "publish_type", s.publishType);
    reader.Optional(root, "", "local_version_file", s.localVersionFile);
    reader.Optional(root, "", "notice_image_name", s.noticeImageName);
    const json& window = reader.Object("window");
    reader.Optional(window, "window.", "width", s.windowWidth);
    reader.Optional(window, "window.", "height", s.windowHeight);
    reader.Optional(root, "", "frame_rate", s.frameRate);
    reader.Optional(root, "", "embedded_server", s.embeddedServer);
    reader.Optional(root, "", "request_timeout_seconds", s.requestTimeoutSeconds);
    const json& keys = reader.Object("keys");
    reader.Optional(keys, "keys.", "cipher", s.cipherKey);
    reader.Optional(keys, "keys.", "payment", s.paymentKey);
    reader.Optional(root, "", "payment_bridge_class", s.paymentBridgeClass);

    // Runs before the range checks so that zero or a negative size gets the plainer message; a
    // width of 20000 passes here and fails in the next check.
    if (s.windowWidth <= 0 || s.windowHeight <= 0)
        throw SettingsError(fmt::format("{}: the window size must be positive", origin));
    CheckRange(origin, "window.width", s.windowWidth, 1, 16384);
    CheckRange(origin, "window.height", s.windowHeight, 1, 16384);
    CheckRange(origin, "frame_rate", s.frameRate, 1, 1000);
    CheckRange(origin, "request_timeout_seconds", s.requestTimeoutSeconds, 0.001, 3600.0);
    CheckRange(origin, "publish_type", s.publishType, 0, 1);
    // Any integer can be cast to the enum, so the name lookup decides whether the channel is
    // known. The default 0 goes through the same test when the file omits the member.
    if (Common::Project::ChannelName(Common::Project::EChannelType(s.channel)) == "none")
        throw SettingsError(fmt::format("{}: \"channel\" {} is not a known distribution channel", origin, s.channel));
    // An absent endpoint and an empty string are treated alike. The test endpoint is left out
    // because it is needed only when is_test is on. A "{embedded}" placeholder counts as present.
    const std::pair<const char*, const std::string*> required[] = {
        {"game", &s.endpoints.game},
        {"version", &s.endpoints.version},
        {"config", &s.endpoints.config},
        {"notice_image", &s.endpoints.noticeImage},
    };
    for (auto& [name, url] : required)
        if (url->empty()) throw SettingsError(fmt::format("{}: \"endpoints.{}\" is missing", origin, name));
    if (s.isTest && s.endpoints.test.empty())
        throw SettingsError(fmt::format("{}: \"endpoints.test\" is missing (\"is_test\" is on)", origin));
    // Must come before the move below, which takes the contents out of root.
    NoteUnknownMembers(root, "", origin, s.warnings);
    s.raw = std::move(root);
    return s;
}

Settings LoadSettings(const std::filesystem::path& file) {
    // With an error code the folder check does not throw; a path that does not exist gives false
    // and is reported by the open check instead. The check comes first because some platforms let
    // a folder be opened as a stream and fail only on reading.
    std::error_code ec;
    if (std::filesystem::is_directory(file, ec))
        throw SettingsError(fmt::format("{}: is a folder, not a settings file", file.string()));
    std::ifstream in(file, std::ios::binary);
    if (!in) throw SettingsError(fmt::format("{}: cannot read the settings file", file.string()));
    std::ostringstream text;
    // Copies the file in one go; an empty file reaches ParseSettings as an empty string.
    text << in.rdbuf();
    return ParseSettings(text.str(), file.string());
}

}  // namespace App
