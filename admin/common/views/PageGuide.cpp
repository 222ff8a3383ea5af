#include "admin/common/views/PageGuide.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStringList>

#include <algorithm>

namespace {

constexpr int Spacing = 5;
// Page 5 of 10 shows 3 4 5 6 7; page 1 of 10 shows 1 2 3.
constexpr int LinksAroundCurrent = 2; // page numbers shown on each side of the current one

// The current page's link is the disabled one, so the disabled colour is what marks it. The size
// links work the same way.
const QString PageLinkSheet = QStringLiteral(
    "QPushButton { border: none; background: transparent; color: blue; padding: 0 2px; }"
    "QPushButton:hover { color: purple; text-decoration: underline; }"
    "QPushButton:pressed { color: purple; }"
    "QPushButton:disabled { color: #FF7800; font-weight: bold; }");
const QString SizeLinkSheet = QStringLiteral(
    "QPushButton { border: none; background: transparent; color: black; padding: 0 2px; }"
    "QPushButton:hover { color: red; text-decoration: underline; }"
    "QPushButton:pressed { color: blue; }"
    "QPushButton:disabled { color: #FF7800; font-weight: bold; }");
const QString NavButtonSheet = QStringLiteral(
    "QPushButton { border: none; background: transparent; color: black; padding: 0 2px; }"
    "QPushButton:hover { color: red; }"
    "QPushButton:pressed { color: blue; }"
    "QPushButton:disabled { color: silver; }");

void clearLayout(QHBoxLayout* layout)
{
    // deleteLater: the link being clicked is among them.
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            // deleteLater acts only once control is back in the event loop; until then the old
            // link would be drawn along with the new ones.
            widget->hide();
            widget->deleteLater();
        }
        // takeAt hands over the layout item, and deleting it does not delete the widget.
        delete item;
    }
}

// Finds a link by its text, so link texts must stay plain numbers. Null when the number has no
// link at present.
QPushButton* buttonShowing(const QList<QPushButton*>& buttons, int number)
{
    const QString text = QString::number(number);
    for (QPushButton* button : buttons) {
        if (button->text() == text)
            return button;
    }
    return nullptr;
}

} // namespace

TPageGuide::TPageGuide(QWidget* parent) : QWidget(parent)
{
    // A plain child widget does not fill its background by itself; without this the white set
    // below would not show.
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    buildUi();
    rebuild();
}

QPushButton* TPageGuide::makeLink(const QString& text, const QString& styleSheet)
{
    auto* button = new QPushButton(text, this);
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    // A click leaves the keyboard focus where it was, which also matters because page and size
    // links are replaced on every rebuild.
    button->setFocusPolicy(Qt::NoFocus);
    button->setStyleSheet(styleSheet);
    return button;
}

void TPageGuide::buildUi()
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(Spacing, 2, Spacing, 2);
    row->setSpacing(Spacing);

    m_selectAll = new QCheckBox(QStringLiteral("全选"), this);
    m_selectAll->setVisible(m_showSelectAll);
    connect(m_selectAll, &QCheckBox::toggled, this, &TPageGuide::OnSelectAll);
    row->addWidget(m_selectAll);

    m_firstButton = makeLink(QStringLiteral("首页"), NavButtonSheet);
    m_priorButton = makeLink(QStringLiteral("上一页"), NavButtonSheet);
    connect(m_firstButton, &QPushButton::clicked, this, [this] { goToPage(1); });
    // The page number is read at the click, not when connecting, and goToPage keeps the result in
    // range.
    connect(m_priorButton, &QPushButton::clicked, this, [this] { goToPage(m_pageNum - 1); });
    row->addWidget(m_firstButton);
    row->addWidget(m_priorButton);

    // A layout of its own, so rebuildPageLinks can empty and refill it without disturbing the
    // buttons on either side.
    m_pageLinks = new QHBoxLayout;
    m_pageLinks->setSpacing(Spacing);
    row->addLayout(m_pageLinks);

    m_nextButton = makeLink(QStringLiteral("下一页"), NavButtonSheet);
    m_lastButton = makeLink(QStringLiteral("末页"), NavButtonSheet);
    connect(m_nextButton, &QPushButton::clicked, this, [this] { goToPage(m_pageNum + 1); });
    connect(m_lastButton, &QPushButton::clicked, this, [this] { goToPage(PageCount()); });
    row->addWidget(m_nextButton);
    row->addWidget(m_lastButton);

    m_summary = new QLabel(this);
    row->addWidget(m_summary);
    row->addStretch(1);

    m_sizeCaption = new QLabel(QStringLiteral("每页行数："), this);
    row->addWidget(m_sizeCaption);
    m_sizeLinks = new QHBoxLayout;
    m_sizeLinks->setSpacing(Spacing);
    row->addLayout(m_sizeLinks);

    m_showAllButton = makeLink(QStringLiteral("全部"), SizeLinkSheet);
    connect(m_showAllButton, &QPushButton::clicked, this, &TPageGuide::chooseShowAll);
    row->addWidget(m_showAllButton);
}

// Emits no OnChangePage; loading is left to QueryFirstPage.
void TPageGuide::Reset()
{
    m_pageNum = 1;
    m_recordCount = 0;
    m_showAll = false;
    clearSelectAll();
    rebuild();
}

void TPageGuide::QueryFirstPage() { goToPage(1); }

void TPageGuide::restore(const Position& at)
{
    m_pageNum = at.pageNum;
    m_pageSize = at.pageSize;
    m_showAll = at.showAll;
    rebuild();
}

