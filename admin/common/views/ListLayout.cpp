/*
 * Stores column widths, column order and splitter positions in one ini file per operator and puts
 * them back when the widget is shown. A ListLayout, owned by its view, loads on the view's first
 * Show, records header changes in memory with m_dirty set, and writes them on Hide or, if still
 * dirty, in its destructor. m_fitting separates program changes from the operator's: while it is
 * above zero the header signals are ignored. Layout steps run inside a Fit, and the end of the
 * outermost one lays the operator's values over the declared ones through applyUser.
 */
#include "admin/common/views/ListLayout.h"

#include "admin/common/forms/ErrorReporting.h"
#include "admin/common/look/DataModule.h"
#include "admin/common/server/RunParam.h"

#include <QAbstractItemView>
#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QHeaderView>
#include <QPointer>
#include <QSettings>
#include <QSplitter>

namespace {

// Stored widths outside 8 to 4000 pixels, both ends allowed, are dropped by load, and those
// columns keep their declared width.
constexpr int kMinWidth = 8;
constexpr int kMaxWidth = 4000;

// Object names, or class names where there is none, become part of the settings key, so renaming
// either one leaves layouts stored under the old name unfound.
QString pathName(const QObject* object)
{
    return object->objectName().isEmpty() ? QString::fromLatin1(object->metaObject()->className())
                                          : object->objectName();
}

QString windowKey(const QWidget* window) { return pathName(window) + QStringLiteral("/splitters"); }

// The window a list belongs to: a window docked in the host's tab is not a top-level widget,
// and keying its lists by the host's frame would make every window share them.
const QWidget* owningWindow(const QWidget* view)
{
    for (const QWidget* widget = view->parentWidget(); widget; widget = widget->parentWidget())
        if (widget->inherits("TFrmBaseForm") || widget->isWindow())
            return widget;
    return view->window();
}

// The operator's id as a file-name part that keeps ids apart: letters, digits, '_' and '-'
// as they are, anything else (Chinese codes too) percent-encoded with '~' for '%'.
QString fileNamePart(const QString& id)
{
    // '.' and '~' are forced into encoded form because '~' replaces '%' afterwards: "a.b" becomes
    // "a~2Eb" and "a~b" becomes "a~7Eb", so a literal '~' cannot be mistaken for an escape.
    QByteArray encoded = id.toUtf8().toPercentEncoding(QByteArray(), QByteArrayLiteral(".~"));
    encoded.replace('%', '~');
    return QString::fromLatin1(encoded);
}

// A file that QSettings cannot read is left alone and said once per run, not once per list.
void noteUnreadable(const QString& file)
{
    static QStringList noted;
    if (noted.contains(file))
        return;
    noted << file;
    ReportNote(QStringLiteral("列宽设置文件 %1 已损坏，已忽略，列表使用默认列宽；"
                              "调整列宽后将重新写入。")
                   .arg(QDir::toNativeSeparators(file)));
}

// Restores a window's splitters on its first Show and writes the moved ones on Hide. It is a child
// of the window, so m_window outlives its use here.
class SplitterKeeper : public QObject {
public:
    explicit SplitterKeeper(QWidget* window) : QObject(window), m_window(window)
    {
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != m_window)
            return false;
        if (event->type() == QEvent::Show && !m_restored)
            restore();
        else if (event->type() == QEvent::Hide && !m_moved.isEmpty())
            save();
        // Returning false lets the window handle its own Show and Hide as usual.
        return false;
    }

private:
    void restore()
    {
        m_restored = true;
        QSettings settings(ListLayout::settingsFile(), QSettings::IniFormat);
        const bool readable = settings.status() == QSettings::NoError;
        if (!readable)
            noteUnreadable(settings.fileName());
        settings.beginGroup(windowKey(m_window));
        // Only splitters that exist at the first Show take part, and unnamed ones are skipped
        // because the object name is their key.
        for (QSplitter* splitter : m_window->findChildren<QSplitter*>()) {
            if (splitter->objectName().isEmpty())
                continue;
            const QByteArray state =
                readable ? settings.value(splitter->objectName()).toByteArray() : QByteArray();
            if (!state.isEmpty())
                splitter->restoreState(state); // a damaged state changes nothing
            // Connected even when nothing could be read, so a later move is still noted. Each
            // splitter is listed once, however often it is dragged.
            connect(splitter, &QSplitter::splitterMoved, this, [this, splitter] {
                if (!m_moved.contains(splitter))
                    m_moved << splitter;
            });
        }
    }
    void save()
    {
        QSettings settings(ListLayout::settingsFile(), QSettings::IniFormat);
        settings.beginGroup(windowKey(m_window));
        for (const QPointer<QSplitter>& splitter : std::as_const(m_moved))
            if (splitter)
                settings.setValue(splitter->objectName(), splitter->saveState());
        m_moved.clear();
    }

