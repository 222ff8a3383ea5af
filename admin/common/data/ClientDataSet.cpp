/*
 * Keeps typed rows in memory with a cursor, one-row editing, a filter, master-detail links and
 * change signals. Rows live in m_rows; m_visible lists the storage indexes that pass filter and
 * link, and m_cursor indexes m_visible, so reading the current row takes two steps. Navigation,
 * locate and filter changes first post an open edit, which may itself remove the row from view.
 * Cursor moves run through setCursor and wholesale changes through computeVisible, after which
 * signals go out and the details follow. While controls are disabled, signals collapse into
 * pending flags.
 */
#include "admin/common/data/ClientDataSet.h"

#include "admin/common/data/DataSetFile.h"
#include "admin/common/data/FieldValue.h"
#include "admin/common/data/FilterExpression.h"

#include <QSet>

// The text is kept as UTF-8 in the runtime_error, and message() decodes it the same way.
DataSetError::DataSetError(const QString& message) : std::runtime_error(message.toStdString()) { }

QString DataSetError::message() const { return QString::fromUtf8(what()); }

namespace {

bool isNullValue(const QVariant& v) { return !v.isValid() || v.isNull(); }

} // namespace

ClientDataSet::ClientDataSet(QObject* parent) : QObject(parent) { }

ClientDataSet::~ClientDataSet()
{
    // Both directions of the link are undone: the master forgets this data set, and the details
    // lose their pointer to it before it dangles.
    detachMaster();
    const auto details = m_details;
    m_details.clear();
    for (const QPointer<ClientDataSet>& detail : details) {
        if (detail) {
            // Cleared before the rebuild, because passesLink accepts any row once there is no
            // master; the detail then shows its rows unlinked, still on its current one.
            detail->m_master = nullptr;
            detail->rebuildVisible(detail->bookmark());
        }
    }
}

// ---- structure ------------------------------------------------------------------------------

void ClientDataSet::createDataSet(const QList<FieldDef>& fields) { openWith(fields, {}); }

void ClientDataSet::loadRows(const QList<FieldDef>& fields, QList<QVariantList> rows)
{
    openWith(fields, makeRows(fields, std::move(rows)));
}

// Brings loose values to the field types and throws on a row of the wrong length, naming it
// counted from 1. The ids stay 0 until openWith hands them out. Callers run this before openWith,
// so a bad row leaves the present contents alone.
QList<ClientDataSet::Row> ClientDataSet::makeRows(const QList<FieldDef>& fields,
                                                  QList<QVariantList> values)
{
    QList<Row> rows;
    rows.reserve(values.size());
    for (qsizetype r = 0; r < values.size(); ++r) {
        QVariantList& row = values[r];
        if (row.size() != fields.size())
            throw DataSetError(QStringLiteral("第 %1 行有 %2 个值，应有 %3 个")
                                   .arg(r + 1)
                                   .arg(row.size())
                                   .arg(fields.size()));
        for (qsizetype i = 0; i < row.size(); ++i) {
            // A text that is already a QString needs no conversion, which spares a coerce call for
            // what may be many cells.
            const bool keep =
                fields[i].type == FieldType::String && row[i].typeId() == QMetaType::QString;
            if (!keep)
                row[i] = FieldValue::coerce(fields[i], row[i]);
        }
        rows.push_back(Row{0, std::move(row)});
    }
    return rows;
}

// Replaces structure and rows in one go. The checks come before the first change, so a refused
// field list leaves the data set as it was.
void ClientDataSet::openWith(const QList<FieldDef>& fields, QList<Row> rows)
{
    if (fields.isEmpty())
        throw DataSetError(QStringLiteral("数据集没有字段"));
    QHash<QString, int> index;
    for (int i = 0; i < fields.size(); ++i) {
        // Names are compared trimmed and in upper case, so "Code" and " CODE" count as duplicates;
        // fieldIndex normalizes in the same way.
        const QString key = fields[i].name.trimmed().toUpper();
        if (key.isEmpty())
            throw DataSetError(QStringLiteral("第 %1 个字段没有名称").arg(i + 1));
        if (index.contains(key))
            throw DataSetError(QStringLiteral("字段 %1 重复").arg(fields[i].name));
        index.insert(key, i);
    }
    // Ids go on counting across reloads, so a bookmark taken from earlier contents does not match
    // a new row.
    for (Row& row : rows)
        row.id = m_nextId++;
    ++m_revision;
    m_fields = fields;
    m_fieldIndex = std::move(index);
    m_rows = std::move(rows);
    m_active = true;
    m_original.clear();
    m_bof = true;
    setState(State::Browse);
    // The link indexes depend on the new field index, and computeVisible tests rows against the
    // link values, so this has to come between the two.
    refreshLinkValues();
    computeVisible(0);
    notifyStructure();
    notifyCurrent();
    syncDetails();
}

