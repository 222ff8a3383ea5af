#include "admin/common/views/DataGridView.h"

#include "admin/common/data/DataSetModel.h"
#include "admin/common/views/DataSetDelegate.h"
#include "admin/common/views/ViewSettings.h"

#include <QKeyEvent>

DataGridView::DataGridView(QWidget* parent) : QTableView(parent)
{
    verticalHeader()->hide();
    // Captions keep one weight whatever row is selected.
    horizontalHeader()->setHighlightSections(false);
    setWholeRowSelection(true);
    setReadOnly(false);
    setItemDelegate(new DataSetDelegate(
        [this](int column) { return m_model ? m_model->column(column) : nullptr; }, this));
}

void DataGridView::setDataSet(ClientDataSet* dataSet, QList<GridColumn> columns)
{
    DataSetModel* old = m_model;
    m_model = new DataSetModel(dataSet, std::move(columns), this);
    m_model->setCellHints(m_cellHints);
    m_model->setReadOnly(m_readOnly);
    setModel(m_model);
    delete old;
    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &DataGridView::onViewRowChanged);
    connect(m_model, &QAbstractItemModel::modelReset, this, &DataGridView::followDataSet);
    connect(m_model, &QAbstractItemModel::modelReset, this, &DataGridView::applyColumnLayout);
    connect(m_model, &DataSetModel::editFailed, this, &DataGridView::dataSetError);
    connect(m_model, &DataSetModel::columnVisibilityChanged, this,
            [this](int, bool) { applyColumnLayout(); });
    if (dataSet)
        connect(dataSet, &ClientDataSet::currentChanged, this, &DataGridView::followDataSet);
    applyColumnLayout();
    followDataSet();
}

ClientDataSet* DataGridView::dataSet() const { return m_model ? m_model->dataSet() : nullptr; }
DataSetModel* DataGridView::dataModel() const { return m_model; }

void DataGridView::setHeaderHeight(int pixels)
{
    ViewSettings::setHeaderHeight(horizontalHeader(), pixels);
}

void DataGridView::setRowHeight(int pixels)
{
    ViewSettings::setRowHeight(verticalHeader(), pixels);
}

void DataGridView::setColumnAutoWidth(bool) { applyColumnLayout(); }

void DataGridView::setCellHints(bool on)
{
    m_cellHints = on;
    if (m_model)
        m_model->setCellHints(on);
}

void DataGridView::setWholeRowSelection(bool on) { ViewSettings::setWholeRowSelection(this, on); }

void DataGridView::setReadOnly(bool on)
{
    m_readOnly = on;
    ViewSettings::setReadOnly(this, on);
    if (m_model)
        m_model->setReadOnly(on);
}

void DataGridView::setColumnsMovable(bool on) { horizontalHeader()->setSectionsMovable(on); }
void DataGridView::setIndicatorVisible(bool on) { verticalHeader()->setVisible(on); }

void DataGridView::applyColumnLayout()
{
    if (!m_model)
        return;
    ViewSettings::applyColumns(this, horizontalHeader(), m_model->columns());
}

int DataGridView::columnByField(const QString& field) const
{
    return m_model ? m_model->columnByField(field) : -1;
}

void DataGridView::setColumnCaption(const QString& field, const QString& caption)
{
    if (m_model)
        m_model->setColumnCaption(columnByField(field), caption);
}

void DataGridView::setColumnVisible(const QString& field, bool visible)
{
    if (m_model)
        m_model->setColumnVisible(columnByField(field), visible);
}

QString DataGridView::columnCaption(const QString& field) const
{
    const GridColumn* column = m_model ? m_model->column(columnByField(field)) : nullptr;
    return column ? column->caption : QString();
}

bool DataGridView::isColumnVisible(const QString& field) const
{
    const int column = columnByField(field);
    return column >= 0 && !isColumnHidden(column);
}

int DataGridView::firstFocusableColumn() const
{
    const QList<GridColumn>& columns = m_model->columns();
    for (int i = 0; i < columns.size(); ++i)
        if (columns[i].visible && columns[i].focusable)
            return i;
    return 0;
}

void DataGridView::onViewRowChanged(const QModelIndex& current)
{
    ClientDataSet* ds = dataSet();
    if (m_syncing || !ds || !current.isValid() || ds->recNo() == current.row() + 1)
        return;
    m_syncing = true;
    try { // called from the event loop: report, never throw
        ds->setRecNo(current.row() + 1);
    } catch (const DataSetError& e) {
        emit dataSetError(e.message());
    }
    m_syncing = false;
}

void DataGridView::followDataSet()
{
    ClientDataSet* ds = dataSet();
    if (m_syncing || !ds || !m_model || ds->controlsDisabled())
        return;
    m_syncing = true;
    const int row = ds->recNo() - 1;
    if (row < 0 || row >= m_model->rowCount()) {
        selectionModel()->clear();
    } else if (currentIndex().row() != row) {
        const int column =
            currentIndex().isValid() ? currentIndex().column() : firstFocusableColumn();
        setCurrentIndex(m_model->index(row, column));
        scrollTo(currentIndex());
    } else if (!selectionModel()->isRowSelected(row, {})) {
        selectionModel()->select(currentIndex(),
                                 QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }
    m_syncing = false;
}

void DataGridView::keyPressEvent(QKeyEvent* event)
{
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        && state() != QAbstractItemView::EditingState) {
        emit enterPressed();
        event->accept();
        return;
    }
    QTableView::keyPressEvent(event);
}

QModelIndex DataGridView::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers)
{
    QModelIndex next = QTableView::moveCursor(action, modifiers);
    if (!m_model || !next.isValid())
        return next;
    const bool sideways =
        action == MoveLeft || action == MoveRight || action == MoveNext || action == MovePrevious;
    const GridColumn* column = m_model->column(next.column());
    if (!sideways || !column || column->focusable)
        return next;
    // skip cells that may not take focus, staying put when none to that side can
    const int step = (action == MoveLeft || action == MovePrevious) ? -1 : 1;
    for (int c = next.column(); c >= 0 && c < m_model->columnCount(); c += step) {
        const GridColumn* candidate = m_model->column(c);
        if (candidate->focusable && !isColumnHidden(c))
            return m_model->index(next.row(), c);
    }
    return currentIndex().isValid() ? currentIndex() : next;
}
