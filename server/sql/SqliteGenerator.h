#pragma once

#include "server/sql/EngineGenerator.h"

namespace travo::sql {

// Prints a rewritten query tree as SQLite text. Expects the rewrites to have run: no (+),
// ROWNUM, NVL, DECODE or unmapped casts are left.
class SqliteGenerator : public EngineGenerator {
public:
    SqliteGenerator() : EngineGenerator("SQLite") { }
    std::string generate(const Select& select) { return write(select); }

protected:
    void writeSelectItem(const SelectItem& item) override;
    void writeFrom(const Select& select) override;
    void writeLike(const LikeExpr& like) override;
    void writeCast(const CastExpr& cast) override;
    void writeName(const std::string& name) override;
    int binaryPrecedence(BinaryOp op) const override;

private:
    bool writeGlob(const LikeExpr& like);
};

} // namespace travo::sql