// Drops an open edit without posting it. Details are told last; they find an inactive master and
// show no rows. Closing again sends no structure signal.
void ClientDataSet::close()
{
    const bool wasActive = m_active;
    ++m_revision;
    m_fields.clear();
    m_fieldIndex.clear();
    m_rows.clear();
    m_visible.clear();
    m_cursor = -1;
    m_bof = m_eof = true;
    m_active = false;
    m_original.clear();
    setState(State::Inactive);
    if (wasActive) {
        notifyStructure();
        syncDetails();
    }
}

void ClientDataSet::emptyDataSet()
{
    requireActive();
    // An open edit is discarded, not posted. The state has to return to Browse because post and
    // cancel index m_visible with m_cursor, which is -1 once the rows are gone.
    if (m_state != State::Browse) {
        m_original.clear();
        setState(State::Browse);
    }
    m_rows.clear();
    ++m_revision;
    rebuildVisible(0);
}

// Grows when rows, their values or the filter change, but not when the cursor moves or the master
// does. A result of matchingRows therefore holds while this number stays the same.
quint64 ClientDataSet::revision() const { return m_revision; }

bool ClientDataSet::active() const { return m_active; }
const QList<FieldDef>& ClientDataSet::fields() const { return m_fields; }

int ClientDataSet::fieldIndex(const QString& name) const
{
    return m_fieldIndex.value(name.trimmed().toUpper(), -1);
}

bool ClientDataSet::hasField(const QString& name) const { return fieldIndex(name) >= 0; }

void ClientDataSet::requireActive() const
{
    if (!m_active)
        throw DataSetError(QStringLiteral("数据集没有打开"));
}

int ClientDataSet::requireField(const QString& name) const
{
    const int index = fieldIndex(name);
    if (index < 0)
        throw DataSetError(QStringLiteral("字段 %1 不存在").arg(name));
    return index;
}

// ---- navigation -----------------------------------------------------------------------------

int ClientDataSet::recordCount() const { return int(m_visible.size()); }
bool ClientDataSet::isEmpty() const { return m_visible.isEmpty(); }
int ClientDataSet::recNo() const { return m_cursor + 1; }

// Counts from 1 and clamps: with 5 rows, 0 goes to the first and 9 to the last. The count is read
// after the implicit post, which may have removed a row.
void ClientDataSet::setRecNo(int recNo)
{
    requireActive();
    checkBrowseMode();
    if (m_visible.isEmpty())
        return;
    setCursor(qBound(1, recNo, recordCount()) - 1);
    m_bof = m_eof = false;
}

void ClientDataSet::first()
{
    requireActive();
    checkBrowseMode();
    if (!m_visible.isEmpty())
        setCursor(0);
    m_bof = true;
    m_eof = m_visible.isEmpty();
}

void ClientDataSet::last()
{
    requireActive();
    checkBrowseMode();
    if (!m_visible.isEmpty())
        setCursor(recordCount() - 1);
    m_eof = true;
    m_bof = m_visible.isEmpty();
}

// On the last row the cursor stays and just m_eof is set. With 3 rows, a loop from first() until
// eof() sees indexes 0, 1 and 2, and the third next() ends it.
void ClientDataSet::next()
{
    requireActive();
    checkBrowseMode();
    if (m_cursor + 1 < recordCount()) {
        setCursor(m_cursor + 1);
        m_bof = m_eof = false;
    } else {
        m_eof = true;
    }
}

