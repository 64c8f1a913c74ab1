/*
 * Holds the program's settings and the facts about its machine: folders, platform, language, quit
 * request, device names and screen size. The Application, SystemInfo and Screen functions share
 * one AppState, reached through S(). Values that depend on the environment or the disk are worked
 * out on the first request and then kept; a setter called earlier takes their place. Getters that
 * return a reference point into this state, so a later set changes what the caller holds. The
 * device id is stored in the persistent-data folder, so that folder has to be set before the id is
 * first asked for.
 */
#include "engine/core/application.h"

#include <sys/utsname.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <map>
#include <random>
#include <sstream>

#include "engine/core/context.h"
#include "engine/core/durable_file.h"
#include "engine/core/log.h"

namespace Engine {

namespace fs = std::filesystem;

namespace {
// For persistentPath and the device and os strings, empty means not looked up yet; their getters
// fill them on first use.
struct AppState {
    fs::path dataPath = "resources";
    fs::path persistentPath;
    RuntimePlatform platform = RuntimePlatform::LinuxPlayer;
    SystemLanguage language = SystemLanguage::Unknown;
    // Needed beside the language because Unknown is itself a possible answer, so it cannot mean
    // "not looked up yet".
    bool languageSet = false;
    int frameRate = 60;
    std::string version = "1.0.0";
    bool headless = true;
    bool quit = false;
    int exitCode = 0;
    std::string deviceModel, deviceName, deviceId, os;
    int screenWidth = 720, screenHeight = 1280;
};
ATELIER_CONTEXT_STATE(AppState, Application);
AppState& S() { return Context::Get<AppState>(); }

std::string Lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return s;
}

// Read both ways: from name to value by SystemLanguageFromLocale, and from value to name by
// SystemLanguageName. A language found only in kIso would be named "Unknown".
const std::pair<const char*, SystemLanguage> kNames[] = {{"Afrikaans", SystemLanguage::Afrikaans},
                                                         {"Arabic", SystemLanguage::Arabic},
                                                         {"Basque", SystemLanguage::Basque},
                                                         {"Belarusian", SystemLanguage::Belarusian},
                                                         {"Bulgarian", SystemLanguage::Bulgarian},
                                                         {"Catalan", SystemLanguage::Catalan},
                                                         {"Chinese", SystemLanguage::Chinese},
                                                         {"Czech", SystemLanguage::Czech},
                                                         {"Danish", SystemLanguage::Danish},
                                                         {"Dutch", SystemLanguage::Dutch},
                                                         {"English", SystemLanguage::English},
                                                         {"Estonian", SystemLanguage::Estonian},
                                                         {"Faroese", SystemLanguage::Faroese},
                                                         {"Finnish", SystemLanguage::Finnish},
                                                         {"French", SystemLanguage::French},
                                                         {"German", SystemLanguage::German},
                                                         {"Greek", SystemLanguage::Greek},
                                                         {"Hebrew", SystemLanguage::Hebrew},
                                                         {"Hungarian", SystemLanguage::Hungarian},
                                                         {"Icelandic", SystemLanguage::Icelandic},
                                                         {"Indonesian", SystemLanguage::Indonesian},
                                                         {"Italian", SystemLanguage::Italian},
                                                         {"Japanese", SystemLanguage::Japanese},
                                                         {"Korean", SystemLanguage::Korean},
                                                         {"Latvian", SystemLanguage::Latvian},
                                                         {"Lithuanian", SystemLanguage::Lithuanian},
                                                         {"Norwegian", SystemLanguage::Norwegian},
                                                         {"Polish", SystemLanguage::Polish},
                                                         {"Portuguese", SystemLanguage::Portuguese},
                                                         {"Romanian", SystemLanguage::Romanian},
                                                         {"Russian", SystemLanguage::Russian},
                                                         {"SerboCroatian", SystemLanguage::SerboCroatian},
                                                         {"Slovak", SystemLanguage::Slovak},
                                                         {"Slovenian", SystemLanguage::Slovenian},
                                                         {"Spanish", SystemLanguage::Spanish},
                                                         {"Swedish", SystemLanguage::Swedish},
                                                         {"Thai", SystemLanguage::Thai},
                                                         {"Turkish", SystemLanguage::Turkish},
                                                         {"Ukrainian", SystemLanguage::Ukrainian},
                                                         {"Vietnamese", SystemLanguage::Vietnamese},
                                                         {"ChineseSimplified", SystemLanguage::ChineseSimplified},
                                                         {"ChineseTraditional", SystemLanguage::ChineseTraditional},
                                                         {"Unknown", SystemLanguage::Unknown}};

// The codes are in lower case because the lookup lowers its input first. Several may share a
// language ("nb" and "no", or "sh", "sr" and "hr"); "zh" is left out because its region decides
// between two.
const std::map<std::string, SystemLanguage> kIso = {
    {"af", SystemLanguage::Afrikaans},     {"ar", SystemLanguage::Arabic},        {"eu", SystemLanguage::Basque},
    {"be", SystemLanguage::Belarusian},    {"bg", SystemLanguage::Bulgarian},     {"ca", SystemLanguage::Catalan},
    {"cs", SystemLanguage::Czech},         {"da", SystemLanguage::Danish},        {"nl", SystemLanguage::Dutch},
    {"en", SystemLanguage::English},       {"et", SystemLanguage::Estonian},      {"fo", SystemLanguage::Faroese},
    {"fi", SystemLanguage::Finnish},       {"fr", SystemLanguage::French},        {"de", SystemLanguage::German},
    {"el", SystemLanguage::Greek},         {"he", SystemLanguage::Hebrew},        {"hu", SystemLanguage::Hungarian},
    {"is", SystemLanguage::Icelandic},     {"id", SystemLanguage::Indonesian},    {"it", SystemLanguage::Italian},
    {"ja", SystemLanguage::Japanese},      {"ko", SystemLanguage::Korean},        {"lv", SystemLanguage::Latvian},
    {"lt", SystemLanguage::Lithuanian},    {"nb", SystemLanguage::Norwegian},     {"no", SystemLanguage::Norwegian},
    {"pl", SystemLanguage::Polish},        {"pt", SystemLanguage::Portuguese},    {"ro", SystemLanguage::Romanian},
    {"ru", SystemLanguage::Russian},       {"sh", SystemLanguage::SerboCroatian}, {"sr", SystemLanguage::SerboCroatian},
    {"hr", SystemLanguage::SerboCroatian}, {"sk", SystemLanguage::Slovak},        {"sl", SystemLanguage::Slovenian},
    {"es", SystemLanguage::Spanish},       {"sv", SystemLanguage::Swedish},       {"th", SystemLanguage::Thai},
    {"tr", SystemLanguage::Turkish},       {"uk", SystemLanguage::Ukrainian},     {"vi", SystemLanguage::Vietnamese}};

// A file that cannot be opened gives an empty line, not an error; deviceModel relies on that.
std::string ReadFirstLine(const fs::path& p) {
    std::ifstream in(p);
    std::string line;
    std::getline(in, line);
    return line;
}
}  // namespace

