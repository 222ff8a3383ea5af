#include "admin/common/BaseDialog.h"

#include "admin/common/ErrorReporting.h"

#include <QShowEvent>

TBaseDialog::TBaseDialog(QWidget* parent) : QDialog(parent) {}

void TBaseDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!event->spontaneous())
        RunGuarded([this] { FormShow(); });
}
