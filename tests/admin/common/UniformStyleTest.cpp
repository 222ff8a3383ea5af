// The uniform look: what ApplyUniformStyle changes, and what it leaves alone.

#include "TestDataModule.h"

#include "admin/common/data/ClientDataSet.h"
#include "admin/common/views/DataGridView.h"
#include "admin/common/views/DateEdit.h"
#include "admin/common/views/ImageComboBox.h"
#include "admin/common/views/PageGuide.h"
#include "admin/common/views/TreeListView.h"

#include <QCheckBox>
#include <QFontInfo>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTextEdit>
#include <QTreeView>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

// The test bodies read Data_Module without a null check, so TestDataModule() has to run before
// each of them.
class UniformStyle : public ::testing::Test {
protected:
    void SetUp() override { TestDataModule(); }
};

// Shows the limit of the styling: the form itself gets the font, while labels, frames and check
// boxes keep their palette, frame shape and sheet.
TEST_F(UniformStyle, FormWithoutGridEditorOrPagerKeepsAllButItsFont)
{
    QWidget form;
    auto* label = new QLabel(QStringLiteral("集团名称"), &form);
    auto* panel = new QFrame(&form);
    panel->setFrameShape(QFrame::Box);
    panel->setStyleSheet(QStringLiteral("background: #0B3D9E;"));
    auto* check = new QCheckBox(QStringLiteral("启用"), panel);
    // Copied before the call, since the later comparison needs the palette as it was before
    // styling.
    const QPalette labelPalette = label->palette();

    ApplyUniformStyle(&form);

    EXPECT_EQ(form.font().family(), "宋体");
    EXPECT_EQ(form.font().pointSize(), 9);
    EXPECT_EQ(label->palette(), labelPalette);
    EXPECT_EQ(panel->frameShape(), QFrame::Box);
    EXPECT_EQ(panel->styleSheet(), "background: #0B3D9E;");
    EXPECT_TRUE(check->styleSheet().isEmpty());
    EXPECT_FALSE(label->testAttribute(Qt::WA_SetFont)); // inherits the form's font
}

// QWidget::font() reports the family that was asked for, whereas QFontInfo reports the face Qt
// found for it. The test therefore depends on a font with "CJK" in its family name being
// installed.
TEST_F(UniformStyle, ChineseFontsResolveToTheCjkFaces)
{
    QWidget form;
    ApplyUniformStyle(&form);
    EXPECT_TRUE(QFontInfo(form.font()).family().contains("CJK"))
        << QFontInfo(form.font()).family().toStdString();
}

TEST_F(UniformStyle, GridsTreesAndTabsTakeTheSheets)
{
    QWidget form;
    auto* nested = new QWidget(&form); // found below plain containers too
    auto* grid = new QTableView(nested);
    // The model lives on the stack and is destroyed before the form. A Qt item view lets go of a
    // model that is destroyed, so this order is harmless.
    QStandardItemModel model(3, 2);
    grid->setModel(&model);
    auto* tree = new QTreeView(&form);
    auto* tabs = new QTabWidget(&form);
    // Has no parent here; addTab() hands it to the tab widget, which then deletes it along with
    // the form.
    auto* page = new QWidget;
    tabs->addTab(page, QStringLiteral("基本信息"));
    auto* onPage = new QTableView(page); // inside a page of the page control

    ApplyUniformStyle(&form);

    // One grid sits in a plain container and the other in a tab page, and both must meet the same
    // expectations, so nesting makes no difference to the result.
    for (QTableView* view : {grid, onPage}) {
        EXPECT_EQ(view->frameShape(), QFrame::NoFrame);
        EXPECT_EQ(view->styleSheet(), Data_Module->TableSheet);
        EXPECT_EQ(view->horizontalHeader()->height(), 22);
        EXPECT_EQ(view->verticalHeader()->defaultSectionSize(), 20);
        EXPECT_TRUE(view->horizontalHeader()->sectionsMovable());
        EXPECT_TRUE(view->alternatingRowColors());
    }
    // Only this grid can be asked for a row height, because the one on the tab page has no model
    // and so no rows.
    EXPECT_EQ(grid->rowHeight(0), 20);
    // Comparing a view's sheet with TableSheet would also pass if both were empty. These three
    // colours make sure that the sheet has content.
    EXPECT_TRUE(Data_Module->TableSheet.contains("#316ac5"));
    EXPECT_TRUE(Data_Module->TableSheet.contains("#f4f9fb"));
    EXPECT_TRUE(Data_Module->TableSheet.contains("#abc4fe"));
    EXPECT_EQ(tree->styleSheet(), Data_Module->TreeListSheet);
    EXPECT_TRUE(tree->header()->sectionsMovable());
    EXPECT_TRUE(tree->uniformRowHeights());
    // A dynamic property that was never set reads as an invalid QVariant, which toBool() turns
    // into false, so a missing property fails here too.
    EXPECT_TRUE(tree->property("dottedTreeLines").toBool());
    EXPECT_EQ(tabs->styleSheet(), Data_Module->TabSheet);
}

