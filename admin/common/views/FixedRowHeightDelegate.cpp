/*
 * Replaces the height of the base size hint with a number read through a pointer at each call, so
 * the int must outlive the delegate and a change shows at the next layout.
 */
#include "admin/common/views/FixedRowHeightDelegate.h"

FixedRowHeightDelegate::FixedRowHeightDelegate(ColumnLookup columns, const int* height,
                                               QObject* parent)
    : DataSetDelegate(std::move(columns), parent), m_height(height)
{
}

QSize FixedRowHeightDelegate::sizeHint(const QStyleOptionViewItem& option,
                                       const QModelIndex& index) const
{
    QSize size = DataSetDelegate::sizeHint(option, index);
    if (*m_height > 0)
        size.setHeight(*m_height);
    return size;
}
