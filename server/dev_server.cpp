#include "server/dev_server.h"

#include <httplib.h>
#include <sys/socket.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <charconv>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "engine/bundle/bundle_writer.h"
#include "engine/core/log.h"
#include "server/account_store.h"
#include "server/guarded_http_server.h"
#include "server/json_input.h"
#include "server/message_batcher.h"
#include "server/notice_image.h"
#include "server/web_files.h"

namespace Server {
namespace {

using nlohmann::ordered_json;

// The record is for tests and for looking at what a client sent; bounded so no client can fill
// the memory with it: the oldest requests are forgotten, and long bodies are kept in part.
constexpr size_t kRecordedMax = 1000;
constexpr size_t kRecordedBodyMax = 64 * 1024;
constexpr size_t kRecordedBytesMax = 16 * 1024 * 1024;
// More ranges than any download resumes with; hundreds would copy the bundle hundreds of times,
// so such a request is answered with the whole content once.
constexpr size_t kRangesMax = 16;

struct KnownPath {
    const char* pattern;  // a prefix when it ends in '/'
    const char* method;
};
constexpr KnownPath kKnownPaths[] = {{"/game", "POST"},   {"/version", "GET"},    {"/bundles/", "GET"},
                                     {"/config", "POST"}, {"/notice.png", "GET"}, {"/", "GET"}};

size_t RecordSize(const RecordedRequest& r) {
    size_t bytes = r.method.size() + r.path.size() + r.query.size() + r.body.size();
    for (const auto& [key, value] : r.headers) bytes += key.size() + value.size();
    return bytes;
}

bool SameName(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](unsigned char x, unsigned char y) {
               return std::tolower(x) == std::tolower(y);
           });
}

// The three numbers of "1.4.12"; none unless there are exactly three.
std::optional<std::array<int, 3>> ParseVersion(const std::string& text) {
    std::array<int, 3> out{};
    size_t part = 0, start = 0;
    while (start <= text.size()) {
        size_t end = text.find('.', start);
        if (end == std::string::npos) end = text.size();
        const std::string piece = text.substr(start, end - start);
        if (!piece.empty()) {
            if (part == 3 || piece.size() > 5 ||
                !std::all_of(piece.begin(), piece.end(), [](unsigned char c) { return c >= '0' && c <= '9'; }))
                return std::nullopt;
            out[part++] = std::stoi(piece);
        }
        start = end + 1;
    }
    if (part != 3) return std::nullopt;
    return out;
}

// Who numbered a message: the install id of "dinfo" (a reinstall numbers from 1 again under a
// new one). Empty when the client sent none.
std::string SenderOf(std::string_view dinfo) {
    const auto info = ReadClientJson(dinfo);
    if (!info.is_object()) return {};
    const auto it = info.find("install_id");
    return it != info.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// The channel's message number from "msgid"; 0 (none) unless it is a plain decimal number.
int64_t MessageIdOf(std::string_view text) {
    int64_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || value <= 0) return 0;
    return value;
}

int CacheStateOf(std::string_view header) { return header == "1" ? 1 : header == "2" ? 2 : 0; }

std::optional<AccountStore::Save> SaveOf(const ordered_json& message) {
    const auto rev = message.find("rev");
    const auto data = message.find("data");
    if (rev == message.end() || !rev->is_number_integer() || data == message.end() || !data->is_object())
        return std::nullopt;
    const int64_t revision = rev->get<int64_t>();
    if (revision <= 0) return std::nullopt;
    return AccountStore::Save{revision, data->dump(-1, ' ', false, ordered_json::error_handler_t::replace)};
}

ordered_json SaveJson(const AccountStore::Save& save) {
    return {{"rev", save.revision}, {"data", ReadClientJson(save.data)}};
}

void Json(httplib::Response& res, int status, const ordered_json& body) {
    res.status = status;
    // Client text in an answer is valid UTF-8 (it came through the JSON parser); replace, never throw.
    res.set_content(body.dump(-1, ' ', false, ordered_json::error_handler_t::replace), "application/json");
}

ConnectionLimits LimitsOf(const ServerOptions& options) {
    ConnectionLimits limits;
    limits.maxWorkers = size_t(std::max(1, options.maxConnections));
    limits.requestsPerConnection = size_t(std::max(1, options.requestsPerConnection));
    limits.keepAlive = options.keepAliveIdle;
    return limits;
}

}  // namespace