void ClientDataSet::prior()
{
    requireActive();
    checkBrowseMode();
    if (m_cursor > 0) {
        setCursor(m_cursor - 1);
        m_bof = m_eof = false;
    } else {
        m_bof = true;
    }
}

bool ClientDataSet::eof() const { return m_eof || m_visible.isEmpty(); }
bool ClientDataSet::bof() const { return m_bof || m_visible.isEmpty(); }

// Moves the cursor and tells listeners and details, but leaves m_bof and m_eof to the caller. An
// empty view gives -1.
void ClientDataSet::setCursor(int row)
{
    m_cursor = m_visible.isEmpty() ? -1 : qBound(0, row, recordCount() - 1);
    const Bookmark now = bookmark();
    // Compares row ids, not indexes: after an insert or a removal the same index can hold another
    // row. Staying on the same row sends nothing.
    if (now != m_lastCurrent) {
        m_lastCurrent = now;
        notifyCurrent();
        syncDetails();
    }
}

// ---- values ---------------------------------------------------------------------------------

QVariant ClientDataSet::value(const QString& field) const
{
    // Looked up before the cursor test, so a wrong field name throws even when there is no current
    // row, which otherwise reads as null.
    const int index = requireField(field);
    if (m_cursor < 0)
        return {};
    return m_rows[m_visible[m_cursor]].values[index];
}

QString ClientDataSet::asString(const QString& field) const
{
    return FieldValue::toText(value(field));
}

bool ClientDataSet::isNull(const QString& field) const { return isNullValue(value(field)); }

void ClientDataSet::setValue(const QString& field, const QVariant& value)
{
    requireActive();
    const int index = requireField(field);
    // Converted before edit() is called, so a value the field cannot hold throws without opening
    // an edit.
    const QVariant stored = FieldValue::coerce(m_fields[index], value);
    if (m_state == State::Browse)
        edit();
    // With no visible row, edit() has appended one by now, so m_cursor is valid. Filter and link
    // are not tested again until post.
    m_rows[m_visible[m_cursor]].values[index] = stored;
    ++m_revision;
    notifyRowChanged(m_cursor);
}

// Takes a visible row, not a storage index, and answers null outside the ranges instead of
// throwing.
QVariant ClientDataSet::valueAt(int row, int fieldIndex) const
{
    if (row < 0 || row >= m_visible.size() || fieldIndex < 0 || fieldIndex >= m_fields.size())
        return {};
    return m_rows[m_visible[row]].values[fieldIndex];
}

// ---- editing --------------------------------------------------------------------------------

ClientDataSet::State ClientDataSet::state() const { return m_state; }

void ClientDataSet::setState(State state)
{
    if (m_state == state)
        return;
    m_state = state;
    emit stateChanged(state);
}

// The implicit post: methods that leave the current row or change what is visible call this first,
// so pending changes are kept, not lost.
void ClientDataSet::checkBrowseMode()
{
    if (m_state == State::Edit || m_state == State::Insert)
        post();
}

void ClientDataSet::edit()
{
    requireActive();
    if (m_state == State::Edit || m_state == State::Insert)
        return;
    if (m_visible.isEmpty()) { // as the classic data sets do: editing nothing appends
        append();
        return;
    }
    // A copy of the current row alone is enough, since one row at most is being edited. cancel
    // restores it and packet saves it in place of the unposted values.
    m_original = m_rows[m_visible[m_cursor]].values;
    setState(State::Edit);
}

void ClientDataSet::append()
{
    requireActive();
    checkBrowseMode();
    // Taken after the implicit post, which may have moved the cursor; cancel returns to this row.
    m_beforeInsert = bookmark();
    addRow(int(m_rows.size()), recordCount());
}

// Puts the new row before the current one in storage and in view. Without a current row it goes to
// the end of storage, as the first visible row.
void ClientDataSet::insert()
{
    requireActive();
    checkBrowseMode();
    m_beforeInsert = bookmark();
    if (m_cursor < 0)
        addRow(int(m_rows.size()), 0);
    else
        addRow(m_visible[m_cursor], m_cursor);
}

