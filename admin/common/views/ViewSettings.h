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

// Hides the columns declared hidden and gives the others their declared widths, unless
// the columns share the width (a grid or a tree list: both have the same two calls).
template <class View>
void applyColumns(View* view, QHeaderView* header, const QList<GridColumn>& columns, bool autoWidth)
{
    setColumnAutoWidth(header, autoWidth);
    for (int i = 0; i < columns.size(); ++i) {
        view->setColumnHidden(i, !columns[i].visible);
        if (!autoWidth && columns[i].width > 0)
            view->setColumnWidth(i, columns[i].width);
    }
}

} // namespace ViewSettings