std::string RecordedRequest::Header(const std::string& name) const {
    for (const auto& [key, value] : headers)
        if (SameName(key, name)) return value;
    return {};
}

bool RecordedRequest::HasHeader(const std::string& name) const {
    return std::any_of(headers.begin(), headers.end(), [&](const auto& h) { return SameName(h.first, name); });
}

struct DevServer::Impl {
    Impl(DevServer& owner, ConnectionLimits limits) : server(owner), http(limits), batcher(*owner.mAccounts) {}

    // Before routing: a known path asked with another method, or too many ranges.
    httplib::Server::HandlerResponse Screen(const httplib::Request& req, httplib::Response& res) {
        for (const KnownPath& known : kKnownPaths) {
            const std::string_view pattern = known.pattern;
            const bool matches =
                pattern.size() > 1 && pattern.back() == '/' ? req.path.starts_with(pattern) : req.path == pattern;
            if (!matches) continue;
            const bool allowed =
                req.method == known.method || (req.method == "HEAD" && std::string_view(known.method) == "GET");
            if (allowed) break;
            res.set_header("Allow", std::string_view(known.method) == "GET" ? "GET, HEAD" : known.method);
            Json(res, 405, {{"error", "method not allowed"}});
            return httplib::Server::HandlerResponse::Handled;
        }
        // Served whole, once. httplib owns the request as a mutable object and hands it on as
        // const; ranges are read only when the answer is written, after this.
        if (req.ranges.size() > kRangesMax) const_cast<httplib::Request&>(req).ranges.clear();
        return httplib::Server::HandlerResponse::Unhandled;
    }

    DevServer& server;
    GuardedHttpServer http;
    MessageBatcher batcher;  // after http: stopped first, so no answer outlives the loop it goes to
    std::string notice;
    // Shared, so a download holds its bundle without a copy and without the lock.
    std::vector<std::shared_ptr<const ServedBundle>> bundles;  // guarded by server.mMutex
    std::string minimumVersion;
    int redeem = 0, idle = 0;
    int listenSocket = -1;
    std::atomic<bool> databaseFailing{false};  // reported once when it starts, once when it ends

    // True when the fault answered the request (the handler must stop).
    bool ApplyFault(const std::string& path, httplib::Response& res) {
        if (!server.mAnyFault.load(std::memory_order_acquire)) return false;  // the common case, without the lock
        Fault fault;
        std::chrono::milliseconds delay;
        {
            std::lock_guard lock(server.mMutex);
            auto it = server.mFaults.find(path);
            if (it == server.mFaults.end()) return false;
            std::tie(fault, delay) = it->second;
        }
        switch (fault) {
            case Fault::None:
                return false;
            case Fault::Slow: {
                std::unique_lock lock(server.mMutex);
                server.mStopping.wait_for(lock, delay, [this] { return server.mStopped; });
                return false;
            }
            case Fault::Unauthorized:
                Json(res, 401, {{"error", "unauthorized"}});
                return true;
            case Fault::ServerError:
                Json(res, 500, {{"error", "server error"}});
                return true;
            case Fault::Garbage:
                res.status = 200;
                res.set_content("<html>\x01\x02 not json", "text/html");
                return true;
            case Fault::Truncated:
                res.status = 200;
                res.set_header("Connection", "close");
                res.set_content_provider(4096, "application/json", [](size_t, size_t, httplib::DataSink& sink) {
                    const std::string part = "{\"e\":0,\"ab\":[";
                    sink.write(part.data(), part.size());
                    return false;  // stop short: the client sees the connection close mid-body
                });
                return true;
        }
        return false;
    }

    bool ApplyAnswer(const std::string& path, httplib::Response& res) {
        std::lock_guard lock(server.mMutex);
        auto it = server.mAnswers.find(path);
        if (it == server.mAnswers.end()) return false;
        res.status = 200;
        res.set_content(it->second, "application/json");
        return true;
    }

    bool HasFault(const std::string& path) {
        if (!server.mAnyFault.load(std::memory_order_acquire)) return false;
        std::lock_guard lock(server.mMutex);
        return server.mFaults.count(path) > 0;
    }

    // The database failed: the client is to keep its message and send it again shortly. Never a
    // 401 (the client would drop a valid token) and never a 200 (the message is not stored).
    void Unavailable(httplib::Response& res, const std::string& why) {
        if (!databaseFailing.exchange(true)) Engine::Log::Error("server: the database failed: " + why);
        res.set_header("Retry-After", "1");
        Json(res, 503, {{"error", "the server cannot reach its database; try again"}});
    }
    void DatabaseAnswered() {
        if (databaseFailing.load(std::memory_order_relaxed) && databaseFailing.exchange(false))
            Engine::Log::Info("server: the database answers again");
    }

