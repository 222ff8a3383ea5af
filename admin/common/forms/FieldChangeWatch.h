#pragma once

#include "admin/common/data/ClientDataSet.h"

#include <QHash>
#include <QObject>
#include <QString>

#include <functional>

// Tells a change of one field of a data set's rows (a type the operator chose in a grid's
// combo column) from changes of its other fields: onChange(row) runs, guarded, when a row's
// value of field differs from the one last seen. The rows are seen anew when the data set is
// reloaded; what onChange itself writes to the rows is not reported again.
class FieldChangeWatch : public QObject {
    Q_OBJECT
public:
    FieldChangeWatch(ClientDataSet* rows, QString field, std::function<void(int row)> onChange,
                     QObject* owner);

private:
    void rememberAll();
    void rowChanged(int row);

    ClientDataSet* m_rows;
    QString m_field;
    std::function<void(int)> m_onChange;
    QHash<ClientDataSet::Bookmark, QString> m_seen;
    bool m_reporting = false;
};
