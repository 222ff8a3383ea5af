/*
 * Tracks whether a data set is open, which fields it has and how many times its controls have been
 * disabled. createDataSet and loadRows open it in the Browse state, close empties it and makes it
 * Inactive, and field lookups use the current field list. Disabling is counted, so ControlsGuard
 * scopes can be nested.
 */
#include "admin/common/ClientDataSet.h"

// The text is kept as UTF-8 bytes, which is why message() and code that reads what() decode it
// with fromUtf8.
DataSetError::DataSetError(const QString& message) : std::runtime_error(message.toStdString()) {}
QString DataSetError::message() const { return QString::fromUtf8(what()); }

ClientDataSet::ClientDataSet(QObject* parent) : QObject(parent) {}
ClientDataSet::~ClientDataSet() = default;
void ClientDataSet::createDataSet(const QList<FieldDef>& fields) { m_fields = fields; m_active = true; m_state = State::Browse; }
void ClientDataSet::loadRows(const QList<FieldDef>& fields, QList<QVariantList>) { createDataSet(fields); }
void ClientDataSet::close() { m_fields.clear(); m_rows.clear(); m_active = false; m_state = State::Inactive; }
bool ClientDataSet::active() const { return m_active; }
const QList<FieldDef>& ClientDataSet::fields() const { return m_fields; }
// Ignores case, and the first match wins. With USER_ID and USER_NAME as fields, "user_name" gives
// 1; an unknown name, or any name after close, gives -1.
int ClientDataSet::fieldIndex(const QString& name) const
{
    for (int i = 0; i < m_fields.size(); ++i)
        if (m_fields[i].name.compare(name, Qt::CaseInsensitive) == 0) return i;
    return -1;
}
bool ClientDataSet::hasField(const QString& name) const { return fieldIndex(name) >= 0; }
int ClientDataSet::recordCount() const { return 0; }
bool ClientDataSet::isEmpty() const { return true; }
int ClientDataSet::recNo() const { return 0; }
void ClientDataSet::setRecNo(int) {}
void ClientDataSet::first() {}
void ClientDataSet::last() {}
void ClientDataSet::next() {}
void ClientDataSet::prior() {}
bool ClientDataSet::eof() const { return true; }
bool ClientDataSet::bof() const { return true; }
QVariant ClientDataSet::value(const QString&) const { return {}; }
QString ClientDataSet::asString(const QString&) const { return {}; }
bool ClientDataSet::isNull(const QString&) const { return true; }
void ClientDataSet::setValue(const QString&, const QVariant&) {}
QVariant ClientDataSet::valueAt(int, int) const { return {}; }
ClientDataSet::State ClientDataSet::state() const { return m_state; }
void ClientDataSet::edit() {}
void ClientDataSet::append() {}
void ClientDataSet::insert() {}
void ClientDataSet::post() {}
void ClientDataSet::cancel() {}
void ClientDataSet::deleteCurrent() {}
ClientDataSet::Bookmark ClientDataSet::bookmark() const { return 0; }
bool ClientDataSet::gotoBookmark(Bookmark) { return false; }
bool ClientDataSet::bookmarkValid(Bookmark) const { return false; }
bool ClientDataSet::locate(const QString&, const QVariantList&, bool, bool) { return false; }
void ClientDataSet::setFilter(const QString&) {}
QString ClientDataSet::filter() const { return {}; }
void ClientDataSet::setFiltered(bool) {}
bool ClientDataSet::filtered() const { return false; }
void ClientDataSet::disableControls() { ++m_controlsDisabled; }
// Stops at 0: a count of -1 would cancel out the next disableControls. After two disables and one
// enable the count is 1, so the controls are still disabled.
void ClientDataSet::enableControls() { if (m_controlsDisabled > 0) --m_controlsDisabled; }
bool ClientDataSet::controlsDisabled() const { return m_controlsDisabled > 0; }
// Holds a reference, so the data set must outlive the guard.
ClientDataSet::ControlsGuard::ControlsGuard(ClientDataSet& ds) : m_ds(ds) { m_ds.disableControls(); }
// Runs on early returns and exceptions as well, which keeps the count balanced.
ClientDataSet::ControlsGuard::~ControlsGuard() { m_ds.enableControls(); }
void ClientDataSet::saveToFile(const QString&) const {}
void ClientDataSet::loadFromFile(const QString&) {}
void ClientDataSet::copyFrom(const ClientDataSet& source) { m_fields = source.m_fields; m_rows = source.m_rows; }
void ClientDataSet::setMasterSource(ClientDataSet*, const QString&, const QString&) {}
