#pragma once

#include "admin/common/forms/BaseDialog.h"

#include <QString>

class BusinessPost;
class ClientDataSet;
class QCheckBox;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QWidget;

// The purchasing rules of one group: group review of purchase lists by a chosen review
// organisation among the group's live members.
class TFrmUniRuleConfigure : public TBaseDialog {
    Q_OBJECT
public:
    explicit TFrmUniRuleConfigure(QWidget* parent = nullptr);
    ~TFrmUniRuleConfigure() override;

    QString UnionId;

    static QString RulesSql(const QString& unionId);
    static QString MemberOrgSql(const QString& unionId);

private:
    void buildUi();
    QWidget* buildRulePage();
    void FormShow() override;
    void LoadRules();
    void JTCGDSH_FLAGClick();
    void UNI_JTCGDSH_OrgButtonClick();
    void btnSaveClick();
    void BtnOkClick();
    bool SaveRules(); // false when it stopped before sending anything
    void AddRule(BusinessPost& post, const QString& code, const QString& name, const QString& value,
                 const QString& valueType) const;
    bool StoredFlagRule() const;

    QString AuditOrgId;
    // The enable-flag rule exists on the server (loaded, or posted by this dialog), so
    // switching the review off must be sent.
    bool m_flagRuleStored = false;

    ClientDataSet* cdsUniRule = nullptr;
    QTabWidget* PageControl = nullptr;
    QCheckBox* JTCGDSH_FLAG = nullptr;
    QWidget* UNI_JTCGDSH_Org = nullptr;
    QLineEdit* UNI_JTCGDSH_OrgText = nullptr;
    QPushButton* UNI_JTCGDSH_OrgButton = nullptr;
    QPushButton* BtnOk = nullptr;
    QPushButton* btnSave = nullptr;
    QPushButton* BtnClose = nullptr;
};
