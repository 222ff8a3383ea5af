#pragma once

#include "tests/support/WindowFixture.h"

#include <QStringList>

class DataGridView;
class GroupedGridView;
class TFrmStockOrgSetAdd;

// Owners, viewers and groups for the stock-open window and its add dialog (see the rows in
// StockFixture.cpp); the signed-in user works for 营运管理中心.
class StockFixture : public WindowFixture {
protected:
    StockFixture();
    void SetUp() override;

    // The grid as the operator reads it: "本机构 : owner" for each group row, then
    // "序号|viewer|flag" for each setting under it.
    static QStringList shownSettings(const GroupedGridView* view);
    // Live settings in the database: "owner>viewer:SHOW_QTY", in key order.
    QStringList liveSettings() const;
    // A column of the add dialog's loaded candidates.
    static QStringList candidates(const TFrmStockOrgSetAdd& dialog, const char* field = "ORG_ID");
    // The owner as the picker leaves it: the box names it, then the id is set.
    static void chooseOwner(TFrmStockOrgSetAdd& dialog, const QString& id, const QString& name);
    static void tick(const TFrmStockOrgSetAdd& dialog, const QString& orgId);
};
