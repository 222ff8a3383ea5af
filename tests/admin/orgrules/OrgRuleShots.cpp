// Shows the organisation rule window over the demo database in the states that matter and
// saves a picture of each:
//   xvfb-run -a -s '-screen 0 1280x1024x24' orgrules_shots /tmp/orgrules-shots
#include "admin/common/data/ClientDataSet.h"
#include "admin/common/look/DataModule.h"
#include "admin/common/server/RunParam.h"
#include "admin/common/views/DataGridView.h"
#include "admin/orgrules/FrmOrgRuleSet.h"
#include "tests/support/ShotSession.h"
#include "tests/support/TestServer.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <QTranslator>

namespace {

// Clicks the organisation's row of the list.
void clickOrg(TFrmOrgRuleSet& window, const QString& orgName)
{
    auto* grid = window.findChild<DataGridView*>(QStringLiteral("GridRuleView"));
    auto* orgs = window.findChild<ClientDataSet*>(QStringLiteral("cdsOrgRule"));
    const int field = orgs->fieldIndex(QStringLiteral("ORG_NAME"));
    for (int row = 0; row < orgs->recordCount(); ++row) {
        if (orgs->valueAt(row, field).toString() != orgName)
            continue;
        const QRect cell = grid->visualRect(grid->model()->index(row, 1));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
        return;
    }
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    ShotSession shots(argc, argv, "demo", QStringLiteral("/tmp/orgrules-shots"));
    RunParam.UserId = QStringLiteral("1000");
    RunParam.UserName = QStringLiteral("系统管理员");

    TFrmOrgRuleSet window;
    window.setAttribute(Qt::WA_DeleteOnClose, false);
    window.show();
    shots.save(window, "opened");

    // The first of Zhengzhou's hospitals has every rule, the review by the platform above it.
    auto* edInfo = window.findChild<QLineEdit*>(QStringLiteral("edInfo"));
    edInfo->setText(QStringLiteral("郑州市"));
    window.findChild<QAction*>(QStringLiteral("ActQuery"))->trigger();
    shots.save(window, "first_with_rules");
    clickOrg(window, QStringLiteral("郑州市第七人民医院"));
    shots.save(window, "without_rules");

    // The superior lookup of an organisation without a parent: the message as the user sees
    // it, closed once pictured.
    window.findChild<QCheckBox*>(QStringLiteral("ORG_SJJGSH"))->click();
    shots.save(window, "review_checked");
    QTimer::singleShot(500, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            shots.save(*box, "no_superior_box");
            box->accept();
        }
    });
    window.findChild<QAction*>(QStringLiteral("ActGetOrg"))->trigger();
    shots.save(window, "after_no_superior");
    return 0;
}
