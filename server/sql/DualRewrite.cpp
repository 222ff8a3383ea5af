#include "server/sql/Rewrites.h"

#include "server/sql/Translator.h"

namespace travo::sql {

// Oracle's one-row table DUAL (column DUMMY = 'X') as a subquery without FROM.
void rewriteDual(Select& select, const Catalog& catalog)
{
    for (FromItem& item : select.from) {
        if (item.table != "DUAL" || catalog.columns("DUAL"))
            continue;
        auto dual = std::make_unique<Select>();
        dual->position = item.position;
        SelectItem dummy;
        dummy.expr = std::make_unique<StringLiteral>(item.position, "X");
        dummy.label = "DUMMY";
        dual->items.push_back(std::move(dummy));
        if (item.alias.empty())
            item.alias = "DUAL";
        item.table.clear();
        item.subquery = std::move(dual);
    }
}

} // namespace travo::sql
