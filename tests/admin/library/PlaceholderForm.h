#pragma once
// A stand-in window for the registry and LibOpenForm tests: a caption and its class name.

#include "admin/common/forms/BaseForm.h"

class QLabel;

class TFrmPlaceholderForm : public TFrmBaseForm {
    Q_OBJECT

public:
    TFrmPlaceholderForm(const QString& formName, const QString& className,
                        QWidget* parent = nullptr);

    // The class that will replace this placeholder, e.g. "TFrmUniUnion".
    QString plannedClassName() const { return plannedClassName_; }

private:
    void buildUi(const QString& formName);

    QString plannedClassName_;
    QLabel* lblNotBuilt = nullptr;
};

// Registers a placeholder under the real window's class name.
void RegisterPlaceholderForm(const QString& className, const QString& formCode,
                             const QString& formName, bool beginGroup, const QString& paramValue,
                             const QString& fnKeyList);
