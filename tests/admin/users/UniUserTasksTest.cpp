// The group users window in the operator's hands, on the demo platform, through input events.
#include "admin/common/data/ClientDataSet.h"
#include "admin/common/views/DataGridView.h"
#include "admin/common/views/PageGuide.h"
#include "admin/common/views/TreeListView.h"
#include "admin/users/FrmUniUser.h"
#include "admin/users/FrmUniUserAdd.h"
#include "tests/support/OperatorFixture.h"

#include <QApplication>
#include <QHeaderView>
#include <QPushButton>

#include <ostream>

namespace {

using namespace OperatorInput;

// Columns of the tree, the user list and the dialog's candidate list.
constexpr int kGroupCodeColumn = 0;
constexpr int kUserCodeColumn = 0;
constexpr int kTickColumn = 0;
constexpr int kCandidateCodeColumn = 1;

// Call openWindow() before any helper that uses tree, users or cdsUser, because those pointers are
// null until then. The helpers that only read the database (groupId, groupName, membership,
// liveMembers) work without a window.
class UniUserTasks : public OperatorFixture {
protected:
    TFrmUniUser* openWindow()
    {
        // Ownership goes to the fixture with the unique_ptr, so the returned pointer is only
        // borrowed. Each call looks the children up again by object name, which lets a test open
        // several windows one after another.
        auto* form = show(std::make_unique<TFrmUniUser>());
        tree = child<TreeListView>(form, "TreeGrid");
        users = child<DataGridView>(form, "GridUserView");
        cdsUser = child<ClientDataSet>(form, "cdsUser");
        return form;
    }
    // Queries every group and clicks the one with that code.
    void openGroup(TFrmUniUser* form, const QString& code)
    {
        // The query has to come first, because findCell searches the rows the tree holds at that
        // moment.
        clickButton(button(form, QStringLiteral("查询")));
        clickCell(tree, findCell(tree, kGroupCodeColumn, code));
    }
    QString shownUser(int row) const
    {
        return users->model()->index(row, kUserCodeColumn).data().toString();
    }
    QString groupId(const QString& code) const
    {
        return text(
            QStringLiteral("SELECT UNION_ID FROM UNI_UNION WHERE UNION_CODE = '%1'").arg(code));
    }
    QString groupName(const QString& code) const
    {
        return text(
            QStringLiteral("SELECT UNION_NAME FROM UNI_UNION WHERE UNION_CODE = '%1'").arg(code));
    }
    // The membership's LAST_OPERATE ("" when the user never belonged to the group).
    QString membership(const QString& userCode, const QString& code) const
    {
        // A removal keeps the row and sets LAST_OPERATE to "D", so a test can tell an ended
        // membership from one that never existed. After a move the value is "1".
        return text(QStringLiteral("SELECT M.LAST_OPERATE FROM UNI_USER_UNION M"
                                   " JOIN USR_USER U ON U.USER_ID = M.USER_ID"
                                   " WHERE U.USER_CODE = '%1' AND M.UNION_ID = '%2'")
                        .arg(userCode, groupId(code)));
    }
    int liveMembers(const QString& code) const
    {
        // Ended memberships stay in the table, so they have to be left out here for the count to
        // match the rows of the user list.
        return text(QStringLiteral("SELECT COUNT(*) FROM UNI_USER_UNION WHERE UNION_ID = '%1'"
                                   " AND LAST_OPERATE <> 'D'")
                        .arg(groupId(code)))
            .toInt();
    }
    // In the open dialog: queries, goes to page, ticks the rows and answers the question
    // with Yes; returns the ticked users' codes.
    QStringList moveIn(TFrmUniUserAdd* dialog, int page, const QList<int>& rows)
    {
        auto* grid = child<DataGridView>(dialog, "GridQueryView");
        auto* pager = child<TPageGuide>(dialog, "PageGuide1");
        clickButton(button(dialog, QStringLiteral("查询")));
        // The query itself leaves the pager on page 1, so a link is clicked only for later pages.
        // The PageNum check below covers both cases.
        if (page > 1) {
            // The pager's new links show once the event loop has run, as before any click.
            QApplication::processEvents();
            clickButton(pager->pageButton(page));
        }
        EXPECT_EQ(pager->PageNum(), page);
        QStringList ticked;
        for (int row : rows) {
            // The rows count from 0 within the page shown: {0, 3, 7} on page 2 ticks its first,
            // fourth and eighth candidates. The codes are read now because a successful move
            // closes the dialog.
            clickCheckBox(grid, cellAt(grid, row, kTickColumn));
            ticked << cellAt(grid, row, kCandidateCodeColumn).data().toString();
        }
        // The answer is set before the click, since the click is what raises the question.
        boxes->answerNext(true);
        clickButton(button(dialog, QStringLiteral("移入")));
        return ticked;
    }

    // Every column of the user list shows its caption and its values whole.
    void expectColumnsFit() const
    {
        const QHeaderView* header = users->horizontalHeader();
        // QTableView redeclares sizeHintForColumn() as protected while QAbstractItemView has it
        // public, so the call goes through a base pointer. It is virtual, so the grid's own
        // version still runs.
        const QAbstractItemView* cells = users;
        for (int column = 0; column < users->model()->columnCount(); ++column) {
            SCOPED_TRACE(
                users->model()->headerData(column, Qt::Horizontal).toString().toStdString());
            // The header's hint stands for the caption and the view's hint for the cell contents.
            // The column must be at least as wide as both.
            EXPECT_GE(users->columnWidth(column), header->sectionSizeHint(column));
            EXPECT_GE(users->columnWidth(column), cells->sizeHintForColumn(column));
        }
    }

