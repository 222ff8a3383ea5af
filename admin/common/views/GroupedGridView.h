#pragma once

#include "admin/common/data/ClientDataSet.h"
#include "admin/common/data/DataSetGroupModel.h"
#include "admin/common/data/GridColumn.h"
#include "admin/common/views/DataSetView.h"

#include <QTreeView>

// A grid over one ClientDataSet grouped by one field (see DataSetGroupModel): a group row
// per value, spanning the row, with its rows under it; every group stays open when the
// data set changes. It owns its model and keeps the data set's cursor and its own current
// row in step both ways; a click on a group row leaves the cursor where it is.
class GroupedGridView : public DataSetView<QTreeView, DataSetGroupModel, GroupedGridView> {
    Q_OBJECT
public:
    explicit GroupedGridView(QWidget* parent = nullptr);

    void setDataSet(ClientDataSet* dataSet, const QString& groupField, const QString& groupCaption,
                    QList<GridColumn> columns);
    DataSetGroupModel* groupModel() const;

    void setRowHeight(int pixels); // uniform rows

signals:
    void enterPressed();
    void dataSetError(const QString& message);

private:
    void applyColumnLayout() override;
    void showDataSetRow(int row) override;
    void openGroups();

    int m_rowHeight = 0;
};
