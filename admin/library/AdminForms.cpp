/*
 * Fills the form registry with one entry per window class, so that the host can list the windows
 * and open one by its caption. Each call goes through the RegisterForm template, which reads the
 * class name from the Qt meta-object, wraps the constructor in a factory and passes both to
 * RegisterFormEntry. No window is built here. The registry object has to exist first, because
 * RegisterFormEntry drops the entry while FormLibrary is null.
 */
#include "admin/library/AdminForms.h"

#include "admin/affiche/FrmSysAffiche.h"
#include "admin/affiliation/FrmMrgOrgAffiliation.h"
#include "admin/catalog/FrmTraBuyCatalog.h"
#include "admin/library/FormRegistryCtrl.h"
#include "admin/orgrules/FrmOrgRuleSet.h"
#include "admin/price/FrmPrcUniPrice.h"
#include "admin/rollback/FrmTraRollBack.h"
#include "admin/stock/FrmStockOrgSet.h"
#include "admin/union/FrmUniUnion.h"
#include "admin/users/FrmUniUser.h"

// One line per window, in the order of the host's menu. The dash in every name is the
// full-width hyphen U+FF0D.
void RegisterAdminForms()
{
    // The caption doubles as the lookup key: LibOpenForm finds a window by this text and not by
    // its code, so an edited caption must reach the callers as well.
    RegisterForm<TFrmUniUnion>(QStringLiteral("ADMIN01"), QStringLiteral("营运管理－集团管理"),
                               false, {}, {});
    RegisterForm<TFrmPrcUniPrice>(QStringLiteral("ADMIN02"),
                                  QStringLiteral("营运管理－企业报价维护"), false, {}, {});
    RegisterForm<TFrmUniUser>(QStringLiteral("ADMIN03"), QStringLiteral("营运管理－集团用户"),
                              false, {}, {});
    RegisterForm<TFrmTraRollBack>(QStringLiteral("ADMIN04"), QStringLiteral("营运管理－业务回退"),
                                  false, {}, {});
    RegisterForm<TFrmStockOrgSet>(QStringLiteral("ADMIN05"),
                                  QStringLiteral("营运管理－库存开放维护"), false, {}, {});
    RegisterForm<TFrmOrgRuleSet>(QStringLiteral("ADMIN06"),
                                 QStringLiteral("营运管理－机构规则设置"), false, {}, {});
    RegisterForm<TFrmMrgOrgAffiliation>(QStringLiteral("ADMIN07"),
                                        QStringLiteral("营运管理－机构从属关系"), false, {}, {});
    RegisterForm<TFrmTraBuyCatalog>(QStringLiteral("ADMIN08"),
                                    QStringLiteral("营运管理－机构药库设置"), false, {}, {});
    RegisterForm<TFrmSysAffiche>(QStringLiteral("ADMIN09"), QStringLiteral("营运管理－公告管理"),
                                 false, {}, {});
}
