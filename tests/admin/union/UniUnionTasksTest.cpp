// The group window in the operator's hands, on the demo platform, through input events: a new
// group with its member types and members, work on the member that is current afterwards,
// deletions across the member list, sub-groups in the tree, refusals and the product log.
#include "admin/common/data/ClientDataSet.h"
#include "admin/common/forms/FrmOrgSelect.h"
#include "admin/common/forms/MrgUpdateLog.h"
#include "admin/common/views/DataGridView.h"
#include "admin/common/views/TreeListView.h"
#include "admin/union/FrmUniMemberType.h"
#include "admin/union/FrmUniProduct.h"
#include "admin/union/FrmUniUnion.h"
#include "admin/union/FrmUniUnionEdit.h"
#include "admin/union/FrmUniUnionOrgEdit.h"
#include "admin/union/FrmUniUnionOrgNew.h"
#include "tests/admin/common/LongWorkCancel.h"
#include "tests/support/OperatorFixture.h"
#include "tests/support/ScriptedServer.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

namespace {

using namespace OperatorInput;

// Two tests create a group under this name and find its UNION_ID again through groupId(), so the
// text typed into the dialog and the text searched in the database have to stay the same.
const QString kGroupName = QStringLiteral("皖南基层采购联盟");
const QString kMasterOrg = QStringLiteral("合肥医药集中采购服务中心");

// Columns of the member grids as the operator sees them.
constexpr int kMemberName = 1; // the window's 机构名称
constexpr int kMemberType = 2; // the window's 成员类型名称
constexpr int kPick = 0; // the member add dialog's 选择
constexpr int kCandidateName = 1;
constexpr int kCandidateType = 2;

// The rows of a view whose column shows text, looked up without opening any branch.
QModelIndex shownCell(const QAbstractItemModel* model, int column, const QString& text,
                      const QModelIndex& parent = {})
{
    // Depth first: a row is compared before its children, and its children before the next
    // sibling, so with repeated texts the topmost one on display wins. The comparison is exact on
    // the displayed text.
    for (int row = 0; row < model->rowCount(parent); ++row) {
        const QModelIndex index = model->index(row, column, parent);
        if (index.data().toString() == text)
            return index;
        // Tree models hang children on column 0, so the descent goes through that sibling; asking
        // for children under the name column would usually find none and miss every nested group.
        if (const QModelIndex inside = shownCell(model, column, text, index.siblingAtColumn(0));
            inside.isValid())
            return inside;
    }
    // An invalid index means the text was not found; callers test isValid() before using it.
    return {};
}

// The push button with that caption on the page showing (a window of two pages has two).
QPushButton* shownButton(const QWidget* form, const QString& caption)
{
    // findChildren() searches all levels below the form, so it also returns buttons on the tab
    // page behind. isVisible() is false for those, which is what tells two buttons with the same
    // caption apart.
    for (QPushButton* candidate : form->findChildren<QPushButton*>())
        if (candidate->text() == caption && candidate->isVisible())
            return candidate;
    // ADD_FAILURE marks the test as failed without leaving the function, so the caller still
    // receives the null pointer.
    ADD_FAILURE() << "no button " << caption.toStdString() << " is shown";
    return nullptr;
}

// Fixture for the group window. openWindow() has to run before any helper that clicks or reads the
// grids, because those go through the pointers it sets. groupId() and liveMemberType() ask the
// database directly, so tests can use them before a window exists and can compare what the window
// shows with what was stored.
class UnionTasks : public OperatorFixture {
protected:
    // Each call shows a fresh window and points the fixture's members at its widgets and datasets.
    // Tests that loop close the window at the end of a round and call this again, so indexes and
    // rows taken from the former window must not be carried over.
    TFrmUniUnion* openWindow()
    {
        form = show(std::make_unique<TFrmUniUnion>());
        tree = child<TreeListView>(form, "TreeGrid");
        members = child<DataGridView>(form, "GridOrgView");
        cdsUnion = child<ClientDataSet>(form, "cdsUnion");
        cdsOrg = child<ClientDataSet>(form, "cdsOrg");
        return form;
    }
    // Clears the search box before typing, so a search left from an earlier query does not mix
    // with the new one. With the default empty text the query runs without a search word.
    void queryGroups(const QString& search = {})
    {
        auto* box = child<QLineEdit>(form, "edInfo");
        box->clear();
        typeText(box, search);
        clickButton(button(form, QStringLiteral("查询")));
    }
    void clickGroup(const QString& name) { clickCell(tree, findCell(tree, 1, name)); }
    void clickMember(int row) { clickCell(members, cellAt(members, row, kMemberName)); }
    // Reads the display text from the model at a model row, so the caller gets what the operator
    // sees there, not the dataset's field value.
    QString memberText(int row, int column) const
    {
        return members->model()->index(row, column).data().toString();
    }
    bool memberShown(const QString& name) const
    {
        return shownCell(members->model(), kMemberName, name).isValid();
    }

