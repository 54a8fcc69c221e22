// A tankfoundry-collector of the test's own: started on a free port (--port 0; it
// prints the port it took) with a database in the given folder, stopped with SIGTERM
// when the object goes. Summary() runs its --summary --json. `extra` are further
// arguments ("--request-seconds", "2").
#pragma once

#include "TestEnv.h"

#include <nlohmann/json.hpp>

#include <csignal>
#include <cstdlib>
#include <cstdio>
#include <string>
#include <vector>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tftest {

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
        std::string cmd = std::string(TF_COLLECTOR_BINARY) + " --db '" + db_ + "' " + args;
        FILE* p = popen(cmd.c_str(), "r");
        std::string out;
        char buf[4096];
        while (p && fgets(buf, sizeof buf, p)) out += buf;
        if (p) pclose(p);
        return out;
    }

    nlohmann::json Summary() const {
        std::string cmd = std::string(TF_COLLECTOR_BINARY) + " --db '" + db_ + "' --summary --json";
        FILE* p = popen(cmd.c_str(), "r");
        std::string out;
        char buf[4096];
        while (p && fgets(buf, sizeof buf, p)) out += buf;
        if (p) pclose(p);
        return nlohmann::json::parse(out, nullptr, false);
    }
    std::string RecordOf(const std::string& key) const {
        std::string cmd = std::string(TF_COLLECTOR_BINARY) + " --db '" + db_ + "' --record " + key;
        FILE* p = popen(cmd.c_str(), "r");
        std::string out;
        char buf[4096];
        while (p && fgets(buf, sizeof buf, p)) out += buf;
        if (p) pclose(p);
        if (!out.empty() && out.back() == '\n') out.pop_back();
        return out;
    }

private:
    std::string db_;
    pid_t pid_ = -1;
    int port_ = 0;
};

}  // namespace tftest
