#pragma once
// Opens a web page the server named (the update page) in the system's browser. Only http and https
// addresses are opened, handed to the system's opener as one argument, never through a shell.
#include <functional>
#include <string>

namespace Common::Project {

class UrlOpener {
public:
    // An http:// or https:// address with a host and no spaces or control characters.
    static bool IsOpenable(const std::string& url);
    // False (and an error line) when the address is refused or nothing could open it. Headless runs
    // open nothing and only log the address.
    static bool Open(const std::string& url);
    // Replaces what opens a checked address (tests record it); an empty function restores the default.
    static void SetHandler(std::function<bool(const std::string&)> handler);
};

}  // namespace Common::Project