    // In the group edit dialog: the supervising organisation through its picker.
    void pickMasterOrg(TFrmUniUnionEdit* dialog)
    {
        // A dialog within a dialog: this runs while the edit dialog is already being driven by
        // createGroup(). The first callable opens the picker, the second works inside it; Return
        // in the picker runs the search, and the double click on the found row takes it over.
        EXPECT_TRUE(DriveModal<TFrmOrgSelect>(
            [&] { clickButton(child<QToolButton>(dialog, "edMasterOrgNameButton")); },
            [&](TFrmOrgSelect* picker) {
                typeText(child<QLineEdit>(picker, "edOrg"), kMasterOrg);
                pressKey(picker, Qt::Key_Return);
                auto* grid = child<DataGridView>(picker, "GridQueryView");
                doubleClickCell(grid, findCell(grid, 1, kMasterOrg));
            }));
    }
    // 新增集团 or 新增子集团 with a name and the supervising organisation, saved.
    void createGroup(const QString& caption, const QString& name)
    {
        // The caption chooses between a top group and a sub-group. For a sub-group the parent is
        // whichever group is current in the tree, so clickGroup() has to come first.
        EXPECT_TRUE(DriveModal<TFrmUniUnionEdit>(
            [&] { clickButton(button(form, caption)); },
            [&](TFrmUniUnionEdit* dialog) {
                typeText(child<QLineEdit>(dialog, "edUnion_NAME"), name);
                pickMasterOrg(dialog);
                clickButton(button(dialog, QStringLiteral("保存")));
            }));
    }
    QString groupId(const QString& name) const
    {
        // Deleted groups stay in the table marked with LAST_OPERATE 'D', hence the filter. The
        // result is empty when no live group has the name, which the first test uses to check that
        // its new group was stored.
        return text(QStringLiteral("SELECT UNION_ID FROM UNI_UNION WHERE UNION_NAME = '%1' "
                                   "AND LAST_OPERATE <> 'D'")
                        .arg(name));
    }
    QString liveMemberType(const QString& unionId, const QString& orgName) const
    {
        // Answers two questions at once: the type name if the organisation is a live member of the
        // group, an empty string if it is not. Tests compare with QString() to prove a deletion or
        // a refusal. The joins are inner, so a member whose type row is missing would also come
        // back empty.
        return text(
            QStringLiteral("SELECT T.ORG_TYPE_NAME FROM UNI_ORG M, BAS_ORG O, UNI_ORG_TYPE T"
                           " WHERE M.ORG_ID = O.ORG_ID AND T.ORG_TYPE_ID = M.ORG_TYPE_ID"
                           " AND M.UNION_ID = '%1' AND O.ORG_NAME = '%2'"
                           " AND M.LAST_OPERATE <> 'D'")
                .arg(unionId, orgName));
    }

