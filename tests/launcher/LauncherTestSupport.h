#pragma once
// What the launcher tests share: a fresh launcher in a temporary working
// directory, stand-in editions in a temporary program directory, scripted
// message boxes, and helpers that drive the dialogs as a user does.
#include <gtest/gtest.h>

#include <QApplication>
#include <QByteArray>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QString>
#include <QTemporaryDir>
#include <functional>
#include <memory>

#include "launcher/EditionSelectDlg.h"
#include "launcher/LauncherApp.h"
#include "tests/drive/SpinUntil.h"
#include "tests/support/ScriptedUserInteraction.h"

class LauncherTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // A stand-in edition beside the launcher: it copies the choice file it
    // finds in its working directory to <name>.started there.
    void InstallEdition(const QString& name);
    // The bytes the stand-in edition read, or a null array when it did not
    // start within the time.
    QByteArray WaitForStart(const QString& name, int timeoutMs = WAIT_LIMIT_MS);
    QByteArray ChoiceFileBytes() const;
    QString WorkPath(const QString& name) const { return m_work.filePath(name); }

    // The selection dialog, shown.
    CEditionSelectDlg& Dialog();

    std::unique_ptr<ScriptedUserInteraction> m_ui;
    std::unique_ptr<CLauncherApp> m_app;

private:
    QTemporaryDir m_work;
    QTemporaryDir m_programs;
    QString m_previousDir;
    std::unique_ptr<CEditionSelectDlg> m_dialog;
};

// The expected choice file of a new file.
QByteArray ChoiceFile(const char* product, const char* version, int model);

// Chooses text in a list with the arrow keys, as a user does; false when the
// list does not hold it.
bool Choose(QComboBox* box, const QString& text);
QStringList Items(const QComboBox* box);

template <typename T = QWidget>
T* Child(QWidget* parent, const char* name)
{
    return parent->findChild<T*>(QLatin1String(name));
}

// The selection dialog's product list and the drive model it shows.
inline QComboBox* Product(CEditionSelectDlg& d) { return Child<QComboBox>(&d, "product"); }
inline QString ModelShown(CEditionSelectDlg& d) { return Child<QLineEdit>(&d, "machineModel")->text(); }

// Runs action on the next modal dialog of type T once it is open (while the
// caller's modal loop runs). The action must close the dialog; when the
// dialog is still open afterwards it is rejected so that no test hangs.
template <typename T>
void WhenModal(std::function<void(T*)> action)
{
    // The queued calls own the attempt; the attempt itself only refers to
    // itself weakly, so it is freed once no call is queued any more.
    auto attempt = std::make_shared<std::function<void(int)>>();
    std::weak_ptr<std::function<void(int)>> self = attempt;
    *attempt = [action, self](int left) {
        T* dlg = qobject_cast<T*>(QApplication::activeModalWidget());
        if (!dlg) {
            if (left > 0)
                QMetaObject::invokeMethod(
                    qApp, [again = self.lock(), left] { (*again)(left - 1); }, Qt::QueuedConnection);
            else
                ADD_FAILURE() << "no modal " << T::staticMetaObject.className() << " opened";
            return;
        }
        action(dlg);
        if (dlg->isVisible())
            dlg->reject();
    };
    QMetaObject::invokeMethod(qApp, [attempt] { (*attempt)(2000); }, Qt::QueuedConnection);
}

// Opens the drive-model list of dlg, selects the given rows (control-click,
// in this order) and presses OK, or Cancel when cancel is true.
void PickModels(CEditionSelectDlg& dlg, const QList<int>& rows, bool cancel = false);
