#pragma once
// The build's settings: what differs per build and was scene data on the phone (endpoints, channel,
// version, keys). Read once from resources/settings.json or --settings; flags override some of it.
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace App {

struct SettingsError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct Endpoints {
    std::string game;         // the game server's message endpoint
    std::string test;         // the test server's message endpoint
    std::string version;      // the version server's version-file endpoint
    std::string config;       // the configuration server's endpoint
    std::string noticeImage;  // fallback download address of the notice image
};

struct Settings {
    Endpoints endpoints;
    bool isTest = false;
    int channel = 0;  // distribution channel, as the version check numbers it
    std::string packageVersion = "1.0.0";
    int publishType = 0;           // 0 release, 1 debug
    std::string localVersionFile;  // packaged fallback version file (resource path)
    std::string noticeImageName;   // notice image file in the packaged files
    int windowWidth = 450;
    int windowHeight = 800;
    int frameRate = 60;
    bool embeddedServer = true;  // start the development server in-process on loopback
    double requestTimeoutSeconds = 20;
    std::string cipherKey;
    std::string paymentKey;             // 32 lowercase hexadecimal characters
    std::string paymentBridgeClass;     // the payment service's Java bridge class (Android)
    nlohmann::json raw;                 // the whole file, for members only one subsystem reads
    std::vector<std::string> warnings;  // members nobody reads (typos), one line each

    // Endpoints may name the embedded server as "{embedded}"; this puts its base address there.
    void ResolveEmbedded(const std::string& baseUrl);
};

// Throws SettingsError naming the file and the member at fault.
Settings LoadSettings(const std::filesystem::path& file);
Settings ParseSettings(const std::string& text, const std::string& origin);

}  // namespace App
