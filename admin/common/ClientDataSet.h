#pragma once

#include <QList>
#include <QObject>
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

// The in-memory data set every window owns: typed fields, rows, a cursor with
// browse/edit/insert states, a display filter and an optional master link.
// Rows hidden by the filter or the master link are invisible to navigation,
// recordCount(), valueAt() and the models.
class ClientDataSet : public QObject {
    Q_OBJECT
public:
    enum class State { Inactive, Browse, Edit, Insert };

    explicit ClientDataSet(QObject* parent = nullptr);
    ~ClientDataSet() override;

    // structure
    void createDataSet(const QList<FieldDef>& fields);                      // open and empty
    void loadRows(const QList<FieldDef>& fields, QList<QVariantList> rows); // open with these rows
    void close();                                                           // inactive, no fields, no rows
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

    // values of the current row (String fields hold QString; null = invalid/null QVariant)
    QVariant value(const QString& field) const;
    QString asString(const QString& field) const; // null -> ""
    bool isNull(const QString& field) const;
    void setValue(const QString& field, const QVariant& value); // puts a browsing row in edit mode
    QVariant valueAt(int row, int fieldIndex) const; // row = 0-based visible index, no cursor move

    // editing
    State state() const;
    void edit();
    void append();
    void insert();
    void post();
    void cancel();
    void deleteCurrent();

    // bookmarks, locate
    using Bookmark = qint64; // stable row identity
    Bookmark bookmark() const;
    bool gotoBookmark(Bookmark b);
    bool bookmarkValid(Bookmark b) const;
    bool locate(const QString& fields /* "A;B" */, const QVariantList& values,
                bool caseInsensitive = false, bool partialKey = false);

    // display filter (Delphi-like expression text)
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

    // persistence and copies
    void saveToFile(const QString& path) const; // throws DataSetError
    void loadFromFile(const QString& path);     // throws on a missing/damaged file; set unchanged then
    void copyFrom(const ClientDataSet& source); // whole data packet: fields and all rows

    // master-detail
    void setMasterSource(ClientDataSet* master, const QString& masterFields,
                         const QString& detailFields);

signals:
    void structureChanged();
    void dataReset();
    void rowChanged(int row);
    void rowsInserted(int first, int last);
    void rowsRemoved(int first, int last);
    void currentChanged(int row);
    void stateChanged(ClientDataSet::State state);

private:
    struct Row {
        Bookmark id = 0;
        QVariantList values;
    };
    QList<FieldDef> m_fields;
    QList<Row> m_rows;
    bool m_active = false;
    State m_state = State::Inactive;
    int m_controlsDisabled = 0;
};
