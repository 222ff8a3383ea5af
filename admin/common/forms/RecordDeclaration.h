#pragma once

#include "admin/common/data/ClientDataSet.h"
#include "admin/common/forms/RecordForm.h"

#include <QList>
#include <QString>
#include <QVariant>

#include <functional>
#include <optional>

// One column of an edit dialog's record: its data set field, the editor that shows it (none:
// the dialog supplies the value, or an editor laid out before the columns does), whether the
// post carries it and whether the opener's list has it.
struct RecordColumn {
    FieldDef field;
    std::optional<RecordField> editor;
    std::function<QVariant()> value; // the dialog's value; none: the editor's trimmed text
    bool posted = true;
    bool listed = true;
    bool leftEmpty = false; // a list field the dialog never fills

    // A value the dialog holds (an id, a code it builds, a stamp), posted as text.
    static RecordColumn held(FieldDef field, std::function<QVariant()> value)
    {
        return {std::move(field), std::nullopt, std::move(value), true};
    }
    // A value an editor shows, posted unless notPosted() says otherwise.
    static RecordColumn shown(FieldDef field, RecordField editor)
    {
        return {std::move(field), std::move(editor), {}, true};
    }
    // The trimmed text of the editor of that field among those laid out before the columns
    // (for a dialog whose layout order is not its post order).
    static RecordColumn typed(FieldDef field) { return {std::move(field), std::nullopt, {}, true}; }
    // A field of the opener's list only, empty in a row the dialog appends.
    static RecordColumn listedEmpty(FieldDef field)
    {
        return {std::move(field), std::nullopt, {}, false, true, true};
    }
    RecordColumn& notPosted()
    {
        posted = false;
        return *this;
    }
    // Posted only: the opener's list has no such field.
    RecordColumn& notListed()
    {
        listed = false;
        return *this;
    }
    RecordColumn& postedAs(std::function<QVariant()> shownValue)
    {
        value = std::move(shownValue);
        return *this;
    }
};

// An edit dialog's record declared once, its columns in post order. It gives the dialog's
// editors (those laid out before the columns' own first: boxes that store no field, or all of
// them when the layout order is not the post order), the opener's list's fields, the post's
// row and the row appended to the opener's list.
class RecordDeclaration {
public:
    RecordDeclaration(QList<RecordField> leadingEditors, QList<RecordColumn> columns);

    QList<RecordField> editors() const;
    QList<FieldDef> fields() const;
    // (field, value) of every posted column, in order.
    RecordForm::Row postRow(const RecordForm& form) const;
    // Appends a row of every column to list (opened with fields() when it is not), with the
    // values in given in place of the columns' own, and posts it; a row that fails to fill
    // is taken back.
    void appendTo(ClientDataSet& list, const RecordForm& form,
                  const RecordForm::Row& given = {}) const;
    // Every listed column the list has into its current row, which is then posted; a row
    // that fails to fill is taken back.
    void storeInto(ClientDataSet& list, const RecordForm& form) const;
    // The same for a record without editors, whose columns all hold their values (a row
    // copied from another list, say).
    RecordForm::Row postRow() const;
    void appendTo(ClientDataSet& list) const;

private:
    QVariant valueOf(const RecordColumn& column, const RecordForm* form) const;
    void fill(ClientDataSet& list, const RecordForm* form, const RecordForm::Row& given) const;
    RecordForm::Row rowOf(const RecordForm* form) const;
    void appendRow(ClientDataSet& list, const RecordForm* form, const RecordForm::Row& given) const;

    QList<RecordField> m_leadingEditors;
    QList<RecordColumn> m_columns;
};
