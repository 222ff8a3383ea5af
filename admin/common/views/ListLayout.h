#pragma once

#include <QHash>
#include <QObject>
#include <QStringList>

#include <functional>

class QAbstractItemView;
class QHeaderView;

// Keeps the column widths and order an operator gave a list, per operator, window and list,
// in TravoData/layout-<user>.ini under the user's data folder, and puts them back each time
// the list lays its columns out. Columns are matched by field, so a window whose columns
// changed keeps what still fits; a damaged file is ignored.
class ListLayout : public QObject {
    Q_OBJECT
public:
    using FieldOf = std::function<QString(int column)>;

    // The view's own layout step runs inside a Fit; relayout runs that step. Without one, the
    // widths the list has when first shown are its declared layout.
    static ListLayout* install(QAbstractItemView* view, QHeaderView* header, FieldOf fieldOf,
                               std::function<void()> relayout);
    static ListLayout* of(const QObject* view);
    // Keeps where the operator left window's named splitters, in the same file: put back when
    // the window is first shown, kept when it is hidden.
    static void keepSplitters(QWidget* window);

    // Wraps the view's declared layout: what happens inside is not the operator's doing,
    // and the operator's layout is laid over it at the end.
    class Fit {
    public:
        explicit Fit(const QObject* view);
        ~Fit();
        Fit(const Fit&) = delete;
        Fit& operator=(const Fit&) = delete;

    private:
        ListLayout* m_layout;
    };

    // Forgets the operator's layout and lays the declared one out again.
    void resetToDeclared();
    void save();
    QString settingsKey() const; // window/list, the window also when docked in a tab
    static QString settingsFile();

    ~ListLayout() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    ListLayout(QAbstractItemView* view, QHeaderView* header, FieldOf fieldOf,
               std::function<void()> relayout);
    void load();
    void applyUser();
    void onResized(int logical, int oldSize, int newSize);
    void onMoved();

    QAbstractItemView* m_view;
    QHeaderView* m_header;
    FieldOf m_fieldOf;
    std::function<void()> m_relayout;
    int m_fitting = 0;
    bool m_loaded = false;
    bool m_dirty = false;
    QString m_key;
    QHash<QString, int> m_widths; // field -> pixels
    QStringList m_order; // fields, shown order
    QList<int> m_declaredWidths; // by column, when there is no relayout step
};
