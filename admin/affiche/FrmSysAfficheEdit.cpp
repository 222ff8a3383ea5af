#include "admin/affiche/FrmSysAfficheEdit.h"

#include "admin/common/data/ClientDataSet.h"
#include "admin/common/forms/ActionTable.h"
#include "admin/common/forms/ErrorReporting.h"
#include "admin/common/forms/FormWidgets.h"
#include "admin/common/forms/MessageBoxes.h"
#include "admin/common/forms/PostFeedback.h"
#include "admin/common/server/BusinessPost.h"
#include "admin/common/server/RunParam.h"
#include "admin/common/server/SoapCtrl.h"
#include "admin/common/server/SqlText.h"
#include "admin/common/views/DateEdit.h"
#include "admin/common/views/ImageComboBox.h"

#include <QDate>
#include <QFrame>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QVBoxLayout>

#include <exception>

namespace {

const QString kStart = QStringLiteral("START_DATE");
const QString kEnd = QStringLiteral("END_DATE");
const QString kTitle = QStringLiteral("AFFICHE_TITLE");
const QString kContent = QStringLiteral("AFFICHE_CONTENT");
const QString kUnionId = QStringLiteral("UNION_ID");
const QString kPublic = QStringLiteral("PUBLIC_FLAG");
const QString kBuyer = QStringLiteral("BUYER_FLAG");
const QString kSaler = QStringLiteral("SALER_FLAG");

const PostAnswers kSaveAnswers{{QStringLiteral("0"), MessageKind::Warning,
                                QStringLiteral("保存数据失败！"), QStringLiteral("警告")}};

QList<RecordField> afficheEditors()
{
    const auto warn = MessageKind::Warning;
    return {RecordField::date(QStringLiteral("开始时间"), "edStart", kStart)
                .required(QStringLiteral("起始时间不能为空！"), warn),
            RecordField::date(QStringLiteral("结束时间"), "edEnd", kEnd).besidePrevious(),
            RecordField::line(QStringLiteral("公告标题"), "edTitle", kTitle)
                .maxLength(50)
                .required(QStringLiteral("请输入公告标题！"), warn),
            RecordField::memo(QStringLiteral("公告内容"), "edAff", kContent)
                .maxLength(500)
                .required(QStringLiteral("请输入公告内容！"), warn),
            RecordField::check(QStringLiteral("公开标示"), "edPublic", kPublic),
            RecordField::check(QStringLiteral("买方标示"), "edBuyer", kBuyer).besidePrevious(),
            RecordField::check(QStringLiteral("卖方标示"), "edSaler", kSaler).besidePrevious(),
            RecordField::combo(QStringLiteral("接收集团"), "edUnion", kUnionId)
                .required(QStringLiteral("请选择接收公告的集团！"), warn)};
}

// The dialog's own list definition, for an opener that has not loaded its list yet.
QList<FieldDef> afficheFields()
{
    const auto text = [](const char* name, int size) {
        return FieldDef{QLatin1String(name), FieldType::String, size};
    };
    const auto when = [](const char* name) {
        return FieldDef{QLatin1String(name), FieldType::DateTime, 0};
    };
    return {text("ID", 10),          when("START_DATE"),        when("END_DATE"),
            text("AFFICHE_TYPE", 1), text("AFFICHE_TITLE", 50), text("AFFICHE_CONTENT", 500),
            text("UNION_ID", 10),    text("UNION_NAME", 50),    text("PUBLIC_FLAG", 1),
            text("SALER_FLAG", 1),   text("BUYER_FLAG", 1),     text("ENABLE_FLAG", 1),
            when("CREATE_DATE"),     when("CHECK_DATE"),        text("CHECK_USER", 20),
            text("CREATE_USER", 50)};
}

} // namespace

TFrmSysAfficheEdit::TFrmSysAfficheEdit(QWidget* parent)
    : TBaseDialog(parent, QStringLiteral("公告维护"), QSize(460, 245))
{
    buildUi();
}

TFrmSysAfficheEdit::~TFrmSysAfficheEdit() = default;

QString TFrmSysAfficheEdit::UnionSql(const QString& userId)
{
    return QStringLiteral(" SELECT B.UNION_ID, B.UNION_NAME    FROM (SELECT UNION_ID "
                          "           FROM UNI_USER_UNION           WHERE USER_ID = ")
           + QuotedStr(userId) + QStringLiteral("            AND LAST_OPERATE <> 'D') A, ")
           + QStringLiteral("        UNI_UNION B ")
           + QStringLiteral("  WHERE A.UNION_ID = B.UNION_ID ");
}

void TFrmSysAfficheEdit::buildUi()
{
    Record = new RecordForm(this, afficheEditors());
    for (const char* name : {"edStart", "edEnd"})
        Record->editor(QLatin1String(name))->setFixedWidth(105);
    Record->editor(kContent)->setMinimumSize(337, 87);

    BtnSave = PlainButton(QStringLiteral("保存"), QStringLiteral("BtnSave"), this);
    btnCancel = PlainButton(QStringLiteral("返回"), QStringLiteral("btnCancel"), this);
    auto* bevel = new QFrame(this);
    bevel->setFrameShape(QFrame::HLine);
    bevel->setFrameShadow(QFrame::Sunken);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 12, 16, 10);
    layout->addLayout(Record->layout(), 1);
    layout->addWidget(bevel);
    layout->addLayout(ButtonBar({BtnSave}, {btnCancel}));

    connect(BtnSave, &QPushButton::clicked, this, Guarded([this] { ActionSaveExecute(); }));
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(Record->comboBox(kUnionId), &ImageComboBox::popupAboutToShow, this,
            Guarded([this] { edUnionPropertiesInitPopup(); }));
    // The form sees every key before its controls.
    for (QWidget* child : findChildren<QWidget*>())
        child->installEventFilter(this);
}

