/*
 * Checks the rules of ClientDataSet on a small table of four member types, T1 to T4, which
 * loadMemberTypes() puts into a set. The tests go from plain cursor movement and typed values
 * through the browse, edit and insert states to signals, filters and searches. The last part links
 * three sets as master and detail, where moving one cursor changes which rows the sets below it
 * show. Record numbers count from 1 and cover only the rows now shown, so filters and links change
 * them, while a bookmark stays with its row.
 */
#include "DataSetFixture.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

using State = ClientDataSet::State;

// An open set without rows is at its beginning and at its end at once, has record number 0 and
// reads null, so loops and reads need no special case for it.
TEST(ClientDataSet, NavigationFollowsTheClassicEofBofRules)
{
    ClientDataSet ds;
    ds.createDataSet(memberTypeFields());
    EXPECT_TRUE(ds.isEmpty());
    EXPECT_TRUE(ds.eof());
    EXPECT_TRUE(ds.bof());
    EXPECT_EQ(ds.recNo(), 0);
    EXPECT_TRUE(ds.value("ORG_TYPE_ID").isNull());

    loadMemberTypes(ds);
    // Loading puts the cursor on the first row.
    EXPECT_EQ(ds.recNo(), 1);
    QStringList walked;
    // The usual loop ends because next() on the last row sets eof without leaving the row. Moving
    // back with prior() clears eof again.
    for (ds.first(); !ds.eof(); ds.next())
        walked << ds.asString("org_type_id");
    EXPECT_EQ(walked, QStringList({"T1", "T2", "T3", "T4"}));
    EXPECT_EQ(ds.recNo(), 4); // next() on the last row stays there
    ds.prior();
    EXPECT_FALSE(ds.eof());
    EXPECT_EQ(ds.recNo(), 3);
    // A record number beyond the end is cut to the last row: 99 becomes 4.
    ds.setRecNo(99);
    EXPECT_EQ(ds.recNo(), 4);
}

TEST(ClientDataSet, FieldNamesAreCaseInsensitiveAndUnknownNamesRaise)
{
    ClientDataSet ds;
    loadMemberTypes(ds);
    EXPECT_EQ(ds.fieldIndex("org_type_name"), 1);
    // Blanks around a name are ignored as well as its case.
    EXPECT_TRUE(ds.hasField(" Buyer_Flag "));
    // A lookup by name reports an unknown field with -1, while reading or writing one throws.
    EXPECT_EQ(ds.fieldIndex("NOPE"), -1);
    ds.setValue("buyer_flag", "0");
    EXPECT_EQ(ds.asString("BUYER_FLAG"), "0");
    EXPECT_THROW(ds.value("NOPE"), DataSetError);
    EXPECT_THROW(ds.setValue("NOPE", 1), DataSetError);
    // Names that differ only in case would be the same field, so the definition is refused.
    EXPECT_THROW(ds.createDataSet({{"A"}, {"a"}}), DataSetError);
}

TEST(ClientDataSet, ValuesAreStoredByFieldType)
{
    ClientDataSet ds;
    ds.createDataSet(
        {{"S"}, {"I", FieldType::Integer}, {"N", FieldType::Number}, {"D", FieldType::DateTime}});
    ds.append();
    ds.setValue("S", "");
    // Text is converted to the field's type when it is set, so what comes back is a 64-bit integer
    // and not the text.
    ds.setValue("I", "42");
    ds.setValue("N", "2.5");
    ds.setValue("D", "2026-12-01 08:30:00");
    ds.post();
    EXPECT_FALSE(ds.isNull("S")); // an empty text stays an empty text
    EXPECT_EQ(ds.value("S").toString(), "");
    EXPECT_EQ(ds.value("I").typeId(), QMetaType::LongLong);
    EXPECT_EQ(ds.value("I").toLongLong(), 42);
    EXPECT_EQ(ds.value("N").typeId(), QMetaType::Double);
    EXPECT_EQ(ds.value("D").toDateTime().date(), QDate(2026, 12, 1));
    EXPECT_EQ(ds.value("D").toDateTime().time(), QTime(8, 30));
    EXPECT_EQ(ds.asString("D"), "2026-12-01 08:30:00");
    ds.setValue("D", QDateTime(QDate(2026, 1, 2), QTime(23, 5, 9))); // local time keeps its clock
    EXPECT_EQ(ds.asString("D"), "2026-01-02 23:05:09");
    // Clearing a field gives null for a type other than text too, and null reads as an empty text.
    ds.setValue("I", QVariant());
    EXPECT_TRUE(ds.isNull("I"));
    EXPECT_EQ(ds.asString("I"), "");
    // Text that can't be converted throws and is not stored as null or zero.
    EXPECT_THROW(ds.setValue("I", "abc"), DataSetError);
    // All values have to convert before the old rows are replaced, so a bad one leaves the set as
    // it was.
    EXPECT_THROW(ds.loadRows({{"I", FieldType::Integer}}, {{"x"}}), DataSetError);
    EXPECT_EQ(ds.recordCount(), 1) << "a refused load leaves the rows";
}

