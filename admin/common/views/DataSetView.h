#pragma once

#include "admin/common/data/ClientDataSet.h"
#include "admin/common/views/ListExport.h"
#include "admin/common/views/ListLayout.h"
#include "admin/common/views/ViewSettings.h"

#include <QKeyEvent>
#include <QTableView>
#include <QTreeView>

#include <type_traits>

// What grids and tree lists over one ClientDataSet share: the model they own, the classic
// one-line options, columns found by field, the cursor kept in step both ways, and the
// export and the operator's column layout (columns matched by field). View is
// the Qt view, Model the data-set model (DataSetModel or DataSetTreeModel), Self the final
// class, which declares the signals enterPressed and dataSetError.
template <class View, class Model, class Self> class DataSetView : public View {
public:
    explicit DataSetView(QWidget* parent) : View(parent)
    {
        // Captions keep one weight whatever row is selected.
        columnHeader()->setHighlightSections(false);
        setWholeRowSelection(true);
        setReadOnly(false);
        ListExport::install(this);
        ListExport::setPagedList(this, [this] {
            return ListExport::PagedList{
                dataSet(), [this](ClientDataSet& page) { return m_model->likeOver(&page); }};
        });
        ListLayout::install(
            this, columnHeader(),
            [this](int column) {
                const GridColumn* c = m_model ? m_model->column(column) : nullptr;
                return c ? c->field : QString();
            },
            [this] { applyColumnLayout(); });
    }

    ClientDataSet* dataSet() const { return m_model ? m_model->dataSet() : nullptr; }

    void setHeaderHeight(int pixels) { ViewSettings::setHeaderHeight(columnHeader(), pixels); }
    void setGroupByBox(bool) { } // Qt views have no group-by box; kept so windows read as designed
    // Columns always fit their content and the last one fills the view; kept so windows
    // read as designed.
    void setColumnAutoWidth(bool) { applyColumnLayout(); }
    void setCellHints(bool on)
    {
        m_cellHints = on;
        if (m_model)
            m_model->setCellHints(on);
    }
    void setWholeRowSelection(bool on) { ViewSettings::setWholeRowSelection(this, on); }
    void setReadOnly(bool on)
    {
        m_readOnly = on;
        ViewSettings::setReadOnly(this, on);
        if (m_model)
            m_model->setReadOnly(on);
    }
    void setColumnsMovable(bool on) { columnHeader()->setSectionsMovable(on); }

    int columnByField(const QString& field) const // -1 when no column shows the field
    {
        return m_model ? m_model->columnByField(field) : -1;
    }
    void setColumnCaption(const QString& field, const QString& caption)
    {
        if (m_model)
            m_model->setColumnCaption(columnByField(field), caption);
    }
    void setColumnVisible(const QString& field, bool visible)
    {
        if (m_model)
            m_model->setColumnVisible(columnByField(field), visible);
    }
    void setColumnItems(const QString& field, QList<ImageComboItem> items)
    {
        if (m_model)
            m_model->setColumnItems(columnByField(field), std::move(items));
    }

protected:
    QHeaderView* columnHeader() const
    {
        if constexpr (std::is_base_of_v<QTreeView, View>)
            return this->header();
        else
            return this->horizontalHeader();
    }

    // Takes model in place of the one before, with the options set so far.
    void adoptModel(Model* model)
    {
        Model* old = m_model;
        m_model = model;
        m_model->setCellHints(m_cellHints);
        m_model->setReadOnly(m_readOnly);
        this->setModel(m_model);
        delete old;
    }

    // Follows the model's resets and the data set's cursor; call after the view's own
    // reset handlers are connected, so that they run first.
    void followModel(ClientDataSet* dataSet)
    {
        Self* self = static_cast<Self*>(this);
        QObject::connect(m_model, &QAbstractItemModel::modelReset, this,
                         &DataSetView::followDataSet);
        QObject::connect(m_model, &QAbstractItemModel::modelReset, this,
                         &DataSetView::applyColumnLayout);
        QObject::connect(m_model, &Model::editFailed, self, &Self::dataSetError);
        QObject::connect(m_model, &Model::columnVisibilityChanged, this,
                         [this](int, bool) { applyColumnLayout(); });
        if (dataSet)
            QObject::connect(dataSet, &ClientDataSet::currentChanged, this,
                             &DataSetView::followDataSet);
        applyColumnLayout();
        followDataSet();
    }

    // The view moved to a data-set row (0-based; -1 for none): the data set follows.
    void moveDataSetTo(int row)
    {
        ClientDataSet* ds = dataSet();
        if (m_syncing || !ds || row < 0 || ds->recNo() == row + 1)
            return;
        m_syncing = true;
        try { // called from the event loop: report, never throw
            ds->setRecNo(row + 1);
        } catch (const DataSetError& e) {
            emit static_cast<Self*>(this)->dataSetError(e.message());
        }
        m_syncing = false;
    }

    // The data set moved by code: the view shows its current row (0-based, maybe none).
    void followDataSet()
    {
        ClientDataSet* ds = dataSet();
        if (m_syncing || !ds || !m_model || ds->controlsDisabled())
            return;
        m_syncing = true;
        showDataSetRow(ds->recNo() - 1);
        m_syncing = false;
    }

    virtual void showDataSetRow(int row) = 0;
    virtual void applyColumnLayout() = 0;

    void keyPressEvent(QKeyEvent* event) override
    {
        if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
            && this->state() != QAbstractItemView::EditingState) {
            emit static_cast<Self*>(this)->enterPressed();
            event->accept();
            return;
        }
        View::keyPressEvent(event);
    }

    // Columns fitted before the view was first shown (a window docked by the host) can measure
    // their captions short; an empty list would keep those widths until its rows came.
    void showEvent(QShowEvent* event) override
    {
        View::showEvent(event);
        if (!m_shownOnce) {
            m_shownOnce = true;
            applyColumnLayout();
        }
    }

    Model* m_model = nullptr;
    bool m_cellHints = false;
    bool m_readOnly = false;
    bool m_syncing = false;
    bool m_shownOnce = false;
};
