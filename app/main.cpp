// atelier: the game. Flags override the settings file; see README.md.
#include <cstdlib>
#include <exception>
#include <iostream>
#include <map>

#include <CLI/CLI.hpp>

#include "app/game_app.h"
#include "engine/core/application.h"
#include "engine/core/log.h"

namespace {

// Fills the launch options from the command line, settles those that depend on each other, and
// hands them to GameApp::Main, whose result becomes the exit status. A command line that cannot be
// parsed ends here with status 2, before any engine state is created.
int Run(int argc, char** argv) {
    App::LaunchOptions options;
    options.executable = argv[0];
    // Kept apart from options.language until it has been checked; that optional stays unset
    // without the flag, and Configure then leaves the device language alone.
    std::string language;

    CLI::App cli{"Atelier: a merge-and-dress-up game"};
    cli.set_version_flag("--version", std::string("atelier ") + ATELIER_VERSION);
    cli.add_flag("--headless", options.headless, "run without a window or audio device");
    // The check covers only a value typed on the command line, so the default of -1 (run until the
    // game quits) is reached by leaving the flag out; typing -1 is refused.
    cli.add_option("--frames", options.frames, "run this many frames, then exit")->check(CLI::Range(0, 1 << 30));
    cli.add_option("--data-dir", options.dataDir, "folder for saved state (also ATELIER_DATA_DIR)");
    cli.add_option("--settings", options.settingsFile, "settings file (default: resources/settings.json)");
    cli.add_option("--resources", options.resourcesDir, "packaged resources folder");
    cli.add_option("--script", options.script, "run an automation script (implies --headless)");
    cli.add_option("--screenshot", options.screenshot, "save the last frame as PNG");
    cli.add_option("--language", language, "force the device language (ChineseSimplified, fr_FR, ...)");
    Engine::LogLevel logLevel = Engine::LogLevel::Info;
    // The transformer turns the word into its enum value in any letter case, so "Debug" works too;
    // a word outside the map is a parse error.
    cli.add_option("--log-level", logLevel, "lowest level written to standard error (debug adds every save)")
        ->transform(
            CLI::CheckedTransformer(std::map<std::string, Engine::LogLevel>{{"debug", Engine::LogLevel::Debug},
                                                                            {"info", Engine::LogLevel::Info},
                                                                            {"warning", Engine::LogLevel::Warning},
                                                                            {"error", Engine::LogLevel::Error}},
                                    CLI::ignore_case));
    try {
        cli.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // CLI11 reports --help and --version as a ParseError with code 0. exit() prints the text
        // or the error and returns the code; any code but 0 becomes 2, the status bad settings
        // also give.
        return cli.exit(e) == 0 ? 0 : 2;
    }
    Engine::Log::SetEchoLevel(logLevel);
    // Has to be settled before Main: Configure reads the flag to choose stepped time over real
    // time and to leave out the frame pacing.
    if (!options.script.empty()) options.headless = true;
    if (!language.empty()) {
        // A name we do not know would leave the player with no language at all: say so, play in English.
        if (Engine::SystemLanguageFromLocale(language) == Engine::SystemLanguage::Unknown) {
            std::cerr << "atelier: unknown language \"" << language << "\", using English\n";
            language = "English";
        }
        options.language = language;
    }
    return App::GameApp::Main(options);
}

}  // namespace

int main(int argc, char** argv) {
    // Whatever the game could not handle ends it with its reason rather than an abort.
    try {
        // Main turns the SettingsError and StartError of Configure into statuses itself; other
        // standard exceptions, such as one thrown while a frame runs, arrive here and give status
        // 1.
        return Run(argc, argv);
    } catch (const std::exception& e) {
        std::cerr << "atelier: " << e.what() << "\n";
        return 1;
    }
}