TEST(ClientDataSet, AppendCancelEditPostDelete)
{
    ClientDataSet ds;
    loadMemberTypes(ds);
    QSignalSpy states(&ds, &ClientDataSet::stateChanged);
    // Starting on T2, neither the first nor the last row, shows that cancel really returns to the
    // old place.
    ds.setRecNo(2);

    ds.append();
    EXPECT_EQ(ds.state(), State::Insert);
    // The new row counts at once, before it is posted, and cancel takes it out again.
    EXPECT_EQ(ds.recordCount(), 5);
    EXPECT_EQ(ds.recNo(), 5);
    ds.cancel();
    EXPECT_EQ(ds.state(), State::Browse);
    EXPECT_EQ(ds.recordCount(), 4);
    EXPECT_EQ(ds.asString("ORG_TYPE_ID"), "T2") << "cancel returns to the row before append";

    ds.setValue("ORG_TYPE_NAME", "改名"); // browse -> edit
    EXPECT_EQ(ds.state(), State::Edit);
    ds.cancel();
    EXPECT_EQ(ds.asString("ORG_TYPE_NAME"), "药房");

    ds.edit();
    ds.setValue("ORG_TYPE_NAME", "改名");
    ds.next(); // moving posts the pending edit
    EXPECT_EQ(ds.state(), State::Browse);
    // valueAt() counts rows from 0, so row 1 is record number 2, the one just edited.
    EXPECT_EQ(ds.valueAt(1, 1).toString(), "改名");
    ds.post(); // no-op in browse state
    EXPECT_EQ(ds.state(), State::Browse);

    // Four rows are left here. Deleting T4 moves to T3, and deleting T1 moves to T2, which leaves
    // T2 and T3.
    ds.last();
    ds.deleteCurrent(); // deleting the last row moves to the new last
    EXPECT_EQ(ds.asString("ORG_TYPE_ID"), "T3");
    ds.first();
    ds.deleteCurrent(); // otherwise to the following row
    EXPECT_EQ(ds.asString("ORG_TYPE_ID"), "T2");
    EXPECT_EQ(ds.recordCount(), 2);

    // The new row goes in before the current one, T2, and so becomes the first.
    ds.insert();
    ds.setValue("ORG_TYPE_ID", "T0");
    ds.post();
    EXPECT_EQ(columnValues(ds, "ORG_TYPE_ID"), QStringList({"T0", "T2", "T3"}));
    // A lower bound only: one append, two edits and one insert, each ended by a cancel or a post,
    // make eight changes of state so far.
    EXPECT_GE(states.count(), 6);

    // Emptying removes the rows but keeps the set open, so edit() still works below. After close()
    // even append() throws.
    ds.emptyDataSet();
    EXPECT_THROW(ds.deleteCurrent(), DataSetError);
    ds.edit(); // editing an empty set appends, as the classic sets do
    EXPECT_EQ(ds.state(), State::Insert);
    ds.close();
    EXPECT_FALSE(ds.active());
    EXPECT_THROW(ds.append(), DataSetError);
}

