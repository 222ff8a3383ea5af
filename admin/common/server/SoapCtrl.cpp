/*
 * Turns queries and posts into JSON requests and their answers back into data set rows or
 * parameter rows. Both go through callServer, which has LongWork run the round trip and the
 * decoding, and repeats them after a renewed sign-in. The decoders check the shape of what they
 * read and throw ServerError on a mismatch. Decoded data waits in local variables until the call
 * has returned, and only then reaches the caller's data set or result list, so a failed query
 * leaves the data set's rows alone.
 */
#include "admin/common/server/SoapCtrl.h"

#include "admin/common/data/ClientDataSet.h"
#include "admin/common/data/FieldValue.h"
#include "admin/common/server/HttpTransport.h"
#include "admin/common/server/LongWork.h"
#include "admin/common/server/QueryOrigin.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QThread>

#include <nlohmann/json.hpp>

TSoapCtrl* SoapCtrl = nullptr;

using nlohmann::json;

// ---- TSoapParamsList -------------------------------------------------------------------------

void TSoapParamsList::Clear()
{
    m_rows.clear();
    m_open.clear();
    m_rowOpen = false;
}

// Starts a row and drops parameters added since the last PostParams; rows already posted stay.
void TSoapParamsList::NewParams()
{
    m_open.clear();
    m_rowOpen = true;
}

// Opens a row by itself when NewParams was not called, so AddParam followed by PostParams is
// enough for one row.
void TSoapParamsList::AddParam(const QString& name, const QString& value)
{
    m_rowOpen = true;
    m_open.append({name, value});
}

void TSoapParamsList::PostParams()
{
    // Without an open row nothing is appended, so a second PostParams in a row adds no empty one.
    // NewParams followed directly by PostParams does append a row without parameters.
    if (!m_rowOpen)
        return;
    m_rows.append(m_open);
    m_open.clear();
    m_rowOpen = false;
}

const SoapParamRow& TSoapParamsList::Row(int row) const
{
    // The function returns a reference, so a row out of range needs an object that outlives the
    // call; this shared empty row serves for that.
    static const SoapParamRow empty;
    return row >= 0 && row < m_rows.size() ? m_rows.at(row) : empty;
}

QString TSoapParamsList::GetParamValue(int row, const QString& name) const
{
    // The first match wins when a name is repeated, ignoring case. A missing name or row gives an
    // empty text, which isEmpty() cannot tell from a parameter whose value is empty.
    for (const SoapParam& param : Row(row)) {
        if (param.name.compare(name, Qt::CaseInsensitive) == 0)
            return param.value;
    }
    return {};
}

// ---- answer decoding -------------------------------------------------------------------------