// Adds an empty row and makes it current in state Insert. It is shown whatever the filter says,
// until post tests it.
void ClientDataSet::addRow(int storageIndex, int visibleIndex)
{
    Row row{m_nextId++, QVariantList(m_fields.size())};
    // A new detail row takes over the master's key values, so it belongs to the current master row
    // and passes the link test in post.
    if (m_linkOpen)
        for (int i = 0; i < m_linkIndexes.size(); ++i)
            if (m_linkIndexes[i] >= 0)
                row.values[m_linkIndexes[i]] =
                    FieldValue::coerce(m_fields[m_linkIndexes[i]], m_linkValues[i]);
    // Sent before the lists change and matched by notifyInserted afterwards, the pairing that Qt
    // item models require.
    notifyAboutToInsert(visibleIndex);
    ++m_revision;
    m_rows.insert(storageIndex, row);
    // Storage indexes at or behind the new row move up by one. With m_visible 0, 2, 5 and an
    // insert at storage 2, visible 1, the list becomes 0, 3, 6 and then 0, 2, 3, 6.
    for (int& s : m_visible)
        if (s >= storageIndex)
            ++s;
    m_visible.insert(visibleIndex, storageIndex);
    m_bof = m_eof = false;
    m_state = State::Insert; // before the signals, so listeners see the new state
    m_cursor = visibleIndex; // and the new row as the current one, as its state says
    notifyInserted(visibleIndex);
    setCursor(m_cursor);
    emit stateChanged(m_state);
}

// Makes the values final and tests the row again. One that no longer passes filter or link leaves
// the view but stays in storage, hence the false. Does nothing outside Edit and Insert.
void ClientDataSet::post()
{
    if (m_state != State::Edit && m_state != State::Insert)
        return;
    m_original.clear();
    setState(State::Browse);
    const Row& row = m_rows[m_visible[m_cursor]];
    if (!passesFilter(row) || !passesLink(row)) {
        removeVisibleRow(m_cursor, false);
        return;
    }
    // Changing a key in place leaves the bookmark as it was, so setCursor would not notice; the
    // details are told here.
    syncDetails(); // the link values may have changed
}

// An edit gets its saved values back; an inserted row is removed from storage as well.
void ClientDataSet::cancel()
{
    if (m_state == State::Edit) {
        m_rows[m_visible[m_cursor]].values = m_original;
        ++m_revision;
        m_original.clear();
        setState(State::Browse);
        notifyRowChanged(m_cursor);
    } else if (m_state == State::Insert) {
        // The state changes before the removal, so a listener that navigates meanwhile does not
        // post the row being cancelled.
        setState(State::Browse);
        const Bookmark back = m_beforeInsert;
        removeVisibleRow(m_cursor, true);
        // After an append from index 1 of 5 rows, the removal leaves the cursor on index 4, and
        // this takes it back to 1.
        if (const int row = visibleIndexOf(back); row >= 0)
            setCursor(row);
    }
}

// During an insert this just withdraws the new row and deletes no other. An open edit is cancelled
// first, so that no saved original outlives its row.
void ClientDataSet::deleteCurrent()
{
    requireActive();
    if (m_state == State::Insert) {
        cancel();
        return;
    }
    if (m_state == State::Edit)
        cancel();
    if (m_visible.isEmpty())
        throw DataSetError(QStringLiteral("数据集为空，无法删除"));
    removeVisibleRow(m_cursor, true);
}

// Takes a row out of view and, with dropStorage, out of storage. The cursor keeps its index and so
// lands on the following row, or on the new last one.
void ClientDataSet::removeVisibleRow(int row, bool dropStorage)
{
    const int storage = m_visible[row];
    notifyAboutToRemove(row);
    m_visible.removeAt(row);
    if (dropStorage) {
        ++m_revision;
        m_rows.removeAt(storage);
        // Closes the gap in the storage indexes: dropping storage row 2 from 0, 2, 3, 6 leaves 0,
        // 3, 6, which becomes 0, 2, 5.
        for (int& s : m_visible)
            if (s > storage)
                --s;
    }
    m_bof = m_eof = m_visible.isEmpty();
    // The cursor is on a row that exists before anyone hears of the removal: a listener
    // (a view moving its own current row, an enable rule) reads the current row at once.
    m_cursor = m_visible.isEmpty() ? -1 : qMin(row, recordCount() - 1);
    m_lastCurrent = -1; // the row under the cursor changed even when the index did not
    notifyRemoved(row);
    setCursor(m_cursor); // unless a listener moved it already
}

