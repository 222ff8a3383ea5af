#pragma once

#include <QModelIndex>
#include <QString>
#include <QStringList>

class QAbstractButton;
class QAbstractItemView;
class QComboBox;
class QMenu;
class QMenuBar;
class QTabWidget;
class QWidget;

// What an operator does with mouse and keys, as real input events: clicks land at a cell's
// rectangle in the view's viewport (scrolled into view first), pop-up menus open through a
// context-menu event at a position, keys go to the widget that has the focus. Tests drive the
// windows only through these, so that the handlers run in the order the operator causes.
namespace OperatorInput {

// The index whose display text in column equals text, searched depth first over every row of
// the view's model (tree branches included); invalid, with a test failure, when none.
QModelIndex findCell(const QAbstractItemView* view, int column, const QString& text);
// The index of a row and column of a flat list (a grid).
QModelIndex cellAt(const QAbstractItemView* view, int row, int column);

void clickCell(QAbstractItemView* view, const QModelIndex& index);
void doubleClickCell(QAbstractItemView* view, const QModelIndex& index);
// Clicks a check-box cell.
void clickCheckBox(QAbstractItemView* view, const QModelIndex& index);
// Clicks the branch mark of a tree node, left of its first column's text.
void clickBranch(QAbstractItemView* view, const QModelIndex& index);

void clickButton(QAbstractButton* button);
// A key press and release to the focus widget of the window (or to widget when it has none).
void pressKey(QWidget* widget, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
// Gives the widget the focus and types the text into it, key by key.
void typeText(QWidget* widget, const QString& text);
// Gives the widget the focus by clicking it.
void focusByClick(QWidget* widget);
// Presses Tab (Shift+Tab when backwards) from the focus widget until the focus has gone on to
// count further widgets, and returns their object names (class names when they have none).
// Presses that stay in a widget (a date box's sections) are passed over; a widget that holds
// the focus for ten presses ends the walk with a failure.
QStringList tabWalk(QWidget* widget, int count, bool backwards = false);

// Drops the combo box's list down with a click and takes the item showing text with the arrow
// keys and Enter; false, with a failure and the list closed, when the list shows no such item.
bool chooseComboItem(QComboBox* combo, const QString& text);
// Steps a closed combo box to the item showing text with the arrow keys, as an operator who
// tabbed into it does; each step is a choice the box reports.
void chooseByKeys(QComboBox* combo, const QString& text);
// Opens a grid cell's combo editor with a double click, takes the item and leaves the cell.
void chooseInCell(QAbstractItemView* grid, const QModelIndex& cell, const QString& text);
// Types into a grid cell's text editor, opened with a double click, and leaves it with Enter.
void typeInCell(QAbstractItemView* grid, const QModelIndex& cell, const QString& text);

// Opens the view's pop-up menu at the cell (a right click there: the press selects the row,
// the context-menu event opens the menu) and returns it; nullptr with a failure when none opens.
QMenu* openContextMenu(QAbstractItemView* view, const QModelIndex& index);
// The menu key as the desktop delivers it: a keyboard context-menu event to the window, which
// hands it to its focus widget (a view: at its current cell); returns the menu that opened,
// nullptr with a failure when none did.
QMenu* pressMenuKey(QWidget* widget);
// The captions of the menu's visible entries, "-" for separators, disabled entries in brackets.
QStringList menuEntries(const QMenu* menu);
// Clicks the entry with that caption in an open menu; false, with a failure and the menu
// closed, when it is absent or disabled.
bool chooseMenuEntry(QMenu* menu, const QString& caption);
// Clicks the menu bar's title showing caption ("文件(&F)") and returns the menu that drops
// down; nullptr with a failure when none does.
QMenu* openMenuBarMenu(QMenuBar* bar, const QString& caption);
// openContextMenu and chooseMenuEntry in one.
bool chooseFromContextMenu(QAbstractItemView* view, const QModelIndex& index,
                           const QString& caption);

// Clicks the tab showing caption; false, with a failure, when there is none.
bool clickTab(QTabWidget* tabs, const QString& caption);

// Docks a window in a tab widget with closable tabs, as the host does (a tab's × closes its
// window), and clicks the × of the window's tab.
QTabWidget* dockInTab(QWidget* form);
void clickTabClose(QTabWidget* tabs, QWidget* form);

} // namespace OperatorInput
