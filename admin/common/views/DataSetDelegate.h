#pragma once

#include "admin/common/data/GridColumn.h"

#include <QStyledItemDelegate>

#include <functional>

// Editors by column kind: image combo -> QComboBox of the items, date -> QDateEdit,
// date-time -> QDateTimeEdit, currency -> QDoubleSpinBox (an empty amount stays empty, an
// unchanged one is not written back), spin -> QSpinBox, memo -> QPlainTextEdit, text ->
// QLineEdit with the column's length limit. Check boxes need no editor: the model toggles
// them; a cell holding only a check box draws it centred and toggles it on a click anywhere
// in the cell or on Space.
class DataSetDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using ColumnLookup = std::function<const GridColumn*(int column)>;
    explicit DataSetDelegate(ColumnLookup columns, QObject* parent = nullptr);

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model,
                      const QModelIndex& index) const override;
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;

protected:
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;

private:
    ColumnLookup m_columns;
};
