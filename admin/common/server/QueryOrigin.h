#pragma once

// Where a data set's rows came from, kept on the data set as properties: an export fetches a
// paged list again with the statement that filled it.
namespace QueryOrigin {

inline constexpr const char* SqlProperty = "travoQuerySql";
inline constexpr const char* TypeProperty = "travoQueryType";
inline constexpr const char* PageSizeProperty = "travoQueryPageSize";

} // namespace QueryOrigin
