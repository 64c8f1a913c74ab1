#include "app/embedded_services.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <memory>

#include "engine/core/application.h"
#include "engine/core/durable_file.h"
#include "engine/core/log.h"
#include "server/dev_server.h"

namespace App {
namespace {

std::unique_ptr<Server::DevServer> sServer;

// Optional "dev_server" member of the settings: {"minimum_client_version", "redeem", "idle"}.
void ReadOptions(const nlohmann::json& raw, Server::ServerOptions& options) {
    auto it = raw.find("dev_server");
    if (it == raw.end() || !it->is_object()) return;
    options.minimumClientVersion = it->value("minimum_client_version", options.minimumClientVersion);
    // The switches are 0 or 1; anything else (2.5, 1e30) keeps the default rather than wrapping.
    for (auto [key, out] : {std::pair{"redeem", &options.redeem}, std::pair{"idle", &options.idle}})
        if (auto v = it->find(key);
            v != it->end() && v->is_number_integer() && v->get<int64_t>() >= 0 && v->get<int64_t>() <= 1)
            *out = v->get<int>();
}

// The port of the last run: bundle addresses carry it and the bundle cache is keyed by address, so
// a port that stays the same lets later runs find their bundles cached.
std::filesystem::path PortFile() { return Engine::Application::persistentDataPath() / "dev_server_port"; }

int LastPort() {
    std::ifstream in(PortFile());
    int port = 0;
    if (!(in >> port) || port < 1024 || port > 65535) return 0;
    return port;
}

void RememberPort(int port) {
    if (auto written = Engine::DurableFile::Write(PortFile(), std::to_string(port) + "\n", 0600); !written)
        Engine::Log::Warning("embedded server: " + written.error());
}

// SQLite makes a new database (and its journals, which copy its rights) through the umask: made
// here first, it is the player's alone.
void CreatePrivately(const std::filesystem::path& file) {
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) return;  // the server says why when it opens it
    ::fchmod(fd, 0600);
    ::close(fd);
}

}  // namespace

void StartEmbeddedServices(Settings& settings) {
    if (!settings.embeddedServer || sServer) return;
    Server::ServerOptions options;  // loopback, a free port
    options.database = Engine::Application::persistentDataPath() / "dev_server.db";
    CreatePrivately(options.database);
    options.bundles = Server::DevServer::PackFolders(Engine::Application::dataPath(), {"Configs", "Tables"});
    try {
        ReadOptions(settings.raw, options);
    } catch (const nlohmann::json::exception& e) {
        Engine::Log::Error(std::string("embedded server: bad \"dev_server\" settings, using defaults (") + e.what() +
                           ")");
    }
    std::unique_ptr<Server::DevServer> server;
    if (const int last = LastPort()) {
        Server::ServerOptions again = options;
        again.port = last;
        server = std::make_unique<Server::DevServer>(std::move(again));
        if (!server->Start()) server.reset();  // taken by now: any free port will do
    }
    if (!server) {
        server = std::make_unique<Server::DevServer>(std::move(options));
        if (auto started = server->Start(); !started) {
            const std::string detail =
                "embedded server: " + started.error() + "; the game cannot log in and keeps trying";
            if (started.error().starts_with("accounts database"))
                NoteLocalFailure({"accounts_unavailable", detail});
            else
                Engine::Log::Error(detail);
            return;
        }
    }
    RememberPort(server->port());
    settings.ResolveEmbedded(server->baseUrl());
    Engine::Log::Info("embedded server at " + server->baseUrl());
    sServer = std::move(server);
}

void StopEmbeddedServices() { sServer.reset(); }

}  // namespace App
