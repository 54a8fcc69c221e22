// Status: the result of an operation that the caller must handle. Ok, or an error
// message meant for the player or the log ("cannot open save: ...").
#pragma once

#include <string>
#include <utility>

namespace platform {

class [[nodiscard]] Status {
public:
    static Status Ok() { return Status(); }
    static Status Error(std::string message) { return Status(std::move(message)); }
    bool ok() const { return ok_; }
    explicit operator bool() const { return ok_; }
    const std::string& error() const { return error_; }

private:
    Status() = default;
    explicit Status(std::string m) : ok_(false), error_(std::move(m)) {}
    bool ok_ = true;
    std::string error_;
};

}  // namespace platform