// Accepts a language name as well as a locale, in upper or lower case. Names are tried first, then
// the locale is cut into language and region: "zh_TW.UTF-8" becomes "zh_tw", then "zh" and "tw",
// giving ChineseTraditional; "pt-BR" gives "pt" and so Portuguese; "xx" gives Unknown.
SystemLanguage SystemLanguageFromLocale(const std::string& locale) {
    for (auto& [name, value] : kNames)
        if (Lower(name) == Lower(locale)) return value;
    std::string l = Lower(locale);
    // Drops the encoding and the modifier: "sr_rs.utf-8@latin" leaves "sr_rs". With neither,
    // find_first_of returns npos and substr keeps the whole text.
    l = l.substr(0, l.find_first_of(".@"));
    // "C" and "POSIX" name the default locale, which says nothing of the player's language;
    // English stands in.
    if (l.empty() || l == "c" || l == "posix") return SystemLanguage::English;
    const std::string lang = l.substr(0, l.find_first_of("_-"));
    // With no separator, lang is the whole text and lang.size() + 1 lies past its end, where
    // substr would throw; hence the size test.
    const std::string region = l.size() > lang.size() ? l.substr(lang.size() + 1) : "";
    if (lang == "zh") {
        if (region == "tw" || region == "hk" || region == "mo" || region == "hant")
            return SystemLanguage::ChineseTraditional;
        return SystemLanguage::ChineseSimplified;
    }
    auto it = kIso.find(lang);
    return it == kIso.end() ? SystemLanguage::Unknown : it->second;
}

