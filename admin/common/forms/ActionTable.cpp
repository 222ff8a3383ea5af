/*
 * Turns declared rows into QActions and keeps each one's enabled state in step with its rule.
 * add() stores the rule as an Entry, hooks up the handler and follows the data set it needs, whose
 * signals then lead to refresh(). allowed() is the single test behind the initial state, every
 * refresh and the check at trigger time. Buttons and menus are built on request by scanning the
 * stored places, so an action has to be added before the bar or menu that shows it is built.
 */
#include "admin/common/forms/ActionTable.h"

#include "admin/common/data/ClientDataSet.h"
#include "admin/common/forms/ErrorReporting.h"
#include "admin/common/forms/FormWidgets.h"
#include "admin/common/views/ListExport.h"

#include <QAbstractScrollArea>
#include <QAction>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QMenu>
#include <QPushButton>
#include <QScopeGuard>
#include <QWidget>

#include <cstring>
#include <stdexcept>

bool HasRows(const ClientDataSet* dataSet)
{
    // The order matters: a null pointer stops the test first, and a closed data set counts as
    // having no rows without being asked whether it is empty.
    return dataSet && dataSet->active() && !dataSet->isEmpty();
}

// Like the other modifiers, it changes a copy, so calls chain and a shared place stays as it was.
// Only the pointer is kept, so the text must live as long as the places do, as a string literal
// does.
ActionPlace ActionPlace::named(const char* name) const
{
    ActionPlace place = *this;
    place.buttonName = name;
    return place;
}

ActionPlace ActionPlace::right() const
{
    ActionPlace place = *this;
    place.onRight = true;
    return place;
}

ActionPlace ActionPlace::afterSeparator() const
{
    ActionPlace place = *this;
    place.separatorBefore = true;
    return place;
}

ActionPlace ActionPlace::thenSeparator() const
{
    ActionPlace place = *this;
    place.separatorAfter = true;
    return place;
}

ActionPlace ActionPlace::hidden() const
{
    ActionPlace place = *this;
    place.hiddenButton = true;
    return place;
}

ActionPlace ActionPlace::captioned(const char* utf8Caption) const
{
    ActionPlace place = *this;
    place.buttonCaption = utf8Caption;
    return place;
}

ActionTable::ActionTable(QObject* owner) : QObject(owner) { }

QAction* ActionTable::add(const Declaration& decl)
{
    auto* action = new QAction(decl.caption, parent());
    action->setObjectName(QString::fromLatin1(decl.name));
    if (!decl.shortcut.isEmpty())
        action->setShortcut(decl.shortcut);
    m_entries.append({action, decl.needsRowsOf, decl.enabledWhen, decl.places});
    // The lambda takes its own copy of the entry, since a reference into m_entries could dangle
    // once a later add() makes the list grow.
    const Entry entry = m_entries.last();
    // A trigger that arrives while the rule says no (a queued click, a test) does nothing.
    connect(action, &QAction::triggered, this,
            Guarded([this, entry, handler = decl.handler, off = decl.offWhileRunning] {
                if (!allowed(entry))
                    return;
                if (!off) {
                    handler();
                    return;
                }
                // Held off whatever refreshes the rules meanwhile; after a failure too.
                m_running.append(entry.action);
                // Being listed in m_running is what keeps the action off: a data set signal during
                // the handler calls refresh(), which would otherwise enable it again.
                entry.action->setEnabled(false);
                const auto restore = qScopeGuard([this, entry] {
                    // Must come before the allowed() call, which answers false for as long as the
                    // action is listed. The state is worked out afresh, because the handler may
                    // have removed the last row.
                    m_running.removeOne(entry.action);
                    entry.action->setEnabled(allowed(entry));
                });
                handler();
            }));
    follow(decl.needsRowsOf);
    action->setEnabled(allowed(entry));
    return action;
}

bool ActionTable::allowed(const Entry& entry) const
{
    if (m_running.contains(entry.action))
        return false;
    if (entry.needsRowsOf && !HasRows(entry.needsRowsOf))
        return false;
    // An action without a condition of its own passes here. The condition runs only when the row
    // test has passed, so it may rely on needsRowsOf holding rows.
    return !entry.enabledWhen || entry.enabledWhen();
}

void ActionTable::refresh()
{
    for (const Entry& entry : m_entries)
        entry.action->setEnabled(allowed(entry));
}

void ActionTable::follow(ClientDataSet* dataSet)
{
    // Several actions often need the same data set; connecting once keeps one signal from running
    // refresh() several times over.
    if (!dataSet || m_followed.contains(dataSet))
        return;
    m_followed.append(dataSet);
    for (auto signal : {&ClientDataSet::dataReset, &ClientDataSet::structureChanged})
        connect(dataSet, signal, this, &ActionTable::refresh);
    connect(dataSet, &ClientDataSet::rowsInserted, this, &ActionTable::refresh);
    connect(dataSet, &ClientDataSet::rowsRemoved, this, &ActionTable::refresh);
    connect(dataSet, &ClientDataSet::rowChanged, this, &ActionTable::refresh);
    connect(dataSet, &ClientDataSet::currentChanged, this, &ActionTable::refresh);
}