bool TFrmSysAfficheEdit::eventFilter(QObject* watched, QEvent* event)
{
    auto* widget = qobject_cast<QWidget*>(watched);
    // The group list's own pop-up keeps Enter and Escape.
    if (event->type() != QEvent::KeyPress || !widget || widget->window() != this)
        return TBaseDialog::eventFilter(watched, event);
    if (IsEnterKey(event)) {
        focusNextChild();
        return true;
    }
    if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        btnCancel->click();
        return true;
    }
    return TBaseDialog::eventFilter(watched, event);
}

void TFrmSysAfficheEdit::FormShow()
{
    if (Mode == RecordMode::Insert)
        ClearEditors();
    focusStart();
}

void TFrmSysAfficheEdit::focusStart()
{
    DateEdit* start = Record->dateEdit(kStart);
    FocusIfShown(start);
    start->selectAll();
}

void TFrmSysAfficheEdit::ClearEditors()
{
    Record->clearAll();
    focusStart();
}

void TFrmSysAfficheEdit::SetUnionDefault(const QString& unionId, const QString& unionName)
{
    ImageComboBox* combo = Record->comboBox(kUnionId);
    combo->clear();
    combo->addValueItem(unionName, unionId);
    combo->setCurrentIndex(0);
    m_unionsRead = false;
}

QString TFrmSysAfficheEdit::UnionName() const
{
    return Record->comboBox(kUnionId)->currentText().trimmed();
}

// Read once per dialog; an empty answer is asked again at the next opening.
void TFrmSysAfficheEdit::edUnionPropertiesInitPopup()
{
    if (m_unionsRead)
        return;
    try {
        ClientDataSet groups;
        SoapCtrl->SQLQuery(UnionSql(RunParam.UserId), 0, 0, &groups, 2);
        if (!HasRows(&groups))
            return;
        ImageComboBox* combo = Record->comboBox(kUnionId);
        const QString chosen = combo->value();
        combo->clear();
        for (groups.first(); !groups.eof(); groups.next())
            combo->addValueItem(groups.asString(QStringLiteral("UNION_NAME")),
                                groups.asString(kUnionId));
        combo->setValue(chosen);
        m_unionsRead = true;
    } catch (const std::exception& error) {
        ShowErrorBox(QString::fromUtf8(error.what()), QStringLiteral("错误"));
    }
}

void TFrmSysAfficheEdit::ActionSaveExecute()
{
    BtnSave->setEnabled(false);
    const auto done = qScopeGuard([this] { BtnSave->setEnabled(true); });
    if (!Record->checkRequired())
        return;
    // A failed post or append is the operator's to read; the boxes keep their contents.
    RunShowingFailure([this] { save(); });
}

void TFrmSysAfficheEdit::save()
{
    BusinessPost post(QStringLiteral("com.notic.NoticManager"), QStringLiteral("insertUpdateNotic"),
                      {});
    post.addRow({{QStringLiteral("ID"), AfficheId},
                 {kStart, Record->text(kStart)},
                 {kEnd, Record->text(kEnd)},
                 {QStringLiteral("AFFICHE_TYPE"), QStringLiteral("1")},
                 {kTitle, Record->trimmed(kTitle)},
                 {kContent, Record->trimmed(kContent)},
                 {kUnionId, Record->trimmed(kUnionId)},
                 {kPublic, Record->text(kPublic)},
                 {kSaler, Record->text(kSaler)},
                 {kBuyer, Record->text(kBuyer)},
                 {QStringLiteral("LAST_USER_ID"), RunParam.UserId},
                 {QStringLiteral("LAST_USER"), RunParam.UserName},
                 {QStringLiteral("ENABLE_FLAG"), QStringLiteral("0")}});
    const PostResults results = post.send();
    if (ShowPostAnswer(kSaveAnswers, results.code()) || !results.succeeded())
        return;
    if (Mode == RecordMode::Insert && DataSet) {
        appendToDataSet(results.value(0, QStringLiteral("ID")));
        ++InsertCount;
        ClearEditors();
        return;
    }
    accept();
}

void TFrmSysAfficheEdit::appendToDataSet(const QString& newId)
{
    if (!DataSet->active())
        DataSet->createDataSet(afficheFields());
    DataSet->append();
    DataSet->setValue(QStringLiteral("ID"), newId);
    DataSet->setValue(QStringLiteral("AFFICHE_TYPE"), QStringLiteral("1"));
    Record->store(*DataSet, {kStart, kEnd, kTitle, kContent, kUnionId, kPublic, kBuyer, kSaler});
    if (DataSet->hasField(QStringLiteral("UNION_NAME")))
        DataSet->setValue(QStringLiteral("UNION_NAME"), UnionName());
    DataSet->setValue(QStringLiteral("ENABLE_FLAG"), QStringLiteral("0"));
    DataSet->setValue(QStringLiteral("CREATE_USER"), RunParam.UserName);
    DataSet->setValue(QStringLiteral("CREATE_DATE"), QDate::currentDate());
    DataSet->post();
}
