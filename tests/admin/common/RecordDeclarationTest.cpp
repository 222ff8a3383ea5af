// A record declared once: what it writes into the opener's list, and a record without editors.
#include "admin/common/forms/RecordDeclaration.h"
#include "admin/common/data/ClientDataSet.h"
#include "admin/common/forms/RecordForm.h"

#include <QWidget>

#include <gtest/gtest.h>

namespace {

// The tests declare records as lists of columns, some with a held value and some with an editor,
// and check where the values go: into the list's current row, into a new row, or into the row to
// post. Held values come from functions, so a test changes what they read and stores again with
// the same record. This helper makes a string field, 20 long unless told otherwise.
FieldDef text(const char* name, int size = 20)
{
    return {QString::fromLatin1(name), FieldType::String, size};
}

// One row: ID "1", NAME "旧", COUNT 5.
void openList(ClientDataSet& list)
{
    list.createDataSet({text("ID"), text("NAME"), {QStringLiteral("COUNT"), FieldType::Integer}});
    list.append();
    list.setValue(QStringLiteral("ID"), QStringLiteral("1"));
    list.setValue(QStringLiteral("NAME"), QStringLiteral("旧"));
    list.setValue(QStringLiteral("COUNT"), 5);
    list.post();
}

} // namespace

TEST(RecordDeclaration, StoresIntoTheCurrentRowAndTakesAFailedFillBack)
{
    QWidget dialog;
    // The COUNT column reads this variable by reference, so assigning to it later changes what the
    // next store writes.
    QString count = QStringLiteral("7");
    // Each column covers a case: ID is held, NAME comes from an editor, COUNT is stored but not
    // posted, and EXTRA is posted although the list has no such field.
    const RecordDeclaration record(
        {}, {RecordColumn::held(text("ID"), [] { return QStringLiteral("1"); }),
             RecordColumn::shown(text("NAME"),
                                 RecordField::line(QStringLiteral("名称："), "edName", "NAME")),
             RecordColumn::held(text("COUNT"), [&count] { return count; }).notPosted(),
             RecordColumn::held(text("EXTRA"), [] { return QStringLiteral("x"); })});
    RecordForm form(&dialog, record.editors());
    ClientDataSet list;
    openList(list);

    form.setText(QStringLiteral("edName"), QStringLiteral(" 新 "));
    record.storeInto(list, form);
    EXPECT_EQ(list.recordCount(), 1);
    // Browse means that storeInto() finished its own edit; the caller has nothing left to post.
    EXPECT_EQ(list.state(), ClientDataSet::State::Browse);
    EXPECT_EQ(list.asString(QStringLiteral("NAME")), QStringLiteral("新")) << "trimmed";
    EXPECT_EQ(list.asString(QStringLiteral("COUNT")), QStringLiteral("7"));
    EXPECT_EQ(record.postRow(form),
              RecordForm::Row({{QStringLiteral("ID"), QStringLiteral("1")},
                               {QStringLiteral("NAME"), QStringLiteral("新")},
                               {QStringLiteral("EXTRA"), QStringLiteral("x")}}))
        << "posted columns only, the list's or not";

    // A value the list cannot hold leaves the row as it was, not half changed.
    count = QStringLiteral("many");
    // NAME is changed as well and is declared before COUNT. Were the row written field by field
    // and left there, the list would now hold the new name beside the old count.
    form.setText(QStringLiteral("edName"), QStringLiteral("再改"));
    EXPECT_ANY_THROW(record.storeInto(list, form));
    EXPECT_EQ(list.state(), ClientDataSet::State::Browse);
    EXPECT_EQ(list.asString(QStringLiteral("NAME")), QStringLiteral("新"));
    EXPECT_EQ(list.asString(QStringLiteral("COUNT")), QStringLiteral("7"));
}

TEST(RecordDeclaration, ARecordWithoutEditorsPostsAndAppendsItsHeldValues)
{
    ClientDataSet candidates;
    // The held values read the current row of candidates whenever they are asked for, so this set
    // must stay alive as long as the record is used.
    openList(candidates);
    const RecordDeclaration copy(
        {}, {RecordColumn::held(text("ID"), [&] { return candidates.value(QStringLiteral("ID")); }),
             RecordColumn::held(text("NAME"), [&] {
                 return candidates.value(QStringLiteral("NAME"));
             }).notPosted()});
    EXPECT_TRUE(copy.editors().isEmpty());
    // Without editors no form is needed. NAME is marked as not posted, which leaves ID alone in
    // the row.
    EXPECT_EQ(copy.postRow(), RecordForm::Row({{QStringLiteral("ID"), QStringLiteral("1")}}));

    ClientDataSet opener; // not open yet: made with the record's fields
    copy.appendTo(opener);
    ASSERT_EQ(opener.recordCount(), 1);
    EXPECT_EQ(opener.asString(QStringLiteral("ID")), QStringLiteral("1"));
    // Not being posted keeps NAME out of the request only; the appended row still gets it.
    EXPECT_EQ(opener.asString(QStringLiteral("NAME")), QStringLiteral("旧"));
}
