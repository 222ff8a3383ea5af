/*
 * Acts on Qt widgets with synthesized mouse, key and context-menu events and reports steps that go
 * wrong as Google Test failures. Cell helpers take a model index, and cellPoint turns it into a
 * viewport position to click; the larger steps (choosing in a list, editing a cell, using a menu)
 * are chains of these small ones. They find an opened editor or menu by asking QApplication for
 * its focus widget or active popup, so window activation and the order of calls matter. A failed
 * check ends at most the helper it is in, and the test itself runs on.
 */
#include "tests/support/OperatorInput.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QMenu>
#include <QMenuBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTreeView>

#include <gtest/gtest.h>

namespace OperatorInput {

namespace {

// Tests a row before going into its children, so a parent wins over a descendant with the same
// text and the first of several equal texts is returned. Rows that a lazily filled model has not
// fetched yet are not found.
QModelIndex searchColumn(const QAbstractItemModel* model, const QModelIndex& parent, int column,
                         const QString& text)
{
    for (int row = 0; row < model->rowCount(parent); ++row) {
        const QModelIndex index = model->index(row, column, parent);
        if (index.data(Qt::DisplayRole).toString() == text)
            return index;
        // Qt models by convention hang children under column 0, so the descent starts there even
        // when another column is searched.
        const QModelIndex first = model->index(row, 0, parent);
        if (const QModelIndex inside = searchColumn(model, first, column, text); inside.isValid())
            return inside;
    }
    return {};
}

// The point of a cell in its viewport, after scrolling it (and its branch) into view.
QPoint cellPoint(QAbstractItemView* view, const QModelIndex& index)
{
    // EXPECT and not ASSERT, because ASSERT needs a function that returns void; the caller still
    // gets a point after a failure.
    EXPECT_TRUE(index.isValid()) << "no such cell";
    // Ancestors are expanded before scrolling because a node inside a collapsed branch has an
    // empty rectangle.
    if (auto* tree = qobject_cast<QTreeView*>(view))
        for (QModelIndex up = index.parent(); up.isValid(); up = up.parent())
            tree->expand(up);
    view->scrollTo(index);
    const QRect rect = view->visualRect(index);
    EXPECT_FALSE(rect.isEmpty()) << "the cell is not on screen";
    return rect.center();
}

// Focus held in another top-level window is ignored; within the same window the focused child,
// such as an open editor, takes precedence over widget itself.
QWidget* focusTarget(QWidget* widget)
{
    QWidget* focus = QApplication::focusWidget();
    return focus && focus->window() == widget->window() ? focus : widget;
}

QString widgetName(const QWidget* widget)
{
    // tabWalk can meet a moment without any focus widget, so null gets a name too.
    if (!widget)
        return QStringLiteral("(none)");
    if (widget->objectName().isEmpty())
        return QLatin1String(widget->metaObject()->className());
    return widget->objectName();
}

} // namespace

QModelIndex findCell(const QAbstractItemView* view, int column, const QString& text)
{
    const QModelIndex found = searchColumn(view->model(), {}, column, text);
    EXPECT_TRUE(found.isValid()) << "no cell shows " << text.toStdString();
    return found;
}

QModelIndex cellAt(const QAbstractItemView* view, int row, int column)
{
    const QModelIndex index = view->model()->index(row, column);
    EXPECT_TRUE(index.isValid()) << "no cell " << row << "," << column;
    return index;
}

void clickCell(QAbstractItemView* view, const QModelIndex& index)
{
    // Item views receive mouse input on their viewport, and visualRect is in viewport coordinates,
    // so the event goes there and not to the view.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cellPoint(view, index));
}

void doubleClickCell(QAbstractItemView* view, const QModelIndex& index)
{
    // Taken once, so that both clicks land on the same spot even if the first one makes the view
    // scroll.
    const QPoint at = cellPoint(view, index);
    // A real double click is a press, release, double-click event and release.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, at);
}

void clickCheckBox(QAbstractItemView* view, const QModelIndex& index)
{
    // A check-only cell toggles on a click anywhere inside it.
    clickCell(view, index);
}

void clickBranch(QAbstractItemView* view, const QModelIndex& index)
{
    // The branch mark lies in the indentation left of the first column: with an indentation of 20
    // and a cell starting at x = 40, the click lands at x = 30. Nothing is scrolled or expanded
    // here, so the node must already be on screen.
    const QModelIndex first = index.siblingAtColumn(0);
    const QRect rect = view->visualRect(first);
    auto* tree = qobject_cast<QTreeView*>(view);
    const int indent = tree ? tree->indentation() : 20;
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                      QPoint(rect.left() - indent / 2, rect.center().y()));
}

