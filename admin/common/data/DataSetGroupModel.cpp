/*
 * Presents the rows of a flat data set as a two-level tree, with groups on top and data rows
 * beneath them. One pass over the visible rows builds the groups and two lookup lists, which give
 * each row's group and its place in that group. An index stores either a tagged group number or a
 * data-set row, so parent, child and cell lookups need no search. Data-set signals drive updates:
 * inserts, removals and resets rebuild everything inside a model reset, while a changed row
 * usually refreshes just its own cells.
 */
#include "admin/common/data/DataSetGroupModel.h"

#include "admin/common/data/FieldValue.h"

namespace {

// Group rows carry the top bit in their internal id, data rows their data-set row.
constexpr quintptr kGroupTag = quintptr(1) << (sizeof(quintptr) * 8 - 1);

} // namespace

DataSetGroupModel::DataSetGroupModel(ClientDataSet* dataSet, const QString& groupField,
                                     const QString& groupCaption, QList<GridColumn> columns,
                                     QObject* parent)
    : DataSetItemModel(dataSet, std::move(columns), parent), m_groupField(groupField),
      m_groupCaption(groupCaption)
{
    if (m_dataSet) {
        connect(m_dataSet, &ClientDataSet::structureChanged, this, &DataSetGroupModel::rebuild);
        connect(m_dataSet, &ClientDataSet::dataReset, this, &DataSetGroupModel::rebuild);
        connect(m_dataSet, &ClientDataSet::rowsAboutToBeInserted, this,
                &DataSetGroupModel::beginRowChange);
        connect(m_dataSet, &ClientDataSet::rowsAboutToBeRemoved, this,
                &DataSetGroupModel::beginRowChange);
        connect(m_dataSet, &ClientDataSet::rowsInserted, this, &DataSetGroupModel::endRowChange);
        connect(m_dataSet, &ClientDataSet::rowsRemoved, this, &DataSetGroupModel::endRowChange);
        connect(m_dataSet, &ClientDataSet::rowChanged, this, &DataSetGroupModel::onRowChanged);
        connect(m_dataSet, &QObject::destroyed, this, [this] { // its members are gone already
            m_dataSet = nullptr;
            rebuild();
        });
    }
    // No reset is needed for this first build, because no view can be attached during
    // construction.
    buildGroups();
}

void DataSetGroupModel::setReadOnly(bool on) { m_readOnly = on; }

void DataSetGroupModel::setDisplayText(int column, std::function<QString(int row)> text)
{
    // A second call for the same column replaces the earlier function. No signal is sent, so cells
    // show the new text when a view next reads them.
    m_displayTexts.insert(column, std::move(text));
}

QString DataSetGroupModel::groupValue(int group) const
{
    return group >= 0 && group < m_groups.size() ? m_groups[group].value : QString();
}

void DataSetGroupModel::rebuild()
{
    beginResetModel();
    buildGroups();
    endResetModel();
}

// Rows shift the group numbering, so a row insert or removal rebuilds the groups; the reset
// starts before the data set changes so that no view reads half-changed groups.
void DataSetGroupModel::beginRowChange()
{
    // The flag pairs this reset with the one endRowChange finishes, so a repeated announcement
    // cannot open a second reset.
    if (!m_changing) {
        beginResetModel();
        m_changing = true;
    }
}

void DataSetGroupModel::endRowChange()
{
    // A change that was not announced has no open reset, so it gets a complete one of its own.
    if (!std::exchange(m_changing, false)) {
        rebuild();
        return;
    }
    buildGroups();
    endResetModel();
}

QString DataSetGroupModel::groupValueOf(int row) const
{
    return FieldValue::toText(m_dataSet->valueAt(row, m_dataSet->fieldIndex(m_groupField)));
}

// Must run inside a model reset, since it renumbers groups and rows. For rows with values A, B, A
// it yields the groups A with rows 0 and 2 and B with row 1, a group list of 0, 1, 0 and a
// position list of 0, 0, 1. A null or inactive data set leaves no groups.
void DataSetGroupModel::buildGroups()
{
    m_groups.clear();
    m_groupOfRow.clear();
    m_positionOfRow.clear();
    m_fieldIndexes = m_columns.fieldIndexes(m_dataSet);
    if (!m_dataSet || !m_dataSet->active())
        return;
    QHash<QString, int> byValue;
    const int count = m_dataSet->recordCount();
    for (int row = 0; row < count; ++row) {
        const QString value = groupValueOf(row);
        auto found = byValue.constFind(value);
        // An unseen value takes the next free number, which equals the list size, and the test
        // below recognises it by that.
        const int group = found != byValue.cend() ? *found : int(m_groups.size());
        if (group == m_groups.size()) {
            byValue.insert(value, group);
            m_groups.append({value, {}});
        }
        m_groupOfRow << group;
        // The position is read before the row is appended, so the first row of a group gets 0.
        m_positionOfRow << int(m_groups[group].rows.size());
        m_groups[group].rows << row;
    }
}

