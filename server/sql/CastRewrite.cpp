/*
 * Maps the Oracle type name of a CAST to the CastType the node carries on, and refuses types or
 * lengths outside the subset with SqlError. rewriteCast looks at the one node it is given and does
 * not descend. A string constant cast to CHAR is replaced by the padded constant itself.
 */
#include "server/sql/Rewrites.h"

#include "server/sql/Translator.h"

namespace travo::sql {

namespace {

bool oneOf(const std::string& name, std::initializer_list<const char*> names)
{
    for (const char* candidate : names) {
        if (name == candidate)
            return true;
    }
    return false;
}

// Counts UTF-8 characters by leaving out continuation bytes (binary 10xxxxxx), so a letter of two
// bytes counts once.
std::size_t characterCount(const std::string& text)
{
    std::size_t count = 0;
    for (unsigned char c : text)
        count += (c & 0xC0) != 0x80;
    return count;
}

// CHAR(n) pads with blanks; a constant is padded here.
void foldFixedText(ExprPtr& e, CastExpr& cast, int length)
{
    if (cast.operand->kind != ExprKind::String)
        return;
    std::string value = as<StringLiteral>(*cast.operand)->value;
    std::size_t count = characterCount(value);
    // Also keeps the subtraction below from wrapping round: 'abc' in CHAR(5) gets 5 - 3 = 2
    // blanks.
    if (count > std::size_t(length))
        throw SqlError(cast.operand->position,
                       "the value is too long for CHAR(" + std::to_string(length) + ")");
    value.append(std::size_t(length) - count, ' ');
    std::size_t position = e->position;
    std::size_t end = e->end;
    // Destroys the old node, and cast with it; position and end were copied for that reason.
    e = std::make_unique<StringLiteral>(position, value);
    e->end = end;
}

} // namespace

void rewriteCast(ExprPtr& e)
{
    if (e->kind != ExprKind::Cast)
        return;
    auto* cast = as<CastExpr>(*e);
    const std::string& type = cast->typeName;
    if (oneOf(type, {"VARCHAR2", "VARCHAR", "NVARCHAR2"})) {
        if (!cast->precision || cast->scale)
            throw SqlError(e->position, type + " needs a length, as in " + type + "(100)");
        cast->target = CastType::Text;
    } else if (oneOf(type, {"CHAR", "NCHAR"})) {
        int length = cast->precision.value_or(1);
        if (cast->scale || length < 1 || length > 2000)
            throw SqlError(e->position, type + " needs a length from 1 to 2000");
        cast->target = CastType::FixedText;
        cast->precision = length;
        // May replace e, after which cast and type dangle, so nothing here may use them
        // afterwards.
        foldFixedText(e, *cast, length);
    } else if (oneOf(type, {"NUMBER", "NUMERIC", "DECIMAL", "DEC"})) {
        // NUMBER is Numeric, NUMBER(10) and NUMBER(10,-2) are Integer, NUMBER(10,2) is Real.
        if (!cast->precision)
            cast->target = CastType::Numeric;
        else if (cast->scale.value_or(0) <= 0)
            cast->target = CastType::Integer;
        else
            cast->target = CastType::Real;
    } else if (oneOf(type, {"INTEGER", "INT", "SMALLINT"})) {
        cast->target = CastType::Integer;
    } else if (oneOf(type, {"FLOAT", "BINARY_DOUBLE", "BINARY_FLOAT"})) {
        cast->target = CastType::Real;
        cast->scale.reset();
    } else {
        throw SqlError(e->position, "CAST to " + type + " is not supported");
    }
}

} // namespace travo::sql
