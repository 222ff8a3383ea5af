/*
 * Stacks the record's rows, an optional gap and the button bar in one column, with spare height
 * going to the rows.
 */
#include "admin/common/forms/RecordDialogBody.h"

#include "admin/common/forms/ErrorReporting.h"
#include "admin/common/forms/FormWidgets.h"
#include "admin/common/forms/RecordForm.h"

#include <QDialog>
#include <QPushButton>
#include <QVBoxLayout>

void LayOutRecordDialog(QDialog* dialog, const RecordForm& record, std::function<void()> save,
                        const QMargins& margins, int gapAboveButtons)
{
    auto* saveButton = PlainButton(QStringLiteral("保存"), QStringLiteral("BtnSave"), dialog);
    auto* closeButton = PlainButton(QStringLiteral("返回"), QStringLiteral("BtnClose"), dialog);
    // Nothing here closes the dialog after a save; the save function has to accept it.
    QObject::connect(saveButton, &QPushButton::clicked, dialog, Guarded(std::move(save)));
    QObject::connect(closeButton, &QPushButton::clicked, dialog, &QDialog::reject);

    auto* layout = new QVBoxLayout(dialog);
    layout->setContentsMargins(margins);
    // This hands the record's layout over to the dialog's, so RecordForm's destructor no longer
    // deletes it.
    layout->addLayout(record.layout(), 1);
    if (gapAboveButtons > 0)
        layout->addSpacing(gapAboveButtons);
    layout->addLayout(ButtonBar({saveButton}, {closeButton}));
}
