/*
 * Turns the log row in focus into a grid of caption, old value and new value. Opening the pane, or
 * a move, reset or structure change in the log data set, leads to LoadFields, which queries the
 * changed fields into cdsFields and copies them out. LookupColumns then resolves key fields to
 * names, ColumnFor picks a column for the remaining fields, and FieldText renders both values into
 * cdsFieldRows, the set the grid is bound to.
 */
#include "admin/common/forms/LogFieldPane.h"

#include "admin/common/data/CellFormat.h"
#include "admin/common/data/ClientDataSet.h"
#include "admin/common/data/FieldValue.h"
#include "admin/common/forms/ErrorReporting.h"
#include "admin/common/server/SoapCtrl.h"
#include "admin/common/server/SqlText.h"
#include "admin/common/views/DataGridView.h"

#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr int kGridHeight = 150;

// A column for a field the opener does not show, guessed from the platform's naming.
GridColumn guessedColumn(const QString& field, const QString& caption)
{
    // The tests run on an upper-case copy, so last_operate and LAST_OPERATE are guessed alike,
    // while the column keeps the field as given. The first match wins: PRICE_FLAG becomes a check
    // box, not a currency column.
    const QString name = field.toUpper();
    // Every platform table marks its live and soft-deleted rows so.
    if (name == QLatin1String("LAST_OPERATE"))
        return GridColumn::imageCombo(caption == field ? QStringLiteral("记录状态") : caption,
                                      field,
                                      {{QStringLiteral("1"), QStringLiteral("有效"), {}},
                                       {QStringLiteral("D"), QStringLiteral("已删除"), {}}});
    if (name.endsWith(QStringLiteral("_FLAG")))
        return GridColumn::checkBox(caption, field);
    if (name.contains(QStringLiteral("PRICE")) || name.contains(QStringLiteral("MONEY")))
        return GridColumn::ofKind(GridColumn::Kind::Currency, caption, field);
    if (name.endsWith(QStringLiteral("_DATE")))
        return GridColumn::ofKind(GridColumn::Kind::DateTime, caption, field);
    return GridColumn::text(caption, field);
}

} // namespace

// The log data set is borrowed: it is stored and connected but not owned, and LoadFields reads it
// without a null check, so it must be valid whenever an expanded pane loads.
TLogFieldPane::TLogFieldPane(ClientDataSet* log, QWidget* parent) : QWidget(parent), log_(log)
{
    setObjectName(QStringLiteral("PaneFields"));
    cdsFields = new ClientDataSet(this);
    cdsFields->setObjectName(QStringLiteral("cdsFields"));
    cdsFieldRows = new ClientDataSet(this);
    cdsFieldRows->setObjectName(QStringLiteral("cdsFieldRows"));
    // The three fields are created before the grid is bound to the set below, and LoadFields
    // passes the same definitions back on each load.
    cdsFieldRows->createDataSet({{QStringLiteral("CAPTION")},
                                 {QStringLiteral("OLD_VALUE")},
                                 {QStringLiteral("NEW_VALUE")}});

    BtnFields = new QToolButton(this);
    BtnFields->setObjectName(QStringLiteral("BtnFields"));
    BtnFields->setText(QStringLiteral("变更字段"));
    // The checked state is the pane's only record of being expanded; IsExpanded reads it and there
    // is no separate flag to keep in step.
    BtnFields->setCheckable(true);
    BtnFields->setAutoRaise(true);
    BtnFields->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    BtnFields->setArrowType(Qt::RightArrow);

    GridFieldView = new DataGridView(this);
    GridFieldView->setObjectName(QStringLiteral("GridFieldView"));
    GridFieldView->setReadOnly(true);
    GridFieldView->setDataSet(
        cdsFieldRows, {GridColumn::text(QStringLiteral("字段"), QStringLiteral("CAPTION")),
                       GridColumn::text(QStringLiteral("原值"), QStringLiteral("OLD_VALUE")),
                       GridColumn::text(QStringLiteral("新值"), QStringLiteral("NEW_VALUE"))});
    GridFieldView->setRowHeight(20);
    GridFieldView->setHeaderHeight(22);
    GridFieldView->setColumnAutoWidth(true);
    GridFieldView->setFixedHeight(kGridHeight);
    GridFieldView->hide();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(BtnFields, 0, Qt::AlignLeft);
    layout->addWidget(GridFieldView);

    // A click and a setChecked from SetExpanded both arrive through this signal, so arrow, grid
    // and rows change in one place.
    connect(BtnFields, &QToolButton::toggled, this, Guarded([this](bool on) { SetExpanded(on); }));
    const auto reload = Guarded([this] { LoadFields(); });
    connect(log_, &ClientDataSet::currentChanged, this, reload);
    connect(log_, &ClientDataSet::dataReset, this, reload);
    connect(log_, &ClientDataSet::structureChanged, this, reload);
}