// Header captions are drawn in the header style's window-text colour on its blue.
TEST_F(UniformStyle, ColumnHeadersShowTheirCaptionsInWindowText)
{
    QWidget form;
    auto* grid = new QTableView(&form);
    QStandardItemModel model(2, 2);
    model.setHorizontalHeaderLabels({QStringLiteral("机构名称"), QStringLiteral("ORG CODE")});
    grid->setModel(&model);
    grid->setGeometry(0, 0, 300, 120);
    form.resize(300, 120);
    ApplyUniformStyle(&form);
    // The form is styled and shown before the grab, so that the header is laid out and painted
    // with the sheet in force.
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));

    QHeaderView* header = grid->horizontalHeader();
    const QImage image = header->grab().toImage();
    // length() is the sum of the section widths, so the empty stretch to the right of the last
    // column stays out of the count.
    const QRect sections(0, 0, header->length(), header->height());
    int nearWhite = 0;
    int dark = 0;
    // The image bounds are checked as well, since the sections together can be wider than the
    // header that was grabbed.
    for (int y = sections.top(); y <= sections.bottom() && y < image.height(); ++y) {
        for (int x = sections.left(); x <= sections.right() && x < image.width(); ++x) {
            // Lightness runs from 0 to 255 as the mean of the largest and smallest colour channel.
            // The sheet's #abc4fe gives (254 + 171) / 2, about 212, and so counts as neither near
            // white nor dark.
            const int lightness = image.pixelColor(x, y).lightness();
            nearWhite += lightness > 230 ? 1 : 0;
            dark += lightness < 60 ? 1 : 0;
        }
    }
    // Zero near-white pixels rules out white captions, but a header without any text would pass as
    // well; the dark count below excludes that case.
    EXPECT_EQ(nearWhite, 0);
    EXPECT_GT(dark, 20); // the captions were drawn
}

// Here the form is shown first and styled afterwards, the reverse of the header tests, so the call
// meets a tree that already has its rows laid out and expanded.
TEST_F(UniformStyle, ATreeThatAlreadyShowsRowsKeepsShowingThem)
{
    QWidget form;
    auto* tree = new QTreeView(&form);
    QStandardItemModel model;
    auto* root = new QStandardItem(QStringLiteral("全国集团"));
    root->appendRow(new QStandardItem(QStringLiteral("华东")));
    model.appendRow(root);
    tree->setModel(&model);
    tree->expandAll();
    form.resize(300, 200);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));

    ApplyUniformStyle(&form);
    // Lets layout work that the new style has posted run before the geometry is read.
    QTest::qWait(20);

    // The index is the child row below the first root. visualRect() is empty for a row that isn't
    // laid out, so a height above 0 shows both that rows exist and that the root is still
    // expanded.
    EXPECT_GT(tree->visualRect(model.index(0, 0, model.index(0, 0))).height(), 0);
}

