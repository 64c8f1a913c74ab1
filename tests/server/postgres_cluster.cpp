/*
 * Builds a throwaway PostgreSQL cluster by running initdb and pg_ctl as child processes and
 * reading their exit codes. The constructor prepares the folders, initialises the data folder and
 * starts the server; a failure ends it early with a message in mError and mOk still false, so
 * callers check ok() first. Stop and Start can then alternate on the same data folder, with
 * mStarted recording which state the last command reached. NewDatabase talks to the running server
 * through libpq over the socket folder.
 */
#include "tests/server/postgres_cluster.h"

#include <grp.h>
#include <libpq-fe.h>
#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>
#include <atomic>
#include <fstream>
#include <memory>
#include <vector>

namespace TestSupport {
namespace fs = std::filesystem;

namespace {

fs::path FindBinaries() {
    std::error_code ec;
    fs::path best;
    // With the error_code overload a missing folder gives an empty loop instead of an exception,
    // and the constructor turns the empty result into mError.
    for (const auto& entry : fs::directory_iterator("/usr/lib/postgresql", ec))
        if (fs::exists(entry.path() / "bin" / "initdb") && entry.path() > best) best = entry.path();
    return best.empty() ? best : best / "bin";
}

struct Unprivileged {
    uid_t uid = 0;
    gid_t gid = 0;
};

// The user PostgreSQL runs as when we are root.
Unprivileged Nobody() {
    const passwd* pw = getpwnam("nobody");
    return pw ? Unprivileged{pw->pw_uid, pw->pw_gid} : Unprivileged{65534, 65534};
}

}  // namespace

PostgresCluster::PostgresCluster() {
    static std::atomic<int> counter{0};
    mRoot = fs::temp_directory_path() / ("atelier-pg-" + std::to_string(getpid()) + "-" + std::to_string(counter++));
    mData = mRoot / "data";
    mSocket = mRoot / "s";
    mBin = FindBinaries();
    if (mBin.empty()) {
        mError = "PostgreSQL's programs are not installed (/usr/lib/postgresql/*/bin)";
        return;
    }
    // A folder left by an earlier process with the same pid would make initdb refuse the non-empty
    // data folder.
    fs::remove_all(mRoot);
    fs::create_directories(mSocket);
    if (geteuid() == 0) {
        const Unprivileged user = Nobody();
        // Both must change owner: initdb creates the data folder inside mRoot, and the server
        // creates its socket in mSocket.
        for (const fs::path& p : {mRoot, mSocket})
            if (chown(p.c_str(), user.uid, user.gid) != 0) {
                mError = "cannot hand " + p.string() + " to nobody";
                return;
            }
    }
    // No fsync: the cluster lives as long as the test.
    if (!Run({(mBin / "initdb").string(), "-D", mData.string(), "-A", "trust", "-U", "atelier", "-E", "UTF8",
              "--locale=C", "--no-sync"})) {
        mError = "initdb failed; see " + (mRoot / "log").string();
        return;
    }
    if (!Start()) {
        mError = "pg_ctl start failed; see " + (mRoot / "server.log").string();
        return;
    }
    mOk = true;
}

PostgresCluster::~PostgresCluster() {
    Stop();
    std::error_code ec;
    fs::remove_all(mRoot, ec);
}

PostgresCluster& PostgresCluster::Shared() {
    static PostgresCluster cluster;
    return cluster;
}

bool PostgresCluster::Start() {
    if (mStarted) return true;
    // The whole "-k ..." string is one argument, which pg_ctl hands on to the server; -w holds the
    // call until the server is up.
    mStarted = Run({(mBin / "pg_ctl").string(), "-D", mData.string(), "-l", (mRoot / "server.log").string(), "-w", "-o",
                    "-k " + mSocket.string() + " -c listen_addresses= -F -c max_connections=300", "start"});
    return mStarted;
}

bool PostgresCluster::Stop() {
    if (!mStarted) return true;
    const bool stopped = Run({(mBin / "pg_ctl").string(), "-D", mData.string(), "-m", "immediate", "-w", "stop"});
    // A failed stop leaves mStarted true, so the destructor tries again.
    mStarted = !stopped;
    return stopped;
}

bool PostgresCluster::Run(const std::vector<std::string>& args) {
    const pid_t child = fork();
    if (child < 0) return false;
    if (child == 0) {
        const int log = open((mRoot / "log").c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
        if (log >= 0) {
            dup2(log, STDOUT_FILENO);
            dup2(log, STDERR_FILENO);
        }
        if (geteuid() == 0) {
            const Unprivileged user = Nobody();
            // The user id goes last, because without root the process may no longer change its
            // groups.
            if (setgroups(0, nullptr) != 0 || setgid(user.gid) != 0 || setuid(user.uid) != 0) _exit(126);
        }
        // The test's own folder may be closed to that user (a checkout under /root).
        if (chdir(mRoot.c_str()) != 0) _exit(126);
        std::vector<char*> argv;
        for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        // execv returns only on failure; _exit then ends the child without running the exit
        // handlers it inherited from the test.
        execv(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {}
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::string PostgresCluster::NewDatabase() {
    const std::string name = "t" + std::to_string(getpid()) + "_" + std::to_string(++mDatabases);
    const std::string admin = "host=" + mSocket.string() + " user=atelier dbname=postgres";
    std::unique_ptr<PGconn, decltype(&PQfinish)> connection(PQconnectdb(admin.c_str()), &PQfinish);
    if (PQstatus(connection.get()) != CONNECTION_OK) return {};
    std::unique_ptr<PGresult, decltype(&PQclear)> created(PQexec(connection.get(), ("CREATE DATABASE " + name).c_str()),
                                                          &PQclear);
    if (PQresultStatus(created.get()) != PGRES_COMMAND_OK) return {};
    // No host stands between "@" and "/"; libpq takes the host parameter, a path starting with a
    // slash, as the socket folder.
    return "postgresql://atelier@/" + name + "?host=" + mSocket.string();
}

}  // namespace TestSupport
