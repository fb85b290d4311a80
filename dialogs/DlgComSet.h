#pragma once
// The communication-settings dialog: the drive's Modbus node address and
// the serial port's parameters, kept in the settings file. The port list
// shows the system's serial devices; a device path may also be typed.
#include <QDialog>
#include <QString>

#include "engine/CommSettings.h"

class EngineHost;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;

class CDlgComSet : public QDialog
{
    Q_OBJECT
public:
    // The settings of the file, for the host's main frame (its node address
    // and link state) in the host's language. A file without a baud rate
    // shows the one the link uses then: the edition's nDefaultBaudIndex.
    CDlgComSet(EngineHost& host, const QString& settingsFile, int nDefaultBaudIndex, QWidget* parent = nullptr);
    ~CDlgComSet() override;

    // Texts, lists and the stored settings into the controls.
    bool OnInitDialog();
    // Checks and stores the settings; closes the dialog unless an entry is refused.
    void OnBtnOk();
    void OnBtnCancel();

    // The settings as the lists stand (indexes as the file stores them).
    int m_nNodeAddress = 0;
    int m_nPort = 0;
    QString m_strPortPath;
    int m_nBaudRate = 0;
    int m_nParity = 0;
    int m_nDataBits = 0;
    int m_nStopBits = 0;

    // Label texts.
    QString m_strNodeLabel;
    QString m_strProtocolLabel;
    QString m_strPortLabel;
    QString m_strBaudLabel;
    QString m_strParityLabel;
    QString m_strDataBitsLabel;
    QString m_strStopBitsLabel;

    // Controls (ids of the dialog template in comments).
    QPushButton* m_btnOk;           // 1022
    QPushButton* m_btnCancel;       // 1023
    QGroupBox* m_grpSettings;       // 1229
    QGroupBox* m_grpSerial;         // 1232
    QComboBox* m_cboNodeAddress;    // 1024
    QComboBox* m_cboProtocol;       // 1025
    QComboBox* m_cboPort;           // 1017, editable
    QComboBox* m_cboBaudRate;       // 1018
    QComboBox* m_cboParity;         // 1019
    QComboBox* m_cboDataBits;       // 1020
    QComboBox* m_cboStopBits;       // 1021
    QLabel* m_lblNode;              // 1230
    QLabel* m_lblProtocol;          // 1231
    QLabel* m_lblPort;              // 1233
    QLabel* m_lblBaud;              // 1234
    QLabel* m_lblParity;            // 1235
    QLabel* m_lblDataBits;          // 1236
    QLabel* m_lblStopBits;          // 1237

private:
    void reportWriteFailure(const QString& error);
    EngineHost& m_host;
    QString m_strSettingsFile;
    int m_nDefaultBaudIndex;
    SavedCommSettings m_stored;
};