// ---- bookmarks, locate ----------------------------------------------------------------------

ClientDataSet::Bookmark ClientDataSet::bookmark() const { return bookmarkAt(m_cursor); }

// 0 stands for no row, and visibleIndexOf rejects it.
ClientDataSet::Bookmark ClientDataSet::bookmarkAt(int row) const
{
    if (row < 0 || row >= m_visible.size())
        return 0;
    return m_rows[m_visible[row]].id;
}

// Searches the whole storage, hidden rows included. valueOf can therefore read a row that
// bookmarkValid, which looks at visible rows, calls invalid.
int ClientDataSet::storageIndexOf(Bookmark b) const
{
    for (int i = 0; i < m_rows.size(); ++i)
        if (m_rows[i].id == b)
            return i;
    return -1;
}

int ClientDataSet::visibleIndexOf(Bookmark b) const
{
    if (b <= 0)
        return -1;
    for (int i = 0; i < m_visible.size(); ++i)
        if (m_rows[m_visible[i]].id == b)
            return i;
    return -1;
}

bool ClientDataSet::gotoBookmark(Bookmark b)
{
    if (!m_active)
        return false;
    // Posted before the lookup, because a post can take rows out of view and shift the indexes.
    checkBrowseMode();
    const int row = visibleIndexOf(b);
    if (row < 0)
        return false;
    setCursor(row);
    m_bof = m_eof = false;
    return true;
}

bool ClientDataSet::bookmarkValid(Bookmark b) const { return visibleIndexOf(b) >= 0; }

QVariant ClientDataSet::valueOf(Bookmark b, int fieldIndex) const
{
    const int storage = storageIndexOf(b);
    if (storage < 0 || fieldIndex < 0 || fieldIndex >= m_fields.size())
        return {};
    return m_rows[storage].values[fieldIndex];
}

namespace {

// Converts the wanted value to the field's type first, so the text "12" finds the integer 12. A
// value that cannot be converted is no match, not an error. Null matches null and nothing else.
bool keyMatches(const FieldDef& field, const QVariant& stored, const QVariant& wanted,
                bool caseInsensitive, bool partialKey)
{
    QVariant key;
    try {
        key = FieldValue::coerce(field, wanted);
    } catch (const DataSetError&) {
        return false;
    }
    if (isNullValue(key) || isNullValue(stored))
        return isNullValue(key) && isNullValue(stored);
    if (field.type != FieldType::String && !partialKey)
        return stored == key;
    const Qt::CaseSensitivity cs = caseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive;
    const QString text = FieldValue::toText(stored);
    const QString wantedText = FieldValue::toText(key);
    // A partial key compares text even for numbers: 12 finds 123, since "123" starts with "12".
    return partialKey ? text.startsWith(wantedText, cs) : text.compare(wantedText, cs) == 0;
}

} // namespace

// Goes to the first visible row that matches on the listed fields, separated by semicolons.
// Without a match the cursor stays, though an open edit has been posted. Bad arguments throw
// before that post.
bool ClientDataSet::locate(const QString& fields, const QVariantList& values, bool caseInsensitive,
                           bool partialKey)
{
    requireActive();
    const QStringList names = splitFieldList(fields);
    if (names.isEmpty() || names.size() != values.size())
        throw DataSetError(QStringLiteral("查找的字段“%1”与值的个数不符").arg(fields));
    QList<int> indexes;
    for (const QString& name : names)
        indexes << requireField(name);
    checkBrowseMode();
    for (int row = 0; row < recordCount(); ++row) {
        const Row& r = m_rows[m_visible[row]];
        bool all = true;
        for (int k = 0; k < indexes.size() && all; ++k)
            all = keyMatches(m_fields[indexes[k]], r.values[indexes[k]], values[k], caseInsensitive,
                             partialKey);
        if (all) {
            setCursor(row);
            m_bof = m_eof = false;
            return true;
        }
    }
    return false;
}