// A negative total counts as 0. A smaller total can move the page without a signal: on page 5 with
// 20 rows a page, going from 81 rows to 80 leaves four pages and the pager on page 4.
void TPageGuide::SetRecordCount(int total)
{
    m_recordCount = std::max(0, total);
    rebuild();
}

int TPageGuide::PageCount() const
{
    if (showingEveryRow())
        return 1;
    const int size = std::max(1, PageSize());
    return std::max(1, (m_recordCount + size - 1) / size);
}

int TPageGuide::PageSize() const
{
    if (!m_showAll)
        return m_pageSize;
    return m_showAllUnlimited ? 0 : m_showAllLimit;
}

// Sizes below 1 are ignored. The page is only limited, not set to 1: page 5 of 100 rows at size 20
// becomes page 2 at size 50. No signal is emitted.
void TPageGuide::SetPageSize(int size)
{
    if (size < 1)
        return;
    m_pageSize = size;
    m_showAll = false;
    rebuild();
}

// Keeps the given order and drops repeats, zero, negatives and non-numbers: "50, x,20,50,0" gives
// 50 and 20. The size in use stays, even when it is not among the choices.
void TPageGuide::SetPageSizeSet(const QString& sizes)
{
    QList<int> parsed;
    for (const QString& item : sizes.split(',')) {
        bool ok = false;
        const int size = item.trimmed().toInt(&ok);
        if (ok && size > 0 && !parsed.contains(size))
            parsed.append(size);
    }
    m_pageSizes = parsed;
    rebuild();
}

QString TPageGuide::PageSizeSet() const
{
    QStringList items;
    for (int size : m_pageSizes)
        items << QString::number(size);
    return items.join(',');
}

void TPageGuide::SetShowAllLimit(int limit)
{
    m_showAllLimit = limit;
    if (limit <= 0)
        m_showAll = false;
    rebuild();
}

void TPageGuide::SetShowAllUnlimited(bool offered)
{
    m_showAllUnlimited = offered;
    if (!showAllOffered())
        m_showAll = false;
    rebuild();
}

void TPageGuide::SetShowSelectAll(bool show)
{
    m_showSelectAll = show;
    m_selectAll->setVisible(show);
}

bool TPageGuide::SelectAllChecked() const { return m_selectAll->isChecked(); }

QPushButton* TPageGuide::pageButton(int pageNum) const
{
    return buttonShowing(m_pageButtons, pageNum);
}

QPushButton* TPageGuide::sizeButton(int size) const { return buttonShowing(m_sizeButtons, size); }

void TPageGuide::goToPage(int pageNum)
{
    m_pageNum = std::clamp(pageNum, 1, PageCount());
    clearSelectAll();
    rebuild();
    // Every row is page 0 of size 0, as the server takes it.
    emit OnChangePage(showingEveryRow() ? 0 : m_pageNum, PageSize());
}

// Starts again at page 1, since the old page number would cover different rows at the new size.
void TPageGuide::chooseSize(int size)
{
    m_pageSize = size;
    m_showAll = false;
    goToPage(1);
}

void TPageGuide::chooseShowAll()
{
    if (!showAllOffered())
        return;
    m_showAll = true;
    goToPage(1);
}

bool TPageGuide::showAllOffered() const { return m_showAllUnlimited || m_showAllLimit > 0; }

bool TPageGuide::showingEveryRow() const { return m_showAll && m_showAllUnlimited; }

// A new page holds new rows: the box must not claim they are all selected.
void TPageGuide::clearSelectAll()
{
    // Blocked so that clearing the box does not reach the window as an OnSelectAll from the
    // operator.
    const QSignalBlocker blocker(m_selectAll);
    m_selectAll->setChecked(false);
}

void TPageGuide::rebuild()
{
    // Pages removed under the current one (rows deleted locally) move it back to the last.
    m_pageNum = std::clamp(m_pageNum, 1, PageCount());
    rebuildPageLinks();
    rebuildSizeLinks();
    const int pages = PageCount();
    m_firstButton->setEnabled(m_pageNum > 1);
    m_priorButton->setEnabled(m_pageNum > 1);
    m_nextButton->setEnabled(m_pageNum < pages);
    m_lastButton->setEnabled(m_pageNum < pages);
    m_summary->setText(
        QStringLiteral("共%1条 第%2/%3页").arg(m_recordCount).arg(m_pageNum).arg(pages));
    m_showAllButton->setVisible(showAllOffered());
    m_showAllButton->setEnabled(!m_showAll);
}

void TPageGuide::rebuildPageLinks()
{
    clearLayout(m_pageLinks);
    // The old links are about to be deleted, so pageButton must no longer find them.
    m_pageButtons.clear();
    const int pages = PageCount();
    const int first = std::max(1, m_pageNum - LinksAroundCurrent);
    const int last = std::min(pages, m_pageNum + LinksAroundCurrent);
    for (int page = first; page <= last; ++page) {
        QPushButton* link = makeLink(QString::number(page), PageLinkSheet);
        link->setEnabled(page != m_pageNum);
        connect(link, &QPushButton::clicked, this, [this, page] { goToPage(page); });
        m_pageLinks->addWidget(link);
        m_pageButtons.append(link);
    }
}

void TPageGuide::rebuildSizeLinks()
{
    clearLayout(m_sizeLinks);
    m_sizeButtons.clear();
    for (int size : m_pageSizes) {
        QPushButton* link = makeLink(QString::number(size), SizeLinkSheet);
        // During show-all no size is marked as current and every size can be clicked, including
        // the one used before, which leads back to it.
        link->setEnabled(m_showAll || size != m_pageSize);
        connect(link, &QPushButton::clicked, this, [this, size] { chooseSize(size); });
        m_sizeLinks->addWidget(link);
        m_sizeButtons.append(link);
    }
}
