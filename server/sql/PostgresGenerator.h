#pragma once

#include "server/sql/EngineGenerator.h"

namespace travo::sql {

// Oracle converts between texts and numbers where PostgreSQL refuses to: makes those
// conversions explicit on a rewritten tree (every block, subqueries too), as SQLite's column
// affinity would resolve them, so that both backends give the same answers.
void makeConversionsExplicit(Select& select);

// Prints a rewritten query tree, after makeConversionsExplicit, as PostgreSQL text. Names are
// written quoted in lower case, which is what PostgreSQL folds the schema's unquoted names to.
class PostgresGenerator : public EngineGenerator {
public:
    PostgresGenerator() : EngineGenerator("PostgreSQL") { }
    std::string generate(const Select& select)
    {
        top_ = &select;
        return write(select);
    }

protected:
    void writeSelectItem(const SelectItem& item) override;
    void writeFrom(const Select& select) override;
    void writeLike(const LikeExpr& like) override;
    void writeCast(const CastExpr& cast) override;
    void writeName(const std::string& name) override;
    int binaryPrecedence(BinaryOp op) const override;
    const char* binaryOperator(BinaryOp op) const override;
    void writeInSubquery(const InSubqueryExpr& in) override;

private:
    const Select* top_ = nullptr;
};

} // namespace travo::sql