    // Plain pointers that own nothing. They are null until openWindow() runs, and each later call
    // overwrites them.
    TFrmUniUnion* form = nullptr;
    TreeListView* tree = nullptr;
    DataGridView* members = nullptr;
    ClientDataSet* cdsUnion = nullptr;
    ClientDataSet* cdsOrg = nullptr;
};

TEST_F(UnionTasks, NewGroupGetsTypesAndMembersThenTheCurrentMemberIsEditedAndDeleted)
{
    openWindow();
    queryGroups();
    createGroup(QStringLiteral("新增集团"), kGroupName);
    const QString unionId = groupId(kGroupName);
    ASSERT_FALSE(unionId.isEmpty());
    // Saving has to make the new group the current one: the type and member dialogs below are
    // opened without clicking a group, so they would otherwise work on a different one.
    EXPECT_EQ(tree->currentIndex().siblingAtColumn(1).data().toString(), kGroupName);

    // Two member types, typed into the type grid.
    ASSERT_TRUE(DriveModal<TfrmUniMemberType>(
        [&] { clickButton(button(form, QStringLiteral("成员类型设置"))); },
        [&](TfrmUniMemberType* dialog) {
            // The type dialog's grid has the same object name as the window's member grid;
            // searching below the dialog keeps the two apart.
            auto* grid = child<DataGridView>(dialog, "GridOrgView");
            // roleColumn is the check box to tick: 1 for the buyer flag, 2 for the seller flag.
            // The query further down confirms it, with "10" after the hospital type and "01" after
            // the supplier type.
            const struct {
                QString name;
                int roleColumn;
            } types[] = {{QStringLiteral("采购医院"), 1}, {QStringLiteral("供应企业"), 2}};
            for (int row = 0; row < 2; ++row) {
                // The new row has to exist before a cell in it can be addressed: the first click
                // gives row 0, the second row 1, matching the loop counter.
                clickButton(button(dialog, QStringLiteral("新增")));
                typeInCell(grid, cellAt(grid, row, 0), types[row].name);
                clickCheckBox(grid, cellAt(grid, row, types[row].roleColumn));
            }
            clickButton(button(dialog, QStringLiteral("保存")));
        }));
    EXPECT_EQ(OnlyBox(*boxes), QStringLiteral("info|保存成功！|提示"));
    // The recorded boxes pile up until cleared, and OnlyBox() is meant for a single one, so they
    // are dropped after each check.
    boxes->clear();
    // Joins name, buyer flag and seller flag per type. The inner query sorts by name in descending
    // order to fix the sequence: 采 has a higher code point than 供, so 采购医院10 comes before 供应企业01.
    EXPECT_EQ(text(QStringLiteral("SELECT GROUP_CONCAT(ORG_TYPE_NAME || BUYER_FLAG || SALER_FLAG,"
                                  " ',') FROM (SELECT * FROM UNI_ORG_TYPE WHERE UNION_ID = '%1'"
                                  " AND LAST_OPERATE <> 'D' ORDER BY ORG_TYPE_NAME DESC)")
                       .arg(unionId)),
              QStringLiteral("采购医院10,供应企业01"));

    // Three hospitals of Dalian as buying members: two get their type by the list (which
    // ticks them), one is ticked first.
    QStringList added;
    ASSERT_TRUE(DriveModal<TFrmUniUnionOrgNew>(
        [&] { clickButton(button(form, QStringLiteral("新增成员"))); },
        [&](TFrmUniUnionOrgNew* dialog) {
            typeText(child<QLineEdit>(dialog, "edOrg"), QStringLiteral("大连市"));
            pressKey(dialog, Qt::Key_Return);
            auto* grid = child<DataGridView>(dialog, "GridQueryView");
            ASSERT_GE(grid->model()->rowCount(), 3);
            // The names are noted while the dialog is open, because its grid is out of reach after
            // saving and the checks below look the members up by name.
            for (int row = 0; row < 3; ++row)
                added << grid->model()->index(row, kCandidateName).data().toString();
            // Row 2 is ticked before it gets its type, rows 0 and 1 are not ticked by hand. The
            // question must still count [3], so choosing a type has to tick an unticked row and
            // must leave a ticked one ticked.
            clickCheckBox(grid, cellAt(grid, 2, kPick));
            for (int row = 0; row < 3; ++row)
                chooseInCell(grid, cellAt(grid, row, kCandidateType), QStringLiteral("采购医院"));
            // The answer is queued before the click, since the question appears while the click is
            // still being handled.
            boxes->answerNext(true);
            clickButton(button(dialog, QStringLiteral("保存")));
        }));
    EXPECT_EQ(OnlyBox(*boxes), QStringLiteral("question|是否要新增[3]个成员|系统提示"));
    boxes->clear();
    for (const QString& name : added)
        EXPECT_EQ(liveMemberType(unionId, name), QStringLiteral("采购医院")) << name.toStdString();
    ASSERT_EQ(members->model()->rowCount(), 3);

    // The second member becomes a supplier; the list shows it at once, and a second edit of
    // the same row starts from the new type.
    clickMember(1);
    const QString edited = memberText(1, kMemberName);
    ASSERT_TRUE(DriveModal<TFrmUniUnionOrgEdit>(
        [&] { clickButton(button(form, QStringLiteral("修改成员"))); },
        [&](TFrmUniUnionOrgEdit* dialog) {
            EXPECT_EQ(child<QLineEdit>(dialog, "edOrgName")->text(), edited);
            chooseByKeys(child<QComboBox>(dialog, "ed_orgtype"), QStringLiteral("供应企业"));
            EXPECT_TRUE(child<QCheckBox>(dialog, "ckSale")->isChecked());
            clickButton(button(dialog, QStringLiteral("保存")));
        }));
    // The database and the grid are checked separately: a stored change with a stale list, or a
    // changed list without a stored row, would each fail one of the two.
    EXPECT_EQ(liveMemberType(unionId, edited), QStringLiteral("供应企业"));
    EXPECT_EQ(memberText(1, kMemberType), QStringLiteral("供应企业"));
    ASSERT_TRUE(DriveModal<TFrmUniUnionOrgEdit>(
        [&] { clickButton(button(form, QStringLiteral("修改成员"))); },
        [&](TFrmUniUnionOrgEdit* dialog) {
            EXPECT_EQ(child<QComboBox>(dialog, "ed_orgtype")->currentText(),
                      QStringLiteral("供应企业"));
            // Leaves the dialog without saving, so this second opening only proves which type it
            // starts from.
            clickButton(button(dialog, QStringLiteral("返回")));
        }));

    // Deleting it leaves another member current; editing that one changes that one.
    boxes->answerNext(true);
    clickButton(button(form, QStringLiteral("删除成员")));
    EXPECT_EQ(liveMemberType(unionId, edited), QString());
    ASSERT_EQ(members->model()->rowCount(), 2);
    // recNo() counts from 1 and model rows from 0, so record 2 is row 1. With no current record
    // the result would fall below 0 and the assertion stops the test before a row is read.
    const int current = cdsOrg->recNo() - 1;
    ASSERT_GE(current, 0);
    const QString now = memberText(current, kMemberName);
    EXPECT_NE(now, edited);
    ASSERT_TRUE(DriveModal<TFrmUniUnionOrgEdit>(
        [&] { clickButton(button(form, QStringLiteral("修改成员"))); },
        [&](TFrmUniUnionOrgEdit* dialog) {
            // Ties the dialog to the list's current row: if the deletion left the dataset and the
            // grid on different members, the name shown here would differ from the one read above.
            EXPECT_EQ(child<QLineEdit>(dialog, "edOrgName")->text(), now);
            chooseByKeys(child<QComboBox>(dialog, "ed_orgtype"), QStringLiteral("供应企业"));
            clickButton(button(dialog, QStringLiteral("保存")));
        }));
    EXPECT_EQ(liveMemberType(unionId, now), QStringLiteral("供应企业"));
    // Taking the two changed names from the three added leaves one. If the current member were
    // still the deleted one, the second removal would find nothing, two names would remain and the
    // size check would fail.
    QStringList untouched = added;
    untouched.removeOne(now);
    untouched.removeOne(edited);
    ASSERT_EQ(untouched.size(), 1);
    EXPECT_EQ(liveMemberType(unionId, untouched.first()), QStringLiteral("采购医院"));
    EXPECT_EQ(text(QStringLiteral("SELECT COUNT(*) FROM UNI_ORG WHERE UNION_ID = '%1' AND "
                                  "LAST_OPERATE <> 'D'")
                       .arg(unionId)),
              QStringLiteral("2"));
}

// The text an empty list shows in its middle; "" when it shows none.
QString emptyListText(const QAbstractItemView* view)
{
    // The label is looked up below the viewport, and a missing label counts the same as a hidden
    // one. isVisible() also depends on the parents, so the window itself must be showing for a
    // text to be reported.
    const auto* label = view->viewport()->findChild<QLabel*>(QStringLiteral("EmptyListText"));
    return label && label->isVisible() ? label->text() : QString();
}

TEST_F(UnionTasks, EmptyListsSayWhatFillsThemUntilItIsThere)
{
    openWindow();
    EXPECT_EQ(emptyListText(tree), QStringLiteral("点击“查询”加载数据"));
    queryGroups();
    EXPECT_EQ(emptyListText(tree), QString()) << "the groups are in";

    createGroup(QStringLiteral("新增集团"), kGroupName);
    EXPECT_EQ(emptyListText(members),
              QStringLiteral("该集团还没有成员类型：请先点击“成员类型设置”添加成员类型，"
                             "再点击“新增成员”。"));
    ASSERT_TRUE(DriveModal<TfrmUniMemberType>(
        [&] { clickButton(button(form, QStringLiteral("成员类型设置"))); },
        [&](TfrmUniMemberType* dialog) {
            auto* grid = child<DataGridView>(dialog, "GridOrgView");
            clickButton(button(dialog, QStringLiteral("新增")));
            typeInCell(grid, cellAt(grid, 0, 0), QStringLiteral("采购医院"));
            clickButton(button(dialog, QStringLiteral("保存")));
        }));
    boxes->clear();
    // The group still has no members at this point, so the hint must depend on the missing member
    // types and not on the list being empty.
    EXPECT_EQ(emptyListText(members), QString()) << "the group has a member type now";
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM UNI_ORG_TYPE WHERE UNION_ID = '%1'"
                                    " AND LAST_OPERATE <> 'D'")
                         .arg(groupId(kGroupName)))
                  .toInt(),
              1);

    // A group with members has types; its list needs no word.
    queryGroups(QStringLiteral("成都地区采购小组"));
    clickGroup(QStringLiteral("成都地区采购小组"));
    ASSERT_GT(members->model()->rowCount(), 0);
    EXPECT_EQ(emptyListText(members), QString());
}