void DataSetGroupModel::onRowChanged(int row)
{
    if (!m_dataSet || row < 0 || row >= m_groupOfRow.size())
        return;
    // A new group text can create, empty or reorder groups. With A, B, A, changing row 0 to B puts
    // B first, so moving the single row would not be enough.
    if (groupValueOf(row) != m_groups[m_groupOfRow[row]].value) {
        rebuild();
        return;
    }
    if (!m_columns.isEmpty())
        emit dataChanged(indexForRow(row, 0), indexForRow(row, columnCount() - 1));
}

bool DataSetGroupModel::isGroupRow(const QModelIndex& index) const
{
    return index.isValid() && index.model() == this && (index.internalId() & kGroupTag);
}

bool DataSetGroupModel::isDataRow(const QModelIndex& index) const
{
    return index.isValid() && index.model() == this && !(index.internalId() & kGroupTag)
           && int(index.internalId()) < m_groupOfRow.size() && index.column() < m_columns.size();
}

QModelIndex DataSetGroupModel::indexForRow(int dataSetRow, int column) const
{
    if (dataSetRow < 0 || dataSetRow >= m_groupOfRow.size() || column < 0
        || column >= columnCount())
        return {};
    // The model row is the place within the group, while the id keeps the data-set row. In the A,
    // B, A example, data-set row 2 becomes row 1 under group A.
    return createIndex(m_positionOfRow[dataSetRow], column, quintptr(dataSetRow));
}

int DataSetGroupModel::rowForIndex(const QModelIndex& index) const
{
    return isDataRow(index) ? int(index.internalId()) : -1;
}

QModelIndex DataSetGroupModel::index(int row, int column, const QModelIndex& parent) const
{
    if (row < 0 || column < 0 || column >= columnCount())
        return {};
    if (!parent.isValid())
        return row < m_groups.size() ? createIndex(row, column, kGroupTag | quintptr(row))
                                     : QModelIndex();
    // Only the first column of a group row has children, and data rows have none; rowCount applies
    // the same rule.
    if (!isGroupRow(parent) || parent.column() != 0)
        return {};
    const QList<int>& rows = m_groups[int(parent.internalId() & ~kGroupTag)].rows;
    return row < rows.size() ? createIndex(row, column, quintptr(rows[row])) : QModelIndex();
}

QModelIndex DataSetGroupModel::parent(const QModelIndex& child) const
{
    if (!isDataRow(child))
        return {};
    const int group = m_groupOfRow[int(child.internalId())];
    // The parent is given in column 0, the column under which index() hands out children.
    return createIndex(group, 0, kGroupTag | quintptr(group));
}

int DataSetGroupModel::rowCount(const QModelIndex& parent) const
{
    if (!parent.isValid())
        return int(m_groups.size());
    if (!isGroupRow(parent) || parent.column() != 0)
        return 0;
    return int(m_groups[int(parent.internalId() & ~kGroupTag)].rows.size());
}

int DataSetGroupModel::columnCount(const QModelIndex&) const { return int(m_columns.size()); }

QVariant DataSetGroupModel::data(const QModelIndex& index, int role) const
{
    if (isGroupRow(index)) {
        if (index.column() != 0 || role != Qt::DisplayRole)
            return {};
        return m_groupCaption + QStringLiteral(" : ")
               + groupValue(int(index.internalId() & ~kGroupTag));
    }
    if (!isDataRow(index))
        return {};
    const int row = int(index.internalId());
    const auto text = m_displayTexts.constFind(index.column());
    // The function replaces the text roles only; other roles still come from the field through
    // cellData. It receives the data-set row, not the place in the group.
    if (text != m_displayTexts.cend()
        && (role == Qt::DisplayRole || role == Qt::EditRole || role == CellFormat::ExportTextRole))
        return (*text)(row);
    return cellData(row, index.column(), role);
}

bool DataSetGroupModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    // Group rows are refused before the data set is touched. Changing the grouping field's text
    // can reset the model through onRowChanged, so callers should not rely on the index
    // afterwards.
    return isDataRow(index) && writeCell(index, int(index.internalId()), value, role);
}

Qt::ItemFlags DataSetGroupModel::flags(const QModelIndex& index) const
{
    if (isGroupRow(index))
        return Qt::ItemIsEnabled;
    return isDataRow(index) ? cellFlags(index.column()) : Qt::NoItemFlags;
}

std::unique_ptr<QAbstractItemModel> DataSetGroupModel::likeOver(ClientDataSet* rows) const
{
    auto model = std::make_unique<DataSetGroupModel>(rows, m_groupField, m_groupCaption, columns());
    // The copied functions are called with row numbers of the new data set, and anything they
    // capture must outlive the copy.
    model->m_displayTexts = m_displayTexts;
    return model;
}
