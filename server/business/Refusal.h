#pragma once

#include <exception>
#include <string>

namespace travo::business {

// Result codes the windows understand.
inline constexpr const char* kResultOk = "1";
inline constexpr const char* kResultFailed = "0";
inline constexpr const char* kRefusedFirst = "-1";
inline constexpr const char* kRefusedSecond = "-2";

// Thrown inside a handler when a row cannot be carried out; the runner undoes the row (or the
// whole post) and answers with the code. Never leaves the business layer.
class Refusal : public std::exception {
public:
    explicit Refusal(std::string code, std::string reason = {})
        : code_(std::move(code)), reason_(std::move(reason))
    {
    }
    const std::string& code() const { return code_; }
    const char* what() const noexcept override { return reason_.c_str(); }

private:
    std::string code_;
    std::string reason_;
};

// Shorthand for the plain failure "0".
[[noreturn]] inline void refuse(const std::string& reason) { throw Refusal(kResultFailed, reason); }

} // namespace travo::business
