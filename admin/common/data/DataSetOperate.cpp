/*
 * Writes one value into a field row by row, moving the data set's own cursor while a local guard
 * object sees to the clean-up.
 */
#include "admin/common/data/DataSetOperate.h"

#include "admin/common/data/ClientDataSet.h"

void MarkAllRows(ClientDataSet& dataSet, bool checked, const QString& field,
                 const QString& checkedValue, const QString& uncheckedValue)
{
    if (!dataSet.active() || dataSet.isEmpty() || !dataSet.hasField(field))
        return;
    const ClientDataSet::Bookmark current = dataSet.bookmark();
    const QString value = checked ? checkedValue : uncheckedValue;
    struct Restore { // runs on the way out, error or not
        ClientDataSet& ds;
        ClientDataSet::Bookmark mark;
        ~Restore()
        {
            // An error between edit and post can leave an edit open; it is dropped before the
            // cursor moves back.
            if (ds.state() != ClientDataSet::State::Browse && ds.active())
                ds.cancel();
            ds.gotoBookmark(mark);
            ds.enableControls();
        }
    };
    dataSet.disableControls();
    Restore restore{dataSet, current};
    dataSet.first();
    while (!dataSet.eof()) {
        const ClientDataSet::Bookmark before = dataSet.bookmark();
        dataSet.edit();
        dataSet.setValue(field, value);
        dataSet.post();
        // An unchanged bookmark means the cursor is still on the posted row. Otherwise it already
        // stands on another row, which next would skip.
        if (dataSet.bookmark() == before) // a filter may hide the posted row
            dataSet.next();
    }
}