// Looks through storage with the filter but without the link, so it also finds rows that belong to
// a master row other than the current one. An empty field list matches nothing.
QList<ClientDataSet::Bookmark> ClientDataSet::matchingRows(const QList<int>& fieldIndexes,
                                                           const QVariantList& values) const
{
    QList<Bookmark> out;
    for (const Row& row : m_rows) {
        bool all = !fieldIndexes.isEmpty() && fieldIndexes.size() == values.size();
        for (int k = 0; k < fieldIndexes.size() && all; ++k) {
            const int f = fieldIndexes[k];
            all = f >= 0 && f < row.values.size() && FieldValue::sameKey(row.values[f], values[k]);
        }
        if (all && passesFilter(row))
            out << row.id;
    }
    return out;
}

// ---- filter ---------------------------------------------------------------------------------

void ClientDataSet::validateFilterFields(const FilterExpression& filter) const
{
    if (!m_active)
        return;
    for (const QString& name : filter.fieldNames())
        requireField(name);
}

void ClientDataSet::setFilter(const QString& expression)
{
    // Parsing and field checks come first, so a faulty expression throws and the old filter stays
    // in force. While filtering is off the names are not checked; setFiltered does that when it is
    // turned on.
    auto parsed = std::make_shared<FilterExpression>(FilterExpression::parse(expression));
    if (m_filtered)
        validateFilterFields(*parsed);
    m_filterText = expression;
    m_filter = std::move(parsed);
    ++m_revision;
    if (m_active && m_filtered) {
        checkBrowseMode();
        rebuildVisible(bookmark());
    }
}

QString ClientDataSet::filter() const { return m_filterText; }

void ClientDataSet::setFiltered(bool on)
{
    if (m_filtered == on)
        return;
    if (on && m_filter)
        validateFilterFields(*m_filter);
    // Posted while m_filtered still has its old value, so the edited row is judged by the setting
    // it was edited under.
    if (m_active)
        checkBrowseMode();
    m_filtered = on;
    ++m_revision;
    if (m_active)
        rebuildVisible(bookmark());
}

bool ClientDataSet::filtered() const { return m_filtered; }

bool ClientDataSet::passesFilter(const Row& row) const
{
    if (!m_filtered || !m_filter || m_filter->isEmpty())
        return true;
    return m_filter->accepts([&](const QString& name) {
        const int index = fieldIndex(name);
        // Reopening with other fields does not check the filter again, so a name it uses may be
        // missing; that reads as null.
        return index < 0 ? QVariant() : row.values[index];
    });
}

// Without a master any row passes; with a master that is closed or empty none does. A null master
// key also matches no row, because sameKey wants both sides non-null.
bool ClientDataSet::passesLink(const Row& row) const
{
    if (!m_master)
        return true;
    if (!m_linkOpen)
        return false;
    for (int i = 0; i < m_linkIndexes.size(); ++i) {
        const int f = m_linkIndexes[i];
        if (f < 0 || !FieldValue::sameKey(row.values[f], m_linkValues[i]))
            return false;
    }
    return true;
}

void ClientDataSet::rebuildVisible(Bookmark keep)
{
    computeVisible(keep);
    notifyReset();
    notifyCurrent();
    syncDetails();
}

// Rebuilds the visible list without sending signals, so openWith can announce a new structure
// where rebuildVisible announces a reset. If the row to keep is hidden, or keep is 0, the cursor
// goes to the first row and m_bof is set.
void ClientDataSet::computeVisible(Bookmark keep)
{
    m_visible.clear();
    for (int i = 0; i < m_rows.size(); ++i)
        if (passesFilter(m_rows[i]) && passesLink(m_rows[i]))
            m_visible << i;
    const int row = visibleIndexOf(keep);
    m_cursor = m_visible.isEmpty() ? -1 : qMax(row, 0);
    m_bof = row < 0;
    m_eof = m_visible.isEmpty();
    // Recorded here because the callers announce the current row themselves; otherwise the next
    // setCursor on this row would announce it again.
    m_lastCurrent = bookmark();
}

