#pragma once

#include "server/business/BusinessRegistry.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace travo::business {

// Longest text an audit field may carry: the stock window posts its organisation's name as
// LAST_USER, and organisation names run up to 250 characters.
inline constexpr std::size_t kMaxAuditChars = 250;

// Who made a post, as the post itself says.
struct AuditUser {
    std::string userId; // LOG_USER_ID, else LAST_USER_ID
    std::string userName; // LOG_USER_NAME, else LAST_USER: the change log's USER_NAME
    std::string lastUser; // LAST_USER, else LOG_USER_NAME: the rows' LAST_USER
};

// Reads one parameter row by name. A missing required name is a malformed post (ParamError,
// answered 400); a value of the wrong kind refuses the row with "0" (Refusal).
class ParamReader {
public:
    explicit ParamReader(const ParamRow& row) : row_(row) { }

    bool has(std::string_view name) const;
    // Present, possibly empty.
    const std::string& required(std::string_view name) const;
    // Present and not empty.
    std::string requiredText(std::string_view name, std::size_t maxChars = 0) const;
    // Absent or empty gives nullopt; longer than maxChars characters (when set) refuses.
    std::optional<std::string> optionalText(std::string_view name, std::size_t maxChars = 0) const;
    // "0" or "1".
    std::string flag(std::string_view name) const;
    // "0" or "1", or the fallback when absent or empty.
    std::string optionalFlag(std::string_view name, const std::string& fallback) const;
    // A decimal number within [minimum, maximum]; empty gives nullopt.
    std::optional<double> optionalNumber(std::string_view name, double minimum,
                                         double maximum) const;
    // A date as 'YYYY-MM-DD HH:MM:SS'; empty gives nullopt.
    std::optional<std::string> optionalDate(std::string_view name) const;
    std::string requiredDate(std::string_view name) const;

    // Refuses the row when an audit field is longer than kMaxAuditChars.
    AuditUser audit() const;

private:
    const std::string* find(std::string_view name) const;

    const ParamRow& row_;
};

// Number of characters (code points) of a UTF-8 text.
std::size_t characterCount(std::string_view text);

// Accepts yyyy-mm-dd and yyyy/mm/dd (month and day with one or two digits), optionally followed
// by a blank or 'T' and hh:mm or hh:mm:ss; returns 'YYYY-MM-DD HH:MM:SS' or nullopt.
std::optional<std::string> normaliseDateTime(std::string_view text);

// Parses a plain decimal number (optional sign, digits, optional fraction); nullopt otherwise.
std::optional<double> parseDecimal(std::string_view text);

} // namespace travo::business