TEST_F(UnionTasks, DeletingEachPositionOfTheMemberListRemovesThatMember)
{
    const QString group = QStringLiteral("华东医药集中采购联盟");
    const QString unionId = groupId(group);
    const auto live = [&] {
        return text(QStringLiteral("SELECT COUNT(*) FROM UNI_ORG WHERE UNION_ID = '%1' AND "
                                   "LAST_OPERATE <> 'D'")
                        .arg(unionId))
            .toInt();
    };
    // Taken once before the loop; the four rounds delete from the same group, and the total is
    // compared at the end.
    const int before = live();
    // Negative positions count from the end. With 10 members, -2 is row 10 - 2 = 8 and -1 is row
    // 9. The count is read anew in each round because the previous one removed a member.
    for (int position : {0, 1, -2, -1}) {
        SCOPED_TRACE(position);
        openWindow();
        queryGroups(group);
        clickGroup(group);
        const int count = members->model()->rowCount();
        // With at least five rows the four positions are different rows; for 5 they are 0, 1, 3
        // and 4. A shorter list would let two positions fall on the same row and test less than it
        // seems.
        ASSERT_GT(count, 4);
        const int row = position >= 0 ? position : count + position;
        clickMember(row);
        // The click must have moved the dataset's cursor too, as the deletion is expected to hit
        // the clicked member. Row 0 corresponds to record 1.
        ASSERT_EQ(cdsOrg->recNo(), row + 1);
        const QString name = memberText(row, kMemberName);
        boxes->answerNext(true);
        clickButton(button(form, QStringLiteral("删除成员")));
        EXPECT_EQ(OnlyBox(*boxes), QStringLiteral("question|是否真的要删除该数据？|提示"));
        // Without this the next round would find two recorded questions instead of one.
        boxes->clear();
        EXPECT_EQ(liveMemberType(unionId, name), QString());
        EXPECT_EQ(members->model()->rowCount(), count - 1);
        EXPECT_FALSE(memberShown(name));
        form->close();
    }
    // One deletion for each of the four positions. A deletion that also took a neighbour would
    // pass the name check above but make this total too small.
    EXPECT_EQ(live(), before - 4);
}

