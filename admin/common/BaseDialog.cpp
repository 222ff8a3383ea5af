#include "admin/common/BaseDialog.h"

#include "admin/common/ErrorReporting.h"
#include "admin/common/FormWidgets.h"

#include <QShowEvent>

TBaseDialog::TBaseDialog(QWidget* parent) : QDialog(parent) {}

// Runs before QWidget deletes the children, while the dialog is still whole.
TBaseDialog::~TBaseDialog()
{
    DisconnectChildrenFromForm(this);
}

void TBaseDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!event->spontaneous())
        RunGuarded([this] { FormShow(); });
}
