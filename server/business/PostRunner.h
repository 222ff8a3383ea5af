#pragma once

#include "server/business/BusinessRegistry.h"

#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

namespace travo::business {

class ParamReader;

// Carries out one parameter row and returns its result row (RESULT_CODE first, then keys);
// throws Refusal to refuse the row.
using RowHandler = std::function<ParamRow(db::Connection&, const ParamReader&)>;

// Each row stands alone: a refused row is undone and answered with its code followed by the
// echoed parameters of that row; accepted rows stay.
ParamRows runPerRow(db::Connection& connection, const ParamRows& params, const RowHandler& handler,
                    const std::vector<std::string>& echoed);

// All rows or none: the first refused row undoes the whole post, which answers with that
// row's code and the keys its refusal names.
// finish, when given, runs after the last row inside the same all-or-nothing scope.
ParamRows runAllOrNothing(db::Connection& connection, const ParamRows& params,
                          const RowHandler& handler,
                          const std::function<void(db::Connection&)>& finish = {});

// The runners above as registry handlers, one per business method.
BusinessHandler allOrNothing(RowHandler handler);
BusinessHandler perRow(RowHandler handler, std::vector<std::string> echoed);

// A successful result row with the given keys.
ParamRow okRow(std::initializer_list<std::pair<std::string, std::string>> keys = {});

} // namespace travo::business
