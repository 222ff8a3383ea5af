// The affiliation window in the operator's hands, on the demo platform, through input events.
#include "admin/affiliation/FrmMrgOrgAffiliation.h"
#include "admin/affiliation/FrmMrgOrgAffiliationEdit.h"
#include "admin/common/data/ClientDataSet.h"
#include "admin/common/forms/FrmOrgSelect.h"
#include "admin/common/views/DataGridView.h"
#include "admin/common/views/TreeListView.h"
#include "tests/support/OperatorFixture.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <ostream>

namespace {

using namespace OperatorInput;

// Works the affiliation window as an operator would, with clicks and typed keys on the demo data,
// and checks the outcome both in the tree and in the database. A test opens the window, queries,
// clicks a node and presses a button; the modal dialogs that follow are handled inside DriveModal,
// the picker nested in the edit dialog. Nodes are found by the code in the first column,
// organisations by their name. Expected codes and counts are mostly read from the database
// beforehand, and the nodes added or deleted stay so for the rest of a test.
constexpr int kCodeColumn = 0;
constexpr int kPickerNameColumn = 1;

const QString kChildButton = QStringLiteral("新增子机构");

// The helpers that read the tree use the pointer set by openWindow(), so a window must be opened
// first. Those that read the database work without one.
class AffiliationTasks : public OperatorFixture {
protected:
    TFrmMrgOrgAffiliation* openWindow()
    {
        auto* form = show(std::make_unique<TFrmMrgOrgAffiliation>());
        tree = child<TreeListView>(form, "TreeGrid");
        return form;
    }
    void query(TFrmMrgOrgAffiliation* form) { clickButton(button(form, QStringLiteral("查询"))); }
    // Organisations without any node, in the order of their ids.
    QString freeOrganisation(int n) const
    {
        // A deleted node also rules an organisation out, as the subquery ignores the flag. Names
        // must be unique because the picker and storedNode() look them up by name. The offset
        // counts from zero over what is free now: with A, B and C free and A used up, offset 1
        // gives C.
        return text(QStringLiteral("SELECT ORG_NAME FROM BAS_ORG O WHERE LAST_OPERATE <> 'D'"
                                   " AND NOT EXISTS (SELECT 1 FROM BAS_ORG_AFFILIATION A"
                                   " WHERE A.ORG_ID = O.ORG_ID) AND (SELECT COUNT(*) FROM BAS_ORG"
                                   " P WHERE P.ORG_NAME = O.ORG_NAME) = 1"
                                   " ORDER BY ORG_ID LIMIT 1 OFFSET %1")
                        .arg(n));
    }
    // What the database holds for the live node of the organisation: code/level/parent code.
    QString storedNode(const QString& orgName) const
    {
        // The left join keeps top-level nodes, which show "-" for the parent: "0008/1/-". An
        // organisation without a live node gives an empty string.
        return text(QStringLiteral("SELECT A.TREE_CODE || '/' || A.TREE_LEVEL || '/' ||"
                                   " COALESCE(P.TREE_CODE, '-') FROM BAS_ORG_AFFILIATION A"
                                   " JOIN BAS_ORG O ON O.ORG_ID = A.ORG_ID"
                                   " LEFT JOIN BAS_ORG_AFFILIATION P ON P.ORG_ID = A.PARENT_ORGID"
                                   " AND P.ENABLE_FLAG <> 'D'"
                                   " WHERE O.ORG_NAME = '%1' AND A.ENABLE_FLAG <> 'D'")
                        .arg(orgName));
    }
    QString enableFlagOfCode(const QString& code) const
    {
        // Joins the flags of all rows with the code, so a plain "D" also says that there is
        // exactly one such row.
        return text(QStringLiteral("SELECT group_concat(ENABLE_FLAG) FROM BAS_ORG_AFFILIATION"
                                   " WHERE TREE_CODE = '%1'")
                        .arg(code));
    }
    int liveNodes() const
    {
        // Uses the same conditions as the window's own query, so the number can be compared with
        // the count label.
        return text(QStringLiteral("SELECT COUNT(*) FROM BAS_ORG_AFFILIATION A, BAS_ORG B"
                                   " WHERE A.ORG_ID = B.ORG_ID AND B.LAST_OPERATE <> 'D'"
                                   " AND A.ENABLE_FLAG <> 'D'"))
            .toInt();
    }
    QStringList shownCodes() const
    {
        QStringList codes;
        for (const QModelIndex& node : tree->nodesInAbsoluteOrder())
            codes << node.data().toString();
        return codes;
    }
    bool onScreen(const QModelIndex& node) const
    {
        // A node inside a collapsed branch has an empty rectangle. The rest must lie in the
        // viewport completely; a row cut off at the edge does not count.
        const QRect rect = tree->visualRect(node);
        return !rect.isEmpty() && tree->viewport()->rect().contains(rect);
    }

