#pragma once

#include <exception>
#include <string>
#include <utility>
#include <vector>

namespace travo::business {

// Result codes the windows understand.
inline constexpr const char* kResultOk = "1";
inline constexpr const char* kResultFailed = "0";
inline constexpr const char* kRefusedFirst = "-1";
inline constexpr const char* kRefusedSecond = "-2";

// Thrown inside a handler when a row cannot be carried out; the runner undoes the row (or the
// whole post) and answers with the code. Never leaves the business layer.
// keys name what the refusal concerns (an ORG_ID, say); they follow the code in the answer row,
// so that a caller of an all-or-nothing post can tell which of its rows was refused.
class Refusal : public std::exception {
public:
    using Keys = std::vector<std::pair<std::string, std::string>>;

    explicit Refusal(std::string code, std::string reason = {}, Keys keys = {})
        : code_(std::move(code)), reason_(std::move(reason)), keys_(std::move(keys))
    {
    }
    const std::string& code() const { return code_; }
    const Keys& keys() const { return keys_; }
    const char* what() const noexcept override { return reason_.c_str(); }

private:
    std::string code_;
    std::string reason_;
    Keys keys_;
};

// Shorthand for the plain failure "0".
[[noreturn]] inline void refuse(const std::string& reason) { throw Refusal(kResultFailed, reason); }

} // namespace travo::business
