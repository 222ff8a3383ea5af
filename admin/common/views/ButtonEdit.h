#pragma once

#include <QList>
#include <QStringList>
#include <QWidget>

class QLineEdit;
class QToolButton;

// A text box with text buttons at its right, as the classic button edit: a click on a
// button raises buttonClicked with its index, and Enter in the box raises it for the
// default button (index 0). The buttons never take the focus from the box.
//
//     edOwnerOrg = new ButtonEdit({"选择", "清空"}, "edOwnerOrg", bar);
class ButtonEdit : public QWidget {
    Q_OBJECT
public:
    ButtonEdit(const QStringList& buttonTexts, const char* name, QWidget* parent = nullptr);

    QLineEdit* lineEdit() const { return m_edit; }
    QToolButton* button(int index) const { return m_buttons.value(index); }
    QString text() const;
    void setText(const QString& text);
    void clear();

signals:
    void buttonClicked(int index);
    void textChanged(const QString& text); // typed or set

private:
    QLineEdit* m_edit = nullptr;
    QList<QToolButton*> m_buttons;
};
