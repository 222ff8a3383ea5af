/*
 * Saves a typed data set to a file and loads it into another one, then feeds the loader damaged
 * versions of that file. A good load must bring back field types, sizes, nulls and empty texts; a
 * failed one must throw DataSetError and leave the target as it was. Files live in a
 * QTemporaryDir, which is removed when the test ends.
 */
#include "DataSetFixture.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The first row fills every field, with HOLD1 as an empty text; the second is null except for its
// key. HOLD1 thus holds both cases that a file format could easily merge. The key mixes Chinese
// characters with a quote to test text encoding.
void loadTyped(ClientDataSet& ds)
{
    ds.loadRows({{"REGION_ID", FieldType::String, 20},
                 {"LEVEL", FieldType::Integer},
                 {"RATE", FieldType::Number},
                 {"CREATE_DATE", FieldType::DateTime},
                 {"HOLD1", FieldType::String, 100}},
                {{"110000", 1, 0.5, "2026-12-01 08:30:00", ""},
                 {"北京市'东城", QVariant(), QVariant(), QVariant(), QVariant()}});
}

QByteArray readAll(const QString& path)
{
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

void writeAll(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write(bytes);
}

} // namespace

TEST(DataSetFile, RoundTripKeepsFieldsTypesNullsAndEmptyTexts)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("TravoRegion.dat");
    ClientDataSet saved;
    loadTyped(saved);
    saved.setValue("HOLD1", "x"); // an unposted edit is not part of the file
    saved.saveToFile(path);

    ClientDataSet loaded;
    loaded.loadFromFile(path);
    ASSERT_EQ(loaded.fields().size(), 5);
    EXPECT_EQ(loaded.fields()[0].size, 20);
    EXPECT_EQ(loaded.fields()[3].type, FieldType::DateTime);
    ASSERT_EQ(loaded.recordCount(), 2);
    // The value went in as a plain int, but an Integer field comes back as a 64-bit number.
    EXPECT_EQ(loaded.value("LEVEL").typeId(), QMetaType::LongLong);
    EXPECT_DOUBLE_EQ(loaded.value("RATE").toDouble(), 0.5);
    EXPECT_EQ(loaded.asString("CREATE_DATE"), "2026-12-01 08:30:00");
    EXPECT_FALSE(loaded.isNull("HOLD1"));
    EXPECT_EQ(loaded.asString("HOLD1"), "");
    loaded.next();
    EXPECT_EQ(loaded.asString("REGION_ID"), "北京市'东城");
    for (const char* f : {"LEVEL", "RATE", "CREATE_DATE", "HOLD1"})
        EXPECT_TRUE(loaded.isNull(f)) << f;
}

TEST(DataSetFile, DamagedOrMissingFilesRaiseAndLeaveTheSetAlone)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("r.dat");
    ClientDataSet source;
    loadTyped(source);
    source.saveToFile(path);
    const QByteArray good = readAll(path);

    QByteArray flipped = good;
    // Changes bits near the end but not the length, so a size check alone cannot notice this
    // damage.
    flipped[flipped.size() - 3] = char(flipped[flipped.size() - 3] ^ 0x55);
    QByteArray badMagic = good;
    badMagic[0] = 'X';
    const std::pair<const char*, QByteArray> damaged[] = {
        {"truncated", good.left(good.size() - 5)},
        {"header only", good.left(20)},
        {"empty", QByteArray()},
        {"flipped byte", flipped},
        {"other file", badMagic},
        {"text", QByteArray("REGION_ID,REGION_NAME\n1,x\n")},
    };
    for (const auto& [what, bytes] : damaged) {
        writeAll(path, bytes);
        ClientDataSet target;
        loadMemberTypes(target);
        // Rows and a cursor away from the start make a half-done load visible: the saved file has
        // two records, this set four.
        target.setRecNo(2);
        EXPECT_THROW(target.loadFromFile(path), DataSetError) << what;
        EXPECT_EQ(target.recordCount(), 4) << what;
        EXPECT_EQ(target.recNo(), 2) << what;
        EXPECT_EQ(target.fields().size(), 5) << what;
    }
    ClientDataSet target;
    EXPECT_THROW(target.loadFromFile(dir.filePath("missing.dat")), DataSetError);
    EXPECT_FALSE(target.active());
    EXPECT_THROW(source.saveToFile(dir.filePath("no/such/folder/r.dat")), DataSetError);
}
