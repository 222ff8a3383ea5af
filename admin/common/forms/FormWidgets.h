#pragma once

#include <QList>
#include <QMargins>
#include <QString>

#include <optional>

class QAction;
class QEvent;
class QHBoxLayout;
class QLineEdit;
class QObject;
class QPushButton;
class QTabWidget;
class QWidget;

// Small pieces every window and dialog builds the same way.

// An action named for the handlers and tests that look it up, owned by owner.
QAction* NamedAction(const char* name, const QString& text, QObject* owner);

// A push button that never takes Enter as a dialog's default button.
QPushButton* PlainButton(const QString& text, const QString& name, QWidget* parent);

// A plain button named "Btn" + the action's name that runs the action and follows its
// enabled state.
QPushButton* ActionButton(QAction* action, QWidget* parent);

// The bottom bar: left widgets, a stretch, right widgets, in that order. The margins are
// left to the style unless given; with an owner the bar is that widget's layout.
QHBoxLayout* ButtonBar(const QList<QWidget*>& left, const QList<QWidget*>& right,
                       std::optional<QMargins> margins = std::nullopt, QWidget* owner = nullptr);

// A window's one page in a tab widget named PageControl whose tab bar is hidden: the page
// keeps its caption without showing a lone tab.
QTabWidget* SinglePageControl(QWidget* page, const QString& caption, QWidget* parent);

// Puts a dialog in the middle of the screen it is shown on.
void CentreOnScreen(QWidget* form);

// A search box holds no more than the server takes in a fuzzy condition (its LIKE pattern
// is at most 1000 bytes: 240 characters of up to four bytes, doubled escapes included), or
// maxLength characters when that is shorter.
inline constexpr int kMaxSearchTextLength = 240;
void LimitSearchText(QLineEdit* box, int maxLength = 0);

// Gives widget the focus when it can take it: shown and enabled.
void FocusIfShown(QWidget* widget);

// A key press of Return or Enter.
bool IsEnterKey(const QEvent* event);

// Escape in any of form's children (those it has now) clicks button, wherever the focus is:
// a dialog's 取消 or 返回.
void ClickOnEscape(QWidget* form, QPushButton* button);

// Cuts every connection from the form's own objects to the form. A form's data sets die
// with it and their models reset on the way; without this, handlers connected to those
// models would run on a form that is half destroyed.
void DisconnectChildrenFromForm(QObject* form);
