/*
 * Builds the parts that change-log viewers have in common, in two steps. BuildUpdateLogPage makes
 * the data set, the grid and the tab page and returns them, so that the viewer can add its own
 * widgets under the grid; FinishUpdateLogLayout then puts the tab control and the close button
 * into the viewer. The viewer's own layout exists only after the second step.
 */
#include "admin/common/forms/UpdateLogLayout.h"

#include "admin/common/data/ClientDataSet.h"
#include "admin/common/forms/FormWidgets.h"
#include "admin/common/views/DataGridView.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

QList<ImageComboItem> UpdateLogOptionTypes()
{
    // Each entry pairs the code stored in the row with the caption shown for it: a row with "2"
    // reads 修改.
    return {{QStringLiteral("1"), QStringLiteral("新增"), {}},
            {QStringLiteral("2"), QStringLiteral("修改"), {}},
            {QStringLiteral("3"), QStringLiteral("审核"), {}},
            {QStringLiteral("4"), QStringLiteral("禁用"), {}},
            {QStringLiteral("5"), QStringLiteral("逻辑删除"), {}},
            {QStringLiteral("6"), QStringLiteral("物理删除"), {}}};
}

QList<GridColumn> UpdateLogColumns()
{
    return {GridColumn::text(QStringLiteral("操作人姓名"), QStringLiteral("USER_NAME")),
            GridColumn::imageCombo(QStringLiteral("操作类型"), QStringLiteral("OPTION_TYPE"),
                                   UpdateLogOptionTypes()),
            GridColumn::ofKind(GridColumn::Kind::DateTime, QStringLiteral("操作时间"),
                               QStringLiteral("OPTION_DATE"))};
}

UpdateLogPage BuildUpdateLogPage(QDialog* viewer, const QString& logName, QSize size)
{
    auto* log = new ClientDataSet(viewer);
    log->setObjectName(logName);
    viewer->setWindowTitle(QStringLiteral("查看日志"));
    // Replaces the whole set of flags, so a button not named here, such as minimise, is not asked
    // for. Qt hides a visible window when its flags change, so this belongs before the show.
    viewer->setWindowFlags(Qt::Dialog | Qt::WindowSystemMenuHint | Qt::WindowTitleHint
                           | Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);
    UpdateLogPage built;
    built.log = log;
    auto* page = new QWidget;
    built.pageLayout = new QVBoxLayout(page);
    built.pageLayout->setContentsMargins(0, 0, 0, 0);
    built.pageLayout->setSpacing(0);
    built.GridLogView = new DataGridView(page);
    built.GridLogView->setObjectName(QStringLiteral("GridLogView"));
    built.GridLogView->setReadOnly(true);
    // The grid is bound while the data set is still empty; the viewer's later queries fill it.
    built.GridLogView->setDataSet(log, UpdateLogColumns());
    built.GridLogView->setRowHeight(20);
    built.GridLogView->setHeaderHeight(22);
    built.GridLogView->setColumnAutoWidth(true);
    // Stretch 1 gives the grid the spare height, while widgets added later without a stretch stay
    // below it at their own height.
    built.pageLayout->addWidget(built.GridLogView, 1);
    built.PageControl = SinglePageControl(page, QStringLiteral("查看日志"), viewer);
    viewer->resize(size);
    return built;
}

QPushButton* FinishUpdateLogLayout(QDialog* viewer, QTabWidget* pageControl)
{
    auto* close = new QPushButton(QStringLiteral("返回"), viewer);
    close->setObjectName(QStringLiteral("BtnClose"));
    // The button ends the dialog through reject, so exec() returns Rejected.
    QObject::connect(close, &QPushButton::clicked, viewer, &QDialog::reject);
    auto* layout = new QVBoxLayout(viewer);
    layout->addWidget(pageControl, 1);
    layout->addLayout(ButtonBar({}, {close}));
    return close;
}
