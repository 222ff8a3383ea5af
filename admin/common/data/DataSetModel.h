#pragma once

#include "admin/common/data/ClientDataSet.h"
#include "admin/common/data/DataSetItemModel.h"

#include <QAbstractTableModel>

#include <memory>

// A table over a ClientDataSet: one row per visible data-set row, one column per
// declared GridColumn. Edits go through the data set (edit, setValue, post), so a
// ticked check box stores the column's checked text. Row changes of the data set
// arrive as fine-grained signals; the model resets only on structure changes,
// wholesale reloads and the end of a controls guard.
class DataSetModel : public DataSetItemModel<QAbstractTableModel, DataSetModel> {
    Q_OBJECT
public:
    explicit DataSetModel(ClientDataSet* dataSet, QList<GridColumn> columns = {},
                          QObject* parent = nullptr);

    // A model laid out like this one over other rows: a page fetched again for an export.
    std::unique_ptr<QAbstractItemModel> likeOver(ClientDataSet* rows) const;
    int currentRow() const; // the data set's cursor, -1 when empty
    QModelIndex currentIndex(int column = 0) const; // invalid when empty
    void setColumns(QList<GridColumn> columns);
    void setReadOnly(bool on);
    bool readOnly() const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

signals:
    // A cell edit the data set refused; the text is for the operator.
    void editFailed(const QString& message);
    void columnVisibilityChanged(int column, bool visible);

private:
    void connectDataSet();
    void resetFromDataSet();
    void onRowChanged(int row);
    void onRowsAboutToBeInserted(int first, int last);
    void onRowsAboutToBeRemoved(int first, int last);
    void onRowsInserted(int first, int last);
    void onRowsRemoved(int first, int last);
    void resolveFields();
    bool isCell(const QModelIndex& index) const;

    int m_rowCount = 0;
    bool m_inserting = false; // between the data set's about-to and done signals
    bool m_removing = false;
};
