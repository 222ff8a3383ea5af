// Shows the enterprise quote window over the demo data in the states that matter and saves a
// picture of each:
//   xvfb-run -a -s '-screen 0 1280x1024x24' price_shots /tmp/price-shots
#include "admin/common/data/ClientDataSet.h"
#include "admin/common/look/DataModule.h"
#include "admin/common/server/RunParam.h"
#include "admin/common/views/DataGridView.h"
#include "admin/common/views/ImageComboBox.h"
#include "admin/price/FrmPrcUniPrice.h"
#include "tests/support/ModalDriver.h"
#include "tests/support/ShotSession.h"
#include "tests/support/TestServer.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

#include <cstdio>
#include <functional>

namespace {

// Types keys into the grid's current cell as the operator does; Enter commits from the event
// loop.
void typeInto(QWidget* grid, const QString& keys)
{
    // Without a window manager a closed box leaves no window active.
    QApplication::setActiveWindow(grid->window());
    QApplication::processEvents();
    for (const QChar c : keys) {
        QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : grid;
        if (c == QLatin1Char('\n')) {
            QTest::keyClick(target, Qt::Key_Return);
            QApplication::processEvents();
        } else {
            QTest::keyClick(target, c.toLatin1());
        }
    }
}

void clickCell(DataGridView* grid, int row, const QString& field)
{
    const QRect cell = grid->visualRect(grid->model()->index(row, grid->columnByField(field)));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
}

// Saves the box that open brings up and closes it: No to a question, else OK.
void saveBox(const ShotSession& shots, const std::function<void()>& open, const QString& name)
{
    ModalDriver().run(
        [&] {
            open();
            return 0;
        },
        [&](QWidget* modal) {
            shots.save(*modal, name);
            auto* box = qobject_cast<QMessageBox*>(modal);
            QAbstractButton* no = box ? box->button(QMessageBox::No) : nullptr;
            if (no)
                no->click();
            else if (box && box->defaultButton())
                box->defaultButton()->click();
            else
                ModalDriver::closeModal(modal);
        });
}

// The same for a question, pictured over the window it asks about (the screen's pixels).
void saveOverWindow(const ShotSession& shots, QWidget& window, const std::function<void()>& open,
                    const QString& name)
{
    ModalDriver().run(
        [&] {
            open();
            return 0;
        },
        [&](QWidget* modal) {
            QTest::qWait(200);
            const QRect area = window.frameGeometry().united(modal->frameGeometry());
            const QString file = shots.folder() + u'/' + name + QStringLiteral(".png");
            QGuiApplication::primaryScreen()
                ->grabWindow(0, area.x(), area.y(), area.width(), area.height())
                .save(file);
            std::printf("%s %dx%d\n", qPrintable(file), area.width(), area.height());
            auto* box = qobject_cast<QMessageBox*>(modal);
            if (QAbstractButton* no = box ? box->button(QMessageBox::No) : nullptr)
                no->click();
            else
                ModalDriver::closeModal(modal);
        });
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    ShotSession shots(argc, argv, "demo", QStringLiteral("/tmp/price-shots"));
    // The demo administrator's groups; posts name the signed-in test operator.
    RunParam.UserId = QStringLiteral("1000");
    RunParam.UserName = QStringLiteral("张三");

    auto* window = new TFrmPrcUniPrice;
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    QTabWidget tabs;
    tabs.setTabsClosable(true);
    tabs.resize(1200, 720);
    QObject::connect(&tabs, &QTabWidget::tabCloseRequested, &tabs,
                     [&tabs](int index) { tabs.widget(index)->close(); });
    tabs.addTab(window, window->windowTitle());
    tabs.show();
    QApplication::setActiveWindow(&tabs);
    shots.save(tabs, "price_opened");

    // Prices typed cell after cell: Enter goes on to the next level, empty levels stay empty.
    window->findChild<ImageComboBox*>(QStringLiteral("cxStatus"))->setValue(QStringLiteral("0"));
    window->findChild<QPushButton*>(QStringLiteral("BtnQuery"))->click();
    auto* grid = window->findChild<DataGridView*>(QStringLiteral("UniPriceGridView"));
    clickCell(grid, 0, QStringLiteral("PRICE_02"));
    typeInto(grid, QStringLiteral("12.5\n13\n"));
    shots.save(tabs, "price_typed_along_the_row");

    // The tab's × asks while prices are unsaved.
    QTabBar* bar = tabs.tabBar();
    saveBox(
        shots, [&] { QTest::mouseClick(bar->tabButton(0, QTabBar::RightSide), Qt::LeftButton); },
        "price_leave_question");

    // One of two rows refused: the product left the group meanwhile.
    clickCell(grid, 1, QStringLiteral("COST_PRICE"));
    typeInto(grid, QStringLiteral("6\n"));
    auto* prices = window->findChild<ClientDataSet*>(QStringLiteral("cdsProductPrice"));
    const QString left =
        prices->valueAt(1, prices->fieldIndex(QStringLiteral("ProductID"))).toString();
    shots.server().exec("UPDATE UNI_PRODUCT SET LAST_OPERATE = 'D' WHERE UNION_ID = '1000' AND "
                        "PRODUCT_ID = '"
                        + left.toStdString() + "'");
    auto* save = window->findChild<QPushButton*>(QStringLiteral("btnSave"));
    saveBox(
        shots, [&] { save->click(); }, "price_partly_refused");
    shots.save(tabs, "price_after_partial_save");

    // 查询 with the refused price still unsaved asks first; No drops it and queries.
    saveOverWindow(
        shots, tabs, [&] { window->findChild<QPushButton*>(QStringLiteral("BtnQuery"))->click(); },
        "price_save_first_question");
    shots.save(tabs, "price_after_dropping_unsaved");

    // The buyers of one seller, then the page after choosing another.
    auto* pages = window->findChild<QTabWidget*>(QStringLiteral("cxPageControl2"));
    pages->setCurrentIndex(1);
    window->findChild<QPushButton*>(QStringLiteral("btnOrgQuery"))->click();
    shots.save(tabs, "price_buyers");
    auto* sellers = window->findChild<ImageComboBox*>(QStringLiteral("cxUniOrg"));
    sellers->setCurrentIndex(1);
    shots.save(tabs, "price_buyers_after_seller_change");
    window->findChild<QPushButton*>(QStringLiteral("btnOrgQuery"))->click();
    auto* buyers = window->findChild<DataGridView*>(QStringLiteral("GridUniOrgView"));
    const QModelIndex type =
        buyers->model()->index(0, buyers->columnByField(QStringLiteral("PRICE_TYPE_ID")));
    buyers->setCurrentIndex(type);
    buyers->edit(type);
    shots.save(tabs, "price_buyers_of_the_other_seller");
    delete window;
    return 0;
}