void clickButton(QAbstractButton* button)
{
    ASSERT_NE(button, nullptr);
    // A hidden or disabled button is recorded as a failure, but the click is sent all the same.
    EXPECT_TRUE(button->isVisible() && button->isEnabled())
        << "button " << button->text().toStdString() << " cannot be clicked";
    QTest::mouseClick(button, Qt::LeftButton);
}

void pressKey(QWidget* widget, int key, Qt::KeyboardModifiers modifiers)
{
    QTest::keyClick(focusTarget(widget), Qt::Key(key), modifiers);
}

void typeText(QWidget* widget, const QString& text)
{
    // Existing text is not cleared. A QLineEdit selects its whole content on Tab focus but not for
    // this reason, so the text goes in at the cursor or replaces the current selection.
    widget->setFocus(Qt::OtherFocusReason);
    for (const QChar c : text) // QTest::keyClicks sends Latin-1 text only
        QTest::sendKeyEvent(QTest::KeyAction::Click, widget, Qt::Key_unknown, QString(c),
                            Qt::NoModifier);
}

QStringList tabWalk(QWidget* widget, int count, bool backwards)
{
    constexpr int kPressesInOneWidget = 10;
    QStringList landed;
    const QWidget* at = QApplication::focusWidget();
    // presses counts the keys sent since the focus last moved. Ten presses without a move bring it
    // to 10 and end the walk, so the list can be shorter than count; a count of 0 sends no key.
    for (int presses = 0; landed.size() < count; ++presses) {
        if (presses == kPressesInOneWidget) {
            ADD_FAILURE() << "Tab stays in " << widgetName(at).toStdString();
            break;
        }
        // Qt reports Shift+Tab as a key of its own, Key_Backtab, with the Shift modifier still
        // set.
        if (backwards)
            pressKey(widget, Qt::Key_Backtab, Qt::ShiftModifier);
        else
            pressKey(widget, Qt::Key_Tab);
        const QWidget* focus = QApplication::focusWidget();
        if (focus == at)
            continue;
        at = focus;
        // The loop's increment follows at once and makes this 0, giving the new widget its full
        // ten presses.
        presses = -1;
        landed << widgetName(focus);
    }
    return landed;
}

void focusByClick(QWidget* widget)
{
    // Close to the left edge at half height, away from the arrows that spin and combo boxes have
    // on the right in a left-to-right layout. The widget's focus policy decides whether the click
    // gives it the focus.
    QTest::mouseClick(widget, Qt::LeftButton, {}, QPoint(4, widget->height() / 2));
}

