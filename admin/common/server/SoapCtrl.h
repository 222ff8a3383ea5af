#pragma once

#include "admin/common/server/ServerError.h"

#include <QList>
#include <QString>

#include <functional>
#include <memory>

class ClientDataSet;
class HttpTransport;

struct SoapParam {
    QString name;
    QString value;
};
using SoapParamRow = QList<SoapParam>;

// Rows of (name, value) text pairs: the send list of a business post, or its answer.
class TSoapParamsList {
public:
    void Clear(); // no rows, no open row
    void NewParams(); // opens a row (drops an unclosed one)
    void AddParam(const QString& name, const QString& value); // appends to the open row
    void PostParams(); // closes the open row
    int Count() const { return m_rows.size(); } // closed rows
    const SoapParamRow& Row(int row) const; // empty row when out of range
    const QList<SoapParamRow>& Rows() const { return m_rows; }
    void AppendRow(const SoapParamRow& row) { m_rows.append(row); }

    // Named value of a row (name compared without regard to case); "" when row or name is absent.
    QString GetParamValue(int row, const QString& name) const;
    QString GetResultCode(int row) const
    {
        return GetParamValue(row, QStringLiteral("RESULT_CODE"));
    }

private:
    QList<SoapParamRow> m_rows;
    SoapParamRow m_open;
    bool m_rowOpen = false;
};

// The one server access control. Every call blocks (busy cursor) and raises ServerError when
// it fails; the lists and data sets are only changed by a successful answer.
class TSoapCtrl {
    // Declared first: SendList and ResultList point into them.
    std::unique_ptr<TSoapParamsList> m_sendList;
    std::unique_ptr<TSoapParamsList> m_resultList;

public:
    TSoapCtrl();
    ~TSoapCtrl();
    TSoapCtrl(const TSoapCtrl&) = delete;
    TSoapCtrl& operator=(const TSoapCtrl&) = delete;

    void SetServletURL(const QString& serverAddress, const QString& selectServlet,
                       const QString& businessServlet, const QString& businessServlet2);
    QString ServerAddress() const;
    void SetTimeouts(int connectMs, int readMs);
    // Drops the keep-alive connection (a new address does it too), so that a server can stop
    // without waiting for the client to hang up.
    void Disconnect();

    // Replaces target's contents with the statement's rows (pageNum/pageSize 0 and 0 = all
    // rows) and returns the total row count of the unpaged statement.
    // cursor, when given: the whole list read part by part from one snapshot (an export).
    // "" with page 1 opens the reading, the id the answer left in it reads the next page; it
    // is "" again once every row was read. Pages 0 and 0 with an id end the reading.
    int SQLQuery(const QString& sql, int pageNum, int pageSize, ClientDataSet* target,
                 int queryType, QString* cursor = nullptr);

    // Posts send's closed rows to className.methodName; result is cleared first and then
    // holds the answer rows.
    void PostDataList(const QString& className, const QString& methodName, TSoapParamsList* send,
                      TSoapParamsList* result);

    // On ResultList.
    QString GetResultCode(int row) const { return ResultList->GetResultCode(row); }
    QString GetParamValue(int row, const QString& name) const
    {
        return ResultList->GetParamValue(row, name);
    }

    TSoapParamsList* const SendList;
    TSoapParamsList* const ResultList;

private:
    // Runs call through LongWork; a session the server no longer knows is signed in again
    // (the host asks the operator) and the call repeated, nothing of it having run.
    void callServer(bool query, const std::function<void()>& call);
    bool renewSession();

    std::unique_ptr<HttpTransport> m_transport;
    QString m_selectServlet;
    QString m_businessServlet;
};

extern TSoapCtrl* SoapCtrl;
