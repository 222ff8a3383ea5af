/*
 * Lays a centred text over an item view's viewport while a condition holds. Both public functions
 * create a label that carries its condition as a callback, and signals from the data set or the
 * model make the label ask that callback again. The label is a child of the viewport, so
 * SetEmptyListText can find an earlier one by object name and give it a new text.
 */
#include "admin/common/views/EmptyListText.h"

#include "admin/common/data/ClientDataSet.h"

#include <QAbstractItemView>
#include <QEvent>
#include <QLabel>

#include <functional>

namespace {

// A label over the view's viewport, as large as the viewport, that lets every click through.
class EmptyListLabel : public QLabel {
public:
    EmptyListLabel(QAbstractItemView* view, std::function<bool()> shown)
        : QLabel(view->viewport()), m_shown(std::move(shown))
    {
        setObjectName(QStringLiteral("EmptyListText"));
        setAlignment(Qt::AlignCenter);
        setWordWrap(true);
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setForegroundRole(QPalette::PlaceholderText);
        // No layout sizes the label, so it watches its parent for resizes; without this it would
        // keep its first size.
        view->viewport()->installEventFilter(this);
        setGeometry(view->viewport()->rect());
    }

    // An empty text hides the label without asking the condition.
    void follow() { setVisible(!text().isEmpty() && m_shown()); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == parent() && event->type() == QEvent::Resize)
            setGeometry(static_cast<QWidget*>(watched)->rect());
        return QLabel::eventFilter(watched, event);
    }

private:
    std::function<bool()> m_shown;
};

} // namespace

void ShowTextUntilLoaded(QAbstractItemView* view, const ClientDataSet* dataSet, const QString& text)
{
    auto* label = new EmptyListLabel(view, [dataSet] { return !dataSet->active(); });
    label->setText(text);
    // The label dies with the view, the connections with either end.
    for (auto signal : {&ClientDataSet::dataReset, &ClientDataSet::structureChanged})
        QObject::connect(dataSet, signal, label, &EmptyListLabel::follow);
    label->follow();
}

void SetEmptyListText(QAbstractItemView* view, const QString& text)
{
    // Only this unit makes labels of that name.
    auto* label = static_cast<EmptyListLabel*>(view->viewport()->findChild<QLabel*>(
        QStringLiteral("EmptyListText"), Qt::FindDirectChildrenOnly));
    if (!label) {
        label = new EmptyListLabel(
            view, [view] { return view->model() && view->model()->rowCount() == 0; });
        // The signals of the present model are connected, once, when the label is made. The view
        // therefore needs its model before the first call, or later row changes will not reach the
        // label.
        QAbstractItemModel* model = view->model();
        if (model) {
            QObject::connect(model, &QAbstractItemModel::modelReset, label,
                             &EmptyListLabel::follow);
            QObject::connect(model, &QAbstractItemModel::rowsInserted, label,
                             &EmptyListLabel::follow);
            QObject::connect(model, &QAbstractItemModel::rowsRemoved, label,
                             &EmptyListLabel::follow);
        }
    }
    label->setText(text);
    label->follow();
}
