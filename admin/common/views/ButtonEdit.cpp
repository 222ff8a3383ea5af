/*
 * Combines a line edit and a row of tool buttons in one widget and reports both clicks and Enter
 * through buttonClicked, whose index is the button's position in the constructor's list. The text
 * lives only in the line edit.
 */
#include "admin/common/views/ButtonEdit.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QToolButton>

ButtonEdit::ButtonEdit(const QStringList& buttonTexts, const char* name, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QLatin1String(name));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    m_edit = new QLineEdit(this);
    // Child names derive from the widget's own: "edOwnerOrg" gives "edOwnerOrgText" and
    // "edOwnerOrgButton0".
    m_edit->setObjectName(QLatin1String(name) + QStringLiteral("Text"));
    row->addWidget(m_edit, 1);
    // Lets setFocus on the whole widget land in the text box.
    setFocusProxy(m_edit);
    for (int index = 0; index < buttonTexts.size(); ++index) {
        auto* button = new QToolButton(this);
        button->setObjectName(QLatin1String(name) + QStringLiteral("Button")
                              + QString::number(index));
        button->setText(buttonTexts[index]);
        button->setFocusPolicy(Qt::NoFocus);
        row->addWidget(button);
        m_buttons << button;
        connect(button, &QToolButton::clicked, this, [this, index] { emit buttonClicked(index); });
    }
    connect(m_edit, &QLineEdit::returnPressed, this, [this] { emit buttonClicked(0); });
    connect(m_edit, &QLineEdit::textChanged, this, &ButtonEdit::textChanged);
}

QString ButtonEdit::text() const { return m_edit->text(); }

void ButtonEdit::setText(const QString& text) { m_edit->setText(text); }

void ButtonEdit::clear() { m_edit->clear(); }