// A listener of every row signal reads the current row at once (a view moving its own current
// row, an enable rule): the cursor must already be on a row that exists and is the one named.
TEST(ClientDataSet, EveryRowSignalFindsTheCursorOnAnExistingRow)
{
    ClientDataSet ds;
    QStringList seen;
    const auto readCurrent = [&] {
        // The range is checked before the read, so a cursor off the rows shows up as its own text
        // in the list.
        seen << (ds.recNo() >= 1 && ds.recNo() <= ds.recordCount()
                     ? ds.asString("ORG_TYPE_ID")
                     : QStringLiteral("out of range"));
    };
    QObject::connect(&ds, &ClientDataSet::rowsRemoved, &ds, readCurrent);
    QObject::connect(&ds, &ClientDataSet::rowsInserted, &ds, readCurrent);
    QObject::connect(&ds, &ClientDataSet::currentChanged, &ds, readCurrent);
    for (const int recNo : {4, 3, 1}) { // the last, then the next-to-last, then the first
        loadMemberTypes(ds);
        ds.setRecNo(recNo);
        seen.clear();
        ds.deleteCurrent();
        EXPECT_FALSE(seen.contains(QStringLiteral("out of range"))) << recNo;
        // The last signal must already show the row on which the cursor finally rests, or a
        // listener would keep an outdated one.
        EXPECT_EQ(seen.last(), ds.asString("ORG_TYPE_ID"));
    }
    loadMemberTypes(ds);
    ds.setRecNo(2);
    seen.clear();
    ds.insert(); // before T2: the new, empty row is current from the first signal on
    // The new row has no key yet, so its null reads as an empty text. Any other text would mean
    // that the signal came while the cursor was still on an old row.
    EXPECT_EQ(seen.first(), QString());
    ds.cancel();
    EXPECT_EQ(ds.asString("ORG_TYPE_ID"), QStringLiteral("T2"));
}

TEST(ClientDataSet, FilterHidesDeletedRowsAndBookmarksSurviveIt)
{
    ClientDataSet ds;
    loadMemberTypes(ds);
    ds.setRecNo(4);
    // The bookmarks are taken while all rows are shown, one for a row the filter keeps and one for
    // a row it hides.
    const ClientDataSet::Bookmark t4 = ds.bookmark();
    ds.setRecNo(3);
    const ClientDataSet::Bookmark deleted = ds.bookmark();

    // In this filter language "= NULL" matches null values, unlike in SQL, where such a comparison
    // is never true.
    ds.setFilter("LAST_OPERATE<> 'D' or LAST_OPERATE = NULL");
    EXPECT_EQ(ds.recordCount(), 4) << "the filter waits for setFiltered";
    ds.setFiltered(true);
    EXPECT_EQ(columnValues(ds, "ORG_TYPE_ID"), QStringList({"T1", "T2", "T4"}));
    EXPECT_FALSE(ds.bookmarkValid(deleted));
    EXPECT_FALSE(ds.gotoBookmark(deleted));
    ASSERT_TRUE(ds.gotoBookmark(t4));
    // With T3 hidden, T4 is the third row shown, though it was record 4 when the bookmark was
    // taken.
    EXPECT_EQ(ds.recNo(), 3);

    // soft delete: the posted row vanishes, the cursor moves on
    ds.first();
    ds.edit();
    ds.setValue("LAST_OPERATE", "D");
    EXPECT_EQ(ds.recordCount(), 3) << "an edited row stays until posted";
    ds.post();
    EXPECT_EQ(columnValues(ds, "ORG_TYPE_ID"), QStringList({"T2", "T4"}));
    // Posting D hides T1, and the cursor goes to the next row that is still shown.
    EXPECT_EQ(ds.asString("ORG_TYPE_ID"), "T2");

    ds.append(); // a new row with a null LAST_OPERATE passes the filter
    ds.setValue("ORG_TYPE_ID", "T5");
    ds.post();
    const ClientDataSet::Bookmark t5 = ds.bookmark();
    EXPECT_EQ(ds.recordCount(), 3);

    ds.setFiltered(false);
    // All five rows are back, T1 to T4 and the new T5: the filter hides rows and doesn't remove
    // them.
    EXPECT_EQ(ds.recordCount(), 5);
    EXPECT_TRUE(ds.gotoBookmark(deleted));
    EXPECT_TRUE(ds.gotoBookmark(t5));
    ds.setFiltered(true);
    EXPECT_EQ(ds.asString("ORG_TYPE_ID"), "T5") << "the current row stays when still shown";
    // A broken condition and an unknown field are refused before the old filter is replaced, as
    // the last check shows.
    EXPECT_THROW(ds.setFilter("LAST_OPERATE = "), DataSetError);
    EXPECT_THROW(ds.setFilter("MISSING = 'x'"), DataSetError);
    EXPECT_EQ(ds.filter(), "LAST_OPERATE<> 'D' or LAST_OPERATE = NULL");
}

