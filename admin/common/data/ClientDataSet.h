#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>

#include <memory>
#include <stdexcept>

enum class FieldType { String, Integer, Number, DateTime };

struct FieldDef {
    QString name;
    FieldType type = FieldType::String;
    int size = 0;
};

// A failed data-set operation (bad field name, wrong state, damaged file).
// what() is UTF-8 text for the operator.
class DataSetError : public std::runtime_error {
public:
    explicit DataSetError(const QString& message);
    QString message() const;
};

class FilterExpression;
struct DataPacket;

// The in-memory data set every window owns: typed fields, rows, a cursor with
// browse/edit/insert states, a display filter and an optional master link.
// Rows hidden by the filter or the master link are invisible to navigation,
// recordCount(), valueAt() and the models. A row being edited or inserted stays
// visible until it is posted, even when the filter would hide it.
//
// Signals carry 0-based visible row indexes. While controls are disabled, row and
// cursor signals are held back and replaced by one dataReset (or structureChanged)
// and one currentChanged when the last enableControls() runs. A linked detail set
// follows its master's cursor at once, whether or not controls are disabled.
class ClientDataSet : public QObject {
    Q_OBJECT
public:
    enum class State { Inactive, Browse, Edit, Insert };

    explicit ClientDataSet(QObject* parent = nullptr);
    ~ClientDataSet() override;

    // structure
    void createDataSet(const QList<FieldDef>& fields); // open and empty
    void loadRows(const QList<FieldDef>& fields, QList<QVariantList> rows); // open with these rows
    void close(); // inactive, no fields, no rows
    bool active() const;
    const QList<FieldDef>& fields() const;
    int fieldIndex(const QString& name) const; // case-insensitive, -1 when absent
    bool hasField(const QString& name) const;

    // rows seen through the display filter and master link
    int recordCount() const;
    bool isEmpty() const;
    int recNo() const; // 1-based, 0 when empty
    void setRecNo(int recNo);
    void first();
    void last();
    void next();
    void prior();
    bool eof() const;
    bool bof() const;

    // values of the current row (String fields hold QString; null = invalid/null QVariant).
    // Values are stored by field type: String -> QString ("" stays ""), Integer -> qlonglong,
    // Number -> double, DateTime -> QDateTime as a wall-clock time (time spec UTC, see
    // FieldValue.h). Unknown names and values the type cannot hold raise DataSetError.
    QVariant value(const QString& field) const;
    QString asString(const QString& field) const; // null -> ""
    bool isNull(const QString& field) const;
    void setValue(const QString& field, const QVariant& value); // puts a browsing row in edit mode
    QVariant valueAt(int row, int fieldIndex) const; // row = 0-based visible index, no cursor move

    // editing: post() outside edit/insert does nothing; cancel() of an insert drops the row
    // and returns to the row before it; edit() of an empty set appends; any cursor move
    // posts a pending edit; deleteCurrent() moves to the following row or the new last.
    State state() const;
    void edit();
    void append();
    void insert();
    void post();
    void cancel();
    void deleteCurrent();

    // bookmarks, locate
    using Bookmark = qint64; // stable row identity; 0 is no row
    Bookmark bookmark() const;
    bool gotoBookmark(Bookmark b); // false when the row is hidden or deleted
    bool bookmarkValid(Bookmark b) const; // the row exists and is visible now
    bool locate(const QString& fields /* "A;B" */, const QVariantList& values,
                bool caseInsensitive = false, bool partialKey = false);

    // display filter (Delphi-like expression text, see FilterExpression.h). A bad text or,
    // while filtered, an unknown field name raises DataSetError and keeps the old filter.
    // Switching keeps the current row when it stays visible, else goes to the first.
    void setFilter(const QString& expression);
    QString filter() const;
    void setFiltered(bool on);
    bool filtered() const;

    // controls
    void disableControls();
    void enableControls();
    bool controlsDisabled() const;
    class ControlsGuard {
    public:
        explicit ControlsGuard(ClientDataSet& ds);
        ~ControlsGuard();
        ControlsGuard(const ControlsGuard&) = delete;
        ControlsGuard& operator=(const ControlsGuard&) = delete;

    private:
        ClientDataSet& m_ds;
    };

