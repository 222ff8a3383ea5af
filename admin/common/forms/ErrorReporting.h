#pragma once

#include <QString>

#include <functional>
#include <type_traits>
#include <utility>

// Errors that no handler caught go to one place: the host application's
// showLibraryError(QString) slot when it has one, otherwise an error box titled "错误".
void ReportUnhandledError(const QString& message);

// Something the operator should know that stopped nothing (a damaged local file that was
// ignored): the host application's showLibraryNote(QString) slot when it has one (its
// message pane), otherwise the log. Never a box: the work went on.
void ReportNote(const QString& message);

// Runs action; any exception it raises is reported through ReportUnhandledError and
// swallowed. Returns false when the action failed.
bool RunGuarded(const std::function<void()>& action);

// Wraps a handler so that nothing it throws reaches Qt's event loop:
//
//     connect(BtnSave, &QPushButton::clicked, this, Guarded([this] { BtnSaveClick(); }));
//     connect(PageGuide1, &TPageGuide::OnChangePage, this,
//             Guarded([this](int page, int size) { PageGuide1ChangePage(page, size); }));
//
// The wrapped callable receives the signal's arguments when it can take them, else none.
template <class F> auto Guarded(F f)
{
    return [f = std::move(f)](auto&&... args) mutable {
        RunGuarded([&] {
            if constexpr (std::is_invocable_v<F&, decltype(args)...>)
                std::invoke(f, std::forward<decltype(args)>(args)...);
            else
                std::invoke(f);
        });
    };
}
