/*
 * Builds a window's actions and keeps their enabled state in step with the data sets behind them.
 * add() stores the new action's rule, wires its trigger and follows its data set; from then on
 * that set's signals lead to refresh(), which tests every stored rule again through allowed(). The
 * trigger passes the same test before its handler runs. The free functions put actions into a menu
 * and open it from a view.
 */
#include "admin/common/forms/ActionTable.h"

#include "admin/common/data/ClientDataSet.h"
#include "admin/common/forms/ErrorReporting.h"
#include "admin/common/views/ListExport.h"

#include <QAbstractScrollArea>
#include <QAction>
#include <QMenu>
#include <QWidget>

bool HasRows(const ClientDataSet* dataSet)
{
    return dataSet && dataSet->active() && !dataSet->isEmpty();
}

ActionTable::ActionTable(QObject* owner) : QObject(owner) { }

QAction* ActionTable::add(const Declaration& decl)
{
    auto* action = new QAction(decl.caption, parent());
    action->setObjectName(QString::fromLatin1(decl.name));
    if (!decl.shortcut.isEmpty())
        action->setShortcut(decl.shortcut);
    m_entries.append({action, decl.needsRowsOf, decl.enabledWhen});
    // The lambda keeps its own copy of the entry, since a later append may move the list's
    // storage.
    const Entry entry = m_entries.last();
    // A trigger that arrives while the rule says no (a queued click, a test) does nothing.
    connect(action, &QAction::triggered, this, Guarded([this, entry, handler = decl.handler] {
                if (allowed(entry))
                    handler();
            }));
    follow(decl.needsRowsOf);
    action->setEnabled(allowed(entry));
    return action;
}

bool ActionTable::allowed(const Entry& entry) const
{
    if (entry.needsRowsOf && !HasRows(entry.needsRowsOf))
        return false;
    return !entry.enabledWhen || entry.enabledWhen();
}

void ActionTable::refresh()
{
    for (const Entry& entry : m_entries)
        entry.action->setEnabled(allowed(entry));
}

void ActionTable::follow(ClientDataSet* dataSet)
{
    // Several actions may share one data set; connecting it once keeps refresh() from running
    // several times per signal.
    if (!dataSet || m_followed.contains(dataSet))
        return;
    m_followed.append(dataSet);
    for (auto signal : {&ClientDataSet::dataReset, &ClientDataSet::structureChanged})
        connect(dataSet, signal, this, &ActionTable::refresh);
    connect(dataSet, &ClientDataSet::rowsInserted, this, &ActionTable::refresh);
    connect(dataSet, &ClientDataSet::rowsRemoved, this, &ActionTable::refresh);
    connect(dataSet, &ClientDataSet::rowChanged, this, &ActionTable::refresh);
    // A move of the current row leaves HasRows() as it was, but an enabledWhen that reads that row
    // may now answer differently.
    connect(dataSet, &ClientDataSet::currentChanged, this, &ActionTable::refresh);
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
    QObject::connect(view, &QWidget::customContextMenuRequested, menu, [view, menu](QPoint at) {
        auto* area = qobject_cast<QAbstractScrollArea*>(view);
        ListExport::extendMenu(view, menu); // the list's export and layout entries
        // A scroll area reports the position in its viewport's coordinates; mapping from the view
        // itself would be off by its headers and frame.
        menu->popup((area ? area->viewport() : view)->mapToGlobal(at));
    });
}
