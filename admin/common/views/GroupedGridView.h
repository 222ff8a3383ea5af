#pragma once

#include "admin/common/data/ClientDataSet.h"
#include "admin/common/data/DataSetGroupModel.h"
#include "admin/common/data/GridColumn.h"
#include "admin/common/views/DataSetView.h"

#include <QTreeView>

// A grid over one ClientDataSet grouped by one field (see DataSetGroupModel): a group row
// per value, spanning the row, with its rows under it; every group stays open when the
// data set changes. It owns its model and keeps the data set's cursor and its own current
// row in step both ways; a click on a group row leaves the cursor where it is, so record
// actions ask highlightedRow() rather than the cursor.
class GroupedGridView : public DataSetView<QTreeView, DataSetGroupModel, GroupedGridView> {
    Q_OBJECT
public:
    explicit GroupedGridView(QWidget* parent = nullptr);

    void setDataSet(ClientDataSet* dataSet, const QString& groupField, const QString& groupCaption,
                    QList<GridColumn> columns);
    DataSetGroupModel* groupModel() const;

    void setRowHeight(int pixels); // uniform rows

    // The highlighted data-set row (0-based) when the cursor is on it; -1 when a group row or
    // nothing is highlighted.
    int highlightedRow() const;

signals:
    void enterPressed();
    void dataSetError(const QString& message);
    void highlightChanged(); // another row, a group row or none is highlighted

private:
    void applyColumnLayout() override;
    void showDataSetRow(int row) override;
    void openGroups();

    int m_rowHeight = 0;
};
