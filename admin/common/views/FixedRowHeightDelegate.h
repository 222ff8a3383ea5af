#pragma once

#include "admin/common/views/DataSetDelegate.h"

// The editors of DataSetDelegate on rows of one height, as the classic tree lists draw
// them. The height is read from the view (a row height of 0 leaves the style's height).
class FixedRowHeightDelegate : public DataSetDelegate {
public:
    FixedRowHeightDelegate(ColumnLookup columns, const int* height, QObject* parent);
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    const int* m_height;
};
