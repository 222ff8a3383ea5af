/*
 * Shows one data set in two grids side by side: the given one scrolls sideways, the new one has a
 * fixed width. AttachFixedRightBand puts the pair into the layout, couples the vertical scroll
 * bars and runs a fit that sizes the band and decides whether the grid stretches or scrolls. The
 * fit runs again when the band's model resets or loses rows.
 */
#include "admin/common/views/FixedBand.h"

#include "admin/common/views/DataGridView.h"
#include "admin/common/views/ViewSettings.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLayout>
#include <QScrollBar>

namespace {

// The width a grid's shown columns ask for, as the grid fits them.
int contentWidth(DataGridView* view)
{
    // QTableView makes sizeHintForColumn protected; through the base class it is public.
    const QAbstractItemView* cells = view;
    QHeaderView* header = view->horizontalHeader();
    const QList<GridColumn>& columns = view->dataModel()->columns();
    int width = 0;
    for (int i = 0; i < columns.size(); ++i) {
        if (!columns[i].visible || view->isColumnHidden(i))
            continue;
        const int content = qMax(header->sectionSizeHint(i), cells->sizeHintForColumn(i));
        // The cap limits the content, not the declared width. With a cap of 300 and content of
        // 500, a declared 80 gives 300 and a declared 400 gives 400.
        width += qMax(columns[i].width, qMin(content, ViewSettings::ColumnWidthCap));
    }
    return width;
}

// The scrolling band fills its part only when its columns fit; otherwise its last column
// keeps its width and the band scrolls.
void fitScrollingBand(DataGridView* grid)
{
    QHeaderView* header = grid->horizontalHeader();
    const bool fits = contentWidth(grid) <= grid->viewport()->width();
    header->setStretchLastSection(fits);
    if (fits)
        return;
    const QAbstractItemView* cells = grid;
    const QList<GridColumn>& columns = grid->dataModel()->columns();
    for (int i = 0; i < columns.size(); ++i) {
        if (!columns[i].visible || grid->isColumnHidden(i))
            continue;
        // The same width rule as in contentWidth; the two must stay alike, or the fit test would
        // judge other widths than those set here.
        const int content = qMax(header->sectionSizeHint(i), cells->sizeHintForColumn(i));
        grid->setColumnWidth(i,
                             qMax(columns[i].width, qMin(content, ViewSettings::ColumnWidthCap)));
    }
}

} // namespace

// The grid must already have its data set, because the fit reads its model's columns.
DataGridView* AttachFixedRightBand(DataGridView* grid, const QList<GridColumn>& columns,
                                   const char* name)
{
    // Read now, because adding the grid to the row below gives it a new parent.
    QWidget* holder = grid->parentWidget();
    auto* pair = new QWidget(holder);
    auto* band = new DataGridView(pair);
    band->setObjectName(QLatin1String(name));
    band->setDataSet(grid->dataSet(), columns);
    band->setRowHeight(grid->verticalHeader()->defaultSectionSize());
    band->setHeaderHeight(grid->horizontalHeader()->minimumHeight());
    band->setColumnAutoWidth(true);
    band->verticalHeader()->setVisible(grid->verticalHeader()->isVisible());
    band->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);

    // Must run while the layout still holds the grid. replaceWidget hands back the old layout
    // item, which the caller deletes; the grid itself lives on.
    if (QLayout* layout = holder ? holder->layout() : nullptr)
        delete layout->replaceWidget(grid, pair);
    auto* row = new QHBoxLayout(pair);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(grid, 1);
    row->addWidget(band);

    // One vertical scroll bar, the band's, at the far right; both keep a horizontal bar so
    // that their rows stay level.
    grid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    band->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // The two connections do not loop: setValue emits valueChanged only when the value really
    // changes.
    QObject::connect(grid->verticalScrollBar(), &QScrollBar::valueChanged,
                     band->verticalScrollBar(), &QScrollBar::setValue);
    QObject::connect(band->verticalScrollBar(), &QScrollBar::valueChanged,
                     grid->verticalScrollBar(), &QScrollBar::setValue);

    const auto fit = [grid, band] {
        band->setFixedWidth(contentWidth(band) + band->verticalScrollBar()->sizeHint().width()
                            + 2 * band->frameWidth());
        fitScrollingBand(grid);
    };
    QObject::connect(band->model(), &QAbstractItemModel::modelReset, band, fit);
    QObject::connect(band->model(), &QAbstractItemModel::rowsRemoved, band, fit);
    // Run once by hand, since the data set may already hold its rows.
    fit();
    return band;
}
