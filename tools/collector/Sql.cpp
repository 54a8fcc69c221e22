/*
 * Runs SQL written with '?' placeholders on either SQLite or PostgreSQL. Sql::Open picks the
 * backend from the form of the address and returns an object that owns its connection until
 * destroyed. Both backends send values apart from the statement and copy result cells into
 * optional strings, which Int, Real and Text turn into values. A failure returns false and leaves
 * its message in error_; a later success does not clear it, so read it only after a false.
 */
#include "Sql.h"

#include <libpq-fe.h>
#include <sqlite3.h>

#include <cstdlib>

namespace collector {

namespace {

// Open must have succeeded before Run or Script is called; Sql::Open hands out no other kind.
class SqliteDb : public Sql {
public:
    // SQLite usually leaves a handle even when opening fails, and it must be closed too.
    ~SqliteDb() override {
        if (db_) sqlite3_close(db_);
    }
    bool Open(const std::string& path) {
        if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                            nullptr) != SQLITE_OK) {
            // There is no handle to ask when SQLite could not allocate one.
            error_ = db_ ? sqlite3_errmsg(db_) : "cannot open";
            return false;
        }
        sqlite3_busy_timeout(db_, 5000);
        // FULL: a commit is on disk before a post is acknowledged (the game then drops
        // its copy), power cuts included; batching keeps the syncs few.
        return Script("PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL;");
    }
    Kind kind() const override { return Kind::Sqlite; }
    // Compiles only the first statement in the text; several go through Script.
    bool Run(const std::string& sql, const std::vector<SqlValue>& values,
             std::vector<SqlRow>* rows) override {
        sqlite3_stmt* s = nullptr;
        if (sqlite3_prepare_v2(db_, sql.c_str(), int(sql.size()), &s, nullptr) != SQLITE_OK) {
            error_ = sqlite3_errmsg(db_);
            return false;
        }
        for (size_t i = 0; i < values.size(); ++i) {
            // SQLite numbers its parameters from 1.
            const int at = int(i) + 1;
            const SqlValue& v = values[i];
            if (std::holds_alternative<long long>(v))
                sqlite3_bind_int64(s, at, std::get<long long>(v));
            else if (std::holds_alternative<double>(v))
                sqlite3_bind_double(s, at, std::get<double>(v));
            else if (std::holds_alternative<std::string>(v))
                sqlite3_bind_text(s, at, std::get<std::string>(v).data(),
                                  int(std::get<std::string>(v).size()), SQLITE_TRANSIENT);
            else
                sqlite3_bind_null(s, at);
        }
        int rc;
        // Steps to the end even when the caller wants no rows, so that the statement completes.
        while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
            if (!rows) continue;
            SqlRow row;
            for (int c = 0; c < sqlite3_column_count(s); ++c) {
                // Converts numbers to text and gives null for NULL. It has to come before
                // sqlite3_column_bytes, which then gives the length of the converted text.
                const unsigned char* t = sqlite3_column_text(s, c);
                if (t)
                    row.emplace_back(std::string(reinterpret_cast<const char*>(t),
                                                 size_t(sqlite3_column_bytes(s, c))));
                else
                    row.emplace_back(std::nullopt);
            }
            rows->push_back(std::move(row));
        }
        // Read before finalizing, while the message still belongs to the failed step.
        if (rc != SQLITE_DONE) error_ = sqlite3_errmsg(db_);
        sqlite3_finalize(s);
        return rc == SQLITE_DONE;
    }
    // Stops at the first statement that fails; earlier ones stay applied unless the script opened
    // a transaction itself.
    bool Script(const std::string& sql) override {
        char* msg = nullptr;
        if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &msg) == SQLITE_OK) return true;
        error_ = msg ? msg : "failed";
        sqlite3_free(msg);
        return false;
    }

private:
    sqlite3* db_ = nullptr;
};

