// The communication-settings, test and password dialogs.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <unistd.h>

#include "compact/CompactProfile.h"
#include "full/FullProfile.h"
#include "engine/CatalogueModel.h"
#include "dialogs/DlgComSet.h"
#include "dialogs/DlgPassword.h"
#include "dialogs/DlgTest.h"
#include "tests/engine/FakeHost.h"
#include "tests/support/ScriptedUserInteraction.h"
#include "tests/support/EngineProbe.h"

namespace {

// Each test starts with a new temporary directory and a Save.ini path in it, a scripted UI that
// records message boxes, a fake host switched to Chinese with the full edition's texts loaded, and
// an engine whose initial update has run on that host.
class Dialogs : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Only a path is set here. The file exists once a test or a dialog writes it.
        file = dir.filePath(QStringLiteral("Save.ini"));
        // The widget texts the tests expect, such as "节点1" and "无", come from this Chinese table.
        host.app.m_strLanguage = QStringLiteral("中文");
        host.texts.LoadUiTexts(FullUiTexts(), host.app.m_strLanguage);
        engine.OnInitialUpdate();
    }
    void writeFile(const QByteArray& text)
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
    // Returns an empty array when the file can't be opened, so a missing file reads the same as an
    // empty one.
    QByteArray fileText() const
    {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    QTemporaryDir dir;
    QString file;
    ScriptedUserInteraction ui;
    FakeHost host;
    // Members are initialized in the order they are declared. host and profile are declared before
    // engine because engine's initializer uses both.
    const EditionProfile profile = FullProfile();
    CKorvexView engine{&host, profile};
};

TEST_F(Dialogs, CommSettingsOpenWithTheDefaultsAndStoreAllKeysOffline)
{
    // With no file present, the defaults apply: node 1 (index 0) and the edition's default baud
    // index, which shows 2400 in the full edition.
    CDlgComSet dlg(host, file, profile.nDefaultBaudIndex);
    EXPECT_EQ(dlg.windowTitle(), host.texts.m_strComSetText[0]);
    EXPECT_EQ(dlg.m_cboNodeAddress->count(), 247);
    EXPECT_EQ(dlg.m_cboNodeAddress->itemText(0), QStringLiteral("节点1"));
    EXPECT_EQ(dlg.m_cboNodeAddress->itemText(246), QStringLiteral("节点247"));
    EXPECT_EQ(dlg.m_cboNodeAddress->currentIndex(), 0);
    EXPECT_EQ(dlg.m_cboBaudRate->currentText(), QStringLiteral("2400"));
    EXPECT_EQ(dlg.m_cboParity->currentText(), QStringLiteral("无"));
    EXPECT_EQ(dlg.m_cboDataBits->currentText(), QStringLiteral("8"));
    EXPECT_EQ(dlg.m_cboStopBits->currentText(), QStringLiteral("2"));
    EXPECT_EQ(dlg.m_cboProtocol->currentText(), QStringLiteral("RTU"));
    // The default port can be either the text COM3 or an item whose data is /dev/ttyS2, so the
    // test accepts either one.
    EXPECT_TRUE(dlg.m_cboPort->currentText() == QStringLiteral("COM3") ||
                dlg.m_cboPort->currentData().toString() == QStringLiteral("/dev/ttyS2"));

    dlg.m_cboNodeAddress->setCurrentIndex(246);
    dlg.m_cboBaudRate->setCurrentIndex(9);
    // Index -1 clears the selection, so OnBtnOk reads the text typed next and not a listed item.
    dlg.m_cboPort->setCurrentIndex(-1);
    dlg.m_cboPort->setEditText(QStringLiteral("/dev/ttyUSB3"));
    dlg.OnBtnOk();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_TRUE(ui.boxes().isEmpty());
    // The node address is the selected index plus one (246 → 247). The other settings are stored
    // as indices: the defaults shown as 无, 8 and 2 are stored as 2, 0 and 0.
    EXPECT_EQ(host.frame.m_nNodeAddress, 247);
    const SavedCommSettings s = ReadCommSettings(file, profile.nDefaultBaudIndex);
    EXPECT_EQ(s.nNodeAddress, 247);
    EXPECT_EQ(s.strPortPath, QStringLiteral("/dev/ttyUSB3"));
    // A typed device path goes into strPortPath, and nPort keeps 3 next to it.
    EXPECT_EQ(s.nPort, 3);
    EXPECT_EQ(s.nBaudRate, 9);
    EXPECT_EQ(s.nParity, 2);
    EXPECT_EQ(s.nDataBits, 0);
    EXPECT_EQ(s.nStopBits, 0);

    // Opened again: the stored values are selected.
    CDlgComSet again(host, file, profile.nDefaultBaudIndex);
    EXPECT_EQ(again.m_cboNodeAddress->currentIndex(), 246);
    // Baud index 9, stored above, shows as 115200.
    EXPECT_EQ(again.m_cboBaudRate->currentText(), QStringLiteral("115200"));
    EXPECT_EQ(again.m_cboPort->currentText(), QStringLiteral("/dev/ttyUSB3"));
}

