#include "server/sql/Translator.h"

namespace travo::sql {

SqlError::SqlError(std::size_t position, const std::string& message)
    : std::runtime_error(message), position_(position)
{
}

std::size_t SqlError::position() const
{
    return position_;
}

Translation translateToSqlite(std::string_view oracleSql, const Catalog& catalog)
{
    throw SqlError(0, "SQL translation is not available yet");
}

} // namespace travo::sql