// ---- controls -------------------------------------------------------------------------------

void ClientDataSet::disableControls() { ++m_controlsDisabled; }

// Calls nest, and the outermost one sends what is pending; a call without a matching
// disableControls is ignored.
void ClientDataSet::enableControls()
{
    if (m_controlsDisabled == 0 || --m_controlsDisabled > 0)
        return;
    // The flags are cleared before the signals, so a listener that disables and enables controls
    // in turn does not send them twice.
    const bool structure = std::exchange(m_pendingStructure, false);
    const bool reset = std::exchange(m_pendingReset, false);
    const bool current = std::exchange(m_pendingCurrent, false);
    // A new structure covers a reset, so one of the two is sent. The current row follows in either
    // case, because views lose theirs on a reset.
    if (structure)
        emit structureChanged();
    else if (reset)
        emit dataReset();
    if (structure || reset || current)
        emit currentChanged(m_cursor);
}

bool ClientDataSet::controlsDisabled() const { return m_controlsDisabled > 0; }

ClientDataSet::ControlsGuard::ControlsGuard(ClientDataSet& ds) : m_ds(ds)
{
    m_ds.disableControls();
}

ClientDataSet::ControlsGuard::~ControlsGuard() { m_ds.enableControls(); }

void ClientDataSet::notifyStructure()
{
    if (controlsDisabled())
        m_pendingStructure = true;
    else
        emit structureChanged();
}

void ClientDataSet::notifyReset()
{
    if (controlsDisabled())
        m_pendingReset = true;
    else
        emit dataReset();
}

// With controls disabled, a change to one row is remembered as a full reset, since the row numbers
// may no longer hold when controls return.
void ClientDataSet::notifyRowChanged(int row)
{
    if (controlsDisabled())
        m_pendingReset = true;
    else
        emit rowChanged(row);
}

// Nothing is noted while controls are disabled: the notifyInserted that follows requests a reset,
// which needs no announcement beforehand.
void ClientDataSet::notifyAboutToInsert(int row)
{
    if (!controlsDisabled())
        emit rowsAboutToBeInserted(row, row);
}

void ClientDataSet::notifyAboutToRemove(int row)
{
    if (!controlsDisabled())
        emit rowsAboutToBeRemoved(row, row);
}

void ClientDataSet::notifyInserted(int row)
{
    if (controlsDisabled())
        m_pendingReset = true;
    else
        emit rowsInserted(row, row);
}

void ClientDataSet::notifyRemoved(int row)
{
    if (controlsDisabled())
        m_pendingReset = true;
    else
        emit rowsRemoved(row, row);
}

void ClientDataSet::notifyCurrent()
{
    if (controlsDisabled())
        m_pendingCurrent = true;
    else
        emit currentChanged(m_cursor);
}

// ---- persistence and copies -----------------------------------------------------------------

DataPacket ClientDataSet::packet() const
{
    DataPacket p;
    p.fields = m_fields;
    p.rows.reserve(m_rows.size());
    // Storage indexes of the unposted row; -1 matches no row in the loop. Saves and copies thus
    // contain posted values, including those of rows that filter or link hide, and leave the open
    // edit as it is.
    const int editing = m_state == State::Edit ? m_visible[m_cursor] : -1;
    const int inserting = m_state == State::Insert ? m_visible[m_cursor] : -1;
    for (int i = 0; i < m_rows.size(); ++i) {
        if (i == inserting)
            continue; // not posted yet
        p.rows << (i == editing ? m_original : m_rows[i].values);
    }
    return p;
}

void ClientDataSet::saveToFile(const QString& path) const
{
    requireActive();
    DataSetFile::write(path, packet());
}

void ClientDataSet::loadFromFile(const QString& path)
{
    DataPacket p = DataSetFile::read(path);
    // Read and converted before openWith, so a bad file leaves the present contents in place.
    QList<Row> rows = makeRows(p.fields, std::move(p.rows));
    openWith(p.fields, std::move(rows));
}

