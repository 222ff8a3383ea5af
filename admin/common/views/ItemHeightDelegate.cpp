/*
 * Replaces the height of the style's size hint with one fixed value; the width stays as the base
 * class computes it.
 */
#include "admin/common/views/ItemHeightDelegate.h"

ItemHeightDelegate::ItemHeightDelegate(int height, QObject* parent)
    : QStyledItemDelegate(parent), m_height(height)
{
}

QSize ItemHeightDelegate::sizeHint(const QStyleOptionViewItem& option,
                                   const QModelIndex& index) const
{
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    size.setHeight(m_height);
    return size;
}
