#pragma once

#include <QMargins>

#include <functional>

class QDialog;
class RecordForm;

// A record dialog's body: the record's rows over its foot, 保存 (BtnSave) running save
// guarded and 返回 (BtnClose) closing the dialog unsaved. The gap is room above the foot.
void LayOutRecordDialog(QDialog* dialog, const RecordForm& record, std::function<void()> save,
                        const QMargins& margins, int gapAboveButtons = 0);
