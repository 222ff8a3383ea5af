/*
 * Derives the editors, the list's fields, the posted row and the stored row from one list of
 * columns. Both rowOf and fill take their values from valueOf, so the post and the opener's list
 * follow the same rule. The overloads without a form pass a null form down to it.
 */
#include "admin/common/forms/RecordDeclaration.h"

#include <utility>

RecordDeclaration::RecordDeclaration(QList<RecordField> leadingEditors, QList<RecordColumn> columns)
    : m_leadingEditors(std::move(leadingEditors)), m_columns(std::move(columns))
{
}

QList<RecordField> RecordDeclaration::editors() const
{
    QList<RecordField> editors = m_leadingEditors;
    for (const RecordColumn& column : m_columns) {
        if (column.editor)
            editors.append(*column.editor);
    }
    return editors;
}

QList<FieldDef> RecordDeclaration::fields() const
{
    QList<FieldDef> fields;
    for (const RecordColumn& column : m_columns) {
        if (column.listed)
            fields.append(column.field);
    }
    return fields;
}

// The column's own function wins over the editor. With neither function nor form the result is an
// invalid QVariant, which rowOf posts as empty text.
QVariant RecordDeclaration::valueOf(const RecordColumn& column, const RecordForm* form) const
{
    if (column.value)
        return column.value();
    return form ? QVariant(form->trimmed(column.field.name)) : QVariant();
}

RecordForm::Row RecordDeclaration::rowOf(const RecordForm* form) const
{
    RecordForm::Row row;
    for (const RecordColumn& column : m_columns) {
        if (column.posted)
            row.append({column.field.name, valueOf(column, form).toString()});
    }
    return row;
}

RecordForm::Row RecordDeclaration::postRow(const RecordForm& form) const { return rowOf(&form); }

RecordForm::Row RecordDeclaration::postRow() const { return rowOf(nullptr); }

void RecordDeclaration::fill(ClientDataSet& list, const RecordForm* form,
                             const RecordForm::Row& given) const
{
    try {
        for (const RecordColumn& column : m_columns) {
            // A list opened by its own query may lack some declared columns; those are skipped. A
            // leftEmpty column is not written, so storeInto leaves what the row already holds
            // there.
            if (!column.listed || column.leftEmpty || !list.hasField(column.field.name))
                continue;
            QVariant value = valueOf(column, form);
            // Names are compared with case, and if given holds a field twice the later value
            // stands.
            for (const auto& [field, instead] : given) {
                if (field == column.field.name)
                    value = instead;
            }
            list.setValue(column.field.name, value);
        }
        // Posting inside the try means a row that fails to post is cancelled as well.
        list.post();
    } catch (...) {
        list.cancel(); // no half-filled row is left behind
        throw;
    }
}

void RecordDeclaration::appendRow(ClientDataSet& list, const RecordForm* form,
                                  const RecordForm::Row& given) const
{
    // An active list keeps the fields it was opened with.
    if (!list.active())
        list.createDataSet(fields());
    list.append();
    fill(list, form, given);
}

void RecordDeclaration::appendTo(ClientDataSet& list, const RecordForm& form,
                                 const RecordForm::Row& given) const
{
    appendRow(list, &form, given);
}

void RecordDeclaration::appendTo(ClientDataSet& list) const { appendRow(list, nullptr, {}); }

void RecordDeclaration::storeInto(ClientDataSet& list, const RecordForm& form) const
{
    list.edit();
    fill(list, &form, {});
}