namespace {

// Being noreturn, it may end functions such as fieldTypeOf and decodeValue that have a value to
// return.
[[noreturn]] void malformed(const QString& what)
{
    throw ServerError(QStringLiteral("服务器的应答无法识别（%1）。").arg(what));
}

json parseAnswer(const std::string& body)
{
    // The false turns off the parser's exceptions: bad JSON comes back as a discarded value and is
    // reported as a ServerError like the other faults of an answer.
    json answer = json::parse(body, nullptr, false);
    if (answer.is_discarded())
        malformed(QStringLiteral("不是有效的 JSON"));
    // The callers use value() on the answer, which throws the library's own type error on anything
    // but an object.
    if (!answer.is_object())
        malformed(QStringLiteral("应答不是对象"));
    return answer;
}

FieldType fieldTypeOf(const std::string& name)
{
    if (name == "string")
        return FieldType::String;
    if (name == "integer")
        return FieldType::Integer;
    if (name == "number")
        return FieldType::Number;
    if (name == "datetime")
        return FieldType::DateTime;
    malformed(QStringLiteral("未知的列类型 %1").arg(QString::fromStdString(name)));
}

QList<FieldDef> decodeColumns(const json& columns)
{
    // A key missing from the answer arrives here as null and fails the array test. Columns are
    // required even when the answer has no rows.
    if (!columns.is_array() || columns.empty())
        malformed(QStringLiteral("缺少列说明"));
    QList<FieldDef> fields;
    for (const json& column : columns) {
        if (!column.is_object() || !column.contains("name") || !column["name"].is_string()
            || !column.contains("type") || !column["type"].is_string())
            malformed(QStringLiteral("列说明不完整"));
        FieldDef field;
        field.name = QString::fromStdString(column["name"].get<std::string>());
        field.type = fieldTypeOf(column["type"].get<std::string>());
        fields.append(field);
    }
    return fields;
}

// A null cell becomes an invalid QVariant whatever the column's type. A cell that does not fit its
// type breaks out of the switch to the malformed() at the end, so one bad cell refuses the whole
// answer.
QVariant decodeValue(const json& cell, const FieldDef& field)
{
    if (cell.is_null())
        return {};
    switch (field.type) {
    case FieldType::String:
        if (cell.is_string())
            return QString::fromStdString(cell.get<std::string>());
        // A number in a text column is taken as its JSON text, so 12 becomes "12".
        if (cell.is_number())
            return QString::fromStdString(cell.dump());
        break;
    case FieldType::Integer:
        // A value written with a fraction, such as 3.0, is a floating-point number to the parser
        // and is refused here; a Number column takes both 3 and 3.0.
        if (cell.is_number_integer())
            return QVariant::fromValue<qlonglong>(cell.get<qlonglong>());
        break;
    case FieldType::Number:
        if (cell.is_number())
            return cell.get<double>();
        break;
    case FieldType::DateTime:
        if (cell.is_string()) {
            // Wall-clock values, read without a time-zone lookup per cell.
            const auto text = QString::fromStdString(cell.get<std::string>());
            const QDateTime moment = FieldValue::parseDateTime(text);
            if (moment.isValid())
                return moment;
        }
        break;
    }
    malformed(QStringLiteral("列 %1 的值 %2 与类型不符")
                  .arg(field.name, QString::fromStdString(cell.dump())));
}

QList<QVariantList> decodeRows(const json& rows, const QList<FieldDef>& fields)
{
    if (!rows.is_array())
        malformed(QStringLiteral("缺少数据行"));
    QList<QVariantList> result;
    result.reserve(static_cast<qsizetype>(rows.size()));
    for (const json& row : rows) {
        // Cells are matched to columns by position alone, so the widths must agree before the loop
        // below indexes the row.
        if (!row.is_array() || row.size() != static_cast<size_t>(fields.size()))
            malformed(QStringLiteral("数据行的列数不对"));
        QVariantList values;
        values.reserve(fields.size());
        for (qsizetype i = 0; i < fields.size(); ++i)
            values.append(decodeValue(row[static_cast<size_t>(i)], fields.at(i)));
        result.append(std::move(values));
    }
    return result;
}

QString decodeText(const json& value)
{
    if (value.is_string())
        return QString::fromStdString(value.get<std::string>());
    if (value.is_null())
        return {};
    if (value.is_number())
        return QString::fromStdString(value.dump());
    malformed(QStringLiteral("结果值不是文本"));
}

// Each row is a list of [name, value] pairs: [["ID", 7], ["MSG", null]] becomes ID with "7" and
// MSG with an empty text. An empty list of results is valid; a missing one is refused.
QList<SoapParamRow> decodeResults(const json& results)
{
    if (!results.is_array())
        malformed(QStringLiteral("缺少结果列表"));
    QList<SoapParamRow> rows;
    for (const json& row : results) {
        if (!row.is_array())
            malformed(QStringLiteral("结果行不是列表"));
        SoapParamRow params;
        for (const json& pair : row) {
            if (!pair.is_array() || pair.size() != 2 || !pair[0].is_string())
                malformed(QStringLiteral("结果项不是名称和值"));
            const QString name = QString::fromStdString(pair[0].get<std::string>());
            params.append({name, decodeText(pair[1])});
        }
        rows.append(params);
    }
    return rows;
}

json encodeParams(const TSoapParamsList& list)
{
    json rows = json::array();
    for (const SoapParamRow& row : list.Rows()) {
        json pairs = json::array();
        // Pairs in an array keep the order of the parameters and any repeated name, which a JSON
        // object would not.
        for (const SoapParam& param : row)
            pairs.push_back(json::array({param.name.toStdString(), param.value.toStdString()}));
        rows.push_back(std::move(pairs));
    }
    return rows;
}

} // namespace

// ---- TSoapCtrl -------------------------------------------------------------------------------

TSoapCtrl::TSoapCtrl()
    : m_sendList(std::make_unique<TSoapParamsList>()),
      m_resultList(std::make_unique<TSoapParamsList>()), SendList(m_sendList.get()),
      ResultList(m_resultList.get()), m_transport(std::make_unique<HttpTransport>())
{
}

// Defaulted here, where HttpTransport is a complete type, as deleting it through its unique_ptr
// requires.
TSoapCtrl::~TSoapCtrl() = default;

void TSoapCtrl::SetServletURL(const QString& serverAddress, const QString& selectServlet,
                              const QString& businessServlet, const QString& businessServlet2)
{
    // The second business servlet is never addressed separately.
    Q_UNUSED(businessServlet2);
    m_transport->setServerAddress(serverAddress);
    m_selectServlet = selectServlet;
    m_businessServlet = businessServlet;
}

QString TSoapCtrl::ServerAddress() const { return m_transport->serverAddress(); }

void TSoapCtrl::Disconnect() { m_transport->disconnect(); }

void TSoapCtrl::SetTimeouts(int connectMs, int readMs)
{
    m_transport->setTimeouts(connectMs, readMs);
}

