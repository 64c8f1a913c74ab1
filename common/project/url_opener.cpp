#include "common/project/url_opener.h"

#include <SDL.h>

#include <algorithm>

#include "common/base/g_logger.h"
#include "engine/core/application.h"
#include "engine/core/context.h"

namespace Common::Project {
namespace {

struct OpenHandler {
    std::function<bool(const std::string&)> handler;
};
ATELIER_CONTEXT_STATE(OpenHandler, UrlOpener);
std::function<bool(const std::string&)>& Handler() { return Engine::Context::Get<OpenHandler>().handler; }

bool SystemOpen(const std::string& url) {
    if (Engine::Application::isHeadless()) {
        Common::Base::GLogger::LogInformation(1, "url", "headless: not opening " + url);
        // Reported as opened, so a headless run does not log an error in Open().
        return true;
    }
    // SDL starts the desktop's opener (xdg-open) with the address as its one argument.
    return SDL_OpenURL(url.c_str()) == 0;
}

}  // namespace

bool UrlOpener::IsOpenable(const std::string& url) {
    std::string lower = url.substr(0, 8);
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    size_t rest;
    if (lower.rfind("https://", 0) == 0)
        rest = 8;
    else if (lower.rfind("http://", 0) == 0)
        rest = 7;
    else
        return false;
    if (url.size() <= rest || url[rest] == '/') return false;  // no host
    // The bytes are taken as unsigned, so those above 0x7F are not mistaken for control
    // characters.
    return std::none_of(url.begin(), url.end(), [](unsigned char c) { return c <= 0x20 || c == 0x7F; });
}

bool UrlOpener::Open(const std::string& url) {
    if (!IsOpenable(url)) {
        Common::Base::GLogger::LogError("url", "refused to open an address that is not http or https: " + url);
        return false;
    }
    const bool opened = Handler() ? Handler()(url) : SystemOpen(url);
    if (!opened) Common::Base::GLogger::LogError("url", "could not open " + url);
    return opened;
}

void UrlOpener::SetHandler(std::function<bool(const std::string&)> handler) { Handler() = std::move(handler); }

}  // namespace Common::Project
