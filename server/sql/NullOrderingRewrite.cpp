/*
 * Fills in unset NULL ordering: first for descending items, last for ascending ones.
 */
#include "server/sql/Rewrites.h"

namespace travo::sql {

void makeNullOrderingExplicit(Select& select)
{
    for (OrderItem& item : select.orderBy) {
        if (!item.nullsFirst)
            item.nullsFirst = item.descending;
    }
}

} // namespace travo::sql