TEST_F(Dialogs, CommSettingsShowTheBaudRateTheLinkUsesWhenTheFileHasNone)
{
    // Each edition's default, in the dialog as on the line.
    const struct
    {
        const char* edition;
        EditionProfile profile;
        const char* baud;
    } editions[] = {{"full", FullProfile(), "2400"}, {"compact", CompactProfile(), "4800"}};
    // None of these three files yields a usable baud rate: there is no file, a file without a
    // baudrate key, or index 17, which is outside the list. Each one must fall back to the
    // edition's default.
    const QByteArray files[] = {
        "",  // no file at all
        "[Save Modbus COM Settings]\r\nnodeaddress=5\r\nport=2\r\n",
        "[Save Modbus COM Settings]\r\nbaudrate=17\r\n",  // outside the list
    };
    for (const auto& e : editions) {
        for (const QByteArray& text : files) {
            SCOPED_TRACE(std::string(e.edition) + " / " + text.toStdString());
            QFile::remove(file);
            // An empty entry means "no file": the file is removed before each case and written
            // only when the entry has text.
            if (!text.isEmpty())
                writeFile(text);
            const int baudIndex = e.profile.nDefaultBaudIndex;
            CDlgComSet dlg(host, file, baudIndex);
            EXPECT_EQ(dlg.m_cboBaudRate->currentText(), QLatin1String(e.baud));
            SavedCommSettings link;
            ReadPortSettings(link, file, baudIndex);
            // ReadPortSettings is how going online reads the file. Looking its index up in
            // BAUD_RATES checks that the line runs at the rate the dialog shows.
            EXPECT_EQ(BAUD_RATES[link.nBaudRate], QByteArray(e.baud).toInt());
            // OK offline stores what was shown (read back with another
            // default, so that only the stored value can match).
            dlg.OnBtnOk();
            // The read-back default is a different index, for example 3 → 4 and 9 → 0. If OK had
            // stored nothing, the read would return that index, so a match with baudIndex shows
            // the value was written.
            EXPECT_EQ(ReadCommSettings(file, (baudIndex + 1) % 10).nBaudRate, baudIndex);
        }
    }
}

TEST_F(Dialogs, CommSettingsOnlineStoreOnlyTheNodeAddress)
{
    writeFile("[Save Modbus COM Settings]\r\nnodeaddress=5\r\nport=4\r\nbaudrate=9\r\nparitybits=1\r\n"
              "databits=0\r\nstopbits=1\r\n");
    // While online, OK still accepts but shows the not-offline warning. Only the node address is
    // stored, and the port, baud rate and the rest stay as the file had them.
    host.frame.m_bOnline = 1;
    CDlgComSet dlg(host, file, profile.nDefaultBaudIndex);
    // nodeaddress=5 selects index 4, so the index is the address minus one. The same rule turns
    // index 9 into node 10 below.
    EXPECT_EQ(dlg.m_cboNodeAddress->currentIndex(), 4);
    EXPECT_EQ(dlg.m_cboParity->currentText(), QStringLiteral("偶"));
    EXPECT_EQ(dlg.m_cboStopBits->currentText(), QStringLiteral("1"));
    dlg.m_cboNodeAddress->setCurrentIndex(9);
    dlg.m_cboBaudRate->setCurrentIndex(0);
    dlg.m_cboPort->setEditText(QStringLiteral("not a port"));  // not looked at while online
    dlg.OnBtnOk();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    ASSERT_EQ(ui.boxes().size(), 1);
    EXPECT_EQ(ui.boxes()[0].text, host.texts.m_strMsgNotOffline);
    EXPECT_EQ(ui.boxes()[0].caption, host.texts.m_strCapWarning);
    EXPECT_EQ(host.frame.m_nNodeAddress, 10);
    const SavedCommSettings s = ReadCommSettings(file, profile.nDefaultBaudIndex);
    EXPECT_EQ(s.nNodeAddress, 10);
    EXPECT_EQ(s.nBaudRate, 9);
    EXPECT_EQ(s.nPort, 4);
}

