/*
 * Installs Qt's Chinese qtbase translator into the application for a Chinese language choice, and
 * removes it on the next choice or on destruction. The one owned translator is all the state.
 * Install removes the previous translator first, so at most one is installed at a time.
 */
#include "platform/QtTranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

QtTranslations::QtTranslations() = default;

QtTranslations::~QtTranslations()
{
    Remove();
}

bool QtTranslations::IsChinese(const QString& language)
{
    return language == QStringLiteral("中文") || language == QLatin1String("Chinese");
}

bool QtTranslations::Install(const QString& language)
{
    // Removing first means a switch to English, or a failed load, leaves Qt's built-in English
    // texts rather than the earlier Chinese ones.
    Remove();
    if (!IsChinese(language))
        return true;
    // qtbase holds the texts of the standard buttons and dialogs.
    auto translator = std::make_unique<QTranslator>();
    const QString directory = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    // With locale zh_CN and prefix "_", the load looks for files such as qtbase_zh_CN.qm in Qt's
    // translations directory.
    if (!translator->load(QLocale(QLocale::Chinese, QLocale::China), QStringLiteral("qtbase"), QStringLiteral("_"),
                          directory)) {
        qWarning("Qt's Chinese translations (qtbase_zh_CN.qm) are not in %s: Qt's own texts stay English.",
                 qPrintable(directory));
        return false;
    }
    if (!QCoreApplication::installTranslator(translator.get()))
        return false;
    // The member takes ownership only after installation succeeds, so IsInstalled is true only for
    // an installed translator; on any failure the local pointer deletes it.
    m_translator = std::move(translator);
    return true;
}

void QtTranslations::Remove()
{
    if (m_translator)
        QCoreApplication::removeTranslator(m_translator.get());
    m_translator.reset();
}
