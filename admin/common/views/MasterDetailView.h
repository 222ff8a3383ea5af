#pragma once

#include "admin/common/data/MasterDetailTreeModel.h"

#include <QHash>
#include <QSet>
#include <QTreeView>

#include <functional>
#include <memory>

// A master-detail chain shown as one expandable grid (see MasterDetailTreeModel). Choosing a
// row makes it and its masters current in their data sets; moving a data set's cursor in
// code moves the view when the view is at that level or below. Open branches stay open
// when the data sets change.
class MasterDetailView : public QTreeView {
    Q_OBJECT
public:
    explicit MasterDetailView(QWidget* parent = nullptr);

    void setLevels(QList<DetailLevel> levels);
    MasterDetailTreeModel* levelsModel() const;

    // A level's rows for the given rows of the level above. With one for every level below
    // the top (and their link fields declared), an export of a paged chain fetches every
    // page with its details; otherwise it writes the loaded rows.
    using LevelStatement = std::function<QString(const ClientDataSet& masters)>;
    void setLevelStatement(int level, LevelStatement statement, int queryType = 2);

    void setHeaderHeight(int pixels);
    void setRowHeight(int pixels);
    void setGroupByBox(bool) { } // kept so windows read as designed
    void setColumnAutoWidth(bool on);
    void fullExpand(); // every row of every level
    void fullCollapse();
    int currentLevel() const; // -1 when nothing is current

signals:
    void enterPressed();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void rememberExpanded();
    void restoreExpanded();
    void onViewCurrentChanged(const QModelIndex& current);
    void followLevel(int level);

    struct Refetch {
        LevelStatement statement;
        int queryType = 2;
    };
    bool fetchable() const;
    std::unique_ptr<QAbstractItemModel> fetchedChain(ClientDataSet& page) const;

    MasterDetailTreeModel* m_model = nullptr;
    QHash<int, Refetch> m_refetch;
    QSet<QPair<int, ClientDataSet::Bookmark>> m_expanded;
    QPair<int, ClientDataSet::Bookmark> m_current{-1, 0};
    bool m_syncing = false;
    int m_rowHeight = 0;
};
