// The list export as an operator sees it, over the demo platform: the pop-up menus with the
// export entries of the group window's members, the drug-store window's master-detail list
// and the stock window's grouped grid, the progress dialog of a 10,000-row export and the
// exported file read back into a table:
//   xvfb-run -a -s '-screen 0 1280x1024x24' export_shots /tmp/shots
#include "admin/catalog/FrmTraBuyCatalog.h"
#include "admin/common/data/ClientDataSet.h"
#include "admin/common/forms/SearchPage.h"
#include "admin/common/look/DataModule.h"
#include "admin/common/views/DataGridView.h"
#include "admin/common/views/GroupedGridView.h"
#include "admin/common/views/ListExport.h"
#include "admin/common/views/MasterDetailView.h"
#include "admin/library/LibraryTypes.h"
#include "admin/stock/FrmStockOrgSet.h"
#include "admin/union/FrmUniUnion.h"
#include "tests/support/ShotSession.h"
#include "tests/support/TestServer.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QMenu>
#include <QProgressDialog>
#include <QScreen>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <functional>

namespace {

void saveScreen(const QRect& area, const QString& file)
{
    QGuiApplication::primaryScreen()
        ->grabWindow(0, area.x(), area.y(), area.width(), area.height())
        .save(file);
    std::printf("%s %dx%d\n", qPrintable(file), area.width(), area.height());
}

// The window queried with its query action, a pop-up menu opened by openMenu, the picture.
void menuShot(QWidget& window, const char* query, const QString& file,
              const std::function<void()>& openMenu)
{
    window.setGeometry(20, 20, 1000, 640);
    window.show();
    window.findChild<QAction*>(QLatin1String(query))->trigger();
    QTest::qWait(300);
    openMenu();
    QTest::qWait(300);
    saveScreen(window.frameGeometry(), file);
    for (QMenu* menu : window.findChildren<QMenu*>())
        menu->hide();
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    ShotSession shots(argc, argv);
    const QString& folder = shots.folder();
    travo::test::TestServer& server = shots.server();
    RunParam.UserId = QStringLiteral("U001");
    RunParam.UserName = QStringLiteral("张三");

    // The group window's members, the drug-store window's organisations with their drug
    // stores and the stock window's grouped grid (no menu of its own), each menu open.
    {
        TFrmUniUnion window;
        menuShot(window, "ActionQuery", folder + QStringLiteral("/export_menu.png"), [&] {
            emit window.findChild<DataGridView*>(QStringLiteral("GridOrgView"))
                ->customContextMenuRequested(QPoint(120, 40));
        });
    }
    {
        TFrmTraBuyCatalog stores;
        menuShot(stores, "ActionQuery", folder + QStringLiteral("/export_menu_catalog.png"), [&] {
            auto* grid = stores.findChild<MasterDetailView*>(QStringLiteral("Grid"));
            const QModelIndex first = grid->model()->index(0, 0);
            grid->expand(first);
            emit grid->customContextMenuRequested(grid->visualRect(first).center());
        });
        // every page with its drug stores and users, as the window shows them
        const QString csv = folder + QStringLiteral("/stores.csv");
        const ListExport::Outcome out = ListExport::exportView(
            stores.findChild<MasterDetailView*>(QStringLiteral("Grid")), csv, &stores);
        std::printf("%s %d rows\n", qPrintable(csv), out.rows);
    }
    {
        TFrmStockOrgSet stock;
        menuShot(stock, "ActQuery", folder + QStringLiteral("/export_menu_stock.png"), [&] {
            auto* grid = stock.findChild<GroupedGridView*>(QStringLiteral("GridOrgSetView"));
            const QPoint at(160, 50);
            QContextMenuEvent event(QContextMenuEvent::Mouse, at,
                                    grid->viewport()->mapToGlobal(at));
            QApplication::sendEvent(grid->viewport(), &event);
        });
    }

    // Ten thousand regions, paged by 50, exported whole.
    server.exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 10000)"
                " INSERT INTO BAS_REGION (REGION_ID, REGION_CODE, PARENT_ID, REGION_NAME,"
                " FULL_NAME, REGION_LEVEL, CHINA_FLAG, LAST_OPERATE) SELECT printf('X%05d', i),"
                " printf('9%05d', i), '-1', '测试地区' || i, '', i % 3 + 1,"
                " CASE WHEN i % 3 = 0 THEN '1' ELSE '0' END, '1' FROM n");
    QWidget list;
    list.setObjectName(QStringLiteral("FrmRegions"));
    list.setWindowTitle(QStringLiteral("地区"));
    list.setGeometry(60, 60, 720, 480);
    ClientDataSet rows;
    auto* search = new SearchPage(
        {.dataSet = &rows,
         .columns = {GridColumn::text("编码", "REGION_CODE"),
                     GridColumn::text("名称", "REGION_NAME"),
                     GridColumn::imageCombo("级别", "REGION_LEVEL",
                                            {{"1", "省", {}}, {"2", "市", {}}, {"3", "县", {}}}),
                     GridColumn::checkBox("国内", "CHINA_FLAG")},
         .statement =
             [] {
                 return QStringLiteral("SELECT REGION_CODE, REGION_NAME, REGION_LEVEL, CHINA_FLAG"
                                       " FROM BAS_REGION WHERE REGION_ID LIKE 'X%'"
                                       " ORDER BY REGION_CODE");
             }},
        &list);
    Data_Module->ApplyUniformStyle(&list);
    search->resize(list.size());
    list.show();
    search->query();
    QTest::qWait(200);
    bool shot = false;
    ListExport::setProgressObserverForTests([&](QProgressDialog* dialog, int done) {
        if (shot || done < 4000)
            return;
        shot = true;
        QTest::qWait(200);
        saveScreen(list.frameGeometry().united(dialog->frameGeometry()),
                   folder + QStringLiteral("/export_progress.png"));
    });
    const QString csv = folder + QStringLiteral("/regions.csv");
    ListExport::setFileChooserForTests([csv] { return csv; });
    ListExport::exportView(search->grid(), csv, &list);
    ListExport::exportView(search->grid(), folder + QStringLiteral("/regions.xlsx"), &list);
    ListExport::setProgressObserverForTests({});

    // The file read back, its first rows.
    QFile file(csv);
    file.open(QIODevice::ReadOnly);
    const QStringList lines = QString::fromUtf8(file.readAll().mid(3)).split("\r\n");
    QTableWidget table(12, 4);
    table.setWindowTitle(QStringLiteral("regions.csv（%1 行）").arg(lines.size() - 2));
    table.setGeometry(80, 80, 520, 380);
    for (int r = 0; r < 12 && r < lines.size(); ++r) {
        const QStringList fields = lines[r].split(',');
        for (int c = 0; c < fields.size() && c < 4; ++c)
            table.setItem(r, c, new QTableWidgetItem(fields[c]));
    }
    table.show();
    QTest::qWait(300);
    saveScreen(table.frameGeometry(), folder + QStringLiteral("/export_file.png"));
    return 0;
}