const char* SystemLanguageName(SystemLanguage language) {
    for (auto& [name, value] : kNames)
        if (value == language) return name;
    return "Unknown";
}

const fs::path& Application::dataPath() { return S().dataPath; }
void Application::SetDataPath(fs::path path) { S().dataPath = std::move(path); }

// The folder is chosen once: ATELIER_DATA_DIR as given, else an "atelier" folder under
// XDG_DATA_HOME, under .local/share in HOME, or under the temporary folder. Later changes to the
// environment do not move it. Its creation is asked for at every call, also for a path given by
// the setter, and a failure is not reported here.
const fs::path& Application::persistentDataPath() {
    auto& s = S();
    if (s.persistentPath.empty()) {
        // A variable that is set but empty counts as unset; otherwise it would give an empty path
        // here, or one relative to the working folder below.
        if (const char* env = std::getenv("ATELIER_DATA_DIR"); env && *env)
            s.persistentPath = env;
        else if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
            s.persistentPath = fs::path(xdg) / "atelier";
        else if (const char* home = std::getenv("HOME"); home && *home)
            s.persistentPath = fs::path(home) / ".local" / "share" / "atelier";
        else
            s.persistentPath = fs::temp_directory_path() / "atelier";
    }
    // The player's alone (0700), whatever the umask: it holds the login token and the bundles the game runs.
    (void)DurableFile::CreateFolders(s.persistentPath);
    return s.persistentPath;
}
// An empty path brings back the choice from the environment at the next read.
void Application::SetPersistentDataPath(fs::path path) { S().persistentPath = std::move(path); }

RuntimePlatform Application::platform() { return S().platform; }
void Application::SetPlatform(RuntimePlatform platform) { S().platform = platform; }
bool Application::isMobilePlatform() {
    return S().platform == RuntimePlatform::Android || S().platform == RuntimePlatform::IPhonePlayer;
}

SystemLanguage Application::systemLanguage() {
    auto& s = S();
    if (!s.languageSet) {
        // In the order POSIX gives them: LC_ALL overrides LC_MESSAGES, which overrides LANG. With
        // the first two empty and LANG "fr_FR.UTF-8", the answer is French.
        const char* vars[] = {"LC_ALL", "LC_MESSAGES", "LANG"};
        std::string locale;
        for (const char* v : vars)
            if (const char* e = std::getenv(v); e && *e) {
                locale = e;
                break;
            }
        s.language = locale.empty() ? SystemLanguage::English : SystemLanguageFromLocale(locale);
        // Set even when the answer is Unknown, so the environment is not searched again.
        s.languageSet = true;
    }
    return s.language;
}
void Application::SetSystemLanguage(SystemLanguage language) {
    S().language = language;
    S().languageSet = true;
}

int Application::targetFrameRate() { return S().frameRate; }
void Application::SetTargetFrameRate(int fps) { S().frameRate = fps; }
const std::string& Application::version() { return S().version; }
void Application::SetVersion(std::string version) { S().version = std::move(version); }
bool Application::isHeadless() { return S().headless; }
void Application::SetHeadless(bool headless) { S().headless = headless; }
// Only records the wish and the code; the process goes on until whoever reads quitRequested acts
// on it.
void Application::Quit(int exitCode) {
    S().quit = true;
    S().exitCode = exitCode;
}
bool Application::quitRequested() { return S().quit; }
int Application::exitCode() { return S().exitCode; }
void Application::ClearQuit() {
    S().quit = false;
    S().exitCode = 0;
}