TEST_F(UnionTasks, ANewSubGroupShowsCurrentUnderItsOpenedParent)
{
    // A parent without children yet, and one whose children are folded away.
    for (const QString& parent :
         {QStringLiteral("上海区域采购小组"), QStringLiteral("江苏区域采购小组")}) {
        SCOPED_TRACE(parent.toStdString());
        openWindow();
        queryGroups();
        // Expansion belongs to the index in column 0, while the name is found in column 1, so the
        // index is moved over before isExpanded() is asked.
        const QModelIndex parentNode = findCell(tree, 1, parent).siblingAtColumn(0);
        // Guards the starting state: if the parent were already open, finding it open after saving
        // would prove nothing.
        ASSERT_FALSE(tree->isExpanded(parentNode));
        clickGroup(parent);
        const QString name = parent + QStringLiteral("新组");
        createGroup(QStringLiteral("新增子集团"), name);

        const QString parentId = groupId(parent);
        EXPECT_EQ(text(QStringLiteral("SELECT PARENT_ID FROM UNI_UNION WHERE UNION_NAME = '%1'")
                           .arg(name)),
                  parentId);
        // Uses shownCell() because it does not open branches. A lookup that unfolded the parent
        // would itself make the isExpanded() check below succeed.
        const QModelIndex node = shownCell(tree->model(), 1, name);
        ASSERT_TRUE(node.isValid()) << "the new group is not in the tree";
        EXPECT_EQ(node.parent().siblingAtColumn(1).data().toString(), parent);
        EXPECT_TRUE(tree->isExpanded(node.parent()));
        EXPECT_EQ(tree->currentIndex().siblingAtColumn(0), node.siblingAtColumn(0));
        // An index inside a folded branch has an empty rectangle, so this confirms that the view
        // has really laid out the new node.
        EXPECT_FALSE(tree->visualRect(node).isEmpty());
        // The member list must have moved on to the new group, which has no members yet.
        EXPECT_EQ(members->model()->rowCount(), 0);
        form->close();
    }
}

TEST_F(UnionTasks, AskingForASubGroupOpensTheFoldedParentEvenWhenCancelled)
{
    const QString parent = QStringLiteral("江苏区域采购小组");
    // Counts children without the LAST_OPERATE filter, so a row written by the cancelled dialog
    // would show up in whatever state it was stored.
    const QString children = QStringLiteral("SELECT COUNT(*) FROM UNI_UNION WHERE PARENT_ID = '%1'")
                                 .arg(groupId(parent));
    const QString before = text(children);
    openWindow();
    queryGroups();
    const QModelIndex parentNode = findCell(tree, 1, parent).siblingAtColumn(0);
    ASSERT_FALSE(tree->isExpanded(parentNode));
    clickGroup(parent);
    EXPECT_TRUE(DriveModal<TFrmUniUnionEdit>(
        [&] { clickButton(button(form, QStringLiteral("新增子集团"))); },
        [&](TFrmUniUnionEdit* dialog) { clickButton(button(dialog, QStringLiteral("返回"))); }));
    EXPECT_TRUE(tree->isExpanded(parentNode));
    // The current group must stay the parent: opening its branch is the one change in the tree
    // that a cancelled request may leave.
    EXPECT_EQ(tree->currentIndex().siblingAtColumn(0), parentNode);
    EXPECT_EQ(text(children), before);
}

