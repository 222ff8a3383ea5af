#pragma once

#include "admin/common/data/GridColumn.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QWidget>

class ClientDataSet;
class DataGridView;
class QToolButton;

// A changed field that holds another table's key, shown by that row's name: the receiving
// group of an announcement by its UNI_UNION.UNION_NAME. A key without a row shows as stored.
struct LogFieldLookup {
    QString field;
    QString caption;
    QString table;
    QString keyColumn;
    QString nameColumn;
};

// The changed fields of the change-log row focused in `log` (SYS_UPDATE_LOG_FIELD by LOG_ID),
// under the log grid: caption, old value, new value. Collapsed at first, so the viewer keeps
// its size; it queries only while expanded.
class TLogFieldPane : public QWidget {
    Q_OBJECT
public:
    TLogFieldPane(ClientDataSet* log, QWidget* parent);

    // Captions and display kinds from the opener's grid columns, by field; then plain
    // captions (field, caption) for fields the opener shows no column of. Each replaces the
    // list set before.
    void SetFieldColumns(const QList<GridColumn>& columns);
    void SetFieldCaptions(const QList<QPair<QString, QString>>& captions);
    // Key fields shown by name; they come before the columns and captions.
    void SetFieldLookups(const QList<LogFieldLookup>& lookups);

    void SetExpanded(bool expanded);
    bool IsExpanded() const;

    static QString FieldSql(const QString& logId);
    // The names of the lookup's keys (none: an empty text).
    static QString LookupSql(const LogFieldLookup& lookup, const QStringList& keys);
    // A stored value as the windows show it: the column's kind where one is known, else by
    // the field's name (flags "是/否", prices and amounts with two decimals, dates).
    static QString FieldText(const GridColumn& column, const QVariant& value);
    // The column the pane uses for a field: the opener's, or one guessed from the name.
    GridColumn ColumnFor(const QString& field) const;

private:
    struct Change {
        QString field;
        QVariant oldValue;
        QVariant newValue;
    };
    void LoadFields();
    // The lookups' columns, their items named for the keys the changes hold.
    QList<GridColumn> LookupColumns(const QList<Change>& changes) const;

    ClientDataSet* log_ = nullptr;
    ClientDataSet* cdsFields = nullptr; // the query's rows
    ClientDataSet* cdsFieldRows = nullptr; // what the grid shows
    QToolButton* BtnFields = nullptr;
    DataGridView* GridFieldView = nullptr;
    QList<GridColumn> columns_;
    QList<GridColumn> captioned_;
    QList<LogFieldLookup> lookups_;
};
