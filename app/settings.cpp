#include "app/settings.h"

#include <fstream>
#include <sstream>

#include <fmt/format.h>

namespace App {
namespace {

using nlohmann::json;

class Reader {
public:
    Reader(const json& root, std::string origin) : mRoot(root), mOrigin(std::move(origin)) {}

    template <typename T>
    void Optional(const json& object, const char* path, const char* key, T& out) const {
        auto it = object.find(key);
        if (it == object.end()) return;
        try {
            out = it->template get<T>();
        } catch (const json::exception&) {
            throw SettingsError(
                fmt::format("{}: \"{}{}\" has the wrong type ({})", mOrigin, path, key, it->type_name()));
        }
    }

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

void ReplaceAll(std::string& text, const std::string& from, const std::string& to) {
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

}  // namespace

void Settings::ResolveEmbedded(const std::string& baseUrl) {
    for (std::string* url :
         {&endpoints.game, &endpoints.test, &endpoints.version, &endpoints.config, &endpoints.noticeImage})
        ReplaceAll(*url, "{embedded}", baseUrl);
}

Settings ParseSettings(const std::string& text, const std::string& origin) {
    json root;
    try {
        root = json::parse(text);
    } catch (const json::parse_error& e) {
        throw SettingsError(fmt::format("{}: not valid JSON ({})", origin, e.what()));
    }
    if (!root.is_object()) throw SettingsError(fmt::format("{}: the settings must be a JSON object", origin));

    Reader reader(root, origin);
    Settings s;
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

    if (s.windowWidth <= 0 || s.windowHeight <= 0)
        throw SettingsError(fmt::format("{}: the window size must be positive", origin));
    if (s.frameRate <= 0) throw SettingsError(fmt::format("{}: \"frame_rate\" must be positive", origin));
    if (s.requestTimeoutSeconds <= 0)
        throw SettingsError(fmt::format("{}: \"request_timeout_seconds\" must be positive", origin));
    s.raw = std::move(root);
    return s;
}

Settings LoadSettings(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) throw SettingsError(fmt::format("{}: cannot read the settings file", file.string()));
    std::ostringstream text;
    text << in.rdbuf();
    return ParseSettings(text.str(), file.string());
}

}  // namespace App