TEST_F(UnionTasks, CandidatesLeaveDeletedOrganisationsOut)
{
    const QString group = QStringLiteral("华东医药集中采购联盟");
    const QString unionId = groupId(group);
    // Picks an organisation that is deleted, still enabled and not a live member of this group. A
    // disabled one or an existing member could be missing from the candidates for another reason;
    // here the deletion mark is what has to keep it out. The sort makes the choice repeatable.
    const QString deleted =
        text(QStringLiteral("SELECT O.ORG_NAME FROM BAS_ORG O WHERE O.LAST_OPERATE = 'D' AND "
                            "O.ENABLE_FLAG = '1' AND NOT EXISTS (SELECT 1 FROM UNI_ORG M WHERE "
                            "M.ORG_ID = O.ORG_ID AND M.UNION_ID = '%1' AND M.LAST_OPERATE <> 'D') "
                            "ORDER BY O.ORG_NAME LIMIT 1")
                 .arg(unionId));
    // Without such an organisation the search below would be for an empty name, so the test stops
    // here.
    ASSERT_FALSE(deleted.isEmpty()) << "the demo has no deleted, still enabled organisation";
    openWindow();
    queryGroups(group);
    ASSERT_TRUE(DriveModal<TFrmUniUnionOrgNew>(
        [&] { clickButton(button(form, QStringLiteral("新增成员"))); },
        [&](TFrmUniUnionOrgNew* dialog) {
            typeText(child<QLineEdit>(dialog, "edOrg"), deleted);
            pressKey(dialog, Qt::Key_Return);
            auto* grid = child<DataGridView>(dialog, "GridQueryView");
            EXPECT_FALSE(shownCell(grid->model(), kCandidateName, deleted).isValid());
            clickButton(button(dialog, QStringLiteral("关闭")));
        }));
}

TEST_F(UnionTasks, ARefusedCandidateIsNamedAndNoneOfTheTickedRowsIsSaved)
{
    const QString group = QStringLiteral("华北药品采购联合体");
    const QString unionId = groupId(group);
    const auto memberCount = [&] {
        return text(QStringLiteral("SELECT COUNT(*) FROM UNI_ORG WHERE UNION_ID = '%1' AND "
                                   "LAST_OPERATE <> 'D'")
                        .arg(unionId));
    };
    const QString before = memberCount();
    openWindow();
    queryGroups(group);
    // Declared outside the dialog's callable because the checks after the dialog has closed need
    // both names.
    QString kept;
    QString refused;
    ASSERT_TRUE(DriveModal<TFrmUniUnionOrgNew>(
        [&] { clickButton(button(form, QStringLiteral("新增成员"))); },
        [&](TFrmUniUnionOrgNew* dialog) {
            typeText(child<QLineEdit>(dialog, "edOrg"), QStringLiteral("人民医院"));
            pressKey(dialog, Qt::Key_Return);
            auto* grid = child<DataGridView>(dialog, "GridQueryView");
            // ASSERT returns from the callable, not from the test, so with fewer than two rows the
            // steps below are skipped and both names stay empty.
            ASSERT_GE(grid->model()->rowCount(), 2);
            kept = grid->model()->index(0, kCandidateName).data().toString();
            refused = grid->model()->index(1, kCandidateName).data().toString();
            for (int row = 0; row < 2; ++row)
                chooseInCell(grid, cellAt(grid, row, kCandidateType), QStringLiteral("采购医院"));
            // Meanwhile another operator disables the second organisation.
            exec(QStringLiteral("UPDATE BAS_ORG SET ENABLE_FLAG = '0' WHERE ORG_NAME = '%1'")
                     .arg(refused));
            // One answer for the question whether to add the members; the second box counted below
            // is the refusal.
            boxes->answerNext(true);
            clickButton(button(dialog, QStringLiteral("保存")));
            // The dialog must stay open after a refusal, so that the operator can correct the
            // selection and save again.
            ASSERT_TRUE(dialog->isVisible());
            EXPECT_EQ(boxes->count(), 2);
            const QString refusal = boxes->last().text;
            EXPECT_TRUE(refusal.contains(refused)) << refusal.toStdString();
            // The acceptable organisation must not be named, or the operator could not tell which
            // row to take out.
            EXPECT_FALSE(refusal.contains(kept)) << refusal.toStdString();
            EXPECT_EQ(boxes->last().title, QStringLiteral("提示"));
            EXPECT_EQ(grid->currentIndex().row(), 1) << "the refused row is not the current one";
            // The whole save is refused together: the acceptable first row must not be stored
            // either, so the count equals the one taken before the window opened.
            EXPECT_EQ(memberCount(), before);
            // The ticks stay; without the refused row the other one is saved.
            EXPECT_EQ(grid->model()->index(0, kPick).data(Qt::CheckStateRole).toInt(), Qt::Checked);
            // A second click on the ticked box clears it, leaving row 0 as the row to save.
            clickCheckBox(grid, cellAt(grid, 1, kPick));
            // Drops the first question and the refusal, and a new answer is queued because saving
            // asks again.
            boxes->clear();
            boxes->answerNext(true);
            clickButton(button(dialog, QStringLiteral("保存")));
        }));
    EXPECT_EQ(liveMemberType(unionId, kept), QStringLiteral("采购医院"));
    EXPECT_EQ(liveMemberType(unionId, refused), QString());
    EXPECT_TRUE(memberShown(kept));
}

