#pragma once

#include "admin/common/data/GridColumn.h"

#include <QList>
#include <QSize>
#include <QString>

class ClientDataSet;
class DataGridView;
class QDialog;
class QPushButton;
class QTabWidget;
class QVBoxLayout;

// The operation kinds of SYS_UPDATE_LOG.OPTION_TYPE with their descriptions, and the grid
// columns both change-log viewers show.
QList<ImageComboItem> UpdateLogOptionTypes();
QList<GridColumn> UpdateLogColumns();

// The look both change-log viewers share: the caption and window buttons, the viewer's size,
// one page under a hidden tab bar holding the read-only log grid over a new data set named
// logName, and "返回" at the bottom right.
struct UpdateLogPage {
    ClientDataSet* log = nullptr; // owned by the viewer
    QTabWidget* PageControl = nullptr;
    QVBoxLayout* pageLayout = nullptr; // a viewer adds its pager below the grid
    DataGridView* GridLogView = nullptr;
};
UpdateLogPage BuildUpdateLogPage(QDialog* viewer, const QString& logName, QSize size);
// Puts the page and the close button (it rejects the viewer) into the viewer's layout.
QPushButton* FinishUpdateLogLayout(QDialog* viewer, QTabWidget* pageControl);
