#pragma once
// Qt's own texts (the buttons of message boxes, the file and colour dialogs)
// in the language of the program's texts: Qt's Chinese translations for a
// Chinese interface, Qt's built-in English otherwise. Installed into the
// running application for the lifetime of this object.
#include <QString>
#include <memory>

class QTranslator;

class QtTranslations
{
public:
    QtTranslations();
    ~QtTranslations();
    QtTranslations(const QtTranslations&) = delete;
    QtTranslations& operator=(const QtTranslations&) = delete;

    // The languages of choose.ini that choose Chinese texts: "中文" and
    // "Chinese" (exact); anything else chooses English.
    static bool IsChinese(const QString& language);

    // Installs the translations for language, replacing those installed
    // before. False when the Chinese translations are wanted but not found:
    // Qt's English texts stay then.
    bool Install(const QString& language);
    // Whether Chinese translations are installed now.
    bool IsInstalled() const { return m_translator != nullptr; }

private:
    void Remove();

    std::unique_ptr<QTranslator> m_translator;
};
