// atelier-server: the development servers as a stand-alone process.
#include <unistd.h>

#include <csignal>
#include <exception>
#include <iostream>

#include <CLI/CLI.hpp>

#include "server/dev_server.h"

namespace {
volatile std::sig_atomic_t gStop = 0;
void OnSignal(int) { gStop = 1; }

int Run(int argc, char** argv) {
    CLI::App app{"Atelier development server: game, version, configuration and notice image endpoints"};
    Server::ServerOptions options;
    options.recordRequests = false;  // only a test in the same process can read them
    std::string resources;
    app.add_option("--host", options.host, "address to listen on (loopback by default)");
    app.add_option("--port", options.port, "port to listen on (0: any free port)");
    app.add_option("--db", options.database,
                   "SQLite file, or a PostgreSQL URL (postgresql://...; host=/socket/folder ...) (default: in memory)");
    app.add_option("--db-connections", options.databaseConnections,
                   "PostgreSQL connections of this process (default: one per core, at least 8)")
        ->check(CLI::Range(0, 256));
    app.add_option("--resources", resources, "resources folder whose Configs and Tables are served as bundles");
    app.add_option("--min-version", options.minimumClientVersion, "clients below this version are told to update");
    app.add_option("--redeem", options.redeem, "the configuration's redeem switch");
    app.add_option("--idle", options.idle, "the configuration's idle switch");
    app.add_option("--web", options.webRoot, "folder of the browser build's page, served at / beside the API")
        ->check(CLI::ExistingDirectory);
    CLI11_PARSE(app, argc, argv);

    if (!resources.empty()) options.bundles = Server::DevServer::PackFolders(resources, {"Configs", "Tables"});
    Server::DevServer server(std::move(options));
    if (auto started = server.Start(); !started) {
        std::cerr << "atelier-server: " << started.error() << "\n";
        return 1;
    }
    std::cout << server.baseUrl() << std::endl;  // scripts read the address from the first line
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    while (!gStop) pause();
    server.Stop();
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    // A database that cannot be opened or migrated, or a resources folder that cannot be packed, ends
    // the server with its reason rather than an abort.
    try {
        return Run(argc, argv);
    } catch (const std::exception& e) {
        std::cerr << "atelier-server: " << e.what() << "\n";
        return 1;
    }
}
