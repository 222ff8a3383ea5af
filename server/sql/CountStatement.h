#pragma once

#include "server/sql/Select.h"

namespace travo::sql {

class Catalog;

// Turns a rewritten query block into the block whose rows a pager counts: the same number
// of rows, with nothing that cannot change that number. The ORDER BY goes; the select list
// becomes one constant unless DISTINCT or an aggregate makes it decide the rows; and an outer
// join onto a unique key of a table that nothing left reads goes, since it keeps every row
// and adds none; so does an inner join onto the unique key that a declared reference of another
// inner item names, leaving the condition that the reference is filled.
void reduceToCount(Select& select, const Catalog& catalog);

} // namespace travo::sql
