#pragma once

#include <QList>
#include <QWidget>

class QCheckBox;
class QHBoxLayout;
class QLabel;
class QPushButton;

// The pager under a paged grid. It never queries: it raises OnChangePage with the page the
// window must load, and the window tells it the total with SetRecordCount.
//
// Defaults: page 1, page size 20, choices "20,50,100", no select-all box, no show-all choice
// (ShowAllLimit -1). With a positive show-all limit a "全部" choice loads one page of up to
// that many rows; with show-all unlimited it loads every row (page 0 of size 0).
class TPageGuide : public QWidget {
    Q_OBJECT
public:
    explicit TPageGuide(QWidget* parent = nullptr);

    void Reset(); // page 1, no rows, show-all off, select-all cleared; keeps size and choices
    void QueryFirstPage();

    void SetRecordCount(int total);
    int RecordCount() const { return m_recordCount; }
    int PageNum() const { return m_pageNum; }
    int PageCount() const;
    int PageSize() const; // while show-all is chosen: the show-all limit, 0 when unlimited
    void SetPageSize(int size);
    void SetPageSizeSet(const QString& sizes); // "20,50,100"
    QString PageSizeSet() const;
    void SetShowAllLimit(int limit); // -1 or 0: no show-all choice
    int ShowAllLimit() const { return m_showAllLimit; }
    // Offers "全部" without a limit, whatever the show-all limit says.
    void SetShowAllUnlimited(bool offered);
    bool ShowAllUnlimited() const { return m_showAllUnlimited; }
    bool ShowingAll() const { return m_showAll; }
    void SetShowSelectAll(bool show);
    bool ShowSelectAll() const { return m_showSelectAll; }
    bool SelectAllChecked() const;

    // Where the pager stands; restore() goes back there without a page event, when the page
    // it asked for was never loaded (its query cancelled).
    struct Position {
        int pageNum = 1;
        int pageSize = 20;
        bool showAll = false;
    };
    Position position() const { return {m_pageNum, m_pageSize, m_showAll}; }
    void restore(const Position& at);

    // For the window's own tests: the current link buttons.
    QList<QPushButton*> pageButtons() const { return m_pageButtons; }
    QPushButton* pageButton(int pageNum) const;
    QPushButton* sizeButton(int size) const;
    QPushButton* showAllButton() const { return m_showAllButton; }
    QPushButton* firstButton() const { return m_firstButton; }
    QPushButton* priorButton() const { return m_priorButton; }
    QPushButton* nextButton() const { return m_nextButton; }
    QPushButton* lastButton() const { return m_lastButton; }
    QCheckBox* selectAllBox() const { return m_selectAll; }

signals:
    void OnChangePage(int pageNum, int pageSize);
    void OnSelectAll(bool checked);

private:
    void buildUi();
    void rebuild();
    void rebuildPageLinks();
    void rebuildSizeLinks();
    void goToPage(int pageNum);
    void chooseSize(int size);
    void chooseShowAll();
    bool showAllOffered() const;
    bool showingEveryRow() const;
    void clearSelectAll();
    QPushButton* makeLink(const QString& text, const QString& styleSheet);

    int m_pageNum = 1;
    int m_pageSize = 20;
    QList<int> m_pageSizes{20, 50, 100};
    int m_recordCount = 0;
    int m_showAllLimit = -1;
    bool m_showAllUnlimited = false;
    bool m_showAll = false;
    bool m_showSelectAll = false;

    QHBoxLayout* m_pageLinks = nullptr;
    QHBoxLayout* m_sizeLinks = nullptr;
    QList<QPushButton*> m_pageButtons;
    QList<QPushButton*> m_sizeButtons;
    QPushButton* m_firstButton = nullptr;
    QPushButton* m_priorButton = nullptr;
    QPushButton* m_nextButton = nullptr;
    QPushButton* m_lastButton = nullptr;
    QPushButton* m_showAllButton = nullptr;
    QLabel* m_summary = nullptr;
    QLabel* m_sizeCaption = nullptr;
    QCheckBox* m_selectAll = nullptr;
};
