/*
 * Records a change as one SYS_UPDATE_LOG row stamped with the local time, then passes the new
 * LOG_ID to fileStagedFields so that field details can refer to it.
 */
#include "server/db/ChangeLog.h"

#include "server/db/Connection.h"
#include "server/db/FieldChanges.h"

#include <ctime>

namespace travo::db {

std::string currentDateTime()
{
    std::time_t now = std::time(nullptr);
    // localtime_r fills this local buffer, so threads do not share a static one as with localtime.
    std::tm local{};
    localtime_r(&now, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
    return text;
}

void writeChangeLog(Connection& connection, const ChangeLogEntry& entry)
{
    Statement insert(connection,
                     "INSERT INTO SYS_UPDATE_LOG (TABLE_NAME, KEY_ID1, KEY_ID2, USER_ID, USER_NAME,"
                     " OPTION_TYPE, OPTION_DATE) VALUES (?, ?, ?, ?, ?, ?, ?) RETURNING LOG_ID");
    insert.bind(1, entry.tableName);
    insert.bindText(2, entry.keyId1);
    insert.bindText(3, entry.keyId2);
    insert.bindText(4, entry.userId);
    insert.bindText(5, entry.userName);
    insert.bind(6, std::to_string(static_cast<int>(entry.kind)));
    insert.bind(7, currentDateTime());
    insert.step();
    // The id is read while the row returned by step is still current, before run takes the
    // statement further.
    const std::int64_t logId = insert.integer(0);
    insert.run();
    fileStagedFields(connection, entry.tableName, logId, entry.kind);
}

} // namespace travo::db