const std::string& SystemInfo::deviceModel() {
    auto& s = S();
    if (s.deviceModel.empty()) {
        std::string vendor = ReadFirstLine("/sys/devices/virtual/dmi/id/sys_vendor");
        std::string product = ReadFirstLine("/sys/devices/virtual/dmi/id/product_name");
        s.deviceModel = (vendor + " " + product);
        // Two empty lines joined leave just the space between them.
        if (s.deviceModel == " ") s.deviceModel = "PC";
    }
    return s.deviceModel;
}

const std::string& SystemInfo::deviceName() {
    auto& s = S();
    if (s.deviceName.empty()) {
        char host[256] = {};
        // One byte less than the zeroed buffer: gethostname may leave a cut name without its
        // closing zero, and the last byte then supplies it.
        if (gethostname(host, sizeof host - 1) == 0) s.deviceName = host;
        if (s.deviceName.empty()) s.deviceName = "localhost";
    }
    return s.deviceName;
}

DeviceType SystemInfo::deviceType() {
    return Application::isMobilePlatform() ? DeviceType::Handheld : DeviceType::Desktop;
}

// Gives the id set or loaded earlier, else the one in the device_id file, else a new random one.
// The read has three outcomes, each treated differently: a file that cannot be read, no file, and
// content. The id then stays in memory, so it holds for the run even if it could not be stored.
const std::string& SystemInfo::deviceUniqueIdentifier() {
    auto& s = S();
    if (s.deviceId.empty()) {
        const fs::path file = Application::persistentDataPath() / "device_id";
        const auto read = DurableFile::Read(file);
        if (read && *read) s.deviceId = (*read)->substr(0, (*read)->find('\n'));
        // Length is the only test: 32 characters, as the loop below makes. An absent or unreadable
        // file leaves the id empty and so fails it too.
        if (s.deviceId.size() != 32) {
            std::random_device rd;
            std::ostringstream id;
            for (int i = 0; i < 4; ++i) {
                char buf[9];
                // Zero padding keeps each number at 8 digits (31 becomes "0000001f"), so the id is
                // 4 x 8 = 32 long and passes the length test on the next run. The ninth byte of
                // buf is the closing zero.
                std::snprintf(buf, sizeof buf, "%08x", rd());
                id << buf;
            }
            const std::string old = s.deviceId;
            s.deviceId = id.str();
            if (!read) {
                // The server knows this device by the id in that file: keep it for a run that can read it.
                DurableFile::NoteUnreadable(file, read.error());
            } else {
                // With no earlier file there is nothing to keep. An existing one has to be moved
                // before the write below takes its name.
                if (*read) {
                    const auto aside = DurableFile::SetAside(file);
                    Log::Error("device_id \"" + old.substr(0, 64) + "\" is not a device id; replaced by " + s.deviceId +
                               (aside ? ", the old file kept as " + aside->string()
                                      : ", the old file could not be kept: " + aside.error()));
                }
                std::error_code ec;
                fs::create_directories(file.parent_path(), ec);
                // A failed write is only logged: this run keeps its new id, and a later one that
                // finds no valid file makes another.
                if (auto written = DurableFile::Write(file, s.deviceId + "\n", 0600); !written)
                    Log::Error(written.error());
            }
        }
    }
    return s.deviceId;
}

const std::string& SystemInfo::operatingSystem() {
    auto& s = S();
    if (s.os.empty()) {
        utsname u{};
        s.os = uname(&u) == 0 ? std::string(u.sysname) + " " + u.release : "Linux";
    }
    return s.os;
}

void SystemInfo::SetDeviceModel(std::string model) { S().deviceModel = std::move(model); }
// Taken as it is, without the 32-character test and without touching the file. An empty id makes
// the next read go to the file.
void SystemInfo::SetDeviceUniqueIdentifier(std::string id) { S().deviceId = std::move(id); }

int Screen::width() { return S().screenWidth; }
int Screen::height() { return S().screenHeight; }
// Stores the size for width() and height() to report; no window is touched here.
void Screen::SetSize(int width, int height) {
    S().screenWidth = width;
    S().screenHeight = height;
}

}  // namespace Engine
