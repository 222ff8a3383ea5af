/*
 * Builds the small widgets that windows share and handles their keys, focus and tear-down. Buttons
 * made from an action stay tied to it by signals, so handlers and enable rules can work on the
 * action alone. The Escape filter and the disconnect helper both work on the children a form has
 * at the moment of the call.
 */
#include "admin/common/forms/FormWidgets.h"

#include "admin/common/forms/ActionTable.h"

#include <QAction>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTabBar>
#include <QTabWidget>
#include <QWidget>

QAction* NamedAction(const char* name, const QString& text, QObject* owner)
{
    auto* action = new QAction(text, owner);
    action->setObjectName(QString::fromLatin1(name));
    return action;
}

QTabWidget* SinglePageControl(QWidget* page, const QString& caption, QWidget* parent)
{
    auto* pages = new QTabWidget(parent);
    pages->setObjectName(QStringLiteral("PageControl"));
    pages->addTab(page, caption);
    pages->tabBar()->hide();
    return pages;
}

QPushButton* PlainButton(const QString& text, const QString& name, QWidget* parent)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(name);
    button->setAutoDefault(false);
    return button;
}

QPushButton* ActionButton(QAction* action, QWidget* parent)
{
    // The text is copied once, here; later changes of the action carry over just the enabled
    // state.
    QPushButton* button =
        PlainButton(action->text(), QStringLiteral("Btn") + action->objectName(), parent);
    button->setEnabled(action->isEnabled());
    QObject::connect(button, &QPushButton::clicked, action, &QAction::trigger);
    QObject::connect(action, &QAction::changed, button,
                     [button, action] { button->setEnabled(action->isEnabled()); });
    return button;
}

QHBoxLayout* ButtonBar(const QList<QWidget*>& left, const QList<QWidget*>& right,
                       std::optional<QMargins> margins, QWidget* owner)
{
    // Without an owner the new layout has no parent, so the caller has to add it to another
    // layout.
    auto* bar = owner ? new QHBoxLayout(owner) : new QHBoxLayout;
    if (margins)
        bar->setContentsMargins(*margins);
    for (QWidget* widget : left)
        bar->addWidget(widget);
    bar->addStretch(1);
    for (QWidget* widget : right)
        bar->addWidget(widget);
    return bar;
}

void CentreOnScreen(QWidget* form)
{
    // Subtracting half the form's size gives its top left corner: on a 1920x1040 area at 0,0 a
    // 622x400 form moves to 959-310, 519-199 = 649,320.
    if (const QScreen* shown = form->screen())
        form->move(shown->availableGeometry().center() - form->rect().center());
}

void FocusIfShown(QWidget* widget)
{
    if (widget && widget->isVisible() && widget->isEnabled())
        widget->setFocus();
}

bool IsEnterKey(const QEvent* event)
{
    // The type must be checked first, since the cast below holds just for key events.
    if (event->type() != QEvent::KeyPress)
        return false;
    const int key = static_cast<const QKeyEvent*>(event)->key();
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

namespace {

class EscapeClick : public QObject {
public:
    EscapeClick(QPushButton* button, QObject* owner) : QObject(owner), m_button(button) { }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress
            && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
            m_button->click();
            // Swallows the key, so Escape does not also travel up to the dialog and reject it a
            // second way. A disabled button ignores click(), and the key is still used up.
            return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QPushButton* m_button;
};

} // namespace

void ClickOnEscape(QWidget* form, QPushButton* button)
{
    auto* filter = new EscapeClick(button, form);
    for (QWidget* child : form->findChildren<QWidget*>())
        child->installEventFilter(filter);
}

void DisconnectChildrenFromForm(QObject* form)
{
    const QList<QObject*> descendants = form->findChildren<QObject*>();
    // Null for signal and slot matches all connections from child to form; connections between the
    // children stay.
    for (QObject* child : descendants)
        QObject::disconnect(child, nullptr, form, nullptr);
    // An action table's enable rules call into the form as well, and its data sets signal
    // while they die with the form's children.
    for (ActionTable* table : form->findChildren<ActionTable*>())
        for (QObject* child : descendants)
            QObject::disconnect(child, nullptr, table, nullptr);
}

void LimitSearchText(QLineEdit* box, int maxLength)
{
    // A limit of 50 gives 50; 500, 0 or a negative number gives 240.
    box->setMaxLength(maxLength > 0 ? qMin(maxLength, kMaxSearchTextLength) : kMaxSearchTextLength);
}
