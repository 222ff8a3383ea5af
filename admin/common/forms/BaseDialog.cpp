/*
 * Prepares a dialog when the program shows it: uniform style and centring happen once, and
 * FormShow() then runs on each such show, after QDialog has handled the event.
 */
#include "admin/common/forms/BaseDialog.h"

#include "admin/common/forms/ErrorReporting.h"
#include "admin/common/forms/FormWidgets.h"
#include "admin/common/look/DataModule.h"

#include <QShowEvent>

TBaseDialog::TBaseDialog(QWidget* parent) : QDialog(parent) { }

TBaseDialog::TBaseDialog(QWidget* parent, const QString& caption, QSize clientSize, Border border)
    : QDialog(parent), m_skeleton(true)
{
    setWindowTitle(caption);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowCloseButtonHint);
    if (border == Border::Fixed)
        setFixedSize(clientSize);
    else
        resize(clientSize);
}

// Runs before QWidget deletes the children, while the dialog is still whole.
TBaseDialog::~TBaseDialog() { DisconnectChildrenFromForm(this); }

void TBaseDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (event->spontaneous())
        return;
    // Only the constructor with a caption sets m_skeleton, so dialogs built with the plain one
    // keep their own style and position.
    if (m_skeleton && !m_shownOnce) {
        ApplyUniformStyle(this);
        CentreOnScreen(this);
    }
    m_shownOnce = true;
    RunGuarded([this] { FormShow(); });
}
