// The changed-fields pane of both change-log viewers, against a real server.

#include "admin/common/forms/LogFieldPane.h"
#include "admin/common/data/ClientDataSet.h"
#include "admin/common/forms/MrgUpdateLog.h"
#include "admin/common/forms/UpdateLog.h"
#include "admin/common/server/SoapCtrl.h"
#include "admin/common/views/DataGridView.h"
#include "tests/support/WindowFixture.h"

#include <QToolButton>

namespace {

// Runs both change-log viewers over seeded tables and compares the text in their changed-fields
// grid with the expected rows. One test inserts log and field rows by SQL to control every stored
// value; the other makes the server write them by posting a union twice. Both set the viewer's
// table and keys before showing it, find its parts by object name, open the pane with its button
// and then move the log dataset, whose current row decides which fields appear.
const char* const kRows = R"SQL(
INSERT INTO BAS_REGION (REGION_ID, REGION_CODE, REGION_NAME, LAST_OPERATE)
VALUES ('R1', '110000', '北京市', '1');
INSERT INTO BAS_ORG (ORG_ID, ORG_NAME, ORG_TYPE, ENABLE_FLAG, LAST_OPERATE)
VALUES ('O1', '第一医院', '4', '1', '1');
INSERT INTO UNI_UNION (UNION_ID, UNION_CODE, UNION_NAME, MASTER_ORGID, ENABLE_FLAG, LAST_OPERATE)
VALUES ('G1', '0001', '北京采购联盟', 'O1', '1', '1');
)SQL";

class LogFieldPaneTest : public WindowFixture {
protected:
    LogFieldPaneTest() : WindowFixture(kRows) { }

    // What the pane's grid shows, one "caption|old|new" per row.
    static QStringList shown(const QWidget* viewer)
    {
        // A missing grid and a grid without rows both give an empty list, which is why the first
        // test asserts the grid before it compares contents.
        auto* grid = child<DataGridView>(viewer, "GridFieldView");
        QStringList rows;
        if (!grid)
            return rows;
        const QAbstractItemModel* model = grid->model();
        for (int row = 0; row < model->rowCount(); ++row) {
            QStringList cells;
            // Reads the display text, not the stored value, so the comparison covers formatting
            // too: a stored 12.5 comes back as 12.50.
            for (int column = 0; column < 3; ++column)
                cells << model->index(row, column).data().toString();
            rows << cells.join(QLatin1Char('|'));
        }
        return rows;
    }
};

TEST_F(LogFieldPaneTest, TwoKeyViewerShowsTheFocusedRowsFieldsAsTheOpenersColumnsShowThem)
{
    // Two changes of the same product: 7 is newer and has nine field rows, 8 is older and has
    // none. The values cover each configured column kind, a code the combo doesn't list, nulls on
    // either side, and fields that have no column.
    exec(QStringLiteral(
        "INSERT INTO SYS_UPDATE_LOG (LOG_ID, TABLE_NAME, KEY_ID1, KEY_ID2, USER_NAME,"
        " OPTION_TYPE, OPTION_DATE) VALUES (7, 'UNI_PRODUCT', 'G1', 'P1', '李四', '2',"
        " '2026-12-01 08:00:00'), (8, 'UNI_PRODUCT', 'G1', 'P1', '李四', '1',"
        " '2026-11-01 08:00:00');"
        " INSERT INTO SYS_UPDATE_LOG_FIELD (LOG_ID, FIELD_NO, FIELD_NAME, OLD_VALUE, NEW_VALUE)"
        " VALUES (7, 1, 'PRICE_01', 10, 12.5), (7, 2, 'ENABLE_FLAG', '1', '0'),"
        " (7, 3, 'START_DATE', '2026-12-01 00:00:00', NULL), (7, 4, 'UNION_TYPE', '1', '9'),"
        " (7, 5, 'REMARK', NULL, '备注一'), (7, 6, 'COST_PRICE', 3, '4'),"
        " (7, 7, 'SEND_FLAG', '0', '1'), (7, 8, 'UPDATE_DATE', NULL, '2026-12-02 09:30:00'),"
        " (7, 9, 'ORG_TYPE_ID', 'T1', 'T2')"));
    TFrmMrgUpdateLog log;
    log.TableName = QStringLiteral("UNI_PRODUCT");
    log.KeyId1 = QStringLiteral("G1");
    log.KeyId2 = QStringLiteral("P1");
    // Four fields get a full column, which sets caption and formatting. REMARK gets only a caption
    // below, and the remaining four get neither, so the pane has to fall back to the field name.
    log.FieldColumns = {
        GridColumn::ofKind(GridColumn::Kind::Currency, QStringLiteral("批发价"),
                           QStringLiteral("PRICE_01")),
        GridColumn::checkBox(QStringLiteral("启用"), QStringLiteral("ENABLE_FLAG")),
        GridColumn::ofKind(GridColumn::Kind::Date, QStringLiteral("开始日期"),
                           QStringLiteral("START_DATE")),
        GridColumn::imageCombo(QStringLiteral("类型"), QStringLiteral("UNION_TYPE"),
                               {{QStringLiteral("1"), QStringLiteral("采购"), {}}})};
    log.FieldCaptions = {{QStringLiteral("REMARK"), QStringLiteral("备注")}};
    // Taken before the window is shown, so the later comparisons catch a resize by showing it as
    // well as by opening the pane.
    const QSize size = log.size();
    log.show();
    auto* cdsLog = child<ClientDataSet>(&log, "cdsLog");
    auto* pane = child<TLogFieldPane>(&log, "PaneFields");
    auto* toggle = child<QToolButton>(&log, "BtnFields");
    auto* fieldGrid = child<DataGridView>(&log, "GridFieldView");
    // Stops the test here if a part is missing, because the lines below dereference these
    // pointers.
    ASSERT_TRUE(cdsLog && pane && toggle && fieldGrid);
    ASSERT_EQ(cdsLog->recordCount(), 2);

    // Collapsed at first: the viewer keeps its size and asks for no fields.
    EXPECT_EQ(log.size(), size);
    EXPECT_FALSE(pane->IsExpanded());
    EXPECT_FALSE(fieldGrid->isVisible());
    EXPECT_FALSE(child<ClientDataSet>(&log, "cdsFields")->active());

    toggle->click();
    EXPECT_TRUE(fieldGrid->isVisible());
    EXPECT_EQ(log.size(), size);
    // UNION_TYPE 1 becomes its combo text, while 9 has no entry and stays as it is. Nulls show as
    // empty text. Without any column, COST_PRICE still gets two decimals and SEND_FLAG still reads
    // 否 and 是, but ORG_TYPE_ID stays raw.
    EXPECT_EQ(shown(&log),
              (QStringList{"批发价|10.00|12.50", "启用|是|否", "开始日期|2026-12-01|",
                           "类型|采购|9", "备注||备注一", "COST_PRICE|3.00|4.00", "SEND_FLAG|否|是",
                           "UPDATE_DATE||2026-12-02 09:30:00", "ORG_TYPE_ID|T1|T2"}));

    // The focus moves to a change without recorded fields, then back.
    cdsLog->next();
    EXPECT_EQ(shown(&log), QStringList());
    cdsLog->first();
    // Going back must bring all nine rows again, so the empty result for the other change may not
    // stick.
    EXPECT_EQ(shown(&log).size(), 9);

    toggle->click();
    EXPECT_FALSE(fieldGrid->isVisible());
}

