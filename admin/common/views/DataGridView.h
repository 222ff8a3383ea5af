#pragma once

#include "admin/common/data/ClientDataSet.h"
#include "admin/common/data/GridColumn.h"

#include <QTableView>

class DataSetModel;

// A grid over one ClientDataSet. It owns its model and keeps the data set's cursor and
// its own current row in step both ways. The classic grid options are one-line setters:
//   grid->setHeaderHeight(22); grid->setRowHeight(20); grid->setColumnAutoWidth(true);
// Master-detail screens either put one grid per level, each over a detail data set linked
// with ClientDataSet::setMasterSource, or show the levels as one expandable grid with
// MasterDetailView (the drug-store window: organisations, drug stores, users).
class DataGridView : public QTableView {
    Q_OBJECT
public:
    explicit DataGridView(QWidget* parent = nullptr);

    void setDataSet(ClientDataSet* dataSet, QList<GridColumn> columns);
    ClientDataSet* dataSet() const;
    DataSetModel* dataModel() const;

    void setHeaderHeight(int pixels);
    void setRowHeight(int pixels);
    void setGroupByBox(bool) { } // Qt grids have no group-by box; kept so windows read as designed
    // Columns always fit their content and the last one fills the view; kept so windows
    // read as designed.
    void setColumnAutoWidth(bool on);
    void setCellHints(bool on);
    void setWholeRowSelection(bool on);
    void setReadOnly(bool on);
    void setColumnsMovable(bool on);
    void setIndicatorVisible(bool on);

    int columnByField(const QString& field) const; // -1 when no column shows the field
    void setColumnCaption(const QString& field, const QString& caption);
    void setColumnVisible(const QString& field, bool visible);
    QString columnCaption(const QString& field) const;
    bool isColumnVisible(const QString& field) const;

signals:
    // Enter outside an editor; windows bind their default action to it.
    void enterPressed();
    // A cursor move or cell edit the data set refused.
    void dataSetError(const QString& message);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;

private:
    void applyColumnLayout();
    void onViewRowChanged(const QModelIndex& current);
    void followDataSet();
    int firstFocusableColumn() const;

    DataSetModel* m_model = nullptr;
    bool m_cellHints = false;
    bool m_readOnly = false;
    bool m_syncing = false;
};
