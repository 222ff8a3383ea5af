#pragma once

#include "admin/common/data/GridColumn.h"

#include <QAbstractItemView>
#include <QHeaderView>

// The one-line settings grids and tree lists share; each maps a classic grid option onto
// the Qt view.
namespace ViewSettings {

inline void setHeaderHeight(QHeaderView* header, int pixels) { header->setFixedHeight(pixels); }

inline void setRowHeight(QHeaderView* rows, int pixels)
{
    rows->setMinimumSectionSize(qMin(pixels, rows->minimumSectionSize()));
    rows->setDefaultSectionSize(pixels);
    rows->setSectionResizeMode(QHeaderView::Fixed);
}

inline void setColumnAutoWidth(QHeaderView* header, bool on)
{
    header->setSectionResizeMode(on ? QHeaderView::Stretch : QHeaderView::Interactive);
    header->setStretchLastSection(false);
}

// Widest a column grows to fit its content; a wider declared width still wins.
constexpr int ColumnWidthCap = 300;

inline void setWholeRowSelection(QAbstractItemView* view, bool on)
{
    view->setSelectionBehavior(on ? QAbstractItemView::SelectRows : QAbstractItemView::SelectItems);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
}

inline void setReadOnly(QAbstractItemView* view, bool on)
{
    view->setEditTriggers(on ? QAbstractItemView::NoEditTriggers
                             : QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                                   | QAbstractItemView::SelectedClicked
                                   | QAbstractItemView::AnyKeyPressed);
}

template <class View> void applyVisibility(View* view, const QList<GridColumn>& columns)
{
    for (int i = 0; i < columns.size(); ++i)
        view->setColumnHidden(i, !columns[i].visible);
}

// Fits the shown columns to their caption and the cells on hand, within ColumnWidthCap; a
// declared width is the least a column gets. The last shown column fills the rest of the
// view, so no empty header is left over. Grow-only keeps what a column has (a tree whose
// branch opened).
template <class View>
void fitColumns(View* view, QHeaderView* header, const QList<GridColumn>& columns,
                bool growOnly = false)
{
    header->setSectionResizeMode(QHeaderView::Interactive);
    header->setStretchLastSection(true);
    // The content hint is public only on the base class.
    const QAbstractItemView* cells = view;
    for (int i = 0; i < columns.size(); ++i) {
        if (!columns[i].visible)
            continue;
        const int content = qMax(header->sectionSizeHint(i), cells->sizeHintForColumn(i));
        int width = qMax(columns[i].width, qMin(content, ColumnWidthCap));
        if (growOnly)
            width = qMax(width, header->sectionSize(i));
        view->setColumnWidth(i, width);
    }
}

template <class View>
void applyColumns(View* view, QHeaderView* header, const QList<GridColumn>& columns)
{
    applyVisibility(view, columns);
    fitColumns(view, header, columns);
}

} // namespace ViewSettings
