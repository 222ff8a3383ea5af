#include "admin/common/views/DataGridView.h"

#include "admin/common/data/DataSetModel.h"
#include "admin/common/views/DataSetDelegate.h"
#include "admin/common/views/ListLayout.h"
#include "admin/common/views/ViewSettings.h"

DataGridView::DataGridView(QWidget* parent) : DataSetView(parent)
{
    verticalHeader()->hide();
    // The lambda looks m_model up at each call, so the delegate can be installed before a model
    // exists and follows a later change of model.
    setItemDelegate(new DataSetDelegate(
        [this](int column) { return m_model ? m_model->column(column) : nullptr; }, this));
}

void DataGridView::setDataSet(ClientDataSet* dataSet, QList<GridColumn> columns)
{
    adoptModel(new DataSetModel(dataSet, std::move(columns), this));
    // Connected after adoptModel because a view has no selection model until a model is set.
    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) {
                moveDataSetTo(current.isValid() ? current.row() : -1);
            });
    followModel(dataSet);
}

DataSetModel* DataGridView::dataModel() const { return m_model; }

void DataGridView::setRowHeight(int pixels)
{
    ViewSettings::setRowHeight(verticalHeader(), pixels);
}

void DataGridView::setIndicatorVisible(bool on) { verticalHeader()->setVisible(on); }

void DataGridView::applyColumnLayout()
{
    if (!m_model)
        return;
    const ListLayout::Fit fit(this); // the operator's widths go over the declared ones
    ViewSettings::applyColumns(this, horizontalHeader(), m_model->columns());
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

void DataGridView::showDataSetRow(int row)
{
    // Clearing also drops the current index, not just the highlight.
    if (row < 0 || row >= m_model->rowCount()) {
        selectionModel()->clear();
    } else if (currentIndex().row() != row) {
        // Keeps the operator's column while the row changes; only without a current cell does it
        // pick the first focusable one.
        const int column =
            currentIndex().isValid() ? currentIndex().column() : firstFocusableColumn();
        setCurrentIndex(m_model->index(row, column));
        scrollTo(currentIndex());
    } else if (!selectionModel()->isRowSelected(row, {})) {
        // The row is already current but not highlighted, so only the selection is restored.
        selectionModel()->select(currentIndex(),
                                 QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }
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
    // Starts at the cell Qt chose: with column 2 not focusable, Right from 1 proposes 2 and ends
    // on 3. Hidden columns are passed over too, as they could otherwise receive the cursor.
    for (int c = next.column(); c >= 0 && c < m_model->columnCount(); c += step) {
        const GridColumn* candidate = m_model->column(c);
        if (candidate->focusable && !isColumnHidden(c))
            return m_model->index(next.row(), c);
    }
    return currentIndex().isValid() ? currentIndex() : next;
}

void DataGridView::keyPressEvent(QKeyEvent* event)
{
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (!m_nextCellOnEnter || !enter || state() == EditingState) {
        DataSetView::keyPressEvent(event);
        return;
    }
    const QModelIndex next = moveCursor(MoveNext, event->modifiers());
    if (next.isValid())
        setCurrentIndex(next);
    event->accept();
}

bool DataGridView::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event)
{
    if (m_typeAfterClick && trigger == SelectedClicked)
        return false;
    return DataSetView::edit(index, trigger, event);
}

void DataGridView::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint)
{
    // An editor ends with SubmitModelCache on Enter only.
    if (m_nextCellOnEnter && hint == QAbstractItemDelegate::SubmitModelCache)
        hint = QAbstractItemDelegate::EditNextItem;
    DataSetView::closeEditor(editor, hint);
}
