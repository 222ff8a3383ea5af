#pragma once

#include "admin/common/data/GridColumn.h"

#include <QList>

class DataGridView;

// A banded grid whose last band stays at the right edge while the first one scrolls:
//
//     GridReturnView = Search->grid();                    // band 0, the scrolling columns
//     AttachFixedRightBand(GridReturnView, band1Columns(), "GridReturnViewBand1");
//
// The band is a second grid over the grid's data set, put in the grid's place in its layout
// beside it: both follow the same current row and scroll together vertically; the band is as
// wide as its columns' content. Its columns are found by field on the returned grid.
DataGridView* AttachFixedRightBand(DataGridView* grid, const QList<GridColumn>& columns,
                                   const char* name);