    QWidget* m_window;
    bool m_restored = false;
    // Guarded pointers, since a splitter can be deleted between the move and the Hide that saves
    // it.
    QList<QPointer<QSplitter>> m_moved;
};

} // namespace

void ListLayout::keepSplitters(QWidget* window) { new SplitterKeeper(window); }

ListLayout::ListLayout(QAbstractItemView* view, QHeaderView* header, FieldOf fieldOf,
                       std::function<void()> relayout)
    : QObject(view), m_view(view), m_header(header), m_fieldOf(std::move(fieldOf)),
      m_relayout(std::move(relayout))
{
    // ListLayout::of looks the object up by this name among the view's direct children, so the two
    // have to match.
    setObjectName(QStringLiteral("ListLayout"));
    connect(header, &QHeaderView::sectionResized, this, &ListLayout::onResized);
    connect(header, &QHeaderView::sectionMoved, this, &ListLayout::onMoved);
    view->installEventFilter(this);
}

ListLayout::~ListLayout()
{
    if (m_dirty)
        save();
}

ListLayout* ListLayout::install(QAbstractItemView* view, QHeaderView* header, FieldOf fieldOf,
                                std::function<void()> relayout)
{
    return new ListLayout(view, header, std::move(fieldOf), std::move(relayout));
}

ListLayout* ListLayout::of(const QObject* view)
{
    return view ? view->findChild<ListLayout*>(QStringLiteral("ListLayout"),
                                               Qt::FindDirectChildrenOnly)
                : nullptr;
}

ListLayout::Fit::Fit(const QObject* view) : m_layout(of(view))
{
    if (m_layout)
        ++m_layout->m_fitting;
}

ListLayout::Fit::~Fit()
{
    if (!m_layout)
        return;
    // Fits may nest, and only the last to close applies the operator's layout. Before load there
    // is nothing to apply yet; load does it itself.
    if (--m_layout->m_fitting == 0 && m_layout->m_loaded)
        m_layout->applyUser();
}

QString ListLayout::settingsFile()
{
    // The folder and the file name are joined without a separator, so the folder has to end with
    // one; the fallback adds its own.
    const QString folder = Data_Module ? Data_Module->UserDataFolder()
                                       : QCoreApplication::applicationDirPath() + QLatin1Char('/');
    QString user = fileNamePart(RunParam.UserId.isEmpty() ? RunParam.UserCode : RunParam.UserId);
    if (user.isEmpty())
        user = QStringLiteral("default");
    return folder + QStringLiteral("TravoData/layout-") + user + QStringLiteral(".ini");
}

QString ListLayout::settingsKey() const
{
    return pathName(owningWindow(m_view)) + QLatin1Char('/') + pathName(m_view);
}

bool ListLayout::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_view) {
        if (event->type() == QEvent::Show && !m_loaded)
            load();
        else if (event->type() == QEvent::Hide && m_dirty)
            save();
    }
    return QObject::eventFilter(watched, event);
}

void ListLayout::load()
{
    // Set before reading, so that even after the early return for an unreadable file the
    // operator's changes are recorded and load does not run again.
    m_loaded = true;
    m_key = settingsKey();
    // Has to happen before applyUser changes the sizes, because resetToDeclared returns to these
    // widths when there is no relayout step.
    if (!m_relayout)
        for (int logical = 0; logical < m_header->count(); ++logical)
            m_declaredWidths << m_header->sectionSize(logical);
    m_widths.clear();
    m_order.clear();
    QSettings settings(settingsFile(), QSettings::IniFormat);
    if (settings.status() != QSettings::NoError) {
        noteUnreadable(settings.fileName());
        return; // the declared layout
    }
    settings.beginGroup(m_key);
    const QStringList widths = settings.value(QStringLiteral("widths"))
                                   .toString()
                                   .split(QLatin1Char(','), Qt::SkipEmptyParts);
    for (const QString& item : widths) {
        // Splitting at the last colon lets a field contain one: "a:b:90" gives field "a:b" and
        // width 90. An entry with no field or no valid number is ignored.
        const int colon = item.lastIndexOf(QLatin1Char(':'));
        bool ok = false;
        const int width = colon > 0 ? item.mid(colon + 1).toInt(&ok) : 0;
        if (ok && width >= kMinWidth && width <= kMaxWidth)
            m_widths.insert(item.left(colon), width);
    }
    m_order = settings.value(QStringLiteral("order"))
                  .toString()
                  .split(QLatin1Char(','), Qt::SkipEmptyParts);
    applyUser();
}