bool chooseComboItem(QComboBox* combo, const QString& text)
{
    if (!combo)
        return false;
    QTest::mouseClick(combo, Qt::LeftButton);
    QAbstractItemView* list = combo->view();
    if (!list->isVisible()) {
        ADD_FAILURE() << "the list of " << combo->objectName().toStdString() << " did not open";
        return false;
    }
    // findText compares the whole text, case included, and gives the first match.
    const int row = combo->findText(text);
    if (row < 0) {
        ADD_FAILURE() << "the list of " << combo->objectName().toStdString() << " shows no "
                      << text.toStdString();
        // A list left open would take the input meant for the next step.
        combo->hidePopup();
        return false;
    }
    // Keys rather than a click on the item: a click right after the opening one can be
    // taken as its release and ignored by the list.
    const QModelIndex current = list->currentIndex();
    // Counts the arrow keys from the highlighted row: from row 2 to row 5 takes three Downs. This
    // assumes one row per key, which an item that cannot be selected would upset; the comparison
    // at the end shows that.
    int at = current.isValid() ? current.row() : -1;
    if (at < 0) {
        QTest::keyClick(list, Qt::Key_Down); // the first item
        at = 0;
    }
    for (; at < row; ++at)
        QTest::keyClick(list, Qt::Key_Down);
    for (; at > row; --at)
        QTest::keyClick(list, Qt::Key_Up);
    QTest::keyClick(list, Qt::Key_Return);
    // On the offscreen platform the closed list would stay the active window, and the next
    // keys would reach nothing.
    QCoreApplication::processEvents();
    QApplication::setActiveWindow(combo->window());
    // A wrong final item is told by the return value alone, without a recorded failure.
    return combo->currentIndex() == row;
}

void chooseByKeys(QComboBox* combo, const QString& text)
{
    ASSERT_NE(combo, nullptr);
    const int wanted = combo->findText(text);
    ASSERT_GE(wanted, 0) << "the box offers no " << text.toStdString();
    combo->setFocus(Qt::TabFocusReason);
    // The index is read again after each key, so both loops rely on every key moving it. From -1
    // (nothing chosen) to item 2 takes three Downs, from 4 to 1 three Ups.
    while (combo->currentIndex() < wanted)
        QTest::keyClick(combo, Qt::Key_Down);
    while (combo->currentIndex() > wanted)
        QTest::keyClick(combo, Qt::Key_Up);
}

void chooseInCell(QAbstractItemView* grid, const QModelIndex& cell, const QString& text)
{
    doubleClickCell(grid, cell);
    // The editor is recognised by the focus it takes when it opens; a cell that opens something
    // else, or nothing, stops here.
    auto* editor = qobject_cast<QComboBox*>(QApplication::focusWidget());
    ASSERT_NE(editor, nullptr) << "no list opened in the cell";
    // A failed ASSERT in chooseByKeys leaves just that function, so Enter still reaches the editor
    // afterwards.
    chooseByKeys(editor, text);
    QTest::keyClick(editor, Qt::Key_Return);
}

void typeInCell(QAbstractItemView* grid, const QModelIndex& cell, const QString& text)
{
    doubleClickCell(grid, cell);
    QWidget* editor = QApplication::focusWidget();
    // Without an editor the focus can stay on the grid, and the text would then be typed into the
    // grid itself.
    ASSERT_TRUE(editor && editor != grid) << "no editor opened in the cell";
    typeText(editor, text);
    QTest::keyClick(editor, Qt::Key_Return);
}

QMenu* openContextMenu(QAbstractItemView* view, const QModelIndex& index)
{
    const QPoint at = cellPoint(view, index);
    QTest::mousePress(view->viewport(), Qt::RightButton, {}, at);
    // QTest's mouse press does not produce a context-menu event, so it is sent by hand between
    // press and release. The handler must open its menu without blocking: with exec() sendEvent
    // would return after the menu had closed.
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, view->viewport()->mapToGlobal(at));
    QApplication::sendEvent(view->viewport(), &event);
    QTest::mouseRelease(view->viewport(), Qt::RightButton, {}, at);
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    EXPECT_NE(menu, nullptr) << "no pop-up menu opened";
    return menu;
}

QMenu* pressMenuKey(QWidget* widget)
{
    // A key reaches the window the operator works in: the active one.
    QApplication::setActiveWindow(widget->window());
    // widget serves just to find the window; what has the focus there receives the event. The
    // window must have been shown, because windowHandle is null before the native window exists.
    QContextMenuEvent event(QContextMenuEvent::Keyboard, {}, {});
    QApplication::sendEvent(widget->window()->windowHandle(), &event);
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    EXPECT_NE(menu, nullptr) << "no pop-up menu opened";
    return menu;
}

