/*
 * Maps the style bits of a box request onto a Qt message box, and the clicked button back to an
 * answer code. A file request becomes a modal QFileDialog that returns the first selected path, or
 * an empty string. Both dialogs are parented to whichever window is active at the call.
 */
#include "platform/QtUserInteraction.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>

int QtUserInteraction::messageBox(const QString& text, const QString& caption, unsigned style)
{
    QMessageBox box(QApplication::activeWindow());
    box.setWindowTitle(caption);
    box.setText(text);
    // Only the icon bits are compared: MB_YESNO | MB_ICONQUESTION (0x24) masks to 0x20 and shows
    // the question icon, and an unknown value shows none.
    switch (style & MB_ICONMASK) {
    case MB_ICONERROR: box.setIcon(QMessageBox::Critical); break;
    case MB_ICONQUESTION: box.setIcon(QMessageBox::Question); break;
    case MB_ICONWARNING: box.setIcon(QMessageBox::Warning); break;
    case MB_ICONINFORMATION: box.setIcon(QMessageBox::Information); break;
    default: box.setIcon(QMessageBox::NoIcon); break;
    }
    QList<QMessageBox::StandardButton> buttons;
    // A button-set value with no case of its own, such as 0x2, falls back to OK alone.
    switch (style & MB_TYPEMASK) {
    case MB_OKCANCEL: buttons = {QMessageBox::Ok, QMessageBox::Cancel}; break;
    case MB_YESNOCANCEL: buttons = {QMessageBox::Yes, QMessageBox::No, QMessageBox::Cancel}; break;
    case MB_YESNO: buttons = {QMessageBox::Yes, QMessageBox::No}; break;
    default: buttons = {QMessageBox::Ok}; break;
    }
    QMessageBox::StandardButtons set;
    for (auto b : buttons)
        set |= b;
    box.setStandardButtons(set);
    // The list keeps the buttons in their listed order so that MB_DEFBUTTON2 picks the second; for
    // a one-button set, index 1 is out of range and no default is set.
    const int defaultIndex = (style & MB_DEFBUTTON2) ? 1 : 0;
    if (defaultIndex < buttons.size())
        box.setDefaultButton(buttons[defaultIndex]);
    box.exec();
    switch (box.standardButton(box.clickedButton())) {
    case QMessageBox::Ok: return IDOK;
    case QMessageBox::Yes: return IDYES;
    case QMessageBox::No: return IDNO;
    // Cancel, and any close that matched none of the cases above, lands here: a Yes/No box, which
    // has no Cancel, answers No, and every other box answers Cancel.
    default: return (style & MB_TYPEMASK) == MB_YESNO ? IDNO : IDCANCEL;
    }
}

QString QtUserInteraction::fileDialog(const FileDialogRequest& request)
{
    QFileDialog dialog(QApplication::activeWindow(), request.title, request.directory, request.filter);
    dialog.setAcceptMode(request.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    // A save dialog accepts names that do not exist yet; an open dialog accepts only existing
    // files.
    dialog.setFileMode(request.save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    if (!request.defaultSuffix.isEmpty())
        dialog.setDefaultSuffix(request.defaultSuffix);
    if (!request.fileName.isEmpty())
        dialog.selectFile(request.fileName);
    // A rejected dialog and an empty selection both give the empty string that callers treat as
    // cancelled.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().constFirst();
}
