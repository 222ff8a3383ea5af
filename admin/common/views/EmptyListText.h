#pragma once

#include <QString>

class ClientDataSet;
class QAbstractItemView;

// A text in the middle of an empty list that says what brings its rows.

// While the data set is not open: nothing was loaded yet (a window that loads nothing until
// 查询), or the last load failed. A list that a query left empty shows no text; its
// emptiness is the answer.
inline const QString kQueryToLoadText = QStringLiteral("点击“查询”加载数据");
void ShowTextUntilLoaded(QAbstractItemView* view, const ClientDataSet* dataSet,
                         const QString& text = kQueryToLoadText);

// While the view's model has no rows; "" shows nothing. A second call replaces the text.
void SetEmptyListText(QAbstractItemView* view, const QString& text);