class PostgresDb : public Sql {
public:
    ~PostgresDb() override {
        if (conn_) PQfinish(conn_);
    }
    // libpq returns a connection object even for a failed attempt; it supplies the message here
    // and is released by the destructor.
    bool Open(const std::string& url) {
        conn_ = PQconnectdb(url.c_str());
        if (!conn_ || PQstatus(conn_) != CONNECTION_OK) {
            // The server's message names the host and user, never the password.
            error_ = conn_ ? PQerrorMessage(conn_) : "cannot connect";
            while (!error_.empty() && error_.back() == '\n') error_.pop_back();
            return false;
        }
        return Script("SET client_min_messages = warning;");
    }
    Kind kind() const override { return Kind::Postgres; }
    bool Run(const std::string& sql, const std::vector<SqlValue>& values,
             std::vector<SqlRow>* rows) override {
        // '?' → $1, $2...: the statements have no '?' inside a literal.
        std::string text;
        // Counts placeholders from left to right: "a = ? AND b = ?" becomes "a = $1 AND b = $2".
        int n = 0;
        for (char c : sql) {
            if (c == '?')
                text += "$" + std::to_string(++n);
            else
                text += c;
        }
        // Keeps the text alive for the pointers in params until the call returns. Sized up front,
        // because growing it could move the strings.
        std::vector<std::string> owned(values.size());
        std::vector<const char*> params(values.size());
        for (size_t i = 0; i < values.size(); ++i) {
            const SqlValue& v = values[i];
            if (std::holds_alternative<long long>(v))
                owned[i] = std::to_string(std::get<long long>(v));
            else if (std::holds_alternative<double>(v))
                owned[i] = Number(std::get<double>(v));
            else if (std::holds_alternative<std::string>(v))
                owned[i] = std::get<std::string>(v);
            // A null pointer is how libpq takes NULL; an empty string stays an empty string.
            params[i] = std::holds_alternative<std::nullptr_t>(v) ? nullptr : owned[i].c_str();
        }
        Reconnect();
        // No parameter types are given, so the server infers them; the final 0 asks for results as
        // text.
        PGresult* r = PQexecParams(conn_, text.c_str(), int(params.size()), nullptr, params.data(),
                                   nullptr, nullptr, 0);
        const ExecStatusType st = PQresultStatus(r);
        const bool ok = st == PGRES_COMMAND_OK || st == PGRES_TUPLES_OK;
        if (!ok) {
            error_ = PQresultErrorMessage(r);
            while (!error_.empty() && error_.back() == '\n') error_.pop_back();
        } else if (rows && st == PGRES_TUPLES_OK) {
            for (int i = 0; i < PQntuples(r); ++i) {
                SqlRow row;
                for (int c = 0; c < PQnfields(r); ++c) {
                    // PQgetvalue gives an empty string for NULL too, so only this test tells them
                    // apart.
                    if (PQgetisnull(r, i, c))
                        row.emplace_back(std::nullopt);
                    else
                        row.emplace_back(
                            std::string(PQgetvalue(r, i, c), size_t(PQgetlength(r, i, c))));
                }
                rows->push_back(std::move(row));
            }
        }
        // Frees the result and the memory its cells and message point into; both have been copied
        // by now.
        PQclear(r);
        return ok;
    }
    // PQexec runs the statements as one transaction unless the script has its own BEGIN or COMMIT,
    // so a failure undoes the earlier ones.
    bool Script(const std::string& sql) override {
        Reconnect();
        PGresult* r = PQexec(conn_, sql.c_str());
        const bool ok =
            PQresultStatus(r) == PGRES_COMMAND_OK || PQresultStatus(r) == PGRES_TUPLES_OK;
        if (!ok) error_ = PQresultErrorMessage(r);
        PQclear(r);
        return ok;
    }

private:
    // A server restarted or a network cut: the next statement tries a new connection
    // (the one that failed has answered its caller with an error: the post got 503
    // and the game sends it again).
    void Reconnect() {
        // PQstatus reads the state libpq last noted and does not contact the server. If the reset
        // fails too, the statement that follows reports the error.
        if (PQstatus(conn_) == CONNECTION_BAD) PQreset(conn_);
    }
    // 17 significant digits bring a double back unchanged. std::to_string keeps six decimals and
    // would turn 0.0000004 into zero.
    static std::string Number(double d) {
        char buf[40];
        std::snprintf(buf, sizeof buf, "%.17g", d);
        return buf;
    }
    PGconn* conn_ = nullptr;
};

}  // namespace

// Matches only at the very start and in lower case; anything else is taken as a SQLite path.
bool Sql::IsPostgresUrl(const std::string& where) {
    return where.rfind("postgresql://", 0) == 0 || where.rfind("postgres://", 0) == 0;
}

// The message is copied out before the failed object is destroyed; on success *error is left as it
// was.
std::unique_ptr<Sql> Sql::Open(const std::string& where, std::string* error) {
    if (IsPostgresUrl(where)) {
        auto db = std::make_unique<PostgresDb>();
        if (db->Open(where)) return db;
        if (error) *error = db->error();
        return nullptr;
    }
    auto db = std::make_unique<SqliteDb>();
    if (db->Open(where)) return db;
    if (error) *error = db->error();
    return nullptr;
}

// Drops a fraction, so "12.7" gives 12. Going through a double keeps whole numbers exact up to
// 2^53.
long long Sql::Int(const std::optional<std::string>& cell) {
    if (!cell) return 0;
    // Sums come back as "12" or "12.0" (SQLite's TOTAL, PostgreSQL's numeric).
    return (long long)std::strtod(cell->c_str(), nullptr);
}

// NULL and text that does not start with a number both give 0.
double Sql::Real(const std::optional<std::string>& cell) {
    return cell ? std::strtod(cell->c_str(), nullptr) : 0.0;
}

// NULL and empty text look the same here; a caller that must tell them apart has to test the cell.
std::string Sql::Text(const std::optional<std::string>& cell) {
    return cell.value_or("");
}

}  // namespace collector
