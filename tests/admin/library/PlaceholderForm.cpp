/*
 * Builds a base form whose content is one centred label saying that the named window is
 * unfinished, and registers a factory that creates such a form on request.
 */
#include "tests/admin/library/PlaceholderForm.h"

#include "admin/common/look/DataModule.h"
#include "admin/library/FormRegistryCtrl.h"

#include <QLabel>
#include <QVBoxLayout>

TFrmPlaceholderForm::TFrmPlaceholderForm(const QString& formName, const QString& className,
                                         QWidget* parent)
    : TFrmBaseForm(parent), plannedClassName_(className)
{
    setObjectName(className);
    buildUi(formName);
}

void TFrmPlaceholderForm::buildUi(const QString& formName)
{
    setFormCaption(formName);
    lblNotBuilt = new QLabel(QStringLiteral("“%1”窗口尚未完成。").arg(formName), this);
    lblNotBuilt->setObjectName(QStringLiteral("lblNotBuilt"));
    lblNotBuilt->setAlignment(Qt::AlignCenter);
    contentLayout()->addWidget(lblNotBuilt, 1);
    // Comes last, so that the label already exists when the form is styled.
    ApplyUniformStyle(this);
}

void RegisterPlaceholderForm(const QString& className, const QString& formCode,
                             const QString& formName, bool beginGroup, const QString& paramValue,
                             const QString& fnKeyList)
{
    // The lambda captures both strings by value, because it runs when a window is opened, long
    // after the arguments of this call are gone.
    RegisterFormEntry(
        [formName, className] { return new TFrmPlaceholderForm(formName, className); }, className,
        formCode, formName, beginGroup, paramValue, fnKeyList);
}
