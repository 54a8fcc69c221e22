// The processes the collector's tests and its benchmark start, in one place: a shell
// command's output, a free port, a tankfoundry-collector of the test's own and a
// PostgreSQL server of its own. No test framework here (the benchmark uses it too).
//
// CollectorProcess: started on a free port (--port 0; it prints the port it took, and
// the constructor returns once it has: the server is up) with a database in the given
// folder, stopped with SIGTERM when the object goes. Summary() runs its --summary
// --json. `extra` are further arguments ("--request-seconds", "2").
//
// PostgresServer: a temporary cluster (initdb, trust logins for the user "tf" on
// 127.0.0.1 only) on a free port, started with pg_ctl and stopped when the object goes.
// Run as root, the cluster belongs to the package's `postgres` user (the server refuses
// to run as root). ok() is false when Debian's postgresql package is not installed or
// the server did not start; why() says which.
#pragma once

#include <nlohmann/json.hpp>

#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace tftest {

// A shell command's standard output and exit status (128 when it did not exit).
struct CommandRun {
    int status;
    std::string out;
};
inline CommandRun RunCommand(const std::string& cmd) {
    FILE* p = popen(cmd.c_str(), "r");
    std::string out;
    char buf[4096];
    while (p && fgets(buf, sizeof buf, p)) out += buf;
    const int st = p ? pclose(p) : -1;
    return {WIFEXITED(st) ? WEXITSTATUS(st) : 128, out};
}

// A TCP port on 127.0.0.1 that nothing listens on now.
inline int FreePort() {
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

class CollectorProcess {
public:
    // `db` "" is a SQLite file in `dir`; else a database address (postgresql://...).
    explicit CollectorProcess(const std::string& dir, std::vector<std::string> extra = {},
                              const std::string& db = "")
        : db_(db.empty() ? dir + "/collector.sqlite3" : db) {
        std::vector<std::string> args = {TF_COLLECTOR_BINARY, "--port", "0", "--db", db_};
        args.insert(args.end(), extra.begin(), extra.end());
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        int out[2];
        if (pipe(out) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            dup2(out[1], 1);
            close(out[0]);
            close(out[1]);
            execv(TF_COLLECTOR_BINARY, argv.data());
            _exit(127);
        }
        close(out[1]);
        FILE* f = fdopen(out[0], "r");
        char line[128] = {};
        if (f && fgets(line, sizeof line, f)) {
            // "listening on HOST:PORT": the port after the last colon.
            const std::string l = line;
            const size_t colon = l.rfind(':');
            if (l.rfind("listening on ", 0) == 0 && colon != std::string::npos)
                port_ = std::atoi(l.c_str() + colon + 1);
        }
        if (f) fclose(f);
    }
    ~CollectorProcess() { Stop(); }
    void Stop() {
        if (pid_ <= 0) return;
        kill(pid_, SIGTERM);
        int st = 0;
        waitpid(pid_, &st, 0);
        pid_ = -1;
    }
    int port() const { return port_; }
    const std::string& db() const { return db_; }
    // The base address to give the game (URL_PROD).
    std::string base() const { return "http://127.0.0.1:" + std::to_string(port_) + "/v"; }
    std::string sessionUrl() const { return base() + "6/analytics/session"; }

    // Runs the collector on this database with `args`; its standard output.
    std::string Run(const std::string& args) const {
        return RunCommand(std::string(TF_COLLECTOR_BINARY) + " --db '" + db_ + "' " + args).out;
    }

    nlohmann::json Summary() const {
        return nlohmann::json::parse(Run("--summary --json"), nullptr, false);
    }
    std::string RecordOf(const std::string& key) const {
        std::string out = Run("--record " + key);
        if (!out.empty() && out.back() == '\n') out.pop_back();
        return out;
    }

private:
    std::string db_;
    pid_t pid_ = -1;
    int port_ = 0;
};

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
        const std::string init =
            as_ + bin_ + "/initdb -D '" + d + "/data' -A trust -U tf >'" + d + "/initdb.log' 2>&1";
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
            std::system(
                (as_ + bin_ + "/pg_ctl -D '" + dir_ + "/data' -m fast -w stop " + ">/dev/null 2>&1")
                    .c_str());
        std::error_code ec;
        if (!dir_.empty()) std::filesystem::remove_all(dir_, ec);
    }
    bool ok() const { return started_; }
    // Stops and starts the server again (every client's connection is cut).
    bool Restart() {
        return std::system((as_ + bin_ + "/pg_ctl -D '" + dir_ +
                            "/data' -m fast -w restart >/dev/null 2>&1")
                               .c_str()) == 0;
    }
    const std::string& why() const { return why_; }
    int port() const { return port_; }
    std::string url(const std::string& db = "postgres") const {
        return "postgresql://tf@127.0.0.1:" + std::to_string(port_) + "/" + db;
    }
    // Runs SQL with psql; its output (unaligned, tuples only).
    std::string Psql(const std::string& sql) const {
        return RunCommand(bin_ + "/psql -X -A -t -h 127.0.0.1 -p " + std::to_string(port_) +
                          " -U tf -d postgres -c \"" + sql + "\" 2>&1")
            .out;
    }

private:
    std::string dir_, bin_, as_, why_;
    int port_ = 0;
    bool started_ = false;
};

}  // namespace tftest