TEST_F(LogFieldPaneTest, OneKeyViewerShowsWhatAPostChangedNewestFirst)
{
    // Sends one complete union record through the shared send list. The list is cleared first so
    // that nothing from the previous post goes along, and PostParams follows the last AddParam,
    // before the list is sent.
    auto post = [](const QString& name) {
        SoapCtrl->SendList->Clear();
        SoapCtrl->SendList->NewParams();
        const QList<QPair<QString, QString>> params{
            {"UNION_ID", "G1"},       {"PARENT_ID", ""},       {"UNION_CODE", "0001"},
            {"UNION_NAME", name},     {"UNION_TYPE", "3"},     {"REGION_ID", "R1"},
            {"MASTER_ORGID", "O1"},   {"REMARK", ""},          {"LAST_USER", "张三"},
            {"LAST_USER_ID", "U001"}, {"LOG_USER_ID", "U001"}, {"LOG_USER_NAME", "张三"}};
        for (const auto& [key, value] : params)
            SoapCtrl->SendList->AddParam(key, value);
        SoapCtrl->SendList->PostParams();
        SoapCtrl->PostDataList("com.business.admin.UniUnion", "insert_update_UniUnion",
                               SoapCtrl->SendList, SoapCtrl->ResultList);
    };
    // The first post changes the stored union and the second repeats it exactly. Both must leave a
    // log row, the second one without changed fields.
    post(QStringLiteral("北京联盟"));
    post(QStringLiteral("北京联盟"));
    // Gives each log row its own time so that newest first has a definite order: id 1 becomes
    // 2026-12-01 08:00:00 and id 2 becomes 2026-12-02 08:00:00. The pattern holds for single-digit
    // ids only.
    exec(QStringLiteral("UPDATE SYS_UPDATE_LOG SET OPTION_DATE = '2026-12-0' || LOG_ID"
                        " || ' 08:00:00'"));

    // No columns or captions are set here, so the pane shows bare field names and the raw type
    // code 3.
    TFrmUpdateLog log;
    log.TableName = QStringLiteral("UNI_UNION");
    log.KeyId1 = QStringLiteral("G1");
    log.show();
    // The log dataset is named Cds_log in this viewer and cdsLog in the two-key one.
    auto* cdsLog = child<ClientDataSet>(&log, "Cds_log");
    ASSERT_TRUE(cdsLog);
    ASSERT_EQ(cdsLog->recordCount(), 2);
    child<QToolButton>(&log, "BtnFields")->click();
    // The newest change repeated the stored values: nothing changed.
    EXPECT_EQ(shown(&log), QStringList());
    cdsLog->next();
    // The seed row has no type or region, hence their empty old values. PARENT_ID and REMARK were
    // posted empty over unset fields and don't count as changes; the code and master organisation
    // were posted with their stored values. The user fields sent with the post aren't listed
    // either.
    EXPECT_EQ(shown(&log),
              (QStringList{"UNION_NAME|北京采购联盟|北京联盟", "UNION_TYPE||3", "REGION_ID||R1"}));
}

} // namespace
