#pragma once

#include <QKeySequence>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>

class ClientDataSet;
class QAction;
class QMenu;
class QWidget;

// A window's actions, each declared once:
//
//     UniModify = Actions.add({"UniModify", "修改集团", [this] { UniModifyExecute(); },
//                              cdsUnion});
//
// gives the named QAction with its caption and shortcut, runs the handler guarded (nothing
// reaches the event loop) and only while the action is enabled, and keeps the enable rule:
// an action that needs a data set's current row is enabled exactly when that data set holds
// rows, and an extra condition (enabledWhen) may narrow it. The rules are applied again
// whenever one of the data sets changes its rows or its current row, and on refresh().
class ActionTable : public QObject {
    Q_OBJECT
public:
    struct Declaration {
        const char* name;
        QString caption;
        std::function<void()> handler;
        ClientDataSet* needsRowsOf = nullptr; // enabled only while this data set has rows
        std::function<bool()> enabledWhen = {}; // a further condition, when given
        QKeySequence shortcut = {};
    };

    explicit ActionTable(QObject* owner);

    QAction* add(const Declaration& decl);
    // Applies every enable rule now.
    void refresh();

private:
    struct Entry {
        QAction* action;
        ClientDataSet* needsRowsOf;
        std::function<bool()> enabledWhen;
    };
    void follow(ClientDataSet* dataSet);
    bool allowed(const Entry& entry) const;

    QList<Entry> m_entries;
    QList<ClientDataSet*> m_followed;
};

// Whether a data set is open and holds rows.
bool HasRows(const ClientDataSet* dataSet);

// A pop-up menu of actions; nullptr in the list is a separator.
QMenu* ActionMenu(QWidget* owner, const char* name, const QList<QAction*>& actions);
// Shows the menu at the position a view asked for (customContextMenuRequested).
void AttachContextMenu(QWidget* view, QMenu* menu);
