#include "admin/common/views/FixedBand.h"

#include "admin/common/views/DataGridView.h"
#include "admin/common/views/ViewSettings.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLayout>
#include <QScrollBar>

namespace {

// The width the band's columns ask for, as the grid fits them, plus its frame and scroll bar.
int bandWidth(DataGridView* band, const QList<GridColumn>& columns)
{
    const QAbstractItemView* cells = band;
    QHeaderView* header = band->horizontalHeader();
    int width = 0;
    for (int i = 0; i < columns.size(); ++i) {
        if (!columns[i].visible || band->isColumnHidden(i))
            continue;
        const int content = qMax(header->sectionSizeHint(i), cells->sizeHintForColumn(i));
        width += qMax(columns[i].width, qMin(content, ViewSettings::ColumnWidthCap));
    }
    return width + band->verticalScrollBar()->sizeHint().width() + 2 * band->frameWidth();
}

} // namespace

DataGridView* AttachFixedRightBand(DataGridView* grid, const QList<GridColumn>& columns,
                                   const char* name)
{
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
    QObject::connect(grid->verticalScrollBar(), &QScrollBar::valueChanged,
                     band->verticalScrollBar(), &QScrollBar::setValue);
    QObject::connect(band->verticalScrollBar(), &QScrollBar::valueChanged,
                     grid->verticalScrollBar(), &QScrollBar::setValue);

    const auto fit = [band, columns] { band->setFixedWidth(bandWidth(band, columns)); };
    QObject::connect(band->model(), &QAbstractItemModel::modelReset, band, fit);
    QObject::connect(band->model(), &QAbstractItemModel::rowsRemoved, band, fit);
    fit();
    return band;
}