TEST_F(UnionTasks, AnotherAnswerToADeletionChangesNothing)
{
    const QString group = QStringLiteral("上海区域采购小组");
    const QString unionId = groupId(group);
    // Each case pairs a button with the count that its deletion would lower: live members for one,
    // the group's own live row for the other.
    const struct {
        const char* caption;
        QString stillLive;
    } cases[] = {
        {"删除成员", QStringLiteral("SELECT COUNT(*) FROM UNI_ORG WHERE UNION_ID = '%1' AND "
                                    "LAST_OPERATE <> 'D'")},
        {"删除集团", QStringLiteral("SELECT COUNT(*) FROM UNI_UNION WHERE UNION_ID = '%1' AND "
                                    "LAST_OPERATE <> 'D'")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.caption);
        openWindow();
        queryGroups(group);
        clickGroup(group);
        const int groups = tree->model()->rowCount();
        const int rows = members->model()->rowCount();
        const QString live = text(c.stillLive.arg(unionId));
        ScriptedServer scripted;
        // Nested arrays are spelled out with array(), because a plain brace list of pairs that
        // start with a string would become a JSON object. The reply is
        // {"results":[[["RESULT_CODE","7"]]]}.
        const nlohmann::json code = nlohmann::json::array({"RESULT_CODE", "7"});
        scripted.enqueueJson("VelmoraServlet",
                             {{"results", nlohmann::json::array({nlohmann::json::array({code})})}});
        // The switch comes after the groups and members are loaded, so the queued reply is left
        // for the deletion itself.
        useServer(scripted.address());
        boxes->answerNext(true);
        clickButton(button(form, QString::fromUtf8(c.caption)));
        // The question must be the single box: no message of success may follow a reply the window
        // does not accept as one.
        EXPECT_EQ(OnlyBox(*boxes), QStringLiteral("question|是否真的要删除该数据？|提示"));
        boxes->clear();
        // Both lists must keep their rows; removing a row before looking at the reply would show
        // here.
        EXPECT_EQ(tree->model()->rowCount(), groups);
        EXPECT_EQ(members->model()->rowCount(), rows);
        EXPECT_EQ(text(c.stillLive.arg(unionId)), live);
        form->close();
        // The scripted server lives for one round, so the normal sign-in is restored before the
        // next round opens a window and queries its groups.
        signInAsRunParam();
    }
}

