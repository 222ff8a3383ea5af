#pragma once
// Qt texts that its Chinese catalogue leaves in English (the file dialog's "Folder" and file
// kinds): answered here, everything else by Qt's own catalogues.

#include <QTranslator>

class MissingQtTexts : public QTranslator {
    Q_OBJECT

public:
    using QTranslator::QTranslator;

    QString translate(const char* context, const char* sourceText,
                      const char* disambiguation = nullptr, int n = -1) const override;
    bool isEmpty() const override { return false; }
};
