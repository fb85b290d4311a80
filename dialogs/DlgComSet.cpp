/*
 * Shows and stores the communication settings. The constructor lays out the controls, and
 * OnInitDialog fills them from the host's texts, the system's serial ports and the settings file.
 * The values read from the file are kept in m_stored and copied into the m_n members, which the
 * lists then show. OnBtnOk checks the node address and, when offline, the port entry before
 * writing anything. It writes the node address first, and the port settings only if that write
 * succeeded and the link is offline; each failure is reported with the file's full path and the
 * error text.
 */
#include "dialogs/DlgComSet.h"

#include <algorithm>

#include <QComboBox>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

#include "engine/CountCommNum.h"
#include "platform/DialogUnits.h"
#include "engine/EngineHost.h"
#include "engine/EngineMessages.h"
#include "engine/UiTextTable.h"
#include "platform/UserInteraction.h"

namespace {

QComboBox* makeList(QWidget* parent, const QRect& r, const char* name)
{
    auto* c = new QComboBox(parent);
    c->setObjectName(QLatin1String(name));
    // Only the rect's position and width are used; the height is the box's own size hint.
    c->setGeometry(r.x(), r.y(), r.width(), c->sizeHint().height());
    return c;
}

QLabel* makeLabel(QWidget* parent, const QRect& r)
{
    auto* l = new QLabel(parent);
    l->setAlignment(Qt::AlignCenter);
    l->setGeometry(r);
    return l;
}

} // namespace

CDlgComSet::CDlgComSet(EngineHost& host, const QString& settingsFile, int nDefaultBaudIndex, QWidget* parent)
    : QDialog(parent)
    , m_host(host)
    , m_strSettingsFile(settingsFile)
    , m_nDefaultBaudIndex(nDefaultBaudIndex)
{
    const DialogUnits du(this);
    setFixedSize(du.px(164), du.py(218));
    m_grpSettings = new QGroupBox(this);
    m_grpSettings->setGeometry(du.rect(12, 7, 142, 55));
    m_lblNode = makeLabel(this, du.rect(16, 23, 48, 10));
    m_cboNodeAddress = makeList(this, du.rect(71, 21, 80, 66), "nodeAddress");
    m_lblProtocol = makeLabel(this, du.rect(13, 42, 53, 8));
    m_cboProtocol = makeList(this, du.rect(71, 39, 80, 42), "protocol");
    m_cboProtocol->addItem(QStringLiteral("RTU"));
    m_grpSerial = new QGroupBox(this);
    m_grpSerial->setGeometry(du.rect(12, 73, 141, 115));
    m_lblPort = makeLabel(this, du.rect(15, 94, 48, 10));
    m_cboPort = makeList(this, du.rect(66, 92, 80, 66), "port");
    m_cboPort->setEditable(true);
    m_cboPort->setInsertPolicy(QComboBox::NoInsert);
    m_lblBaud = makeLabel(this, du.rect(15, 113, 48, 8));
    m_cboBaudRate = makeList(this, du.rect(66, 110, 80, 42), "baudRate");
    for (int baud : BAUD_RATES)
        m_cboBaudRate->addItem(QString::number(baud));
    m_lblParity = makeLabel(this, du.rect(15, 132, 48, 8));
    m_cboParity = makeList(this, du.rect(66, 128, 80, 38), "parity");
    m_lblDataBits = makeLabel(this, du.rect(15, 150, 48, 8));
    m_cboDataBits = makeList(this, du.rect(66, 146, 80, 39), "dataBits");
    m_cboDataBits->addItems({QStringLiteral("8"), QStringLiteral("7"), QStringLiteral("6")});
    m_lblStopBits = makeLabel(this, du.rect(15, 169, 48, 8));
    m_cboStopBits = makeList(this, du.rect(66, 164, 80, 41), "stopBits");
    m_cboStopBits->addItems({QStringLiteral("2"), QStringLiteral("1")});
    m_btnOk = new QPushButton(this);
    m_btnOk->setGeometry(du.rect(33, 197, 46, 13));
    m_btnOk->setDefault(true);
    m_btnCancel = new QPushButton(this);
    m_btnCancel->setGeometry(du.rect(88, 197, 46, 13));
    connect(m_btnOk, &QPushButton::clicked, this, &CDlgComSet::OnBtnOk);
    connect(m_btnCancel, &QPushButton::clicked, this, &CDlgComSet::OnBtnCancel);
    // Filled last, once every control exists, since OnInitDialog writes into all of them.
    OnInitDialog();
}