// The setters only store what they get. A pane that is already open shows it at its next load, so
// set them before the log is queried.
void TLogFieldPane::SetFieldColumns(const QList<GridColumn>& columns) { columns_ = columns; }

void TLogFieldPane::SetFieldCaptions(const QList<QPair<QString, QString>>& captions)
{
    captioned_.clear();
    // Each caption still goes through the guess by name, so a captioned field ending in _FLAG is
    // shown as a check box under the caption given.
    for (const auto& [field, caption] : captions)
        captioned_ << guessedColumn(field, caption);
}

void TLogFieldPane::SetExpanded(bool expanded)
{
    // The return keeps the outer call from loading the rows a second time after the nested one
    // has. A call with the state already set falls through, so SetExpanded(true) on an open pane
    // queries afresh.
    if (BtnFields->isChecked() != expanded) {
        BtnFields->setChecked(expanded); // comes back here through toggled
        return;
    }
    BtnFields->setArrowType(expanded ? Qt::DownArrow : Qt::RightArrow);
    GridFieldView->setVisible(expanded);
    LoadFields();
}

void TLogFieldPane::SetFieldLookups(const QList<LogFieldLookup>& lookups) { lookups_ = lookups; }

bool TLogFieldPane::IsExpanded() const { return BtnFields->isChecked(); }

QString TLogFieldPane::FieldSql(const QString& logId)
{
    return QStringLiteral(" SELECT FIELD_NAME, OLD_VALUE, NEW_VALUE FROM SYS_UPDATE_LOG_FIELD"
                          " WHERE LOG_ID=")
           + QuotedStr(logId) + QStringLiteral(" ORDER BY FIELD_NO");
}

// Only the keys are quoted; table and column names go in as given, so a lookup must hold plain
// identifiers. Keys A and B end up as one IN list of two quoted values.
QString TLogFieldPane::LookupSql(const LogFieldLookup& lookup, const QStringList& keys)
{
    // An IN list without entries is not valid SQL, so no statement is built.
    if (keys.isEmpty())
        return {};
    QStringList quoted;
    for (const QString& key : keys)
        quoted << QuotedStr(key);
    return QStringLiteral(" SELECT ") + lookup.keyColumn + QStringLiteral(", ") + lookup.nameColumn
           + QStringLiteral(" FROM ") + lookup.table + QStringLiteral(" WHERE ") + lookup.keyColumn
           + QStringLiteral(" IN (") + quoted.join(QLatin1Char(',')) + QLatin1Char(')');
}

// Gathers the old and new values of each matching field first, then asks once per lookup: a change
// from 3 to 7 costs one query with two keys. Repeated and empty values are left out.
QList<GridColumn> TLogFieldPane::LookupColumns(const QList<Change>& changes) const
{
    QList<GridColumn> columns;
    for (const LogFieldLookup& lookup : lookups_) {
        QStringList keys;
        for (const Change& change : changes) {
            if (change.field.compare(lookup.field, Qt::CaseInsensitive) != 0)
                continue;
            for (const QVariant& value : {change.oldValue, change.newValue}) {
                const QString key = FieldValue::toText(value);
                if (!key.isEmpty() && !keys.contains(key))
                    keys << key;
            }
        }
        // Without a key there is no query and no column, and LoadFields falls back to ColumnFor
        // for that field.
        if (keys.isEmpty())
            continue;
        ClientDataSet names;
        SoapCtrl->SQLQuery(LookupSql(lookup, keys), 0, 0, &names, 2);
        QList<ImageComboItem> items;
        for (names.first(); !names.eof(); names.next())
            items.append({names.asString(lookup.keyColumn), names.asString(lookup.nameColumn), {}});
        columns << GridColumn::imageCombo(lookup.caption, lookup.field, items);
    }
    return columns;
}

