/*
 * Turns a packet of fields and rows into one self-checking binary file and back. On saving, the
 * payload is encoded in memory first, because the header in front of it carries its length and
 * hash. On loading, the header is checked step by step, and the payload is decoded only once its
 * length and hash agree. The encoding and decoding helpers mirror each other value by value, so a
 * change to one needs the same change in the other. Failures surface as DataSetError.
 */
#include "admin/common/data/DataSetFile.h"

#include <QCryptographicHash>
#include <QDataStream>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace {

constexpr quint32 kMagic = 0x54434453; // "TCDS"
constexpr quint16 kVersion = 1;
// Magic, version, payload length and SHA-256 digest: 42 bytes, so the digest starts at offset 10.
constexpr int kHeaderSize = 4 + 2 + 4 + 32;
constexpr qint32 kMaxFields = 10000;

[[noreturn]] void damaged(const QString& path, const QString& why)
{
    throw DataSetError(QStringLiteral("数据文件 %1 已损坏（%2）").arg(path, why));
}

// A null is stored as the flag alone, with no value after it; readValue relies on this to stay in
// step with the stream.
void writeValue(QDataStream& out, FieldType type, const QVariant& value)
{
    const bool isNull = !value.isValid() || value.isNull();
    out << isNull;
    if (isNull)
        return;
    switch (type) {
    case FieldType::String:
        out << value.toString();
        break;
    case FieldType::Integer:
        out << static_cast<qint64>(value.toLongLong());
        break;
    case FieldType::Number:
        out << value.toDouble();
        break;
    case FieldType::DateTime:
        out << value.toDateTime();
        break;
    }
}

QVariant readValue(QDataStream& in, FieldType type)
{
    bool isNull = true;
    in >> isNull;
    if (isNull)
        return {};
    switch (type) {
    case FieldType::String: {
        QString s;
        in >> s;
        return s;
    }
    case FieldType::Integer: {
        qint64 n = 0;
        in >> n;
        return QVariant(qlonglong(n));
    }
    case FieldType::Number: {
        double d = 0;
        in >> d;
        return d;
    }
    case FieldType::DateTime: {
        QDateTime dt;
        in >> dt;
        return dt;
    }
    }
    return {};
}

QByteArray encode(const DataPacket& packet)
{
    QByteArray payload;
    QDataStream out(&payload, QIODevice::WriteOnly);
    // The byte layout of QString and QDateTime depends on the stream version, so decode must set
    // the same one.
    out.setVersion(QDataStream::Qt_6_0);
    out << qint32(packet.fields.size());
    // The type goes out as its enum number, so reordering FieldType would change the meaning of
    // existing files.
    for (const FieldDef& f : packet.fields)
        out << f.name << qint32(static_cast<int>(f.type)) << qint32(f.size);
    out << qint64(packet.rows.size());
    // A row shorter than the field list is padded with nulls, since value(i) yields an invalid
    // QVariant past the end; surplus values are dropped.
    for (const QVariantList& row : packet.rows)
        for (int i = 0; i < packet.fields.size(); ++i)
            writeValue(out, packet.fields[i].type, row.value(i));
    return payload;
}

DataPacket decode(const QString& path, const QByteArray& payload)
{
    QDataStream in(payload);
    in.setVersion(QDataStream::Qt_6_0);
    DataPacket packet;
    qint32 fieldCount = 0;
    in >> fieldCount;
    if (fieldCount < 0 || fieldCount > kMaxFields)
        damaged(path, QStringLiteral("字段数不对"));
    for (qint32 i = 0; i < fieldCount; ++i) {
        FieldDef f;
        qint32 type = 0, size = 0;
        in >> f.name >> type >> size;
        // Checked before the cast: 0 to 3 are accepted, 4 is refused.
        if (type < 0 || type > static_cast<int>(FieldType::DateTime))
            damaged(path, QStringLiteral("字段类型不对"));
        f.type = static_cast<FieldType>(type);
        f.size = size;
        packet.fields << f;
    }
    qint64 rowCount = 0;
    in >> rowCount;
    // Each value takes at least its one-byte null flag, so with any fields present a payload of 50
    // bytes cannot hold 51 rows. This bounds the reserve below.
    if (rowCount < 0 || (fieldCount > 0 && rowCount > payload.size()))
        damaged(path, QStringLiteral("行数不对"));
    packet.rows.reserve(rowCount);
    for (qint64 r = 0; r < rowCount && in.status() == QDataStream::Ok; ++r) {
        QVariantList row;
        row.reserve(fieldCount);
        for (const FieldDef& f : packet.fields)
            row << readValue(in, f.type);
        packet.rows << row;
    }
    // Leftover bytes are refused as well as a short read, since both mean the counts do not match
    // the content.
    if (in.status() != QDataStream::Ok || !in.atEnd())
        damaged(path, QStringLiteral("内容不完整"));
    return packet;
}

} // namespace

void DataSetFile::write(const QString& path, const DataPacket& packet)
{
    const QByteArray payload = encode(packet);
    QByteArray header;
    QDataStream out(&header, QIODevice::WriteOnly);
    out << kMagic << kVersion << quint32(payload.size());
    header += QCryptographicHash::hash(payload, QCryptographicHash::Sha256);

    QSaveFile file(path);
    // The order matters: commit() puts the new content in place of the target, and runs only after
    // both writes were complete.
    if (!file.open(QIODevice::WriteOnly) || file.write(header) != header.size()
        || file.write(payload) != payload.size() || !file.commit())
        throw DataSetError(QStringLiteral("无法写入数据文件 %1：%2").arg(path, file.errorString()));
}

DataPacket DataSetFile::read(const QString& path)
{
    QFile file(path);
    if (!QFileInfo::exists(path))
        throw DataSetError(QStringLiteral("数据文件 %1 不存在").arg(path));
    if (!file.open(QIODevice::ReadOnly))
        throw DataSetError(QStringLiteral("无法读取数据文件 %1：%2").arg(path, file.errorString()));
    const QByteArray all = file.readAll();
    if (all.size() < kHeaderSize)
        damaged(path, QStringLiteral("文件太短"));
    QDataStream in(all);
    quint32 magic = 0, length = 0;
    quint16 version = 0;
    in >> magic >> version >> length;
    if (magic != kMagic)
        damaged(path, QStringLiteral("不是数据集文件"));
    // Only an exact match is accepted, so raising kVersion makes files written earlier unreadable
    // unless a branch for them is added.
    if (version != kVersion)
        damaged(path, QStringLiteral("不支持的版本 %1").arg(version));
    const QByteArray digest = all.mid(10, 32);
    const QByteArray payload = all.mid(kHeaderSize);
    if (payload.size() != qsizetype(length))
        damaged(path, QStringLiteral("长度不符"));
    if (QCryptographicHash::hash(payload, QCryptographicHash::Sha256) != digest)
        damaged(path, QStringLiteral("校验和不符"));
    return decode(path, payload);
}