    void Game(const httplib::Request& req, httplib::Response& res) {
        if (ApplyFault("/game", res)) return;
        AccountStore& accounts = *server.mAccounts;
        const std::string au = req.get_header_value("au");
        const auto message = ReadClientJson(req.body);
        const bool wellFormed = message.is_object() && message.contains("cmd") && message["cmd"].is_string();
        const std::string cmd = wellFormed ? message["cmd"].get<std::string>() : std::string();
        const std::optional<AccountStore::Save> offered = cmd == "save" ? SaveOf(message) : std::nullopt;
        const std::string cache = req.get_header_value("CacheState");
        const AccountStore::Message record{0,
                                           cmd,
                                           req.body,
                                           CacheStateOf(cache),
                                           SenderOf(req.get_header_value("dinfo")),
                                           MessageIdOf(req.get_header_value("msgid"))};

        std::optional<int64_t> user;
        std::optional<AccountStore::Credentials> issued;
        bool stored = false;
        if (au.rfind("token ", 0) == 0) {
            // The common case, a message under a token, is one statement: the token checked and
            // the message stored together.
            const bool storeAtOnce =
                wellFormed && cmd != "login" && (cmd != "save" || offered) && !HasFault("/game " + cmd);
            auto found =
                storeAtOnce ? accounts.StoreMessageForToken(au.substr(6), record) : accounts.UserForToken(au.substr(6));
            if (!found) return Unavailable(res, found.error());
            user = *found;
            stored = storeAtOnce && user;
        } else {
            // The device form: a client without a valid token identifies itself by device.
            const auto device = ReadClientJson(au);
            if (device.is_object() && device.contains("device_id") && device["device_id"].is_string() &&
                !device["device_id"].get<std::string>().empty()) {
                auto login =
                    accounts.LoginDevice(device["device_id"].get<std::string>(), server.mOptions.tokenLifetime);
                if (!login) return Unavailable(res, login.error());  // the device was fine, the server was not
                issued = *login;
                user = issued->userId;
            }
        }
        DatabaseAnswered();
        if (!user) {
            Json(res, 401, {{"error", "unauthorized"}});
            return;
        }
        if (!wellFormed) {
            Json(res, 400, {{"error", "a message is a JSON object with a \"cmd\" text"}});
            return;
        }
        if (ApplyFault("/game " + cmd, res)) return;
        if (cmd == "save" && !offered) {
            Json(res, 400, {{"error", "a save has a \"rev\" above 0 and a \"data\" object"}});
            return;
        }
        ordered_json answer = {{"cmd", cmd}, {"code", 0}, {"userid", std::to_string(*user)}};
        if (cmd != "login" && !stored) {
            AccountStore::Message own = record;
            own.userId = *user;
            if (auto done = accounts.StoreMessage(own); !done) return Unavailable(res, done.error());
        }
        if (offered) {
            // Stored before it is weighed: a repeat after a lost answer weighs it again, with the
            // same outcome, and finds the message already there.
            const auto held = accounts.OfferSave(*user, *offered);
            if (!held) return Unavailable(res, held.error());
            if (*held == *offered)
                answer["rev"] = held->revision;
            else
                answer["save"] = SaveJson(*held);
        } else if (cmd == "login") {
            const auto held = accounts.LatestSave(*user);
            if (!held) return Unavailable(res, held.error());
            if (*held) answer["save"] = SaveJson(**held);
        }
        // Credentials last: an answer that fails on the way gives none (the client keeps its own).
        if (issued) {
            res.set_header("need_replace", "1");
            res.set_header("token", issued->token);
            res.set_header("userid", std::to_string(issued->userId));
        }
        Json(res, 200, answer);
    }