// Copies fields and posted rows; filter and master remain this data set's own. The rows get new
// ids, so the source's bookmarks do not apply here. An inactive source closes this data set.
void ClientDataSet::copyFrom(const ClientDataSet& source)
{
    if (&source == this)
        return;
    if (!source.m_active) {
        close();
        return;
    }
    DataPacket p = source.packet();
    QList<Row> rows;
    rows.reserve(p.rows.size());
    // Taken over without coerce, since the source already stores typed values.
    for (QVariantList& values : p.rows)
        rows.push_back(Row{0, std::move(values)});
    openWith(p.fields, std::move(rows));
}

// ---- master-detail --------------------------------------------------------------------------

QStringList ClientDataSet::splitFieldList(const QString& text)
{
    QStringList out;
    for (const QString& part : text.split(';', Qt::SkipEmptyParts))
        if (!part.trimmed().isEmpty())
            out << part.trimmed();
    return out;
}

// Links this data set to a master by pairs of fields, or unlinks it when master is null. The
// checks run first, so a refused call leaves the old link standing.
void ClientDataSet::setMasterSource(ClientDataSet* master, const QString& masterFields,
                                    const QString& detailFields)
{
    const QStringList masterList = splitFieldList(masterFields);
    const QStringList detailList = splitFieldList(detailFields);
    if (master && (masterList.isEmpty() || masterList.size() != detailList.size()))
        throw DataSetError(
            QStringLiteral("主从字段“%1”与“%2”个数不符").arg(masterFields, detailFields));
    // Walks up the chain of masters. A loop would make syncDetails call itself without end, and
    // since links that close one are refused here, the walk itself ends.
    for (ClientDataSet* m = master; m; m = m->m_master)
        if (m == this)
            throw DataSetError(QStringLiteral("数据集不能做自己的主表"));
    // Posted before detachMaster, so a pending row is still tested against the old link.
    if (m_active)
        checkBrowseMode();
    detachMaster();
    m_master = master;
    m_masterFields = master ? masterList : QStringList();
    m_detailFields = master ? detailList : QStringList();
    if (master)
        master->m_details << this;
    followMaster();
}

ClientDataSet* ClientDataSet::masterSource() const { return m_master; }
QStringList ClientDataSet::detailFields() const { return m_detailFields; }
QStringList ClientDataSet::masterFields() const { return m_masterFields; }

// Cuts the link on both sides but does not rebuild the visible rows; that is left to the caller.
void ClientDataSet::detachMaster()
{
    if (m_master)
        m_master->m_details.removeAll(QPointer<ClientDataSet>(this));
    m_master = nullptr;
}

// Copies the key values of the master's current row, so that passesLink and addRow need not ask
// the master for each row.
void ClientDataSet::refreshLinkValues()
{
    m_linkIndexes.clear();
    m_linkValues.clear();
    m_linkOpen = m_master && m_master->active() && !m_master->isEmpty();
    if (!m_master)
        return;
    for (int i = 0; i < m_detailFields.size(); ++i) {
        // A missing field is stored as -1 and not skipped, which keeps indexes and values in step.
        m_linkIndexes << fieldIndex(m_detailFields[i]);
        const int masterIndex = m_master->fieldIndex(m_masterFields[i]);
        m_linkValues << (m_linkOpen && masterIndex >= 0
                             ? m_master->valueAt(m_master->m_cursor, masterIndex)
                             : QVariant());
    }
}

void ClientDataSet::followMaster()
{
    if (!m_active)
        return;
    // Posted while the link values still belong to the former master row, so a pending detail row
    // is tested against the master it was entered under.
    checkBrowseMode();
    refreshLinkValues();
    rebuildVisible(0); // a detail starts at its first row whenever the master moves
}

// Passes a move on to the details, whose rebuild calls this again for their own. Disabled controls
// do not hold it back: they delay signals, not the link.
void ClientDataSet::syncDetails()
{
    // Walks a copy, since listeners may link or unlink details meanwhile; the QPointer turns null
    // for a detail that has been destroyed.
    const auto details = m_details;
    for (const QPointer<ClientDataSet>& detail : details)
        if (detail)
            detail->followMaster();
}
