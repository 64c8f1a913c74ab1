#pragma once
// What the game knows of the application and the device it runs on.
#include <filesystem>
#include <string>

namespace Engine {

enum class RuntimePlatform { LinuxPlayer, WindowsPlayer, OSXPlayer, Android, IPhonePlayer };

// Numbered as mobile engines number them; the localisation maps these values to language codes.
enum class SystemLanguage {
    Afrikaans = 0,
    Arabic,
    Basque,
    Belarusian,
    Bulgarian,
    Catalan,
    Chinese,
    Czech,
    Danish,
    Dutch,
    English = 10,
    Estonian,
    Faroese,
    Finnish,
    French,
    German,
    Greek,
    Hebrew,
    Hungarian,
    Icelandic,
    Indonesian = 20,
    Italian,
    Japanese,
    Korean,
    Latvian,
    Lithuanian,
    Norwegian,
    Polish,
    Portuguese,
    Romanian,
    Russian = 30,
    SerboCroatian,
    Slovak,
    Slovenian,
    Spanish,
    Swedish,
    Thai,
    Turkish,
    Ukrainian,
    Vietnamese,
    ChineseSimplified = 40,
    ChineseTraditional = 41,
    Unknown = 42
};

// Parses a POSIX locale ("zh_CN.UTF-8", "pt_BR", "C") or a language name ("ChineseSimplified").
SystemLanguage SystemLanguageFromLocale(const std::string& locale);
const char* SystemLanguageName(SystemLanguage language);

enum class DeviceType { Unknown, Handheld, Console, Desktop };

class Application {
public:
    // The packaged resources ("resources/" of the build).
    static const std::filesystem::path& dataPath();
    static void SetDataPath(std::filesystem::path path);
    // Where saved state lives; created on first use. Default: $XDG_DATA_HOME/atelier or ~/.local/share/atelier.
    static const std::filesystem::path& persistentDataPath();
    static void SetPersistentDataPath(std::filesystem::path path);

    static RuntimePlatform platform();
    static void SetPlatform(RuntimePlatform platform);  // tests act as a phone
    static bool isMobilePlatform();

    static SystemLanguage systemLanguage();
    static void SetSystemLanguage(SystemLanguage language);  // a flag forces it

    static int targetFrameRate();
    static void SetTargetFrameRate(int fps);

    static const std::string& version();
    static void SetVersion(std::string version);

    static bool isHeadless();
    static void SetHeadless(bool headless);

    // Asks the frame loop to stop after this frame.
    static void Quit(int exitCode = 0);
    static bool quitRequested();
    static int exitCode();
    static void ClearQuit();
};

class SystemInfo {
public:
    static const std::string& deviceModel();
    static const std::string& deviceName();
    static DeviceType deviceType();
    // Stable per machine and user: kept in the persistent-data folder once made.
    static const std::string& deviceUniqueIdentifier();
    static const std::string& operatingSystem();
    static void SetDeviceModel(std::string model);
    static void SetDeviceUniqueIdentifier(std::string id);
};

class Screen {
public:
    static int width();
    static int height();
    static void SetSize(int width, int height);  // the window or the headless surface sets it
};

}  // namespace Engine