int TSoapCtrl::SQLQuery(const QString& sql, int pageNum, int pageSize, ClientDataSet* target,
                        int queryType, QString* cursor)
{
    json request = {{"sql", sql.toStdString()},
                    {"pageNum", pageNum},
                    {"pageSize", pageSize},
                    {"queryType", queryType}};
    // The cursor goes both ways: its text is sent with the request and replaced from the answer.
    // With a null pointer the request has no such key.
    if (cursor)
        request["cursor"] = cursor->toStdString();
    // Read off the calling thread too, so that a large page does not hold the windows up.
    QList<FieldDef> fields;
    QList<QVariantList> rows;
    int total = 0;
    // The lambda may use these locals by reference because callServer returns only when the call
    // has ended. It can run again after a renewed sign-in, so it assigns its results afresh and
    // adds to nothing.
    callServer(true, [&] {
        const json answer = parseAnswer(m_transport->post(m_selectServlet, request.dump()));
        // contains() has to come first: operator[] on a const object requires the key to exist.
        if (!answer.contains("total") || !answer["total"].is_number_integer())
            malformed(QStringLiteral("缺少总行数"));
        fields = decodeColumns(answer.value("columns", json()));
        rows = decodeRows(answer.value("rows", json()), fields);
        total = answer["total"].get<int>();
        // Reached after columns, rows and total were decoded, so an answer refused as malformed
        // leaves the caller's cursor unchanged. A missing or non-text cursor in the answer empties
        // it.
        if (cursor) {
            const json next = answer.value("cursor", json(""));
            *cursor =
                next.is_string() ? QString::fromStdString(next.get<std::string>()) : QString();
        }
    });
    // Back on the calling thread, where the data set may be touched. A stopped or failed call has
    // thrown before this point, so the target still has its earlier rows. Without a target only
    // the total is returned.
    if (target) {
        try {
            target->loadRows(fields, std::move(rows));
            // an export fetches a paged list again with the statement that filled it
            target->setProperty(QueryOrigin::SqlProperty, sql);
            target->setProperty(QueryOrigin::TypeProperty, queryType);
            target->setProperty(QueryOrigin::PageSizeProperty, pageSize);
        } catch (const DataSetError& e) {
            malformed(e.message()); // e.g. a repeated column name
        }
    }
    // The server's own count, not the number of rows decoded here.
    return total;
}

void TSoapCtrl::PostDataList(const QString& className, const QString& methodName,
                             TSoapParamsList* send, TSoapParamsList* result)
{
    // Cleared before sending, so after a failed post no rows of an earlier one remain. For the
    // same reason send must be a different list: it is encoded only after this.
    if (result)
        result->Clear();
    const json request = {{"className", className.toStdString()},
                          {"methodName", methodName.toStdString()},
                          {"params", send ? encodeParams(*send) : json::array()}};
    QList<SoapParamRow> rows;
    callServer(false, [&] {
        const json answer = parseAnswer(m_transport->post(m_businessServlet, request.dump()));
        rows = decodeResults(answer.value("results", json()));
    });
    if (result) {
        for (const SoapParamRow& row : rows)
            result->AppendRow(row);
    }
}

// Repeats the call until it succeeds, fails with something other than SessionExpired, or the
// session is not renewed. The lambda reuses the request text's source unchanged, so the repeat
// differs only in the server address the transport uses.
void TSoapCtrl::callServer(bool query, const std::function<void()>& call)
{
    // A query can be stopped; a post cannot: whether it was written would be unknown.
    const auto cancel = [this] { m_transport->cancelRunning(); };
    for (;;) {
        try {
            if (query)
                LongWork::run(LongWork::Kind::Query, call, cancel);
            else
                LongWork::run(LongWork::Kind::Post, call);
            return;
        } catch (const SessionExpired&) {
            // LongWork::run has joined its worker by now, so this call is no longer using the
            // transport when the address changes. The bare throw passes the original
            // SessionExpired on to the caller.
            if (!renewSession())
                throw;
        }
    }
}

// The host's renewSession() slot signs in again and answers the new address (with its
// token), or "" when the operator gave up or the host cannot.
bool TSoapCtrl::renewSession()
{
    // The direct invocation below runs the slot on the current thread, so calls from other threads
    // are turned away, as is an application without such a slot.
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || QThread::currentThread() != app->thread()
        || app->metaObject()->indexOfMethod("renewSession()") < 0)
        return false;
    QString address;
    // A direct connection is needed for the slot's return value. If the invocation fails, address
    // stays empty and counts as not renewed.
    QMetaObject::invokeMethod(app, "renewSession", Qt::DirectConnection,
                              Q_RETURN_ARG(QString, address));
    if (address.isEmpty())
        return false;
    m_transport->setServerAddress(address);
    return true;
}
