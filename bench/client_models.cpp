// How long a window waits between a query answer and a painted grid or tree.
#include "admin/common/data/ClientDataSet.h"
#include "admin/common/data/DataSetModel.h"
#include "admin/common/data/DataSetTreeModel.h"

#include <QApplication>
#include <QDateTime>
#include <benchmark/benchmark.h>

namespace {

constexpr int kGridRows = 1000;
constexpr int kGridColumns = 20;
constexpr int kVisibleRows = 40; // what a maximised grid shows at row height 20

// A value belongs to the field at the same position, so a row needs as many values as there are
// fields.
struct Answer {
    QList<FieldDef> fields;
    QList<QVariantList> rows;
};

// The shape of a product list answer: texts, flags, quantities, prices, dates.
Answer gridAnswer()
{
    Answer a;
    for (int c = 0; c < kGridColumns; ++c) {
        // The types repeat every five columns: three texts, a number, a date. Column 8 is a
        // number, as 8 % 5 is 3; the 20 columns hold 12 texts, 4 numbers and 4 dates.
        const FieldType type = c % 5 == 3   ? FieldType::Number
                               : c % 5 == 4 ? FieldType::DateTime
                                            : FieldType::String;
        a.fields << FieldDef{QStringLiteral("COL_%1").arg(c), type, 50};
    }
    for (int r = 0; r < kGridRows; ++r) {
        // Numbers and dates are supplied as text too: row 3 has "3.75" in its number columns. The
        // cost of handling such text therefore counts in the loop.
        QVariantList row;
        for (int c = 0; c < kGridColumns; ++c) {
            if (a.fields[c].type == FieldType::Number)
                row << QString::number(r * 1.25, 'f', 2);
            else if (a.fields[c].type == FieldType::DateTime)
                row << QStringLiteral("2026-12-01 08:30:00");
            else
                row << QStringLiteral("商品%1-%2").arg(r).arg(c);
        }
        a.rows << row;
    }
    return a;
}

QList<GridColumn> gridColumns(const Answer& a)
{
    QList<GridColumn> columns;
    for (const FieldDef& f : a.fields) {
        GridColumn c = GridColumn::text(f.name, f.name);
        if (f.type == FieldType::Number)
            c = GridColumn::ofKind(GridColumn::Kind::Currency, f.name, f.name)
                    .setDisplayFormat(",0.00");
        else if (f.type == FieldType::DateTime)
            c = GridColumn::ofKind(GridColumn::Kind::DateTime, f.name, f.name);
        columns << c;
    }
    // Column 1 is a text column by the type cycle. Replacing it gives the CheckStateRole reads a
    // check box to answer for; it needs at least two fields.
    columns[1] = GridColumn::checkBox("选择", a.fields[1].name);
    return columns;
}

void BM_GridFromQueryAnswer(benchmark::State& state)
{
    const Answer answer = gridAnswer();
    ClientDataSet ds;
    DataSetModel model(&ds, gridColumns(answer));
    for (auto _ : state) {
        ds.loadRows(answer.fields, answer.rows); // the model resets on the new structure
        for (int r = 0; r < kVisibleRows; ++r)
            for (int c = 0; c < kGridColumns; ++c) {
                // Only the visible part is read, as a view would do: 40 rows by 20 columns is 800
                // cells, with two roles each, so 1,600 data() calls per load of 1,000 rows.
                const QModelIndex i = model.index(r, c);
                benchmark::DoNotOptimize(model.data(i, Qt::DisplayRole));
                benchmark::DoNotOptimize(model.data(i, Qt::CheckStateRole));
            }
    }
    state.counters["rows"] = model.rowCount();
}
BENCHMARK(BM_GridFromQueryAnswer)->Unit(benchmark::kMillisecond);

// A region-like tree: 35 provinces, 10 cities each, 9 districts per city.
Answer treeAnswer()
{
    Answer a;
    a.fields = {{"REGION_ID"}, {"PARENT_ID"}, {"REGION_NAME"}, {"REGION_CODE"}};
    for (int p = 0; p < 35; ++p) {
        // Ids extend the parent's id, which keeps them unique though names repeat: P3 is a
        // province, P3C4 its city, P3C4D8 a district there. Parents are added before their
        // children.
        const QString pid = QStringLiteral("P%1").arg(p);
        a.rows << QVariantList{pid, QStringLiteral("0"), QStringLiteral("省%1").arg(p), pid};
        for (int c = 0; c < 10; ++c) {
            const QString cid = QStringLiteral("%1C%2").arg(pid).arg(c);
            a.rows << QVariantList{cid, pid, QStringLiteral("市%1").arg(c), cid};
            for (int d = 0; d < 9; ++d) {
                const QString did = QStringLiteral("%1D%2").arg(cid).arg(d);
                a.rows << QVariantList{did, cid, QStringLiteral("区%1").arg(d), did};
            }
        }
    }
    return a; // 35 + 350 + 3150 = 3535 nodes
}

void BM_TreeOfRegions(benchmark::State& state)
{
    const Answer answer = treeAnswer();
    ClientDataSet ds;
    // The "0" matches the PARENT_ID that treeAnswer gives the provinces, which makes them the top
    // level.
    DataSetTreeModel model(
        &ds, "REGION_ID", "PARENT_ID", "0",
        {GridColumn::text("地区", "REGION_NAME"), GridColumn::text("编码", "REGION_CODE")});
    for (auto _ : state) {
        ds.loadRows(answer.fields, answer.rows); // rebuilds the tree
        benchmark::DoNotOptimize(model.rowCount());
    }
    state.counters["nodes"] = ds.recordCount();
    // Should be 35, the provinces, beside 3,535 nodes; another number means that the tree was not
    // linked as intended.
    state.counters["top"] = model.rowCount();
}
BENCHMARK(BM_TreeOfRegions)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // Set before the QApplication is constructed, since it chooses its platform plugin then; an
    // existing setting is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
