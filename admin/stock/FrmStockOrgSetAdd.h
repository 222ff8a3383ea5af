#pragma once

#include "admin/common/forms/BaseDialog.h"

#include <QString>

class ButtonEdit;
class ClientDataSet;
class QLineEdit;
class QPushButton;
class QRadioButton;
class SearchPage;

// Creates stock-open settings for one owner: the organisations that share a group with it
// and have no live setting for it yet are listed page by page; the ticked ones of the
// loaded page are saved. Ends with OK when the operator saves and does not go on.
class TFrmStockOrgSetAdd : public TBaseDialog {
    Q_OBJECT
public:
    explicit TFrmStockOrgSetAdd(QWidget* parent = nullptr);
    ~TFrmStockOrgSetAdd() override;

    // The candidate statement for an owner; key matches code, name or pinyin.
    static QString CandidateSql(const QString& ownerOrgId, const QString& key);

    // Chosen with the organisation picker; any change of the owner box text empties the id.
    QString OwnerOrgId;
    QString OwnerOrgName;

private:
    void buildUi();
    QWidget* buildOwnerBar();
    void FormShow() override;
    void cxButtonEdit1PropertiesButtonClick(int buttonIndex);
    bool OwnerChosen();
    void EmptyCandidates();
    void cxButton1Click();

    QString CandidatesOwnerId; // the owner whose candidates are loaded

    ClientDataSet* cdsStkOrg = nullptr;
    SearchPage* Search = nullptr;
    ButtonEdit* edOwnerOrg = nullptr;
    QRadioButton* cbType1 = nullptr;
    QRadioButton* cbType2 = nullptr;
    QLineEdit* edKey = nullptr;
    QPushButton* cxButton1 = nullptr;
    QPushButton* cxButton2 = nullptr;
};
