#pragma once
// A private PostgreSQL cluster for tests and benchmarks: made with initdb in a temporary folder,
// listening on a Unix socket in that folder only (no TCP), stopped and removed on destruction.
// PostgreSQL refuses to run as root, so under root its programs run as the user "nobody".
#include <filesystem>
#include <string>
#include <vector>

namespace TestSupport {

class PostgresCluster {
public:
    PostgresCluster();
    ~PostgresCluster();
    PostgresCluster(const PostgresCluster&) = delete;
    PostgresCluster& operator=(const PostgresCluster&) = delete;

    // The cluster of this process, started at its first use and stopped at exit.
    static PostgresCluster& Shared();

    bool ok() const { return mOk; }
    const std::string& error() const { return mError; }
    // A fresh, empty database; its libpq URL.
    std::string NewDatabase();
    const std::filesystem::path& socketFolder() const { return mSocket; }

    // The database going away under its clients (as a crash would: no clean shutdown) and coming
    // back with its data. Both return once the cluster is down, or up and accepting connections.
    bool Stop();
    bool Start();

private:
    bool Run(const std::vector<std::string>& args);

    std::filesystem::path mRoot, mData, mSocket, mBin;
    bool mOk = false;
    bool mStarted = false;
    std::string mError;
    int mDatabases = 0;
};

}  // namespace TestSupport