    // The common message, a well-formed one under a token, answered on the event loop: the
    // batcher stores it with what else waits and the answer follows. Everything else (and any
    // message while a fault is set) goes the way of Game().
    bool QuickGame(const PlainRequest& req, GuardedHttpServer::Answer answer) {
        if (server.mAnyFault.load(std::memory_order_acquire)) return false;
        const std::string_view au = req.Header("au");
        if (!au.starts_with("token ")) return false;
        auto message = ReadClientJson(req.body);
        if (!message.is_object()) return false;
        const auto cmdField = message.find("cmd");
        if (cmdField == message.end() || !cmdField->is_string()) return false;
        std::string cmd = cmdField->get<std::string>();
        if (cmd == "login" || cmd == "save") return false;
        std::optional<RecordedRequest> recorded;
        if (server.mOptions.recordRequests) recorded = RecordOf(req);
        AccountStore::TokenMessage stored{std::string(au.substr(6)),
                                          {0, cmd, std::string(req.body), CacheStateOf(req.Header("CacheState")),
                                           SenderOf(req.Header("dinfo")), MessageIdOf(req.Header("msgid"))}};
        auto finish = [this, answer = std::move(answer),
                       recorded = std::move(recorded)](httplib::Response res) mutable {
            if (recorded) {
                recorded->status = res.status;
                Keep(std::move(*recorded));
            }
            answer(std::move(res));
        };
        const bool taken =
            batcher.Submit(std::move(stored), [this, cmd, finish](AccountStore::TokenResult found) mutable {
                httplib::Response res;
                if (!found) {
                    Unavailable(res, found.error());
                } else {
                    DatabaseAnswered();
                    if (*found)
                        Json(res, 200, {{"cmd", cmd}, {"code", 0}, {"userid", std::to_string(**found)}});
                    else
                        Json(res, 401, {{"error", "unauthorized"}});
                }
                finish(std::move(res));
            });
        if (!taken) {  // stopping
            httplib::Response res;
            res.set_header("Retry-After", "1");
            Json(res, 503, {{"error", "the server is stopping; try again"}});
            finish(std::move(res));
        }
        return true;
    }

    void Version(const httplib::Request& req, httplib::Response& res) {
        if (ApplyFault("/version", res) || ApplyAnswer("/version", res)) return;
        const auto client = ParseVersion(req.get_param_value("v"));
        if (!client) {
            Json(res, 200, {{"e", 1}});
            return;
        }
        std::lock_guard lock(server.mMutex);
        const auto minimum = ParseVersion(minimumVersion);
        if (minimum && *client < *minimum) {
            Json(res, 200, {{"e", -1}, {"v", server.mOptions.latestClientVersion}, {"url", server.mOptions.updateUrl}});
            return;
        }
        ordered_json list = ordered_json::array();
        for (const auto& bundle : bundles) {
            list.push_back({{"name", bundle->name},
                            {"v", bundle->version},
                            {"url", server.baseUrl() + "/bundles/" + bundle->name},
                            {"l", 0},
                            {"s", int((bundle->bytes.size() + 1023) / 1024)}});
        }
        Json(res, 200, {{"e", 0}, {"ab", list}});
    }

    void Bundle(const httplib::Request& req, httplib::Response& res) {
        if (ApplyFault("/bundles", res)) return;
        const std::string name = req.matches[1];
        std::shared_ptr<const ServedBundle> found;
        {
            std::lock_guard lock(server.mMutex);
            for (const auto& bundle : bundles)
                if (bundle->name == name) found = bundle;
        }
        if (!found) {
            Json(res, 404, {{"error", "no such bundle"}});
            return;
        }
        // Written from the shared bytes as the connection takes them. No status of our own:
        // httplib answers 200, or 206 when it serves ranges.
        res.set_content_provider(found->bytes.size(), "application/zip",
                                 [found](size_t offset, size_t length, httplib::DataSink& sink) {
                                     return sink.write(found->bytes.data() + offset, length);
                                 });
    }

    void Config(const httplib::Request& req, httplib::Response& res) {
        if (ApplyFault("/config", res) || ApplyAnswer("/config", res)) return;
        if (!req.has_param("channel") || !req.has_param("version")) {
            Json(res, 400, {{"error", "the form needs channel and version"}});
            return;
        }
        std::lock_guard lock(server.mMutex);
        Json(res, 200, {{"redeem", redeem}, {"idle", idle}});
    }

    void Notice(const httplib::Request&, httplib::Response& res) {
        if (ApplyFault("/notice.png", res)) return;
        res.status = 200;
        res.set_content(notice, "image/png");
    }

    static RecordedRequest RecordOf(const PlainRequest& req) {
        RecordedRequest r;
        r.method = req.method;
        r.path = req.target;
        // In the order httplib keeps them: by name, any case, the same name in the order sent.
        httplib::Headers sorted;
        for (const auto& [key, value] : req.headers) sorted.emplace(key, value);
        for (const auto& [key, value] : sorted) r.headers.emplace_back(key, value);
        r.body = std::string(req.body.substr(0, kRecordedBodyMax));
        return r;
    }

