#pragma once
// The serial settings of the drive link, kept in ".\Save.ini" (section
// "Save Modbus COM Settings"), and their turn into the serial control's
// settings text. Files written on Windows read unchanged; on
// this platform a port may also be named by its device path ("portname").
#include <QList>
#include <QString>

class CMSComm;

inline constexpr char SAVE_INI_FILE[] = "Save.ini";  // in the working directory
inline constexpr char SAVE_INI_SECTION[] = "Save Modbus COM Settings";

// What the file holds: the node address and list indexes as the
// communication-settings dialog stores them.
struct SavedCommSettings
{
    int nNodeAddress = 1;  // "nodeaddress", 1 to 247
    int nPort = 3;         // "port": the COM number (COM1 is 1)
    QString strPortPath;   // "portname": a device path; empty: the numbered port
    int nBaudRate = 3;     // "baudrate": index into 300 ... 115200
    int nParity = 2;       // "paritybits": 0 odd, 1 even, 2 none
    int nDataBits = 0;     // "databits": 0 is 8, 1 is 7, 2 is 6
    int nStopBits = 0;     // "stopbits": 0 is 2, 1 is 1
};

// A stored value that is not a number or lies outside its key's range: the
// reader uses the key's default instead and lists what it replaced.
struct ReplacedSetting
{
    QString key;       // "nodeaddress" ...
    QString stored;    // the text in the file
    int nMinimum = 0;  // the key's range
    int nMaximum = 0;
    int nUsed = 0;     // the default used instead
    QString strUsed;   // a port name that cannot be used: the port used instead ("COM3 (/dev/ttyS2)")
};

// Every key; a missing key takes its default, and so does a value that
// cannot be used, which is then added to *replaced. The baud rate's default
// is the edition's (EditionProfile::nDefaultBaudIndex).
SavedCommSettings ReadCommSettings(const QString& fileName, int nDefaultBaudIndex,
                                   QList<ReplacedSetting>* replaced = nullptr);
// "nodeaddress" alone (read when the main window is created).
int ReadNodeAddress(const QString& fileName = QLatin1String(SAVE_INI_FILE),
                    QList<ReplacedSetting>* replaced = nullptr);
// "port", "portname", "baudrate", "paritybits", "databits", "stopbits" into
// settings (read at every online command); the node address is left as it is.
// A "portname" that ParsePortText refuses is replaced by the numbered port.
void ReadPortSettings(SavedCommSettings& settings, const QString& fileName, int nDefaultBaudIndex,
                      QList<ReplacedSetting>* replaced = nullptr);
bool IsValidNodeAddress(int nNodeAddress);
// The text of a box that names each replaced setting and the value used.
QString ReplacedSettingsMessage(const QList<ReplacedSetting>& replaced, const QString& fileName,
                                const QString& language);

// Writers; false with the reason in *error when the file cannot be written.
bool WriteNodeAddress(int nNodeAddress, QString* error, const QString& fileName = QLatin1String(SAVE_INI_FILE));
// "port", "portname", "baudrate", "paritybits", "databits", "stopbits".
bool WritePortSettings(const SavedCommSettings& settings, QString* error,
                       const QString& fileName = QLatin1String(SAVE_INI_FILE));

// The line settings the online command applies.
struct CommSettings
{
    int port = 3;
    int baud = 2400;
    char parity = 'N';
    int dataBits = 8;
    int stopBits = 2;
};
// Turns the stored indexes into values; an index outside its list takes the
// key's default.
void GetCommSettings(int nPort, int nBaudIndex, int nParityIndex, int nDataBitsIndex, int nStopBitsIndex,
                     CommSettings& settings);
// "9600,N,8,1"
QString CommSettingsText(const CommSettings& settings);

// The device a numbered port opens (COM n is /dev/ttyS<n-1>), or the path.
QString PortDevicePath(int nPort, const QString& portPath);

// The longest port path the settings file keeps.
inline constexpr int MAX_PORT_PATH = 255;

// The one rule for a port the program can use, for a port the user types in
// the dialog and for the one the settings file names ("portname") when going
// online: "COM3" (1 to 256) gives the number; a full path ("/" first, at most
// MAX_PORT_PATH characters, no control characters) gives the path when a
// device or a link to one stands there, or nothing yet; a /dev/ttyS path also
// gives its COM number. Anything else (empty, a relative name, a file or a
// directory) is refused (false), and nothing is changed.
bool ParsePortText(const QString& text, int* nPort, QString* portPath);

// Sets up the serial control as the online command does before opening the
// port: the port (number, or device path when one is stored), byte input,
// a receive event per byte, all waiting bytes per read, the settings text.
// False when the settings text is refused.
bool ConfigureCommPort(CMSComm& comm, const SavedCommSettings& settings);

extern const int BAUD_RATES[10];