void ListLayout::save()
{
    // After load the key is already cached, so a save from the destructor does not walk the view's
    // parents.
    if (m_key.isEmpty())
        m_key = settingsKey();
    QSettings settings(settingsFile(), QSettings::IniFormat);
    settings.beginGroup(m_key);
    if (m_widths.isEmpty() && m_order.isEmpty()) {
        // An empty name removes the whole current group, so a reset list leaves no entry behind.
        settings.remove(QString());
    } else {
        QStringList widths;
        for (auto it = m_widths.cbegin(); it != m_widths.cend(); ++it)
            widths << it.key() + QLatin1Char(':') + QString::number(it.value());
        // The hash has no stable order; sorting keeps the stored text the same for the same
        // widths.
        widths.sort();
        settings.setValue(QStringLiteral("widths"), widths.join(QLatin1Char(',')));
        settings.setValue(QStringLiteral("order"), m_order.join(QLatin1Char(',')));
    }
    settings.endGroup();
    settings.sync();
    m_dirty = false;
}

// Moves the stored fields to the front one by one, then sets widths. With columns A, B, C and the
// stored order C, A, column C moves from 2 to 0, A is already at 1, and B ends last. A stored
// field that no column has takes up no position.
void ListLayout::applyUser()
{
    if (m_widths.isEmpty() && m_order.isEmpty())
        return;
    // moveSection and resizeSection emit the signals onMoved and onResized listen to; the counter
    // keeps these changes from being recorded as the operator's.
    ++m_fitting;
    const int count = m_header->count();
    int position = 0;
    for (const QString& field : std::as_const(m_order)) {
        for (int logical = 0; logical < count; ++logical) {
            if (m_fieldOf(logical) != field)
                continue;
            const int from = m_header->visualIndex(logical);
            if (from != position)
                m_header->moveSection(from, position);
            ++position;
            break;
        }
    }
    for (int logical = 0; logical < count; ++logical) {
        const auto it = m_widths.constFind(m_fieldOf(logical));
        if (it != m_widths.cend() && !m_header->isSectionHidden(logical))
            m_header->resizeSection(logical, it.value());
    }
    --m_fitting;
}

void ListLayout::onResized(int logical, int, int newSize)
{
    // Hiding a column reports size 0, which must not replace its stored width.
    if (m_fitting || !m_loaded || newSize <= 0)
        return;
    // the stretched last column follows the view's width, not the operator
    if (m_header->stretchLastSection()) {
        // Finds the last visible position: with five columns and the one at position 4 hidden, the
        // stretched one is at 3.
        int last = m_header->count() - 1;
        while (last > 0 && m_header->isSectionHidden(m_header->logicalIndex(last)))
            --last;
        if (m_header->visualIndex(logical) == last)
            return;
    }
    const QString field = m_fieldOf(logical);
    if (field.isEmpty())
        return;
    m_widths.insert(field, newSize);
    m_dirty = true;
}

void ListLayout::onMoved()
{
    if (m_fitting || !m_loaded)
        return;
    // The whole order is rebuilt from the header, as one move shifts the columns in between too.
    m_order.clear();
    for (int visual = 0; visual < m_header->count(); ++visual)
        m_order << m_fieldOf(m_header->logicalIndex(visual));
    m_dirty = true;
}

void ListLayout::resetToDeclared()
{
    m_widths.clear();
    m_order.clear();
    m_dirty = true;
    // Saving while both containers are empty erases the stored group at once, without waiting for
    // Hide.
    save();
    ++m_fitting;
    // Going up by logical index never disturbs columns already placed: from C, A, B, A moves to 0
    // giving A, C, B, then B moves to 1 giving A, B, C.
    for (int logical = 0; logical < m_header->count(); ++logical) {
        const int from = m_header->visualIndex(logical);
        if (from != logical)
            m_header->moveSection(from, logical);
    }
    for (int logical = 0; logical < m_declaredWidths.size() && logical < m_header->count();
         ++logical)
        if (m_declaredWidths[logical] > 0)
            m_header->resizeSection(logical, m_declaredWidths[logical]);
    --m_fitting;
    // The Fit around this step finds no operator values left, so the declared layout stands.
    if (m_relayout)
        m_relayout();
}