    // Belongs to the window opened last; every openWindow() points it at the new one.
    TreeListView* tree = nullptr;
};

// In an open edit dialog: types the name into the organisation box, takes it in the picker
// that Enter opens, and saves.
void addNode(TFrmMrgOrgAffiliationEdit* dialog, const QString& orgName)
{
    QLineEdit* box = dialog->Record->lineEdit(QStringLiteral("edOrgName"));
    typeText(box, orgName);
    // The first function opens the picker and blocks while it is modal, the second works in it.
    // BtnSelect has to close it, or the call would not come back to save.
    EXPECT_TRUE(DriveModal<TFrmOrgSelect>(
        [&] { pressKey(box, Qt::Key_Return); },
        [&](TFrmOrgSelect* picker) {
            auto* found = picker->findChild<DataGridView*>(QStringLiteral("GridQueryView"));
            clickCell(found, findCell(found, kPickerNameColumn, orgName));
            clickButton(picker->findChild<QPushButton*>(QStringLiteral("BtnSelect")));
        }));
    EXPECT_EQ(box->text(), orgName);
    clickButton(dialog->findChild<QPushButton*>(QStringLiteral("BtnSave")));
}

// Opens the edit dialog with a click on the button, adds one node, and leaves with 返回.
// Returns the code the dialog proposed for it.
QString addThrough(QPushButton* opener, const QString& orgName)
{
    QString proposed;
    EXPECT_TRUE(DriveModal<TFrmMrgOrgAffiliationEdit>(
        [&] { clickButton(opener); },
        [&](TFrmMrgOrgAffiliationEdit* dialog) {
            // Must be read before the node is added: after a save the dialog already proposes the
            // code of the next sibling.
            proposed = dialog->FullCode();
            addNode(dialog, orgName);
            EXPECT_TRUE(dialog->isVisible()); // ready for a sibling
            clickButton(dialog->findChild<QPushButton*>(QStringLiteral("BtnClose")));
        }));
    return proposed;
}

TEST_F(AffiliationTasks, BuildAThreeLevelTreeAndDeleteItsLeaf)
{
    // All three names are fetched before anything is added, since every new node shortens the list
    // and shifts the offsets. If the third exists, so do the first two.
    const QString topName = freeOrganisation(0);
    const QString childName = freeOrganisation(1);
    const QString grandchildName = freeOrganisation(2);
    ASSERT_FALSE(grandchildName.isEmpty());
    // The highest live top-level code plus one, padded to four digits: after "0007" the query
    // gives 8 and this "0008".
    const QString topCode =
        QStringLiteral("%1").arg(text(QStringLiteral("SELECT MAX(TREE_CODE) + 1 FROM"
                                                     " BAS_ORG_AFFILIATION WHERE PARENT_ORGID IS"
                                                     " NULL AND ENABLE_FLAG <> 'D'"))
                                     .toInt(),
                                 4, 10, QLatin1Char('0'));
    TFrmMrgOrgAffiliation* form = openWindow();
    query(form);
    const int rows = liveNodes();

    EXPECT_EQ(addThrough(button(form, QStringLiteral("新增主机构")), topName), topCode);
    // A child goes under the current node, so the new node is clicked first. From "0008" the codes
    // grow to "000801" and "00080101".
    clickCell(tree, findCell(tree, kCodeColumn, topCode));
    EXPECT_EQ(addThrough(button(form, kChildButton), childName), topCode + QStringLiteral("01"));
    clickCell(tree, findCell(tree, kCodeColumn, topCode + QStringLiteral("01")));
    EXPECT_EQ(addThrough(button(form, kChildButton), grandchildName),
              topCode + QStringLiteral("0101"));
    EXPECT_EQ(storedNode(topName), topCode + QStringLiteral("/1/-"));
    EXPECT_EQ(storedNode(childName), topCode + QStringLiteral("01/2/") + topCode);
    EXPECT_EQ(storedNode(grandchildName),
              topCode + QStringLiteral("0101/3/") + topCode + QStringLiteral("01"));
    EXPECT_EQ(child<QLabel>(form, "LabelCout")->text(),
              QStringLiteral("共有：%1条记录。").arg(rows + 3));
    EXPECT_EQ(OnlyBox(*boxes), QString());

    // The leaf goes; its parent stays.
    clickCell(tree, findCell(tree, kCodeColumn, topCode + QStringLiteral("0101")));
    // The answer is queued before the click, because the question comes up while the click is
    // still being handled.
    boxes->answerNext(true);
    clickButton(button(form, QStringLiteral("删除")));
    EXPECT_EQ(OnlyBox(*boxes), QStringLiteral("question|是否真的要删除该数据？|提示"));
    // No live node is found any more, but its row is still there with the flag "D".
    EXPECT_EQ(storedNode(grandchildName), QString());
    EXPECT_EQ(enableFlagOfCode(topCode + QStringLiteral("0101")), QStringLiteral("D"));
    EXPECT_EQ(storedNode(childName), topCode + QStringLiteral("01/2/") + topCode);
    EXPECT_FALSE(shownCodes().contains(topCode + QStringLiteral("0101")));
    EXPECT_TRUE(shownCodes().contains(topCode + QStringLiteral("01")));
    EXPECT_EQ(liveNodes(), rows + 2);
}

TEST_F(AffiliationTasks, ANewChildOpensItsCollapsedParentAndIsCurrentAndInView)
{
    // A parent with children of its own, collapsed, and a leaf, both low in a long tree.
    const QList<QPair<QString, QString>> parents{{QStringLiteral("0003"), QStringLiteral("06")},
                                                 {QStringLiteral("000304"), QStringLiteral("01")}};
    int n = 0;
    for (const auto& [parentCode, next] : parents) {
        SCOPED_TRACE(parentCode.toStdString());
        const QString orgName = freeOrganisation(n++);
        TFrmMrgOrgAffiliation* form = openWindow();
        query(form);
        // Every branch above open ("*" opens a node's whole branch): the tree runs past the
        // bottom of the view.
        for (const char* above : {"0001", "0002"}) {
            clickCell(tree, findCell(tree, kCodeColumn, QString::fromLatin1(above)));
            pressKey(tree, Qt::Key_Asterisk);
        }
        const QModelIndex parent = findCell(tree, kCodeColumn, parentCode);
        clickCell(tree, parent);
        // Checks the starting point; were the parent open already, the test would say nothing
        // about opening it.
        ASSERT_FALSE(tree->isExpanded(parent));
        ASSERT_TRUE(DriveModal<TFrmMrgOrgAffiliationEdit>(
            [&] { clickButton(button(form, kChildButton)); },
            [&](TFrmMrgOrgAffiliationEdit* dialog) {
                // Open already, so that the operator sees the siblings while choosing.
                EXPECT_TRUE(tree->isExpanded(parent));
                EXPECT_EQ(dialog->FullCode(), parentCode + next);
                addNode(dialog, orgName);
                clickButton(dialog->findChild<QPushButton*>(QStringLiteral("BtnClose")));
            }));
        // Looked up again rather than reusing the earlier index, as a QModelIndex is not meant to
        // be kept across a change of the model.
        const QModelIndex added = findCell(tree, kCodeColumn, parentCode + next);
        ASSERT_TRUE(added.isValid());
        EXPECT_EQ(added.parent(), findCell(tree, kCodeColumn, parentCode));
        EXPECT_TRUE(tree->isExpanded(added.parent()));
        // The current cell may be in another column, so it is brought to the first one before
        // comparing.
        EXPECT_EQ(tree->currentIndex().siblingAtColumn(0), added);
        EXPECT_TRUE(onScreen(added));
        for (const char* above : {"0001", "000101", "0002"}) // the branches opened before
            EXPECT_TRUE(tree->isExpanded(findCell(tree, kCodeColumn, QString::fromLatin1(above))))
                << above;
        EXPECT_EQ(storedNode(orgName).section(QLatin1Char('/'), 0, 0), parentCode + next);
        form->close();
    }
}

TEST_F(AffiliationTasks, DeletingEachPositionOfTheLeavesDeletesTheClickedNode)
{
    const int live = liveNodes();
    // The first two leaves and the last two. Negative values count from the end: with 20 leaves,
    // -2 is row 18.
    for (int position : {0, 1, -2, -1}) {
        SCOPED_TRACE(position);
        TFrmMrgOrgAffiliation* form = openWindow();
        query(form);
        QList<QModelIndex> leaves;
        for (const QModelIndex& node : tree->nodesInAbsoluteOrder())
            if (!tree->model()->hasChildren(node))
                leaves << node;
        // More than four leaves keep the four positions apart from each other.
        ASSERT_GT(leaves.size(), 4);
        const int row = position >= 0 ? position : int(leaves.size()) + position;
        // Taken before the deletion, after which the index no longer stands for this node.
        const QString code = leaves[row].data().toString();
        QStringList remaining = shownCodes();
        remaining.removeOne(code);

        clickCell(tree, leaves[row]);
        boxes->answerNext(true);
        clickButton(button(form, QStringLiteral("删除")));
        EXPECT_EQ(enableFlagOfCode(code), QStringLiteral("D"));
        // Comparing the whole list in order shows that no neighbour went instead of the clicked
        // node and that none moved.
        EXPECT_EQ(shownCodes(), remaining);
        EXPECT_EQ(child<QLabel>(form, "LabelCout")->text(),
                  QStringLiteral("共有：%1条记录。").arg(remaining.size()));
        EXPECT_EQ(OnlyBox(*boxes), QStringLiteral("question|是否真的要删除该数据？|提示"));
        boxes->clear();
        form->close();
    }
    EXPECT_EQ(liveNodes(), live - 4);
}

} // namespace
