#pragma once

#include <QStyledItemDelegate>

// Gives every item of a drop-down list the same height.
class ItemHeightDelegate : public QStyledItemDelegate {
public:
    ItemHeightDelegate(int height, QObject* parent);
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    int itemHeight() const { return m_height; }

private:
    int m_height;
};