// Searches the opener's columns, then the captioned ones, ignoring case, and guesses last. A
// column without a caption is passed over, so a captioned entry for the same field can still
// supply one.
GridColumn TLogFieldPane::ColumnFor(const QString& field) const
{
    for (const QList<GridColumn>* list : {&columns_, &captioned_}) {
        for (const GridColumn& column : *list) {
            if (column.field.compare(field, Qt::CaseInsensitive) == 0 && !column.caption.isEmpty())
                return column;
        }
    }
    // Passing the field as its own caption is what tells guessedColumn that no caption is known.
    return guessedColumn(field, field);
}

QString TLogFieldPane::FieldText(const GridColumn& column, const QVariant& value)
{
    const QString text = FieldValue::toText(value);
    // Tested before the kind, so a missing flag leaves the cell empty instead of reading as 否.
    if (!value.isValid() || value.isNull() || text.isEmpty())
        return {};
    switch (column.kind) {
    case GridColumn::Kind::CheckBox:
        if (text == column.checkedValue)
            return QStringLiteral("是");
        if (text == column.uncheckedValue)
            return QStringLiteral("否");
        return text;
    case GridColumn::Kind::ImageCombo: {
        // History keeps values whose item is gone: show the stored value then.
        const ImageComboItem* item = column.itemFor(text);
        return item ? item->text : text;
    }
    // Keeps the date part: 2024-03-05 10:20:30 becomes 2024-03-05. A DateTime column takes the
    // default branch and keeps the time.
    case GridColumn::Kind::Date:
        return text.left(10);
    case GridColumn::Kind::Currency: {
        bool ok = false;
        const double number = text.toDouble(&ok);
        // Text that does not parse as a number is shown as stored, not as zero.
        if (!ok)
            return text;
        return CellFormat::formatNumber(
            number, column.displayFormat.isEmpty() ? QStringLiteral("0.00") : column.displayFormat);
    }
    default:
        return text;
    }
}

void TLogFieldPane::LoadFields()
{
    // A collapsed pane neither queries nor clears. SetExpanded calls in again once the button is
    // checked, which catches up with the row then in focus.
    if (!IsExpanded())
        return;
    QList<QVariantList> rows;
    // A closed or empty log, or one without the LOG_ID field, gives an empty id, which skips the
    // queries below.
    const QString logId = log_->active() && !log_->isEmpty() && log_->hasField("LOG_ID")
                              ? log_->asString(QStringLiteral("LOG_ID"))
                              : QString();
    if (!logId.isEmpty()) {
        cdsFields->close();
        SoapCtrl->SQLQuery(FieldSql(logId), 0, 0, cdsFields, 2);
        // The changes are collected in full before rendering, because LookupColumns needs the keys
        // of all rows at once.
        QList<Change> changes;
        for (cdsFields->first(); !cdsFields->eof(); cdsFields->next())
            changes.append({cdsFields->asString(QStringLiteral("FIELD_NAME")),
                            cdsFields->value(QStringLiteral("OLD_VALUE")),
                            cdsFields->value(QStringLiteral("NEW_VALUE"))});
        const QList<GridColumn> named = LookupColumns(changes);
        for (const Change& change : changes) {
            const auto lookup = std::find_if(named.begin(), named.end(), [&](const auto& c) {
                return c.field.compare(change.field, Qt::CaseInsensitive) == 0;
            });
            // A lookup column wins over the opener's column for the same field.
            const GridColumn column = lookup != named.end() ? *lookup : ColumnFor(change.field);
            rows.append({column.caption, FieldText(column, change.oldValue),
                         FieldText(column, change.newValue)});
        }
    }
    // Runs without a log id too: the empty list then clears the fields of the row shown before.
    cdsFieldRows->loadRows(cdsFieldRows->fields(), rows);
}
