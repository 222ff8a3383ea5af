#pragma once

#include "admin/common/forms/BaseForm.h"

#include <QString>

class ActionTable;
class ClientDataSet;
class GroupedGridView;
class QLineEdit;
class QTabWidget;
class SearchPage;

// Stock-open maintenance: which organisations may look at the stock of an owning
// organisation, listed page by page under one group row per owner.
class TFrmStockOrgSet : public TFrmBaseForm {
    Q_OBJECT
public:
    explicit TFrmStockOrgSet(QWidget* parent = nullptr);
    ~TFrmStockOrgSet() override;

    // The settings statement; info matches either organisation's code, name or pinyin.
    static QString SettingsSql(const QString& info);

private:
    void buildUi();
    void buildActions();
    void ActAddExecute();
    void ActDelExecute();
    void RefreshActions();

    ClientDataSet* cdsStkOrgSet = nullptr;
    ActionTable* Actions = nullptr;
    QTabWidget* PageControl = nullptr;
    SearchPage* Search = nullptr;
    QLineEdit* edInfo = nullptr;
    GroupedGridView* GridOrgSetView = nullptr;
};