TEST(ClientDataSet, LocateByOneOrMoreFields)
{
    ClientDataSet ds;
    loadMemberTypes(ds);
    EXPECT_TRUE(ds.locate("ORG_TYPE_ID", {"T3"}));
    EXPECT_EQ(ds.recNo(), 3);
    // Several fields are separated by semicolons and paired with the values by position; all of
    // them must match.
    EXPECT_TRUE(ds.locate("buyer_flag;SORT_NO", {"1", "1"}));
    EXPECT_EQ(ds.recNo(), 1);
    EXPECT_TRUE(ds.locate("SORT_NO", {"4"})) << "text keys are converted to the field type";
    // A null key finds the row whose field is null.
    EXPECT_TRUE(ds.locate("BUYER_FLAG", {QVariant()}));
    EXPECT_EQ(ds.recNo(), 4);
    // The search is case-sensitive by default. The third argument turns that off, and the fourth
    // lets a key match part of the value, so 药 finds 药房 in T2.
    EXPECT_FALSE(ds.locate("ORG_TYPE_ID", {"t1"}));
    EXPECT_EQ(ds.recNo(), 4) << "a failed locate keeps the cursor";
    EXPECT_TRUE(ds.locate("ORG_TYPE_ID", {"t1"}, true));
    EXPECT_TRUE(ds.locate("ORG_TYPE_NAME", {"药"}, false, true));
    EXPECT_EQ(ds.asString("ORG_TYPE_ID"), "T2");
    // Two fields with only one value can't be paired, so the call throws and doesn't search by the
    // first alone.
    EXPECT_THROW(ds.locate("ORG_TYPE_ID;SORT_NO", {"T1"}), DataSetError);
}

TEST(ClientDataSet, ControlsGuardHoldsBackRowSignalsUntilTheLastGuardEnds)
{
    ClientDataSet ds;
    loadMemberTypes(ds);
    QSignalSpy resets(&ds, &ClientDataSet::dataReset);
    QSignalSpy changed(&ds, &ClientDataSet::rowChanged);
    QSignalSpy current(&ds, &ClientDataSet::currentChanged);
    {
        ClientDataSet::ControlsGuard outer(ds);
        {
            // Guards nest: when the inner one ends, the signals are still held back, and only the
            // end of the outer one releases them.
            ClientDataSet::ControlsGuard inner(ds);
            for (ds.first(); !ds.eof(); ds.next())
                ds.setValue("BUYER_FLAG", "1");
        }
        EXPECT_TRUE(ds.controlsDisabled());
        EXPECT_EQ(resets.count(), 0);
    }
    EXPECT_FALSE(ds.controlsDisabled());
    // The held-back row signals are not sent later. One reset and one change of the current row
    // stand for all of them, so a listener has to read everything again on a reset.
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(resets.count(), 1);
    EXPECT_EQ(current.count(), 1);
    // The count of guards must not go below zero, or the next guard would have no effect.
    ds.enableControls(); // unbalanced: ignored
    EXPECT_FALSE(ds.controlsDisabled());
}