CDlgComSet::~CDlgComSet() = default;

bool CDlgComSet::OnInitDialog()
{
    const UiTextTable& t = m_host.Texts();
    setWindowTitle(t.m_strComSetText[0]);
    m_grpSettings->setTitle(t.m_strComSetText[1]);
    m_strNodeLabel = t.m_strComSetText[2];
    m_strProtocolLabel = t.m_strComSetText[3];
    m_strPortLabel = t.m_strComSetText[5];
    m_strBaudLabel = t.m_strComSetText[6];
    m_strParityLabel = t.m_strComSetText[7];
    m_strDataBitsLabel = t.m_strComSetText[8];
    m_strStopBitsLabel = t.m_strComSetText[9];
    // Text 4 is the serial group's title; the labels take texts 2, 3 and 5 to 9.
    m_grpSerial->setTitle(t.m_strComSetText[4]);
    m_btnOk->setText(t.m_strComSetText[10]);
    m_btnCancel->setText(t.m_strComSetText[11]);
    m_lblNode->setText(m_strNodeLabel);
    m_lblProtocol->setText(m_strProtocolLabel);
    m_lblPort->setText(m_strPortLabel);
    m_lblBaud->setText(m_strBaudLabel);
    m_lblParity->setText(m_strParityLabel);
    m_lblDataBits->setText(m_strDataBitsLabel);
    m_lblStopBits->setText(m_strStopBitsLabel);

    m_cboNodeAddress->clear();
    // Item n-1 holds address n, prefixed by text 12, so address 5 sits at index 4.
    for (int n = 1; n <= 247; ++n)
        m_cboNodeAddress->addItem(t.m_strComSetText[12] + QString::number(n));
    m_cboParity->clear();
    m_cboParity->addItems({t.m_strComSetText[13], t.m_strComSetText[14], t.m_strComSetText[15]});
    m_cboProtocol->setCurrentIndex(0);

    // The present serial devices, busy ones included (our own port may be open).
    QList<SerialPortInfo> ports;
    EnumerateSerialPorts(ports);
    m_cboPort->clear();
    for (const SerialPortInfo& p : ports)
        m_cboPort->addItem(p.strDevicePath + QStringLiteral("  ") + p.strDescription, p.strDevicePath);

    QList<ReplacedSetting> replaced;
    // replaced receives the keys the read reports as replaced; it is checked here only for the
    // node address.
    m_stored = ReadCommSettings(m_strSettingsFile, m_nDefaultBaudIndex, &replaced);
    const bool nodeReplaced = std::any_of(replaced.cbegin(), replaced.cend(), [](const ReplacedSetting& r) {
        return r.key == QLatin1String("nodeaddress");
    });
    m_nNodeAddress = m_stored.nNodeAddress;
    m_nPort = m_stored.nPort;
    m_strPortPath = m_stored.strPortPath;
    m_nBaudRate = m_stored.nBaudRate;
    m_nParity = m_stored.nParity;
    m_nDataBits = m_stored.nDataBits;
    m_nStopBits = m_stored.nStopBits;

    // A stored node address that cannot be used selects nothing: OK refuses
    // it until one is chosen.
    m_cboNodeAddress->setCurrentIndex(!nodeReplaced && IsValidNodeAddress(m_nNodeAddress) ? m_nNodeAddress - 1 : -1);
    // A stored port found among the present devices is selected. Otherwise the box shows the
    // stored path as typed text, or COM plus the stored number when the path is empty, e.g. COM3
    // for port 3.
    const QString wanted = PortDevicePath(m_nPort, m_strPortPath);
    const int item = m_cboPort->findData(wanted);
    if (item >= 0) {
        m_cboPort->setCurrentIndex(item);
    } else {
        m_cboPort->setCurrentIndex(-1);
        m_cboPort->setEditText(m_strPortPath.isEmpty() ? QStringLiteral("COM%1").arg(m_nPort) : m_strPortPath);
    }
    // An index the lists do not have shows the key's default.
    auto select = [](QComboBox* list, int index, int def) {
        list->setCurrentIndex(index >= 0 && index < list->count() ? index : def);
    };
    select(m_cboBaudRate, m_nBaudRate, m_nDefaultBaudIndex);
    // The fallbacks are the edition's default baud index, parity item 2, data bits item 0 ("8")
    // and stop bits item 0 ("2").
    select(m_cboParity, m_nParity, 2);
    select(m_cboDataBits, m_nDataBits, 0);
    select(m_cboStopBits, m_nStopBits, 0);
    return true;
}