// Addresses outside 1..247, too large for an int, negative or not numeric all leave no node
// selected; none of them is clamped to a valid address. Reduced mod 2^32, 4294967298 would give 2.
TEST_F(Dialogs, CommSettingsSelectNoNodeForAStoredAddressThatCannotBeUsed)
{
    for (const char* stored : {"300", "0", "4294967298", "-2147483648", "abc"}) {
        SCOPED_TRACE(stored);
        writeFile(QByteArray("[Save Modbus COM Settings]\r\nnodeaddress=") + stored + "\r\n");
        CDlgComSet dlg(host, file, profile.nDefaultBaudIndex);
        EXPECT_EQ(dlg.m_cboNodeAddress->currentIndex(), -1);
    }
}

TEST_F(Dialogs, CommSettingsRefuseBadEntriesAndCancelWritesNothing)
{
    // A node of 300 gives no selection. A baud index of 42 falls back to the default index, 3
    // here, which shows 2400.
    writeFile("[Save Modbus COM Settings]\r\nnodeaddress=300\r\nbaudrate=42\r\n");
    {
        CDlgComSet dlg(host, file, profile.nDefaultBaudIndex);
        EXPECT_EQ(dlg.m_cboNodeAddress->currentIndex(), -1);
        EXPECT_EQ(dlg.m_cboBaudRate->currentIndex(), 3);
        // OK with no node selected is refused with a box that names 247. The file keeps its old
        // text, and the frame's node stays 1.
        dlg.OnBtnOk();
        EXPECT_NE(dlg.result(), QDialog::Accepted);
        ASSERT_EQ(ui.boxes().size(), 1);
        EXPECT_TRUE(ui.boxes()[0].text.contains(QStringLiteral("247")));
        EXPECT_TRUE(fileText().contains("nodeaddress=300"));  // nothing written
        EXPECT_EQ(host.frame.m_nNodeAddress, 1);

        ui.clear();
        dlg.m_cboNodeAddress->setCurrentIndex(1);
        dlg.m_cboPort->setCurrentIndex(-1);
        // COM0 is refused, just as COM257 is in the next test. COM12 is accepted and stored as
        // nPort 12 with an empty path.
        dlg.m_cboPort->setEditText(QStringLiteral("COM0"));
        dlg.OnBtnOk();
        EXPECT_NE(dlg.result(), QDialog::Accepted);
        ASSERT_EQ(ui.boxes().size(), 1);
        EXPECT_TRUE(fileText().contains("nodeaddress=300"));  // nothing written

        dlg.m_cboPort->setEditText(QStringLiteral("COM12"));
        dlg.OnBtnOk();
        EXPECT_EQ(dlg.result(), QDialog::Accepted);
        EXPECT_EQ(ReadCommSettings(file, profile.nDefaultBaudIndex).nPort, 12);
        EXPECT_TRUE(ReadCommSettings(file, profile.nDefaultBaudIndex).strPortPath.isEmpty());
    }
    // Takes a snapshot of the file after the accepted OK, to compare against once Cancel has run.
    const QByteArray before = [&] {
        QFile f(file);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }();
    CDlgComSet dlg(host, file, profile.nDefaultBaudIndex);
    dlg.m_cboNodeAddress->setCurrentIndex(100);
    // Cancel discards the node index changed to 100: the file bytes stay the same, and the frame's
    // node stays 2 from the earlier accepted OK (index 1).
    dlg.OnBtnCancel();
    EXPECT_EQ(dlg.result(), QDialog::Rejected);
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), before);
    EXPECT_EQ(host.frame.m_nNodeAddress, 2);
}

