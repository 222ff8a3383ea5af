#include "admin/library/AdminForms.h"

#include "admin/library/FormRegistryCtrl.h"
#include "admin/library/PlaceholderForm.h"
#include "admin/price/FrmPrcUniPrice.h"
#include "admin/union/FrmUniUnion.h"

// One line per window. A window that is built replaces its placeholder line with
//   RegisterForm<TFrmUniUnion>(QStringLiteral("ADMIN01"), ..., false, {}, {});
// The dash in every name is the full-width hyphen U+FF0D.
void RegisterAdminForms()
{
    RegisterForm<TFrmUniUnion>(QStringLiteral("ADMIN01"), QStringLiteral("营运管理－集团管理"),
                               false, {}, {});
    RegisterForm<TFrmPrcUniPrice>(QStringLiteral("ADMIN02"),
                                  QStringLiteral("营运管理－企业报价维护"), false, {}, {});
    RegisterPlaceholderForm(QStringLiteral("TFrmUniUser"), QStringLiteral("ADMIN03"),
                            QStringLiteral("营运管理－集团用户"), false, {}, {});
    RegisterPlaceholderForm(QStringLiteral("TFrmTraRollBack"), QStringLiteral("ADMIN04"),
                            QStringLiteral("营运管理－业务回退"), false, {}, {});
    RegisterPlaceholderForm(QStringLiteral("TFrmStockOrgSet"), QStringLiteral("ADMIN05"),
                            QStringLiteral("营运管理－库存开放维护"), false, {}, {});
    RegisterPlaceholderForm(QStringLiteral("TFrmOrgRuleSet"), QStringLiteral("ADMIN06"),
                            QStringLiteral("营运管理－机构规则设置"), false, {}, {});
    RegisterPlaceholderForm(QStringLiteral("TFrmMrgOrgAffiliation"), QStringLiteral("ADMIN07"),
                            QStringLiteral("营运管理－机构从属关系"), false, {}, {});
    RegisterPlaceholderForm(QStringLiteral("TFrmTraBuyCatalog"), QStringLiteral("ADMIN08"),
                            QStringLiteral("营运管理－机构药库设置"), false, {}, {});
    RegisterPlaceholderForm(QStringLiteral("TFrmSysAffiche"), QStringLiteral("ADMIN09"),
                            QStringLiteral("营运管理－公告管理"), false, {}, {});
}
