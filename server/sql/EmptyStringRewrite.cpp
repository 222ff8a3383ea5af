#include "server/sql/Rewrites.h"

namespace travo::sql {

// Oracle stores and compares '' as NULL, so x <> '' is never true and CAST('' AS ...) is NULL.
void rewriteEmptyString(ExprPtr& e)
{
    if (e->kind == ExprKind::String && as<StringLiteral>(*e)->value.empty()) {
        auto null = std::make_unique<NullLiteral>(e->position);
        null->end = e->end;
        e = std::move(null);
    }
}

} // namespace travo::sql
