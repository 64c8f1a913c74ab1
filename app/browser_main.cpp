// atelier in a browser tab: the page's address may ask for a language (?lang=ChineseSimplified);
// saves live in IndexedDB, read back before the game starts.
#include <cstdlib>
#include <exception>
#include <iostream>

#include "app/game_app.h"
#include "engine/browser/browser_page.h"
#include "engine/browser/browser_save_folder.h"
#include "engine/browser/browser_sound.h"
#include "engine/core/application.h"

int main() {
    App::LaunchOptions options;
    options.executable = "atelier";
    options.dataDir = "/save";
    options.resourcesDir = "/resources";
    ::setenv("ATELIER_FONT", "/fonts/game.ttf", 1);
    if (auto language = Engine::Browser::PageParameter("lang")) {
        if (Engine::SystemLanguageFromLocale(*language) != Engine::SystemLanguage::Unknown)
            options.language = *language;
        else
            std::cerr << "atelier: unknown language \"" << *language << "\", using the browser's\n";
    }
    Engine::Browser::StartSoundAtGestures();
    Engine::Browser::MountSaveFolder(options.dataDir, [options] {
        try {
            if (const int status = App::GameApp::Main(options); status != 0)
                std::cerr << "atelier: the game could not start (status " << status << ")\n";
        } catch (const std::exception& e) {
            std::cerr << "atelier: " << e.what() << "\n";
        }
    });
    return 0;  // the page keeps running the game
}