TEST_F(UniformStyle, EditorsTakeTheEditStyleAndTheirSubKindSettings)
{
    QWidget form;
    auto* edit = new QLineEdit(&form);
    auto* combo = new QComboBox(&form);
    // An editable combo box gets a completer from Qt by default, which is what gives the later
    // null check its meaning.
    combo->setEditable(true);
    auto* withImages = new ImageComboBox(&form);
    // Images set beforehand must survive the call. Only the combo box without any is given
    // EmptyImage.
    withImages->setImages(&Data_Module->StateImages);
    auto* withoutImages = new ImageComboBox(&form);
    auto* date = new DateEdit(&form);
    // Starts from a different format, so that the expected one can only come from the call.
    date->setDisplayFormat(QStringLiteral("dd.MM.yy"));
    auto* button = new QPushButton(QStringLiteral("查询"), &form);
    button->setStyleSheet(QStringLiteral("color: red;"));

    ApplyUniformStyle(&form);

    for (QWidget* editor : std::initializer_list<QWidget*>{edit, combo, withImages, date}) {
        EXPECT_EQ(editor->font().family(), "宋体");
        // Unlike the label in the first test, which inherits from the form, editors are given a
        // font of their own.
        EXPECT_TRUE(editor->testAttribute(Qt::WA_SetFont));
    }
    EXPECT_EQ(edit->styleSheet(), Data_Module->EditStyle.frameStyleSheet);
    EXPECT_EQ(combo->completer(), nullptr);
    // Asked with a default option and an invalid index, so the 18 pixels can't depend on the data
    // of any row.
    EXPECT_EQ(combo->view()->itemDelegate()->sizeHint({}, {}).height(), 18);
    EXPECT_EQ(withImages->images(), &Data_Module->StateImages);
    EXPECT_EQ(withoutImages->images(), &Data_Module->EmptyImage);
    EXPECT_EQ(date->displayFormat(), "yyyy-MM-dd");
    EXPECT_EQ(button->styleSheet(), "color: red;");
}

TEST_F(UniformStyle, PagersGetTheLargerPageSizes)
{
    QWidget styled;
    auto* pager = new TPageGuide(&styled);
    pager->SetRecordCount(500);
    // A second top-level widget that is never styled. Its pager shows the defaults, 20 per page
    // and a limit of -1, and proves that the call affects only the form it is given.
    QWidget plain;
    auto* untouched = new TPageGuide(&plain);

    ApplyUniformStyle(&styled);

    EXPECT_EQ(pager->PageSizeSet(), "50,100,200");
    EXPECT_EQ(pager->PageSize(), 50);
    EXPECT_EQ(pager->ShowAllLimit(), 1000);
    // The 500 set before the call is gone: styling a pager resets its record count. Code that
    // needs a count must set it after ApplyUniformStyle.
    EXPECT_EQ(pager->RecordCount(), 0);
    EXPECT_EQ(untouched->PageSizeSet(), "20,50,100");
    EXPECT_EQ(untouched->PageSize(), 20);
    EXPECT_EQ(untouched->ShowAllLimit(), -1);
    EXPECT_EQ(untouched->PageNum(), 1);
}

TEST_F(UniformStyle, StateImagesHaveFivePicturesAndEmptyImageNone)
{
    EXPECT_EQ(Data_Module->StateImages.count(), 5);
    EXPECT_EQ(Data_Module->StateImages.size(), QSize(16, 16));
    // The count alone would not reveal an entry whose picture failed to load; such an icon yields
    // a null image.
    for (const QIcon& icon : Data_Module->StateImages.icons())
        EXPECT_FALSE(icon.pixmap(16, 16).toImage().isNull());
    EXPECT_EQ(Data_Module->EmptyImage.count(), 0);
    EXPECT_EQ(Data_Module->EmptyImage.size().width(), 1);
}

// Qt keeps the face it found for a font request: one met before the substitutes existed
// stays on the fallback face, and the windows showed two faces.
TEST_F(UniformStyle, SongIsOneFaceAtEverySizeAndWeight)
{
    QWidget form;
    auto* pager = new TPageGuide(&form);
    ApplyUniformStyle(&form);
    // Must follow the styling, which sets the record count back to 0. At 50 per page, 120 records
    // need three pages.
    pager->SetRecordCount(120); // rebuilt links, the current one bold

    // Sizes in pixels, sizes in points and bold are separate font requests that Qt matches one by
    // one, so each could end up on a different face.
    QFont pixels(QStringLiteral("宋体"));
    pixels.setPixelSize(12);
    QFont bold(QStringLiteral("宋体"), 9);
    bold.setBold(true);
    QFont title(QStringLiteral("宋体"));
    title.setPixelSize(13);
    title.setBold(true);
    QStringList faces{QFontInfo(form.font()).family()};
    for (const QFont& font : {pixels, bold, title})
        faces << QFontInfo(font).family();
    for (QPushButton* link : pager->pageButtons())
        faces << QFontInfo(link->font()).family();
    // One entry is left only if every request resolved to the same face; otherwise the failure
    // message lists the different ones.
    faces.removeDuplicates();
    EXPECT_EQ(faces.size(), 1) << faces.join(", ").toStdString();
}

