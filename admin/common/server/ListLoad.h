#pragma once

#include <QList>
#include <QString>

#include <memory>
#include <utility>
#include <vector>

class ClientDataSet;

// Loads a window's lists so that a query the operator stops (取消) leaves every list as it was,
// rows and current row: each answer waits aside until the whole load has answered. A load that
// fails otherwise empties its lists, so that no rows of an earlier query stay under a new one.
class ListLoad {
public:
    // lists: every list the load replaces; at commit() those it fetched nothing for are emptied.
    explicit ListLoad(QList<ClientDataSet*> lists);
    ~ListLoad();
    ListLoad(const ListLoad&) = delete;
    ListLoad& operator=(const ListLoad&) = delete;

    // Fetches sql's answer for list and holds it aside; returns the statement's total rows.
    int fetch(ClientDataSet* list, const QString& sql, int queryType, int pageNum = 0,
              int pageSize = 0);
    // The rows fetched for list so far (the next statement may need their keys).
    const ClientDataSet& fetched(ClientDataSet* list) const;
    // Every list takes its rows, in the order they were fetched.
    void commit();

private:
    ClientDataSet* aside(ClientDataSet* list);

    QList<ClientDataSet*> m_lists;
    std::vector<std::pair<ClientDataSet*, std::unique_ptr<ClientDataSet>>> m_fetched;
};

// One list loaded with one statement, kept as it was when the operator stops the query.
int LoadList(ClientDataSet* list, const QString& sql, int queryType, int pageNum = 0,
             int pageSize = 0);
