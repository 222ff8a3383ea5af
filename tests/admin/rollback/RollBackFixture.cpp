/*
 * Seeds orders, deliveries and returns, builds the rollback window over them, and lets tests press
 * its query buttons and read the rows back. The constructor hands the SQL script to WindowFixture.
 * A test must then call open(), which creates the window and looks up the pages, data sets and
 * page guides that query() and the tests rely on. query() presses one page's button, after which
 * column() reads a field from the data set behind that page. The looked-up pointers are the
 * window's children, so they are valid only until TearDown() destroys it.
 */
#include "RollBackFixture.h"

#include "admin/common/data/ClientDataSet.h"
#include "admin/common/views/PageGuide.h"
#include "admin/rollback/FrmTraRollBack.h"

#include <QPushButton>
#include <QTabWidget>

namespace {

// LAST_OPERATE 'D' marks a deleted row. O5, SD5 and R5 are deleted but dated within the last two
// days, so a date filter alone cannot hide them. SD4 is also one day old, but its RECEIVE_FLAG is
// '0'. SD2 was created two days ago for the ten-day-old order DD007, so filtering by order date
// and by delivery date gives different answers. Dates count back from the current local time, in
// step with the tests' QDate::currentDate(). The Latin letters in ABC国际医院 and Bayer医药有限公司 let
// tests tell upper-cased matching from matching as typed.
const char* const kFixture = R"SQL(
INSERT INTO BAS_ORG (ORG_ID, ORG_CODE, ORG_NAME, ORG_ABBR, ORG_NAME_PY, ORG_NAME_WB, ORG_TYPE,
                     ENABLE_FLAG, LAST_OPERATE) VALUES
  ('B1', 'H101', '中山大学附属第一医院', '中山一院', 'ZSDXFSDYYY', 'KMDIBYGA', '4', '1', '1'),
  ('B2', 'H102', 'ABC国际医院', 'ABC医院', 'ABCGJYY', 'ABCLGAB', '4', '1', '1'),
  ('S1', 'C101', '广州医药有限公司', '广药', 'GZYYYXGS', 'YUAAD', '2', '1', '1'),
  ('S2', 'C102', 'Bayer医药有限公司', '拜耳', 'BEYYYXGS', 'RBAAD', '2', '1', '1');
INSERT INTO BAS_PRODUCT (PRODUCT_ID, PRODUCT_NAME, PRODUCT_NAME_PY, TRADE_NAME, FULL_SPEC,
                         DOSE_NAME, UNIT_NAME, WRAP_NAME, FACTORY_NAME, ENABLE_FLAG,
                         LAST_OPERATE) VALUES
  ('P1', '阿莫西林胶囊', 'AMXLJN', '阿莫仙', '0.25g*24粒', '胶囊', '盒', '铝塑', '联邦制药', '1', '1'),
  ('P2', '布洛芬缓释胶囊', 'BLFHSJN', '芬必得', '0.3g*20粒', '胶囊', '盒', '铝塑', '中美史克', '1', '1');
INSERT INTO TRA_ORDER (ORD_ID, ORD_CODE, ORD_DATE, ORD_TYPE, ORD_STATE, BUY_ORGID, SALE_ORGID,
                       SEND_ORGID, ITEM_COUNT, ITEM_MONEY, LAST_OPERATE) VALUES
  ('O1', 'DD001', datetime('now','localtime','-2 days'), '1', '0', 'B1', 'S1', 'S1', 2, 300, '1'),
  ('O2', 'DD002', datetime('now','localtime','-3 days'), '1', '0', 'B2', 'S2', 'S2', 2, 300, '1'),
  ('O3', 'DD003', datetime('now','localtime','-1 days'), '1', '2', 'B1', 'S1', 'S1', 1, 100, '1'),
  ('O4', 'DD004', datetime('now','localtime','-20 days'), '1', '0', 'B1', 'S1', 'S1', 1, 100, '1'),
  ('O5', 'DD005', datetime('now','localtime','-2 days'), '1', '0', 'B1', 'S1', 'S1', 1, 100, 'D'),
  ('O6', 'DD006', datetime('now','localtime','-2 days'), '1', '0', 'B1', 'S1', 'S1', 1, 100, '1'),
  ('O7', 'DD007', datetime('now','localtime','-10 days'), '1', '2', 'B2', 'S2', 'S2', 1, 100, '1'),
  ('O8', 'DD008', datetime('now','localtime','-30 days'), '1', '2', 'B1', 'S1', 'S1', 1, 100, '1');
INSERT INTO TRA_ORDER_ITEM (ORD_ITEM_ID, ORD_ID, PRODUCT_ID, HIT_PRICE, ORD_QTY, ITEM_MONEY,
                            SEND_QTY, ITEM_STATE, LAST_OPERATE) VALUES
  ('I11', 'O1', 'P1', 10, 10, 100, 0, '0', '1'), ('I12', 'O1', 'P2', 20, 10, 200, 0, '0', '1'),
  ('I21', 'O2', 'P1', 10, 10, 100, 0, '0', '1'), ('I22', 'O2', 'P2', 20, 10, 200, 0, '0', '1'),
  ('I31', 'O3', 'P1', 10, 10, 100, 10, '2', '1'), ('I41', 'O4', 'P2', 10, 10, 100, 0, '0', '1'),
  ('I51', 'O5', 'P1', 10, 10, 100, 0, '0', '1'), ('I61', 'O6', 'P1', 10, 10, 100, 0, '0', 'D'),
  ('I62', 'O6', 'P2', 10, 10, 100, 0, '0', '1'), ('I71', 'O7', 'P2', 10, 10, 100, 10, '2', '1'),
  ('I81', 'O8', 'P1', 10, 10, 100, 10, '2', '1');
INSERT INTO TRA_SEND (SEND_ID, ORD_ID, ORD_ITEM_ID, ORD_CODE, ORD_DATE, BUY_ORGID, SALE_ORGID,
                      SEND_ORGID, PRODUCT_ID, HIT_PRICE, HIT_TYPE, ORD_QTY, SEND_QTY, RECEIVE_QTY,
                      LOT_NO, INSURE_DATE, SELL_CODE, INVOICE_CODE, SEND_FLAG, RECEIVE_FLAG,
                      INVOICE_RECEIVE_FLAG, CREATE_DATE, LAST_OPERATE) VALUES
  ('SD1', 'O3', 'I31', 'DD003', datetime('now','localtime','-1 days'), 'B1', 'S1', 'S1', 'P1',
   10, '1', 10, 10, 10, 'L2601', '2028-01-31 00:00:00', 'XS001', 'FP001', '1', '1', '0',
   datetime('now','localtime','-1 days'), '1'),
  ('SD2', 'O7', 'I71', 'DD007', datetime('now','localtime','-10 days'), 'B2', 'S2', 'S2', 'P2',
   10, '1', 10, 10, 10, 'L2602', '2028-02-28 00:00:00', 'XS002', 'FP002', '1', '1', '1',
   datetime('now','localtime','-2 days'), '1'),
  ('SD3', 'O8', 'I81', 'DD008', datetime('now','localtime','-30 days'), 'B1', 'S1', 'S1', 'P1',
   10, '1', 10, 10, 10, 'L2603', '2028-03-31 00:00:00', 'XS003', 'FP003', '1', '1', '0',
   datetime('now','localtime','-30 days'), '1'),
  ('SD4', 'O8', 'I81', 'DD008', datetime('now','localtime','-30 days'), 'B1', 'S1', 'S1', 'P1',
   10, '1', 10, 10, NULL, 'L2604', '2028-03-31 00:00:00', 'XS004', NULL, '1', '0', '0',
   datetime('now','localtime','-1 days'), '1'),
  ('SD5', 'O8', 'I81', 'DD008', datetime('now','localtime','-30 days'), 'B1', 'S1', 'S1', 'P1',
   10, '1', 10, 10, 10, 'L2605', '2028-03-31 00:00:00', 'XS005', 'FP005', '1', '1', '0',
   datetime('now','localtime','-1 days'), 'D');
INSERT INTO TRA_RETURN (RETURN_ID, SEND_ID, PRODUCT_ID, BUY_ORGID, SALE_ORGID, RETURN_QTY,
                        CONFIRM_FLAG, CONFIRM_REMARK, INVOICE_FLAG, LAST_UPDATE, LAST_OPERATE)
VALUES
  ('R1', 'SD1', 'P1', 'B1', 'S1', 2, '0', NULL, '0', datetime('now','localtime','-1 days'), '1'),
  ('R2', 'SD2', 'P2', 'B2', 'S2', 3, '1', '同意退货', '0', datetime('now','localtime','-2 days'), '1'),
  ('R3', 'SD3', 'P1', 'B1', 'S1', 4, '2', '批号不符', '1', datetime('now','localtime','-2 days'), '1'),
  ('R4', 'SD1', 'P1', 'B1', 'S1', 1, '0', NULL, '0', datetime('now','localtime','-40 days'), '1'),
  ('R5', 'SD1', 'P1', 'B1', 'S1', 1, '0', NULL, '0', datetime('now','localtime','-1 days'), 'D');
)SQL";

} // namespace

