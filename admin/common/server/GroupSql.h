#pragma once

#include <QString>

// Statements more than one window sends, kept in one place.

// The groups tree of the group and group-users windows: every live group with its region
// and supervising organisation, matched by code or name when searchText holds any.
QString GroupTreeSql(const QString& searchText);
