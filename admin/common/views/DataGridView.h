#pragma once

#include "admin/common/data/ClientDataSet.h"
#include "admin/common/data/DataSetModel.h"
#include "admin/common/data/GridColumn.h"
#include "admin/common/views/DataSetView.h"

#include <QTableView>

// A grid over one ClientDataSet. It owns its model and keeps the data set's cursor and
// its own current row in step both ways. The classic grid options are one-line setters:
//   grid->setHeaderHeight(22); grid->setRowHeight(20); grid->setColumnAutoWidth(true);
// Master-detail screens either put one grid per level, each over a detail data set linked
// with ClientDataSet::setMasterSource, or show the levels as one expandable grid with
// MasterDetailView (the drug-store window: organisations, drug stores, users).
class DataGridView : public DataSetView<QTableView, DataSetModel, DataGridView> {
    Q_OBJECT
public:
    explicit DataGridView(QWidget* parent = nullptr);

    void setDataSet(ClientDataSet* dataSet, QList<GridColumn> columns);
    using DataSetView::edit; // edit(index) stays public beside the trigger override
    DataSetModel* dataModel() const;

    void setRowHeight(int pixels);
    void setIndicatorVisible(bool on);
    // For grids the operator fills in cell after cell (prices). Off by default.
    // Enter goes on to the next cell as Tab does (in an editor: commits and edits the next
    // one) instead of staying put or raising enterPressed.
    void setGoToNextCellOnEnter(bool on) { m_nextCellOnEnter = on; }
    // A click on a cell of the current row lets the next key edit it at once; Qt would wait a
    // double-click interval for an editor and drop the keys typed meanwhile.
    void setTypeRightAfterClick(bool on) { m_typeAfterClick = on; }

    QString columnCaption(const QString& field) const;
    bool isColumnVisible(const QString& field) const;

signals:
    // Enter outside an editor; windows bind their default action to it.
    void enterPressed();
    // A cursor move or cell edit the data set refused.
    void dataSetError(const QString& message);

protected:
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;

private:
    void applyColumnLayout() override;
    void showDataSetRow(int row) override;
    int firstFocusableColumn() const;

    bool m_nextCellOnEnter = false;
    bool m_typeAfterClick = false;
};
