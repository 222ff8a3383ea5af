// The announcement window in the operator's hands, on the demo platform, through input events.
#include "admin/affiche/FrmSysAffiche.h"
#include "admin/common/data/ClientDataSet.h"
#include "admin/common/views/DataGridView.h"
#include "admin/common/views/DateEdit.h"
#include "tests/support/OperatorFixture.h"

#include <QTest>

namespace {

using namespace OperatorInput;

class AfficheTasks : public OperatorFixture {
protected:
    TFrmSysAffiche* openWindow()
    {
        auto* form = show(std::make_unique<TFrmSysAffiche>());
        grid = child<DataGridView>(form, "gridMasterView");
        cdsMaster = child<ClientDataSet>(form, "cdsMaster");
        return form;
    }
    DataGridView* grid = nullptr;
    ClientDataSet* cdsMaster = nullptr;
};

TEST_F(AfficheTasks, DeletingEachPositionOfAPageKeepsTheWindowWhole)
{
    exec(QStringLiteral("UPDATE SYS_AFFICHE SET CREATE_DATE = datetime('now', '-1 day')"));
    const int live = text(QStringLiteral("SELECT COUNT(*) FROM SYS_AFFICHE WHERE LAST_OPERATE <> 'D'")).toInt();
    for (int position : {0, 1, -2, -1}) {
        SCOPED_TRACE(position);
        TFrmSysAffiche* form = openWindow();
        clickButton(button(form, QStringLiteral("查询")));
        ASSERT_GT(cdsMaster->recordCount(), 4);
        const int row = position >= 0 ? position : cdsMaster->recordCount() + position;
        clickCell(grid, cellAt(grid, row, 3));
        ASSERT_EQ(cdsMaster->recNo(), row + 1);
        const QString id = cdsMaster->asString(QStringLiteral("ID"));
        boxes->answerNext(true);
        clickButton(button(form, QStringLiteral("删除")));
        EXPECT_EQ(text(QStringLiteral("SELECT COUNT(*) FROM SYS_AFFICHE WHERE ID = '%1' AND LAST_OPERATE <> 'D'").arg(id)),
                  QStringLiteral("0"));
        form->close();
    }
    EXPECT_EQ(text(QStringLiteral("SELECT COUNT(*) FROM SYS_AFFICHE WHERE LAST_OPERATE <> 'D'")).toInt(), live - 4);
}

} // namespace
