#pragma once

#include <QObject>
#include <QString>

class ClientDataSet;
class QLineEdit;

// Hierarchical codes of groups and affiliation nodes: 4 digits at the top level and 2 more
// per level below it, 12 at most (five levels).
namespace TreeCode {
constexpr int kTopLength = 4;
constexpr int kLevelLength = 2;
constexpr int kMaxLength = 12;

bool OnlyDigits(const QString& text);
// The level of a full code by its length: 4 -> "1", 6 -> "2" ... 12 -> "5", else "0".
QString LevelOfCode(const QString& fullCode);
// The code box text for the database's next number (its leading zeros are lost there):
// below a parent its last two digits, so "00" follows "99"; at the top level the number
// padded to 4 digits, a longer one as it is.
QString Proposed(const QString& nextCode, bool topLevel);

// A full code as a node's edit dialog shows it: the parent's code ("" at the top level) and
// the node's own part.
struct Parts {
    QString parent;
    QString own;
};
Parts Split(const QString& fullCode);
// The name in the row of rows whose code is code, found without moving the cursor (which
// would load the current node's details); "" for an empty code or none found.
QString NameOf(const ClientDataSet& rows, const QString& codeField, const QString& nameField,
               const QString& code);
} // namespace TreeCode

// The own-part box of a code: typed characters other than digits are dropped, typed or
// pasted text is cut to the length limit (text put in by the dialog is not), and leaving the
// box with other characters in it (pasted) is reported by leftWithNonDigits.
class TreeCodeBox : public QObject {
    Q_OBJECT
public:
    explicit TreeCodeBox(QLineEdit* box);

    void setTypedMaxLength(int length) { m_maxLength = length; }
    int typedMaxLength() const { return m_maxLength; }

signals:
    void leftWithNonDigits();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void limit(const QString& edited);

    QLineEdit* m_box = nullptr;
    int m_maxLength = TreeCode::kTopLength;
};