    TreeListView* tree = nullptr;
    DataGridView* users = nullptr;
    ClientDataSet* cdsUser = nullptr;
};

TEST_F(UniUserTasks, MovesUsersTickedOnTheSecondPageIntoAGroup)
{
    const QString code = QStringLiteral("000101");
    TFrmUniUser* form = openWindow();
    openGroup(form, code);
    const int before = users->model()->rowCount();
    // List and database must agree at the start, because both are later compared with the same
    // before + 3.
    ASSERT_EQ(before, liveMembers(code));

    QStringList moved;
    // The first lambda opens the dialog and the second works in it while it is open. The ticked
    // codes leave through the captured variable, so they can be checked after the dialog has gone.
    ASSERT_TRUE(
        DriveModal<TFrmUniUserAdd>([&] { clickButton(button(form, QStringLiteral("移入用户"))); },
                                   [&](TFrmUniUserAdd* dialog) {
                                       moved = moveIn(dialog, 2, {0, 3, 7});
                                       EXPECT_FALSE(dialog->isVisible());
                                   }));
    ASSERT_EQ(moved.size(), 3);
    // OnlyBox gives the box as kind, text and caption joined by "|".
    EXPECT_EQ(OnlyBox(*boxes), QStringLiteral("question|确定将用户移入到“") + groupName(code)
                                   + QStringLiteral("”中吗？|提示"));
    EXPECT_EQ(users->model()->rowCount(), before + 3);
    for (const QString& user : moved) {
        SCOPED_TRACE(user.toStdString());
        EXPECT_EQ(membership(user, code), QStringLiteral("1"));
        findCell(users, kUserCodeColumn, user);
    }
    // The count rises by exactly 3 only if none of the ticked users was a live member before.
    EXPECT_EQ(liveMembers(code), before + 3);
    expectColumnsFit();
}

// After moving users into a group that had none, the list's columns show their captions and
// values whole. The dialog opens from the tree's pop-up menu on that group, another one being
// focused before.
TEST_F(UniUserTasks, UsersMovedIntoAnEmptyGroupShowWhole)
{
    const QString code = QStringLiteral("000203");
    TFrmUniUser* form = openWindow();
    openGroup(form, QStringLiteral("000101"));
    // The list must hold rows of another group first, so that its columns have already been laid
    // out for other values.
    ASSERT_GT(users->model()->rowCount(), 0);

    QStringList moved;
    ASSERT_TRUE(DriveModal<TFrmUniUserAdd>(
        [&] {
            chooseFromContextMenu(tree, findCell(tree, kGroupCodeColumn, code),
                                  QStringLiteral("移入用户"));
        },
        [&](TFrmUniUserAdd* dialog) {
            // The name proves that the dialog took the group under the pop-up menu and not 000101,
            // which was clicked before.
            EXPECT_EQ(dialog->UnionName, groupName(code));
            moved = moveIn(dialog, 1, {0, 1, 2});
        }));
    // The group started empty, so the three ticked users are the whole list.
    ASSERT_EQ(users->model()->rowCount(), 3);
    for (const QString& user : moved)
        EXPECT_EQ(membership(user, code), QStringLiteral("1")) << user.toStdString();

    expectColumnsFit();
    EXPECT_TRUE(button(form, QStringLiteral("移出用户"))->isEnabled());
}

TEST_F(UniUserTasks, RemovingEachPositionOfTheListKeepsTheWindowWhole)
{
    const QString code = QStringLiteral("000102");
    const int before = liveMembers(code);
    // Negative positions count from the end: with 6 rows, -2 is row 4 and -1 is row 5. Each round
    // removes one user for good, so the next round starts with one row fewer.
    for (int position : {0, 1, -2, -1}) {
        SCOPED_TRACE(position);
        TFrmUniUser* form = openWindow();
        openGroup(form, code);
        const int rows = users->model()->rowCount();
        // Five rows or more keep the four positions apart. As this must still hold in the fourth
        // round, after three removals, the list has to start with at least 8 rows.
        ASSERT_GT(rows, 4);
        const int row = position >= 0 ? position : rows + position;
        clickCell(users, cellAt(users, row, kUserCodeColumn));
        // Code, name and following user are read before the removal, because the rows below move
        // up afterwards. For the last row next stays empty, and the check on it is skipped.
        const QString user = shownUser(row);
        const QString name = users->model()->index(row, 1).data().toString();
        const QString next = row + 1 < rows ? shownUser(row + 1) : QString();
        boxes->answerNext(true);
        // The middle row goes through the list's pop-up menu, the others through the button.
        if (position == 1)
            chooseFromContextMenu(users, cellAt(users, row, kUserCodeColumn),
                                  QStringLiteral("移出用户"));
        else
            clickButton(button(form, QStringLiteral("移出用户")));
        EXPECT_EQ(membership(user, code), QStringLiteral("D"));
        EXPECT_EQ(users->model()->rowCount(), rows - 1);
        if (!next.isEmpty()) {
            // The follower takes the freed place: when row 4 of 6 goes, the user from row 5 is now
            // at row 4.
            EXPECT_EQ(shownUser(row), next);
        }
        // The data set behind the list must have lost the user as well, not just the grid's model.
        EXPECT_FALSE(cdsUser->locate(QStringLiteral("USER_CODE"), {user}));
        EXPECT_EQ(OnlyBox(*boxes), QStringLiteral("question|确定将用户“") + name
                                       + QStringLiteral("”移出“") + groupName(code)
                                       + QStringLiteral("”吗？|提示"));
        EXPECT_EQ(form->focusWidget(), users);
        // OnlyBox expects a single box, so this round's question must not remain for the next one.
        boxes->clear();
        form->close();
    }
    EXPECT_EQ(liveMembers(code), before - 4);
}

} // namespace