// No window exists yet after construction; it appears only when open() is called.
RollBackFixture::RollBackFixture() : WindowFixture(kFixture) { }

void RollBackFixture::TearDown()
{
    // The window goes before the base class cleans up, so it never outlives what the base set up
    // for it. If open() was never called, the pointer is null and reset() does nothing.
    window.reset();
    WindowFixture::TearDown();
}

void RollBackFixture::open()
{
    window = std::make_unique<TFrmTraRollBack>();
    // The unique_ptr owns the window. With delete-on-close set, closing it would free the object a
    // first time and reset() a second time.
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    window->show();
    // The strings must match the names the window gives its children, so renaming one there means
    // changing it here too.
    pages = child<QTabWidget>(window.get(), "cxPageControl1");
    cdsBuyerOrder = child<ClientDataSet>(window.get(), "cdsBuyerOrder");
    cdsReturn = child<ClientDataSet>(window.get(), "cdsReturn");
    cdsReceive = child<ClientDataSet>(window.get(), "cdsReceive");
    PageGuide1 = child<TPageGuide>(window.get(), "PageGuide1");
    PageGuide2 = child<TPageGuide>(window.get(), "PageGuide2");
    PageGuide3 = child<TPageGuide>(window.get(), "PageGuide3");
}

void RollBackFixture::query(int page)
{
    // Indexed by page number, so the order must follow the tabs and page must be 0, 1 or 2.
    static const char* const buttons[] = {"BtnQuery", "btnReturnQuery", "btnReceiveQuery"};
    pages->setCurrentIndex(page);
    // click() emits its signal before returning, so directly connected handlers have finished when
    // the caller goes on to read the data set. A disabled button would ignore it.
    child<QPushButton>(window.get(), buttons[page])->click();
}

QStringList RollBackFixture::column(const ClientDataSet* dataSet, const QString& field)
{
    QStringList texts;
    const int index = dataSet->fieldIndex(field);
    // A data set that is not open yields an empty list, the same as an open one without rows.
    for (int row = 0; dataSet->active() && row < dataSet->recordCount(); ++row)
        texts << dataSet->valueAt(row, index).toString();
    return texts;
}