QAction* ActionTable::action(const char* name) const
{
    const QLatin1String wanted(name);
    for (const Entry& entry : m_entries)
        if (entry.action->objectName() == wanted)
            return entry.action;
    // Raised for a misspelt name when it is looked up, so callers can use the result without a
    // null test.
    throw std::logic_error(std::string("no action named ") + name);
}

void ActionTable::triggerByRows(const ClientDataSet* dataSet, const char* whenEmpty,
                                const char* whenRows) const
{
    // Only the chosen name is looked up, and trigger() does nothing on a disabled action.
    action(HasRows(dataSet) ? whenRows : whenEmpty)->trigger();
}

ActionTable::Buttons ActionTable::buttons(const char* bar, QWidget* parent) const
{
    Buttons made;
    for (const Entry& entry : m_entries) {
        for (const ActionPlace& place : entry.places) {
            // Names are compared by content, as equal literals in different source files need not
            // share an address. An action with two places on the same bar gets two buttons.
            if (place.kind != ActionPlace::Kind::Button || std::strcmp(place.where, bar) != 0)
                continue;
            QPushButton* button = ActionButton(entry.action, parent);
            if (place.buttonName)
                button->setObjectName(QString::fromLatin1(place.buttonName));
            if (place.buttonCaption)
                button->setText(QString::fromUtf8(place.buttonCaption));
            // An explicit hide lasts when the parent is shown later; a button merely left alone
            // would appear with it.
            if (place.hiddenButton)
                button->setVisible(false);
            (place.onRight ? made.right : made.left).append(button);
        }
    }
    return made;
}

QHBoxLayout* ActionTable::buttonBar(const char* bar, QWidget* parent,
                                    std::optional<QMargins> margins) const
{
    const Buttons made = buttons(bar, parent);
    return ButtonBar(made.left, made.right, margins);
}

QGridLayout* ActionTable::buttonGrid(const QList<const char*>& bars, QWidget* parent) const
{
    auto* grid = new QGridLayout;
    for (int row = 0; row < bars.size(); ++row) {
        const Buttons made = buttons(bars[row], parent);
        // Right-hand buttons follow the left ones directly, with no stretch between: two left and
        // one right take columns 0, 1 and 2. A bar without buttons still uses up its row number.
        const QList<QWidget*> inRow = made.left + made.right;
        for (int column = 0; column < inRow.size(); ++column)
            grid->addWidget(inRow[column], row, column);
    }
    return grid;
}

QMenu* ActionTable::menu(const char* name)
{
    auto* owner = qobject_cast<QWidget*>(parent());
    const QString objectName = QString::fromLatin1(name);
    if (owner) {
        // Reusing the menu lets several views share it. Actions added after it was first built do
        // not appear in it.
        if (auto* made = owner->findChild<QMenu*>(objectName, Qt::FindDirectChildrenOnly))
            return made;
    }
    QList<QAction*> entries;
    for (const Entry& entry : m_entries) {
        for (const ActionPlace& place : entry.places) {
            if (place.kind != ActionPlace::Kind::MenuEntry || std::strcmp(place.where, name) != 0)
                continue;
            // A null pointer stands for a separator in ActionMenu(): actions A and B, with B
            // placed afterSeparator(), give A, null, B.
            if (place.separatorBefore)
                entries.append(nullptr);
            entries.append(entry.action);
            if (place.separatorAfter)
                entries.append(nullptr);
        }
    }
    return ActionMenu(owner, name, entries);
}

QMenu* ActionTable::attachMenu(const char* name, QWidget* view)
{
    QMenu* made = menu(name);
    AttachContextMenu(view, made);
    return made;
}

QMenu* ActionMenu(QWidget* owner, const char* name, const QList<QAction*>& actions)
{
    auto* menu = new QMenu(owner);
    menu->setObjectName(QString::fromLatin1(name));
    for (QAction* action : actions) {
        if (action)
            menu->addAction(action);
        else
            menu->addSeparator();
    }
    return menu;
}

void AttachContextMenu(QWidget* view, QMenu* menu)
{
    view->setContextMenuPolicy(Qt::CustomContextMenu);
    // With the menu as context object the connection ends when the menu is destroyed, so the
    // lambda never uses a dead menu.
    QObject::connect(view, &QWidget::customContextMenuRequested, menu, [view, menu](QPoint at) {
        auto* area = qobject_cast<QAbstractScrollArea*>(view);
        ListExport::extendMenu(view, menu); // the list's export and layout entries
        // A scroll area reports the position in its viewport's coordinates, so mapping from the
        // view itself would shift the menu by the frame and any header.
        menu->popup((area ? area->viewport() : view)->mapToGlobal(at));
    });
}
