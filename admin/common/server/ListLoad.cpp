/*
 * Loads one or more lists so that they change together or not at all on a cancel. fetch() runs
 * each query into a dataset set aside for its list, fetched() lets the caller look at those rows,
 * and commit() copies them into the real lists.
 */
#include "admin/common/server/ListLoad.h"

#include "admin/common/data/ClientDataSet.h"
#include "admin/common/server/LongWork.h"
#include "admin/common/server/QueryOrigin.h"
#include "admin/common/server/SoapCtrl.h"

#include <algorithm>
#include <stdexcept>

ListLoad::ListLoad(QList<ClientDataSet*> lists) : m_lists(std::move(lists)) { }

ListLoad::~ListLoad() = default;

int ListLoad::fetch(ClientDataSet* list, const QString& sql, int queryType, int pageNum,
                    int pageSize)
{
    try {
        return SoapCtrl->SQLQuery(sql, pageNum, pageSize, aside(list), queryType);
    } catch (const LongWork::WorkCancelled&) {
        // A cancelled load leaves the lists showing what they held before.
        throw;
    } catch (...) {
        // Any other failure closes the whole group, including lists whose own query succeeded, so
        // old and new rows never stand side by side.
        for (ClientDataSet* each : m_lists)
            each->close();
        throw;
    }
}

ClientDataSet* ListLoad::aside(ClientDataSet* list)
{
    for (auto& [target, rows] : m_fetched) {
        if (target == list)
            return rows.get();
    }
    if (!m_lists.contains(list))
        m_lists.append(list);
    // Held by pointer, so the dataset's address stays good as m_fetched grows. A second fetch for
    // the same list reuses it.
    m_fetched.emplace_back(list, std::make_unique<ClientDataSet>());
    return m_fetched.back().second.get();
}

const ClientDataSet& ListLoad::fetched(ClientDataSet* list) const
{
    for (const auto& [target, rows] : m_fetched) {
        if (target == list)
            return *rows;
    }
    throw std::logic_error("ListLoad: nothing fetched for this list");
}

void ListLoad::commit()
{
    for (ClientDataSet* list : m_lists) {
        const bool fetchedFor = std::any_of(m_fetched.begin(), m_fetched.end(),
                                            [list](const auto& f) { return f.first == list; });
        // A list named in the constructor but never fetched ends up closed.
        if (!fetchedFor)
            list->close();
    }
    for (const auto& [list, rows] : m_fetched) {
        list->copyFrom(*rows);
        for (const char* origin :
             {QueryOrigin::SqlProperty, QueryOrigin::TypeProperty, QueryOrigin::PageSizeProperty})
            list->setProperty(origin, rows->property(origin));
    }
}

int LoadList(ClientDataSet* list, const QString& sql, int queryType, int pageNum, int pageSize)
{
    ListLoad load({list});
    const int total = load.fetch(list, sql, queryType, pageNum, pageSize);
    load.commit();
    return total;
}
