#pragma once

#include "admin/common/forms/BaseForm.h"

#include <QString>

class ActionTable;
class BusinessPost;
class ClientDataSet;
class QButtonGroup;
class QCheckBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QSpinBox;
class QWidget;
class SearchPage;

// The purchasing rules of one buying organisation: review of its purchase lists by the
// superior organisation of the affiliation tree, order validity in days, goods travelling
// with their invoice. The paged organisation list is on the left, the clicked one's rules on
// the right.
class TFrmOrgRuleSet : public TFrmBaseForm {
    Q_OBJECT
public:
    explicit TFrmOrgRuleSet(QWidget* parent = nullptr);
    ~TFrmOrgRuleSet() override;

    static QString OrgSql(const QString& searchText);
    static QString RulesSql(const QString& orgId);
    static QString OrgNameSql(const QString& orgId);
    static QString SuperiorSql(const QString& orgId);

    // The organisation whose rules are shown, and the chosen superior review organisation.
    QString OrgId;
    QString SuperiorOrgId;

protected:
    void FormShow() override;

private:
    void buildUi();
    void buildActions();
    QWidget* buildRulePanel();
    QWidget* buildRulePage();
    void connectHandlers();

    void RefreshActions();
    void AfterOrgQuery();
    void ActModifyExecute();
    void ResetEditors();
    void ApplyRules(ClientDataSet& rules);
    void ORG_SJJGSHClick();
    void ORG_DDYXQClick();
    void ActGetOrgExecute();
    void ActSaveExecute();
    bool DayCountAccepted() const;
    void AddRule(BusinessPost& post, const QString& code, const QString& name, const QString& value,
                 const QString& valueType) const;

    ClientDataSet* cdsOrgRule = nullptr;
    ClientDataSet* cdsTmp = nullptr;
    ActionTable* Actions = nullptr;
    SearchPage* Search = nullptr;
    QLineEdit* edInfo = nullptr;
    QWidget* PanelClient = nullptr;
    QLabel* lbOrgName = nullptr;
    QLabel* lbOrgRule = nullptr;
    QCheckBox* ORG_SJJGSH = nullptr;
    QLineEdit* ORG_SJJGSH_ID = nullptr;
    QCheckBox* ORG_DDYXQ = nullptr;
    QSpinBox* ORG_DDYXQ_TS = nullptr;
    QButtonGroup* rgHPTX = nullptr;
    QRadioButton* rbHPTXAdd = nullptr;
    QRadioButton* rbHPTXUnAdd = nullptr;
};