void CDlgComSet::OnBtnOk()
{
    const UiTextTable& t = m_host.Texts();
    const QString language = m_host.App().m_strLanguage;
    // Only an online flag of exactly 1 counts as online.
    const bool online = m_host.Frame().m_bOnline == 1;

    // Index -1 means no address is chosen, which is how OnInitDialog leaves a replaced or invalid
    // stored one.
    if (m_cboNodeAddress->currentIndex() < 0) {
        ShowMessageBox(EngineMessage(MSG_NODE_ADDRESS_RANGE, language), t.m_strCapWarning, MB_OK | MB_ICONWARNING);
        return;
    }
    // The port as chosen or typed, checked before anything is stored.
    int port = m_stored.nPort;
    QString path;
    if (!online) {
        const int item = m_cboPort->currentIndex();
        const QString text = m_cboPort->currentText();
        // An untouched list item gives its stored path. The path's port number replaces the stored
        // one only when it parses to a number above 0.
        if (item >= 0 && m_cboPort->itemText(item) == text) {
            path = m_cboPort->itemData(item).toString();
            int number = 0;
            QString ignored;
            if (ParsePortText(path, &number, &ignored) && number > 0)
                port = number;
        } else if (!ParsePortText(text, &port, &path)) {
            // Typed text that does not parse is refused here, before the node address or anything
            // else is written.
            ShowMessageBox(EngineMessage(MSG_PORT_NAME_INVALID, language), t.m_strCapWarning,
                           MB_OK | MB_ICONWARNING);
            m_cboPort->setFocus();
            return;
        }
    }

    // This turns the index back into an address: index 4 gives 5.
    m_nNodeAddress = m_cboNodeAddress->currentIndex() + 1;
    QString error;
    const bool saved = WriteNodeAddress(m_nNodeAddress, &error, m_strSettingsFile);
    if (!saved)
        reportWriteFailure(error);
    // The frame takes the new address even when the file write failed.
    m_host.Frame().m_nNodeAddress = m_nNodeAddress;

    if (online) {
        // Online, only the node address is stored; the port settings are written only offline.
        ShowMessageBox(t.m_strMsgNotOffline, t.m_strCapWarning, MB_OK | MB_ICONWARNING);
    } else {
        m_nPort = port;
        m_strPortPath = path;
        m_nBaudRate = m_cboBaudRate->currentIndex();
        m_nParity = m_cboParity->currentIndex();
        m_nDataBits = m_cboDataBits->currentIndex();
        m_nStopBits = m_cboStopBits->currentIndex();
        SavedCommSettings s;
        s.nNodeAddress = m_nNodeAddress;
        s.nPort = m_nPort;
        s.strPortPath = m_strPortPath;
        s.nBaudRate = m_nBaudRate;
        s.nParity = m_nParity;
        s.nDataBits = m_nDataBits;
        s.nStopBits = m_nStopBits;
        // A file that refused the node address refuses these too: one report.
        if (saved && !WritePortSettings(s, &error, m_strSettingsFile))
            reportWriteFailure(error);
    }
    // The dialog also closes after a write failure, once that failure has been reported.
    accept();
}

void CDlgComSet::OnBtnCancel()
{
    reject();
}

void CDlgComSet::reportWriteFailure(const QString& error)
{
    const QString language = m_host.App().m_strLanguage;
    const QString caption = m_host.Texts().m_strCapWarning;
    // The message text comes first, then the settings file's absolute path, then the error on a
    // new line.
    ShowMessageBox(EngineMessage(MSG_SETTINGS_NOT_SAVED, language) + QFileInfo(m_strSettingsFile).absoluteFilePath() +
                       QStringLiteral("\n") + error,
                   caption, MB_OK | MB_ICONWARNING);
}
