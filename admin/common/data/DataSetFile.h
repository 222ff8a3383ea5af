#pragma once

#include "admin/common/data/ClientDataSet.h"

#include <QList>
#include <QString>
#include <QVariantList>

// The columns and rows a data set keeps in a file or hands to another set.
struct DataPacket {
    QList<FieldDef> fields;
    QList<QVariantList> rows;
};

// The file format: magic "TCDS", a format version, the payload length, a SHA-256 of the
// payload, then the payload (fields, then rows of typed values with a null flag each).
// Written through QSaveFile so that a failed save never leaves half a file behind.
class DataSetFile {
public:
    static void write(const QString& path, const DataPacket& packet); // throws DataSetError
    static DataPacket read(const QString& path); // throws DataSetError
};
