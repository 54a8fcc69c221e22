// A PostgreSQL server of the test's own: a temporary cluster (initdb, trust logins for
// the user "tf" on 127.0.0.1 only) on a free port, started with pg_ctl and stopped when
// the object goes. Run as root, the cluster belongs to the package's `postgres` user
// (the server refuses to run as root). ok() is false when Debian's postgresql package
// is not installed or the server did not start; why() says which.
#pragma once

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace tftest {

// Not copyable: one server, stopped once.

class PostgresServer {
public:
    PostgresServer() {
        std::string tmpl = (std::filesystem::temp_directory_path() / "tf-pg-XXXXXX").string();
        if (!mkdtemp(tmpl.data())) {
            why_ = "no temporary folder";
            return;
        }
        dir_ = tmpl;
        for (const char* v : {"17", "16", "15", "14", "13"}) {
            const std::string bin = std::string("/usr/lib/postgresql/") + v + "/bin";
            if (std::filesystem::exists(bin + "/initdb")) {
                bin_ = bin;
                break;
            }
        }
        if (bin_.empty()) {
            why_ = "no PostgreSQL server installed (Debian's postgresql package)";
            return;
        }
        port_ = FreePort();
        const std::string d = dir_;
        as_ = geteuid() == 0 ? "runuser -u postgres -- " : "";
        if (!as_.empty() && std::system(("chown postgres '" + d + "'").c_str()) != 0) {
            why_ = "cannot give the cluster's folder to the postgres user";
            return;
        }
        const std::string init = as_ + bin_ + "/initdb -D '" + d + "/data' -A trust -U tf >'" + d +
                                 "/initdb.log' 2>&1";
        if (std::system(init.c_str()) != 0) {
            why_ = "initdb failed, see " + d + "/initdb.log";
            return;
        }
        const std::string start = as_ + bin_ + "/pg_ctl -D '" + d + "/data' -w -t 30 -o \"-p " +
                                  std::to_string(port_) + " -k '" + d +
                                  "' -c listen_addresses=127.0.0.1 -c max_connections=50\" -l '" +
                                  d + "/log' start >/dev/null 2>&1";
        if (std::system(start.c_str()) != 0) {
            why_ = "the server did not start, see " + d + "/log";
            return;
        }
        started_ = true;
    }
    PostgresServer(const PostgresServer&) = delete;
    PostgresServer& operator=(const PostgresServer&) = delete;
    ~PostgresServer() {
        if (started_)
            std::system((as_ + bin_ + "/pg_ctl -D '" + dir_ + "/data' -m fast -w stop " +
                         ">/dev/null 2>&1")
                            .c_str());
        std::error_code ec;
        if (!dir_.empty()) std::filesystem::remove_all(dir_, ec);
    }
    bool ok() const { return started_; }
    // Stops and starts the server again (every client's connection is cut).
    bool Restart() {
        return std::system((as_ + bin_ + "/pg_ctl -D '" + dir_ + "/data' -m fast -w restart >/dev/null 2>&1")
                               .c_str()) == 0;
    }
    const std::string& why() const { return why_; }
    int port() const { return port_; }
    std::string url(const std::string& db = "postgres") const {
        return "postgresql://tf@127.0.0.1:" + std::to_string(port_) + "/" + db;
    }
    // Runs SQL with psql; its output (unaligned, tuples only).
    std::string Psql(const std::string& sql) const {
        const std::string cmd = bin_ + "/psql -X -A -t -h 127.0.0.1 -p " + std::to_string(port_) +
                                " -U tf -d postgres -c \"" + sql + "\" 2>&1";
        FILE* p = popen(cmd.c_str(), "r");
        std::string out;
        char buf[4096];
        while (p && fgets(buf, sizeof buf, p)) out += buf;
        if (p) pclose(p);
        return out;
    }

private:
    static int FreePort() {
        const int fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
        socklen_t len = sizeof a;
        getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
        close(fd);
        return ntohs(a.sin_port);
    }
    std::string dir_, bin_, as_, why_;
    int port_ = 0;
    bool started_ = false;
};

}  // namespace tftest