TEST_F(UnionTasks, TheProductLogNamesTheGroupAndTheProduct)
{
    const QString group = QStringLiteral("成都地区采购小组");
    const QString unionId = groupId(group);
    openWindow();
    queryGroups(group);
    QString serial;
    QString product;
    ASSERT_TRUE(DriveModal<TFrmUniProduct>(
        [&] { clickButton(button(form, QStringLiteral("产品维护"))); },
        [&](TFrmUniProduct* products) {
            // Move the first product that is not in the group in, then read its log.
            clickTab(child<QTabWidget>(products, "PageControl"), QStringLiteral("未维护"));
            auto* out = child<DataGridView>(products, "GridOutView");
            // Both tab pages carry 查询 and 返回, so these buttons are fetched with shownButton(),
            // after the tab click has brought the right page forward.
            clickButton(shownButton(products, QStringLiteral("查询")));
            ASSERT_GT(out->model()->rowCount(), 0);
            // Serial and name are read before the move, since the row is expected to leave this
            // list. The serial finds the product again on the other page and in the database; the
            // name is what the log has to show.
            serial = out->model()->index(0, 1).data().toString();
            product = out->model()->index(0, 2).data().toString();
            clickCheckBox(out, cellAt(out, 0, 0));
            boxes->answerNext(true);
            clickButton(button(products, QStringLiteral("移入")));
            boxes->clear();

            clickTab(child<QTabWidget>(products, "PageControl"), QStringLiteral("已维护"));
            auto* in = child<DataGridView>(products, "GridOrgInView");
            auto* information = child<QLineEdit>(products, "cxInformation");
            typeText(information, serial);
            pressKey(information, Qt::Key_Return);
            // The log button works on the current row, so the moved product is clicked first.
            clickCell(in, findCell(in, 1, serial));
            EXPECT_TRUE(DriveModal<TFrmMrgUpdateLog>(
                [&] { clickButton(button(products, QStringLiteral("查看日志"))); },
                [&](TFrmMrgUpdateLog* log) {
                    auto* record = child<QLabel>(log, "lblRecord");
                    ASSERT_NE(record, nullptr);
                    EXPECT_TRUE(record->isVisible());
                    EXPECT_TRUE(record->text().contains(group)) << record->text().toStdString();
                    EXPECT_TRUE(record->text().contains(product));
                    clickButton(child<QToolButton>(log, "BtnFields"));
                    auto* fields = child<DataGridView>(log, "GridFieldView");
                    // In the field list column 0 holds the field's caption and column 2 its value.
                    // The values have to be the readable names of group and product, not their
                    // keys.
                    const QModelIndex groupCell =
                        shownCell(fields->model(), 0, QStringLiteral("集团"));
                    const QModelIndex productCell =
                        shownCell(fields->model(), 0, QStringLiteral("产品"));
                    ASSERT_TRUE(groupCell.isValid() && productCell.isValid());
                    EXPECT_EQ(groupCell.siblingAtColumn(2).data().toString(), group);
                    EXPECT_EQ(productCell.siblingAtColumn(2).data().toString(), product);
                    clickButton(button(log, QStringLiteral("返回")));
                }));
            clickButton(shownButton(products, QStringLiteral("返回")));
        }));
    // The link table holds product keys, so the serial is matched through BAS_PRODUCT. Exactly one
    // live link is expected: 0 would mean the move was not stored, 2 that it was stored twice.
    EXPECT_EQ(text(QStringLiteral("SELECT COUNT(*) FROM UNI_PRODUCT U, BAS_PRODUCT P WHERE "
                                  "U.PRODUCT_ID = P.PRODUCT_ID AND U.UNION_ID = '%1' AND "
                                  "P.PRODUCT_SERIAL = '%2' AND U.LAST_OPERATE <> 'D'")
                       .arg(unionId, serial)),
              QStringLiteral("1"));
}

// A group query the operator stops leaves the tree as it was: its groups, the open node, the
// current group and its members; the next query loads again.
TEST_F(UnionTasks, StoppingTheGroupQueryKeepsTheTreeAndTheMembers)
{
    openWindow();
    queryGroups();
    const QString parent = QStringLiteral("江苏区域采购小组");
    const QModelIndex parentNode = findCell(tree, 1, parent).siblingAtColumn(0);
    clickBranch(tree, parentNode);
    ASSERT_TRUE(tree->isExpanded(parentNode));
    clickGroup(parent);
    // The dataset's record count covers groups on every level; the tree model's rowCount() without
    // a parent would count top groups alone.
    const int groups = cdsUnion->recordCount();
    const int memberRows = members->model()->rowCount();
    ASSERT_GT(memberRows, 0);
    const QString firstMember = memberText(0, kMemberName);

    const EndlessTable unions{QStringLiteral("UNI_UNION")};
    exec(unions.sql());
    // The button is clicked directly instead of through queryGroups(), so the search box stays as
    // the first query left it.
    CancelWhenAsked([&] { clickButton(button(form, QStringLiteral("查询"))); });
    // The table has to be restored before the checks and the final query, which is expected to
    // load the same number of groups again.
    exec(unions.undo());

    EXPECT_EQ(cdsUnion->recordCount(), groups);
    // The tree's current node and the dataset's current record are checked separately, because a
    // reset dataset under an unchanged tree would send later work to another group.
    EXPECT_EQ(tree->currentIndex().siblingAtColumn(1).data().toString(), parent);
    EXPECT_TRUE(tree->isExpanded(parentNode));
    EXPECT_EQ(cdsUnion->asString(QStringLiteral("UNION_NAME")), parent);
    EXPECT_EQ(members->model()->rowCount(), memberRows);
    EXPECT_EQ(memberText(0, kMemberName), firstMember);
    // OnlyBox() gives an empty text when no box was shown: stopping is the operator's own wish, so
    // it must not be reported as an error.
    EXPECT_EQ(OnlyBox(*boxes), QString());

    queryGroups();
    EXPECT_EQ(cdsUnion->recordCount(), groups);
    EXPECT_EQ(OnlyBox(*boxes), QString());
    form->close();
}

} // namespace
