#include "server/sql/Rewrites.h"

#include "server/sql/Parser.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

namespace travo::sql {

namespace {

// Oracle names an unaliased expression after its text, upper-cased, without blanks.
std::string expressionText(std::string_view source, const Expr& e)
{
    std::string text;
    bool inString = false;
    std::size_t end = std::min(e.end, source.size());
    for (std::size_t i = e.position; i < end; ++i) {
        char c = source[i];
        if (c == '\'')
            inString = !inString;
        if (!inString && (c == ' ' || c == '\t' || c == '\n' || c == '\r'))
            continue;
        text += c;
    }
    return upperAscii(text);
}

std::string baseLabel(std::string_view source, const SelectItem& item)
{
    if (!item.alias.empty())
        return item.alias;
    if (!item.label.empty())
        return item.label; // an expanded star column
    if (item.expr->kind == ExprKind::Column)
        return as<ColumnRef>(*item.expr)->name;
    if (item.expr->kind == ExprKind::RowNum)
        return "ROWNUM";
    return expressionText(source, *item.expr);
}

} // namespace

void assignLabels(Select& select, std::string_view source)
{
    std::unordered_set<std::string> used;
    std::vector<std::string> bases;
    bases.reserve(select.items.size());
    for (SelectItem& item : select.items) {
        bases.push_back(baseLabel(source, item));
        used.insert(bases.back());
    }
    std::unordered_set<std::string> taken;
    // Per name the last suffix tried, so that many repeats of one name stay linear.
    std::unordered_map<std::string, int> lastSuffix;
    for (std::size_t i = 0; i < select.items.size(); ++i) {
        std::string label = bases[i];
        // Repeated names get _1, _2 ... skipping names that another column has.
        if (taken.count(label)) {
            int& n = lastSuffix[bases[i]];
            do
                label = bases[i] + "_" + std::to_string(++n);
            while (taken.count(label) || used.count(label));
        }
        taken.insert(label);
        select.items[i].label = label;
    }
}

} // namespace travo::sql
