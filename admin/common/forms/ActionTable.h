#pragma once

#include <QKeySequence>
#include <QList>
#include <QMargins>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

class ClientDataSet;
class QAction;
class QGridLayout;
class QHBoxLayout;
class QMenu;
class QPushButton;
class QWidget;

// Where an action shows besides its shortcut: a button on a named bar (left of the bar's
// stretch unless right()), or an entry of a named pop-up menu (after a separator when
// afterSeparator(), before one when thenSeparator()). Bars and menus list their actions in row
// order.
struct ActionPlace {
    enum class Kind { Button, MenuEntry };

    static ActionPlace bar(const char* barName) { return {Kind::Button, barName}; }
    static ActionPlace menu(const char* menuName) { return {Kind::MenuEntry, menuName}; }

    // The button's object name when it is not "Btn" + the action's name.
    ActionPlace named(const char* name) const;
    ActionPlace right() const;
    ActionPlace afterSeparator() const;
    ActionPlace thenSeparator() const;
    // The button is made (and found by its name) but not shown.
    ActionPlace hidden() const;
    // The button's caption when it is not the action's.
    ActionPlace captioned(const char* utf8Caption) const;

    Kind kind;
    const char* where;
    const char* buttonName = nullptr;
    const char* buttonCaption = nullptr; // UTF-8
    bool onRight = false;
    bool separatorBefore = false;
    bool separatorAfter = false;
    bool hiddenButton = false;
};
using ActionPlaces = QList<ActionPlace>;

// One row of a window's action table, its handler a member function of the window:
//
//     {"UniDelete", "删除集团", &F::UniDeleteExecute,
//      {ActionPlace::bar("UnionRow1"), ActionPlace::menu("PopupMenu1")}, cdsUnion}
template <class Form> struct ActionRow {
    const char* name;
    QString caption;
    std::function<void(Form*)> handler;
    ActionPlaces places = {};
    ClientDataSet* needsRowsOf = nullptr; // enabled only while this data set has rows
    std::function<bool()> enabledWhen = {}; // a further condition, when given
    QKeySequence shortcut = {};
    bool offWhileRunning = false; // off while its handler (and so its post) runs
};

// A window's actions, each declared once in a row that names it, its caption, its handler,
// where it shows and when it is enabled:
//
//     Actions = new ActionTable(this, QList<ActionRow<F>>{
//         {"UniModify", "修改集团", &F::UniModifyExecute, {ActionPlace::bar("groups")},
//          cdsUnion}});
//     layout->addLayout(Actions->buttonBar("groups", side));
//     Actions->attachMenu("PopupMenu1", TreeGrid);
//
// Each row gives the named QAction with its caption and shortcut, runs the handler guarded
// (nothing reaches the event loop) and only while the action is enabled, and keeps the
// enable rule: an action that needs a data set's current row is enabled exactly when that
// data set holds rows, and an extra condition (enabledWhen) may narrow it. So a handler
// needs no "no current row" check of its own. The rules are applied again whenever one of
// the data sets changes its rows or its current row, and on refresh(). Buttons and menus
// are built from the rows' places; action(name) finds an action for the code that needs it.
class ActionTable : public QObject {
    Q_OBJECT
public:
    struct Declaration {
        const char* name;
        QString caption;
        std::function<void()> handler;
        ClientDataSet* needsRowsOf = nullptr;
        std::function<bool()> enabledWhen = {};
        QKeySequence shortcut = {};
        ActionPlaces places = {};
        bool offWhileRunning = false;
    };
    struct Buttons {
        QList<QWidget*> left;
        QList<QWidget*> right;
    };

    explicit ActionTable(QObject* owner);
    template <class Form> ActionTable(Form* form, const QList<ActionRow<Form>>& rows);

    QAction* add(const Declaration& decl);
    // Applies every enable rule now.
    void refresh();

    // The action of that name; an unknown name is a mistake in the window and raises.
    QAction* action(const char* name) const;
    // Enter on a list: whenEmpty while the data set has no rows, else whenRows (each only
    // while enabled).
    void triggerByRows(const ClientDataSet* dataSet, const char* whenEmpty,
                       const char* whenRows) const;

    // The buttons of a bar, made with parent; each runs its action and follows its state.
    Buttons buttons(const char* bar, QWidget* parent) const;
    // The bar as ButtonBar lays it out: left buttons, a stretch, right buttons.
    QHBoxLayout* buttonBar(const char* bar, QWidget* parent,
                           std::optional<QMargins> margins = std::nullopt) const;
    // Bars laid out one above the other, their buttons in columns.
    QGridLayout* buttonGrid(const QList<const char*>& bars, QWidget* parent) const;
    // The pop-up menu of that name, owned by the table's owner; built on first use.
    QMenu* menu(const char* name);
    // The menu shown where view asks for its context menu.
    QMenu* attachMenu(const char* name, QWidget* view);

private:
    struct Entry {
        QAction* action;
        ClientDataSet* needsRowsOf;
        std::function<bool()> enabledWhen;
        ActionPlaces places;
    };
    void follow(ClientDataSet* dataSet);
    bool allowed(const Entry& entry) const;

    QList<Entry> m_entries;
    QList<ClientDataSet*> m_followed;
    QList<QAction*> m_running; // actions held off while their handlers run
};

template <class Form>
ActionTable::ActionTable(Form* form, const QList<ActionRow<Form>>& rows) : ActionTable(form)
{
    for (const ActionRow<Form>& row : rows)
        add({row.name, row.caption, [form, handler = row.handler] { handler(form); },
             row.needsRowsOf, row.enabledWhen, row.shortcut, row.places, row.offWhileRunning});
}

// Whether a data set is open and holds rows.
bool HasRows(const ClientDataSet* dataSet);

// A pop-up menu of actions; nullptr in the list is a separator.
QMenu* ActionMenu(QWidget* owner, const char* name, const QList<QAction*>& actions);
// Shows the menu at the position a view asked for (customContextMenuRequested).
void AttachContextMenu(QWidget* view, QMenu* menu);
