#pragma once

#include "admin/common/data/ClientDataSet.h"

#include <QString>
#include <QVariant>

#include <functional>
#include <memory>

// A display filter in the dialect the windows write:
//   LAST_OPERATE<> 'D' or LAST_OPERATE = NULL
//   (A = '1' and not B like 'X%') or C >= 10 or D is not null
// Comparison with NULL follows the data-set rules rather than SQL: "F = NULL" is true
// for a null value, "F <> NULL" for a non-null one; any other comparison involving a
// null value is false. Names are case-insensitive; texts compare case-sensitively.
class FilterExpression {
public:
    struct Node;
    // Returns the stored value of a field of the row under test; throws for unknown names.
    using FieldLookup = std::function<QVariant(const QString& field)>;

    FilterExpression();
    ~FilterExpression();
    FilterExpression(FilterExpression&&) noexcept;
    FilterExpression& operator=(FilterExpression&&) noexcept;

    // Throws DataSetError naming the position of a syntax error. Empty text accepts every row.
    static FilterExpression parse(const QString& text);

    bool isEmpty() const;
    QStringList fieldNames() const;
    bool accepts(const FieldLookup& lookup) const;

private:
    std::shared_ptr<const Node> m_root;
};
