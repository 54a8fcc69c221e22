// Sql: the one connection of a collector to its database, SQLite (a file) or
// PostgreSQL (libpq, "postgresql://..."), behind the same small interface so the
// store's statements are the same on both. Statements are written with '?' for each
// value (turned into $1, $2... for PostgreSQL); values are always bound, never part of
// the SQL text. Results come back as text (NULL as none), read by the caller.
//
// Not thread-safe: the store holds a lock around each use.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace collector {

using SqlValue = std::variant<std::nullptr_t, long long, double, std::string>;
using SqlRow = std::vector<std::optional<std::string>>;

class Sql {
public:
    enum class Kind { Sqlite, Postgres };
    virtual ~Sql() = default;
    // SQLite for a path, PostgreSQL for "postgresql://..." or "postgres://..."; none
    // with `error` filled when it cannot connect or open.
    static std::unique_ptr<Sql> Open(const std::string& where, std::string* error);
    static bool IsPostgresUrl(const std::string& where);

    virtual Kind kind() const = 0;
    // Runs one statement; its rows into `rows` when given. False with error() set.
    virtual bool Run(const std::string& sql, const std::vector<SqlValue>& values = {},
                     std::vector<SqlRow>* rows = nullptr) = 0;
    // Runs several statements without values (schema set-up).
    virtual bool Script(const std::string& sql) = 0;
    const std::string& error() const { return error_; }

    // A whole number from a result cell (0 for none or garbage).
    static long long Int(const std::optional<std::string>& cell);
    static double Real(const std::optional<std::string>& cell);
    static std::string Text(const std::optional<std::string>& cell);

protected:
    std::string error_;
};

}  // namespace collector