    // persistence and copies: the posted rows, hidden ones too; no filter, no link
    void saveToFile(const QString& path) const; // throws DataSetError
    // throws DataSetError on a missing/damaged file; leaves the set unchanged then
    void loadFromFile(const QString& path);
    void copyFrom(const ClientDataSet& source); // whole data packet: fields and all rows

    // master-detail
    // A detail shows the rows whose detail fields equal the master's current values; none
    // while the master is empty or closed. Appending to a detail fills the link fields.
    // nullptr removes the link. Throws when the field lists differ in length.
    void setMasterSource(ClientDataSet* master, const QString& masterFields,
                         const QString& detailFields);
    ClientDataSet* masterSource() const;
    // A field list as locate and setMasterSource take it ("A;B"), blanks dropped.
    static QStringList splitFieldList(const QString& text);

    // Unlinked access for views that show every level of a master-detail chain at once:
    // rows passing the display filter, ignoring the master link, whose fields equal the
    // values (as text; null never matches), in storage order.
    QList<Bookmark> matchingRows(const QList<int>& fieldIndexes, const QVariantList& values) const;
    QVariant valueOf(Bookmark b, int fieldIndex) const; // null for an unknown bookmark
    int visibleIndexOf(Bookmark b) const; // -1 when hidden or gone
    Bookmark bookmarkAt(int row) const; // 0 when out of range
    QStringList detailFields() const;
    QStringList masterFields() const;

    void emptyDataSet(); // drops every row, keeps the fields

    // Grows with every change of fields, stored rows, values or the display filter, but not
    // when a detail merely follows its master; lets views of all rows skip needless resets.
    quint64 revision() const;

signals:
    void structureChanged();
    void dataReset();
    void rowChanged(int row);
    void rowsInserted(int first, int last);
    void rowsRemoved(int first, int last);
    // Sent just before the rows change, so that models can keep their views consistent.
    void rowsAboutToBeInserted(int first, int last);
    void rowsAboutToBeRemoved(int first, int last);
    void currentChanged(int row);
    void stateChanged(ClientDataSet::State state);

private:
    struct Row {
        Bookmark id = 0;
        QVariantList values;
    };

    void requireActive() const;
    int requireField(const QString& name) const;
    void openWith(const QList<FieldDef>& fields, QList<Row> rows);
    QList<Row> makeRows(const QList<FieldDef>& fields, QList<QVariantList> values);
    DataPacket packet() const;
    bool passesFilter(const Row& row) const;
    bool passesLink(const Row& row) const;
    void refreshLinkValues();
    void rebuildVisible(Bookmark keep);
    void computeVisible(Bookmark keep);
    int storageIndexOf(Bookmark b) const;
    void setCursor(int row);
    void checkBrowseMode();
    void setState(State state);
    void removeVisibleRow(int row, bool dropStorage);
    void addRow(int storageIndex, int visibleIndex);
    void followMaster();
    void syncDetails();
    void detachMaster();
    void validateFilterFields(const FilterExpression& filter) const;

    void notifyStructure();
    void notifyReset();
    void notifyRowChanged(int row);
    void notifyAboutToInsert(int row);
    void notifyAboutToRemove(int row);
    void notifyInserted(int row);
    void notifyRemoved(int row);
    void notifyCurrent();

    QList<FieldDef> m_fields;
    QHash<QString, int> m_fieldIndex; // upper-cased name -> index
    QList<Row> m_rows; // storage order
    QList<int> m_visible; // storage indexes of visible rows, ascending
    int m_cursor = -1; // index into m_visible
    bool m_bof = true;
    bool m_eof = true;
    bool m_active = false;
    State m_state = State::Inactive;
    QVariantList m_original; // values before edit(), for cancel()
    Bookmark m_beforeInsert = 0;
    Bookmark m_nextId = 1;
    Bookmark m_lastCurrent = 0;
    quint64 m_revision = 0;

    QString m_filterText;
    bool m_filtered = false;
    std::shared_ptr<const FilterExpression> m_filter;

    int m_controlsDisabled = 0;
    bool m_pendingStructure = false;
    bool m_pendingReset = false;
    bool m_pendingCurrent = false;

    QPointer<ClientDataSet> m_master;
    QStringList m_masterFields;
    QStringList m_detailFields;
    QList<int> m_linkIndexes; // detail field indexes, resolved on each refresh
    QVariantList m_linkValues; // master's current values
    bool m_linkOpen = false; // master active and not empty
    QList<QPointer<ClientDataSet>> m_details;
};