TEST(ClientDataSet, CopyFromTakesFieldsAndAllRows)
{
    ClientDataSet source;
    loadMemberTypes(source);
    source.setFilter("LAST_OPERATE = 'D'");
    // The filter shows only the deleted row, so a copy of just the visible rows would have one
    // record, not four.
    source.setFiltered(true);
    ClientDataSet target;
    target.copyFrom(source);
    EXPECT_EQ(target.fields().size(), 5);
    EXPECT_EQ(target.recordCount(), 4) << "hidden rows belong to the packet";
    EXPECT_EQ(target.recNo(), 1);
}

// organisations -> drug stores -> users, as the drug-store window links them
class MasterDetail : public ::testing::Test {
protected:
    // O1 has the stores C1 and C3, O2 has C2 and O3 has none. C1 has one user, C3 has two and C2
    // has none.
    void SetUp() override
    {
        org.loadRows({{"BUY_ORGID"}, {"ORG_NAME"}},
                     {{"O1", "一院"}, {"O2", "二院"}, {"O3", "三院"}});
        catalog.loadRows({{"CATALOG_ID"}, {"BUY_ORGID"}, {"CATALOG_NAME"}},
                         {{"C1", "O1", "西药库"}, {"C2", "O2", "中药库"}, {"C3", "O1", "器械库"}});
        user.loadRows({{"KEY_ID", FieldType::Integer}, {"CATALOG_ID"}, {"USER_NAME"}},
                      {{1, "C1", "张三"}, {2, "C3", "李四"}, {3, "C3", "王五"}});
        // The master's field comes first and the detail's second. The links are made after loading
        // and take effect on the rows already there.
        catalog.setMasterSource(&org, "BUY_ORGID", "BUY_ORGID");
        user.setMasterSource(&catalog, "CATALOG_ID", "CATALOG_ID");
    }
    ClientDataSet org, catalog, user;
};

TEST_F(MasterDetail, DetailsFollowTheMasterCursorThroughThreeLevels)
{
    EXPECT_EQ(columnValues(catalog, "CATALOG_ID"), QStringList({"C1", "C3"}));
    EXPECT_EQ(columnValues(user, "USER_NAME"), QStringList({"张三"}));
    // From C1 to C3 within O1: only the user set changes, from one row to two.
    catalog.next();
    EXPECT_EQ(columnValues(user, "USER_NAME"), QStringList({"李四", "王五"}));
    // Moving the top cursor reaches the third level too: O2 shows C2, and C2 has no users.
    org.next();
    EXPECT_EQ(columnValues(catalog, "CATALOG_ID"), QStringList({"C2"}));
    EXPECT_TRUE(user.isEmpty());
    org.next(); // an organisation without drug stores
    EXPECT_TRUE(catalog.isEmpty());
    EXPECT_TRUE(user.isEmpty());
    // The users already depend on the stores and the stores on the organisations, so making
    // organisations depend on users would let each move trigger itself.
    EXPECT_THROW(org.setMasterSource(&user, "CATALOG_ID", "BUY_ORGID"), DataSetError)
        << "a link that closes a loop is refused";
}

TEST_F(MasterDetail, DetailEditsAndDeletesStayWithinTheLink)
{
    catalog.append(); // the link field comes from the master
    EXPECT_EQ(catalog.asString("BUY_ORGID"), "O1");
    catalog.setValue("CATALOG_ID", "C4");
    catalog.post();
    EXPECT_EQ(catalog.recordCount(), 3);
    // The new store C4 is current and has no users, although the user set still holds three rows.
    EXPECT_TRUE(user.isEmpty());

    ASSERT_TRUE(catalog.locate("CATALOG_ID", {"C3"}));
    catalog.deleteCurrent(); // its users stay in the set but are no longer shown
    EXPECT_EQ(columnValues(catalog, "CATALOG_ID"), QStringList({"C1", "C4"}));
    // Without the link all three rows are shown again, including the two of the deleted store C3.
    user.setMasterSource(nullptr, {}, {});
    EXPECT_EQ(user.recordCount(), 3);

    org.close();
    EXPECT_TRUE(catalog.isEmpty()) << "a closed master shows no details";
    // The user set has no master any more, so no loop is involved here: one master field is set
    // against two detail fields.
    EXPECT_THROW(org.setMasterSource(&user, "A", "A;B"), DataSetError);
}
