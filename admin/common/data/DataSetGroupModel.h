#pragma once

#include "admin/common/data/ClientDataSet.h"
#include "admin/common/data/DataSetItemModel.h"

#include <QAbstractItemModel>
#include <QHash>

#include <functional>
#include <memory>

// A grid grouped by one field, as the classic grid shows its grouping column: one group row
// per value of the field, in the order the data set first holds it, and under it the
// data-set rows with that value in data-set order. A group row reads "caption : value" in
// its first column (views span it across the row); it cannot be selected. Row inserts,
// removals, reloads and a changed group value rebuild the groups; other edits update the
// row's cells.
class DataSetGroupModel : public DataSetItemModel<QAbstractItemModel, DataSetGroupModel> {
    Q_OBJECT
public:
    DataSetGroupModel(ClientDataSet* dataSet, const QString& groupField,
                      const QString& groupCaption, QList<GridColumn> columns,
                      QObject* parent = nullptr);

    void setReadOnly(bool on);
    // A column whose text the window works out from the data-set row (a row number, say)
    // rather than reading a field.
    void setDisplayText(int column, std::function<QString(int row)> text);

    // A model laid out like this one over other rows: a page fetched again for an export.
    std::unique_ptr<QAbstractItemModel> likeOver(ClientDataSet* rows) const;
    int groupCount() const { return int(m_groups.size()); }
    QString groupValue(int group) const; // "" out of range
    bool isGroupRow(const QModelIndex& index) const;
    // Between data rows and the data set's visible rows (0-based).
    QModelIndex indexForRow(int dataSetRow, int column = 0) const;
    int rowForIndex(const QModelIndex& index) const; // -1 for group rows and invalid indexes

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

signals:
    void editFailed(const QString& message);
    void columnVisibilityChanged(int column, bool visible);

private:
    struct Group {
        QString value;
        QList<int> rows; // visible data-set rows
    };

    void rebuild();
    void beginRowChange();
    void endRowChange();
    void buildGroups();
    void onRowChanged(int row);
    QString groupValueOf(int row) const;
    bool isDataRow(const QModelIndex& index) const;

    QString m_groupField;
    QString m_groupCaption;
    QList<Group> m_groups;
    QList<int> m_groupOfRow; // per visible data-set row
    QList<int> m_positionOfRow; // its place under its group row
    QHash<int, std::function<QString(int)>> m_displayTexts;
    bool m_changing = false;
};