    void Record(const httplib::Request& req, const httplib::Response& res) {
        if (!server.mOptions.recordRequests) return;
        RecordedRequest r;
        r.method = req.method;
        r.path = req.path;
        const size_t q = req.target.find('?');
        if (q != std::string::npos) r.query = req.target.substr(q + 1);
        for (const auto& [key, value] : req.headers) {
            if (key == "REMOTE_ADDR" || key == "REMOTE_PORT" || key == "LOCAL_ADDR" || key == "LOCAL_PORT") continue;
            r.headers.emplace_back(key, value);
        }
        r.body = req.body.substr(0, kRecordedBodyMax);
        r.status = res.status;
        Keep(std::move(r));
    }

    void Keep(RecordedRequest r) {
        const size_t bytes = RecordSize(r);
        std::lock_guard lock(server.mMutex);
        while (!server.mRequests.empty() &&
               (server.mRequests.size() >= kRecordedMax || server.mRecordedBytes + bytes > kRecordedBytesMax)) {
            server.mRecordedBytes -= RecordSize(server.mRequests.front());
            server.mRequests.pop_front();
        }
        server.mRecordedBytes += bytes;
        server.mRequests.push_back(std::move(r));
    }
};

DevServer::DevServer(ServerOptions options)
    : mOptions(std::move(options)),
      mAccounts(OpenAccountStore(mOptions.database, mOptions.databaseConnections)),
      mImpl(std::make_unique<Impl>(*this, LimitsOf(mOptions))) {
    mImpl->notice = mOptions.noticeImage.empty() ? MakeNoticePng() : mOptions.noticeImage;
    for (const auto& bundle : mOptions.bundles) mImpl->bundles.push_back(std::make_shared<ServedBundle>(bundle));
    mImpl->minimumVersion = mOptions.minimumClientVersion;
    mImpl->redeem = mOptions.redeem;
    mImpl->idle = mOptions.idle;

    auto& http = mImpl->http;
    http.set_pre_routing_handler(
        [this](const httplib::Request& q, httplib::Response& r) { return mImpl->Screen(q, r); });
    // Each request is recorded before its answer leaves, so a client that has its answer finds it.
    auto route = [this](void (Impl::*handler)(const httplib::Request&, httplib::Response&)) {
        return [this, handler](const httplib::Request& q, httplib::Response& r) {
            (mImpl.get()->*handler)(q, r);
            mImpl->Record(q, r);
        };
    };
    http.Post("/game", route(&Impl::Game));
    mImpl->batcher.UseLoop({[this](int fd, bool writable, std::function<void(bool)> ready) {
                                mImpl->http.WhenReady(fd, writable, std::move(ready));
                            },
                            [this](int fd) { mImpl->http.Forget(fd); },
                            [this](std::function<void()> fn) { mImpl->http.Defer(std::move(fn)); }});
    http.AtLoopEnd([this] { mImpl->batcher.Abandon(); });
    http.SetQuickLane("/game", [this](const PlainRequest& q, GuardedHttpServer::Answer a) {
        return mImpl->QuickGame(q, std::move(a));
    });
    http.Get("/version", route(&Impl::Version));
    http.Get(R"(/bundles/([^/]+))", route(&Impl::Bundle));
    http.Post("/config", route(&Impl::Config));
    http.Get("/notice.png", route(&Impl::Notice));
    if (!mOptions.webRoot.empty()) {
        ServeWebFiles(http, mOptions.webRoot);
    } else {
        http.Get("/", [](const httplib::Request&, httplib::Response& r) {
            r.set_content("atelier development server\n", "text/plain");
        });
    }
    // SO_REUSEADDR alone: httplib's default also sets SO_REUSEPORT, which lets a second server
    // share (and steal requests from) a port that is already in use. The listening socket is noted
    // so Start() can widen its backlog.
    http.set_socket_options([this](int sock) {
        int yes = 1;
        setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        mImpl->listenSocket = sock;
    });
}

DevServer::~DevServer() { Stop(); }