QStringList menuEntries(const QMenu* menu)
{
    QStringList entries;
    // An enabled Open, a separator and a disabled Delete give "Open", "-" and "[Delete]". Captions
    // keep their "&" mnemonics.
    for (const QAction* entry : menu->actions()) {
        if (!entry->isVisible())
            continue;
        if (entry->isSeparator())
            entries << QStringLiteral("-");
        else
            entries << (entry->isEnabled() ? entry->text()
                                           : QLatin1Char('[') + entry->text() + QLatin1Char(']'));
    }
    return entries;
}

bool chooseMenuEntry(QMenu* menu, const QString& caption)
{
    // No failure is added here, since openContextMenu has already recorded one when it returns
    // null.
    if (!menu)
        return false;
    for (QAction* entry : menu->actions()) {
        // A disabled entry is passed over and the search goes on, so a later enabled one with the
        // same caption is taken. True means that the entry was clicked, not that its action
        // succeeded.
        if (entry->isVisible() && entry->text() == caption && entry->isEnabled()) {
            QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(entry).center());
            return true;
        }
    }
    ADD_FAILURE() << "no enabled entry " << caption.toStdString() << " in "
                  << menuEntries(menu).join(QLatin1Char('|')).toStdString();
    menu->close();
    return false;
}

QMenu* openMenuBarMenu(QMenuBar* bar, const QString& caption)
{
    for (QAction* title : bar->actions()) {
        if (title->text() != caption || !title->menu())
            continue;
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(title).center());
        if (title->menu()->isVisible())
            return title->menu();
        // The first title with this caption and a menu decides; if its menu stays hidden, the
        // failure below is reported.
        break;
    }
    ADD_FAILURE() << "no menu " << caption.toStdString() << " dropped down";
    return nullptr;
}

bool chooseFromContextMenu(QAbstractItemView* view, const QModelIndex& index,
                           const QString& caption)
{
    return chooseMenuEntry(openContextMenu(view, index), caption);
}

bool clickTab(QTabWidget* tabs, const QString& caption)
{
    QTabBar* bar = tabs->tabBar();
    for (int i = 0; i < bar->count(); ++i) {
        if (bar->tabText(i) == caption) {
            QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(i).center());
            // False without a recorded failure when the tab exists but did not become current, for
            // instance because it is disabled.
            return tabs->currentIndex() == i;
        }
    }
    ADD_FAILURE() << "no tab " << caption.toStdString();
    return false;
}

QTabWidget* dockInTab(QWidget* form)
{
    // Has no parent: it frees itself when closed or once the docked form is destroyed. The form
    // becomes its child through addTab.
    auto* tabs = new QTabWidget;
    tabs->setAttribute(Qt::WA_DeleteOnClose);
    tabs->setTabsClosable(true);
    tabs->resize(1200, 800);
    // Goes through close() so that the page's own close handling runs and can refuse; the tab is
    // not removed here.
    QObject::connect(tabs, &QTabWidget::tabCloseRequested, tabs, [tabs](int index) {
        if (QWidget* page = tabs->widget(index))
            page->close();
    });
    tabs->addTab(form, form->windowTitle());
    // The frame goes with its window, as the host's tab does.
    QObject::connect(form, &QObject::destroyed, tabs, &QObject::deleteLater);
    tabs->show();
    form->show();
    return tabs;
}

void clickTabClose(QTabWidget* tabs, QWidget* form)
{
    const int index = tabs->indexOf(form);
    ASSERT_GE(index, 0) << "the window has no tab";
    // The style decides on which side of the tab the button sits, so both are tried.
    QWidget* close = tabs->tabBar()->tabButton(index, QTabBar::RightSide);
    if (!close)
        close = tabs->tabBar()->tabButton(index, QTabBar::LeftSide);
    ASSERT_NE(close, nullptr) << "the tab has no close button";
    // This can close the form and free it, so callers should not count on the pointer afterwards.
    QTest::mouseClick(close, Qt::LeftButton);
}

} // namespace OperatorInput