// A highlighted section is drawn bold: captions changed weight as rows were selected.
TEST_F(UniformStyle, HeaderCaptionsKeepTheirWeightWhenRowsAreSelected)
{
    // Declared before the form and so destroyed after it, because the grid and the tree are given
    // its address.
    ClientDataSet ds;
    // Two rows are needed, as the loop below selects row 1. Both have an empty PID, matching the
    // empty root value passed to the tree, which puts them at the top level.
    ds.loadRows({{"ID"}, {"PID"}, {"NAME"}}, {{"1", "", QStringLiteral("华东")}, {"2", "", "x"}});
    QWidget form;
    auto* plain = new QTableView(&form);
    QStandardItemModel model(2, 2);
    model.setHorizontalHeaderLabels({QStringLiteral("机构名称"), QStringLiteral("备注")});
    plain->setModel(&model);
    plain->setSelectionBehavior(QAbstractItemView::SelectRows);
    auto* grid = new DataGridView(&form);
    grid->setDataSet(&ds, {GridColumn::text(QStringLiteral("集团名称"), "NAME")});
    auto* tree = new TreeListView(&form);
    tree->setDataSet(&ds, "ID", "PID", "", {GridColumn::text(QStringLiteral("集团名称"), "NAME")});
    auto* layout = new QVBoxLayout(&form);
    for (QWidget* view : std::initializer_list<QWidget*>{plain, grid, tree})
        layout->addWidget(view);
    form.resize(300, 400);
    ApplyUniformStyle(&form);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));

    const QList<QAbstractItemView*> views{plain, grid, tree};
    const QList<QHeaderView*> headers{plain->horizontalHeader(), grid->horizontalHeader(),
                                      tree->header()};
    for (int i = 0; i < views.size(); ++i) {
        views[i]->clearSelection();
        QTest::qWait(10);
        // Taken after the selection is cleared and the repaint has run, as the baseline for the
        // same header once a row is selected.
        const QImage unselected = headers[i]->grab().toImage();
        // The Rows flag widens the single index to its whole row, so every column header has a
        // selected cell below it.
        views[i]->selectionModel()->select(views[i]->model()->index(1, 0),
                                           QItemSelectionModel::ClearAndSelect
                                               | QItemSelectionModel::Rows);
        QTest::qWait(10);
        EXPECT_EQ(headers[i]->grab().toImage(), unselected) << "view " << i;
    }
}

// Covers both memo classes, a policy set by hand that styling must override, and a text too long
// for its box.
TEST_F(UniformStyle, MemosShowScrollBarsOnlyWhenTheTextOverflows)
{
    struct Case {
        const char* what;
        QAbstractScrollArea* memo;
        QString text;
        bool barShown;
    };
    QWidget form;
    auto* plain = new QPlainTextEdit(&form);
    auto* rich = new QTextEdit(&form);
    auto* forced = new QPlainTextEdit(&form);
    forced->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    auto* full = new QPlainTextEdit(&form);
    const QString oneLine = QStringLiteral("医院和药房");
    // The boxes are 30 pixels high: one line fits, eight lines don't, so only the last case
    // expects a bar.
    const QList<Case> cases{{"one line", plain, oneLine, false},
                            {"one line, rich text box", rich, oneLine, false},
                            {"always-on set by a dialog", forced, oneLine, false},
                            {"more lines than fit", full, QString("一\n").repeated(8), true}};
    int top = 0;
    for (const Case& c : cases) {
        c.memo->setGeometry(0, top, 240, 30);
        top += 40;
    }
    // Styled while still empty and filled afterwards, so the bars have to follow later changes of
    // the text.
    ApplyUniformStyle(&form);
    plain->setPlainText(oneLine);
    rich->setPlainText(oneLine);
    forced->setPlainText(oneLine);
    full->setPlainText(cases[3].text);
    // top has reached 160 after four steps of 40, so all the boxes lie inside the form.
    // isVisible() is true only when every ancestor is shown too, hence the show() before the
    // checks.
    form.resize(260, top);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    QTest::qWait(20);
    for (const Case& c : cases) {
        EXPECT_EQ(c.memo->verticalScrollBar()->isVisible(), c.barShown) << c.what;
        EXPECT_FALSE(c.memo->horizontalScrollBar()->isVisible()) << c.what;
    }
}

} // namespace