Engine::Expected<void> DevServer::Start() {
    if (mRunning) return {};
    if (!mAccounts->ok()) return Engine::Unexpected("accounts database: " + mAccounts->error());
    if (!mAccounts->setAside().empty())
        Engine::Log::Error("server: the accounts database was damaged; set aside as " + mAccounts->setAside() +
                           ", starting with no accounts");
    auto& http = mImpl->http;
    if (mOptions.port == 0) {
        mPort = http.bind_to_any_port(mOptions.host);
        if (mPort <= 0) mPort = 0;
    } else {
        mPort = http.bind_to_port(mOptions.host, mOptions.port) ? mOptions.port : 0;
    }
    if (mPort == 0) return Engine::Unexpected(fmt::format("cannot listen on {}:{}", mOptions.host, mOptions.port));
    // httplib listens with a backlog of 5, so a burst of clients overflows it and some wait for
    // SYN retries past their time-out; listening again on the socket only raises the backlog.
    if (mImpl->listenSocket >= 0) ::listen(mImpl->listenSocket, SOMAXCONN);
    mImpl->batcher.Start();
    mThread = std::thread([this] { mImpl->http.Serve(mImpl->listenSocket); });
    // Serving from the first request on, and a quick Stop() finds the loop to stop.
    while (!http.serving()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    mRunning = true;
    return {};
}

void DevServer::Stop() {
    if (!mRunning) return;
    {
        std::lock_guard lock(mMutex);
        mStopped = true;
    }
    mStopping.notify_all();
    mImpl->http.Shutdown();
    if (mThread.joinable()) mThread.join();
    mImpl->batcher.Stop();
    mRunning = false;
    std::lock_guard lock(mMutex);
    mStopped = false;
}

std::string DevServer::baseUrl() const {
    const std::string host = mOptions.host == "0.0.0.0" ? "127.0.0.1" : mOptions.host;
    return fmt::format("http://{}:{}", host, mPort);
}

std::vector<ServedBundle> DevServer::PackFolders(const std::filesystem::path& root,
                                                 const std::vector<std::string>& folders) {
    std::vector<ServedBundle> out;
    for (const auto& folder : folders) {
        std::error_code ec;
        if (!std::filesystem::is_directory(root / folder, ec)) continue;
        auto bytes = Engine::BundleWriter::PackFolder(root / folder);
        if (!bytes) {
            Engine::Log::Error("server: cannot pack the bundle " + folder + ": " + bytes.error());
            continue;
        }
        std::string name = folder;
        std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return char(std::tolower(c)); });
        uint32_t hash = 2166136261u;  // FNV-1a: a positive version that changes with the content
        for (unsigned char c : *bytes) hash = (hash ^ c) * 16777619u;
        out.push_back({name, int32_t(hash & 0x7FFFFFFF), std::move(*bytes)});
    }
    return out;
}

void DevServer::SetBundles(std::vector<ServedBundle> bundles) {
    std::vector<std::shared_ptr<const ServedBundle>> shared;
    for (auto& bundle : bundles) shared.push_back(std::make_shared<ServedBundle>(std::move(bundle)));
    std::lock_guard lock(mMutex);
    mImpl->bundles = std::move(shared);
}

void DevServer::SetMinimumClientVersion(std::string version) {
    std::lock_guard lock(mMutex);
    mImpl->minimumVersion = std::move(version);
}

void DevServer::SetConfigSwitches(int redeem, int idle) {
    std::lock_guard lock(mMutex);
    mImpl->redeem = redeem;
    mImpl->idle = idle;
}

void DevServer::SetAnswer(const std::string& path, std::optional<std::string> text) {
    std::lock_guard lock(mMutex);
    if (text)
        mAnswers[path] = std::move(*text);
    else
        mAnswers.erase(path);
}

void DevServer::SetFault(const std::string& path, Fault fault, std::chrono::milliseconds delay) {
    std::lock_guard lock(mMutex);
    if (fault == Fault::None)
        mFaults.erase(path);
    else
        mFaults[path] = {fault, delay};
    mAnyFault = !mFaults.empty();
}

std::vector<RecordedRequest> DevServer::requests() const {
    std::lock_guard lock(mMutex);
    return {mRequests.begin(), mRequests.end()};
}

std::vector<RecordedRequest> DevServer::requests(const std::string& path) const {
    std::lock_guard lock(mMutex);
    std::vector<RecordedRequest> out;
    for (const auto& r : mRequests)
        if (r.path == path) out.push_back(r);
    return out;
}

void DevServer::ClearRequests() {
    std::lock_guard lock(mMutex);
    mRequests.clear();
    mRecordedBytes = 0;
}

}  // namespace Server
