#pragma once

#include <QString>

class ClientDataSet;

// Sets the field of every visible row to checkedValue (checked) or uncheckedValue.
// Nothing happens when the set has no rows or no such field. The current row and the
// display updates come back afterwards, also when the data set refuses an edit (the
// error then passes on).
void MarkAllRows(ClientDataSet& dataSet, bool checked, const QString& field,
                 const QString& checkedValue, const QString& uncheckedValue);