// One rule for the port, in the dialog and going online: the port texts the
// dialog takes typed are the ones going online takes from the settings file,
// and a port the dialog filled in from the file it never refuses.
TEST_F(Dialogs, CommSettingsTakeThePortsGoingOnlineTakes)
{
    // A link outside /dev to a device, as a user names an adapter; the
    // dialog opens no port, so the null device stands for the adapter.
    const QString link = dir.filePath(QStringLiteral("adapter"));
    // Symbolic links under the temporary directory: to the null device, with a Chinese name, and
    // to a target that doesn't exist.
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/null"), link));
    const QString chineseLink = dir.filePath(QStringLiteral("串口"));
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/null"), chineseLink));
    const QString unplugged = dir.filePath(QStringLiteral("unplugged"));  // a link to nothing yet
    ASSERT_TRUE(QFile::link(dir.filePath(QStringLiteral("gone")), unplugged));
    const QString regular = dir.filePath(QStringLiteral("notes.txt"));
    {
        QFile notes(regular);
        ASSERT_TRUE(notes.open(QIODevice::WriteOnly));
        notes.write("not a port\n");
    }
    // The accepted texts are absolute paths or a COM name. The refused ones are a regular file, a
    // directory, relative names, a control character, a path of MAX_PORT_PATH + 1 characters and
    // COM257.
    const struct
    {
        QString text;
        bool taken;
    } cases[] = {
        {link, true},
        {chineseLink, true},
        {unplugged, true},
        {QStringLiteral("/dev/ttyUSB7"), true},
        {QStringLiteral("/dev/serial/by-id/usb-FTDI_FT232R_A10K-if00-port0"), true},
        {QStringLiteral("COM5"), true},
        {regular, false},
        {dir.path(), false},
        {QStringLiteral("ttyUSB0"), false},
        {QStringLiteral("adapter"), false},
        {QStringLiteral("/dev/tty\x01USB0"), false},
        {QLatin1Char('/') + QString(MAX_PORT_PATH, QLatin1Char('a')), false},
        {QStringLiteral("COM257"), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        // Each case stores port=4 together with the name. ReadPortSettings lists the settings it
        // had to replace, so an empty list means going online takes the name.
        const QByteArray stored = "[Save Modbus COM Settings]\r\nport=4\r\nportname=" + c.text.toUtf8() + "\r\n";
        QFile::remove(file);
        writeFile(stored);
        // Going online reads the port so.
        SavedCommSettings online;
        QList<ReplacedSetting> replaced;
        ReadPortSettings(online, file, profile.nDefaultBaudIndex, &replaced);
        EXPECT_EQ(replaced.isEmpty(), c.taken);
        const QString device = PortDevicePath(online.nPort, online.strPortPath);
        // Only absolute paths are compared with the text directly. COM5 is mapped through
        // PortDevicePath and is checked further down against what the dialog writes.
        if (c.taken && c.text.startsWith(QLatin1Char('/'))) {
            EXPECT_EQ(device, c.text);
        }

        // Typed into the dialog.
        ui.clear();
        {
            CDlgComSet typed(host, file, profile.nDefaultBaudIndex);
            typed.m_cboPort->setCurrentIndex(-1);
            typed.m_cboPort->setEditText(c.text);
            typed.OnBtnOk();
            // The dialog must agree with going online in every case: a name is accepted there
            // exactly when it is taken, and a refused name shows one box.
            EXPECT_EQ(typed.result() == QDialog::Accepted, c.taken);
            EXPECT_EQ(ui.boxes().size(), c.taken ? 0 : 1);
        }
        if (c.taken) {
            const SavedCommSettings written = ReadCommSettings(file, profile.nDefaultBaudIndex);
            EXPECT_EQ(PortDevicePath(written.nPort, written.strPortPath), device);
        }

        // Filled in from the file; only the baud rate changed: taken, and
        // the port going online uses is written back.
        QFile::remove(file);
        writeFile(stored);
        ui.clear();
        {
            CDlgComSet filled(host, file, profile.nDefaultBaudIndex);
            filled.m_cboBaudRate->setCurrentIndex(9);
            filled.OnBtnOk();
            EXPECT_EQ(filled.result(), QDialog::Accepted);
            EXPECT_TRUE(ui.boxes().isEmpty());
        }
        const SavedCommSettings written = ReadCommSettings(file, profile.nDefaultBaudIndex);
        EXPECT_EQ(PortDevicePath(written.nPort, written.strPortPath), device);
        EXPECT_EQ(written.nBaudRate, 9);
    }
}

TEST_F(Dialogs, CommSettingsReportAFailedWrite)
{
    // The directory doesn't exist, so writing fails and a box beginning "通信设置无法保存" reports it. The
    // frame's node has still become 8 (index 7 + 1).
    CDlgComSet dlg(host, dir.filePath(QStringLiteral("no/such/dir/Save.ini")), profile.nDefaultBaudIndex);
    dlg.m_cboNodeAddress->setCurrentIndex(7);
    dlg.OnBtnOk();
    ASSERT_EQ(ui.boxes().size(), 1);
    EXPECT_TRUE(ui.boxes()[0].text.startsWith(QStringLiteral("通信设置无法保存")));
    EXPECT_EQ(host.frame.m_nNodeAddress, 8);
}

// Online, OK queues exactly one request with the register and value as typed, including the
// negative -1000, with bQuiet at 0.
TEST_F(Dialogs, TestDialogPostsAWriteOnline)
{
    host.frame.m_bOnline = 1;
    CDlgTest dlg(host, engine);
    EXPECT_EQ(dlg.windowTitle(), host.texts.m_strTestText[0]);
    dlg.m_editRegister->setText(QStringLiteral("401"));
    dlg.m_editValue->setText(QStringLiteral("-1000"));
    dlg.OnBtnOk();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    ASSERT_EQ(engine.WaitingRequestCount(), 1);
    const EngineRequest& r = engine.WaitingRequests().first();
    EXPECT_EQ(r.nCode, REQ_WRITE_REGISTER);
    EXPECT_EQ(r.nRegister, 401);
    EXPECT_EQ(r.nValue, -1000);
    EXPECT_EQ(r.bQuiet, 0);
    EXPECT_TRUE(ui.boxes().isEmpty());
}

TEST_F(Dialogs, TestDialogRefusesWhatIsNotAWholeNumberInRange)
{
    host.frame.m_bOnline = 1;
    const struct
    {
        const char* reg;
        const char* value;
    } bad[] = {{"401", "abc"}, {"0", "5"}, {"65537", "5"}, {"401", "65536"}, {"401", "-32769"}, {"4.5", "1"}};
    for (const auto& b : bad) {
        ui.clear();
        CDlgTest dlg(host, engine);
        dlg.m_editRegister->setText(QString::fromUtf8(b.reg));
        dlg.m_editValue->setText(QString::fromUtf8(b.value));
        dlg.OnBtnOk();
        EXPECT_NE(dlg.result(), QDialog::Accepted) << b.reg << " " << b.value;
        EXPECT_EQ(ui.boxes().size(), 1) << b.reg << " " << b.value;
        EXPECT_EQ(engine.WaitingRequestCount(), 0);
    }
}

// Offline, the dialog shows the not-online message but still closes as accepted, with nothing
// queued.
TEST_F(Dialogs, TestDialogOffline)
{
    CDlgTest dlg(host, engine);
    dlg.m_editRegister->setText(QStringLiteral("401"));
    dlg.m_editValue->setText(QStringLiteral("5"));
    dlg.OnBtnOk();
    ASSERT_EQ(ui.boxes().size(), 1);
    EXPECT_EQ(ui.boxes()[0].text, host.texts.m_strMsgNotOnline);
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(engine.WaitingRequestCount(), 0);
}

TEST_F(Dialogs, PasswordDialogComparesTheWholeText)
{
    // Points DV_USER_CODE at slot 12 and puts the password into that slot's raw value, which is
    // the text the dialog compares against.
    EngineProbe::Index(engine, DV_USER_CODE) = 12;
    engine.Tables().allRaw()[12] = QStringLiteral("1234");
    CDlgPassword dlg(host, engine);
    // Building the dialog already marks the password as asked on the frame.
    EXPECT_EQ(host.frame.m_bPasswordAsked, 1);
    EXPECT_EQ(dlg.windowTitle(), host.texts.m_strPasswordText[0]);
    EXPECT_EQ(dlg.m_editPassword->echoMode(), QLineEdit::Password);
    EXPECT_FALSE(dlg.windowFlags() & Qt::WindowCloseButtonHint);
    // The comparison is exact text: a leading zero, a trailing space, a prefix and empty text are
    // all refused, so no numeric or trimmed comparison accepts them.
    for (const char* wrong : {"01234", "1234 ", "123", ""}) {
        ui.clear();
        dlg.m_editPassword->setText(QString::fromUtf8(wrong));
        dlg.OnBtnOk();
        EXPECT_NE(dlg.result(), QDialog::Accepted) << wrong;
        ASSERT_EQ(ui.boxes().size(), 1);
        EXPECT_EQ(ui.boxes()[0].text, host.texts.m_strMsgWrongPassword);
    }
    dlg.m_editPassword->setText(QStringLiteral("1234"));
    dlg.OnBtnOk();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
}

} // namespace
