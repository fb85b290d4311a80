#pragma once
// The serial ports of the computer: which exist and are free, with their
// names and descriptions, and whether the configured port is among them.
// On this platform the list holds the system's serial devices (ttyS*,
// ttyUSB*, ttyACM*).
#include <QList>
#include <QString>

#include "EngineTypes.h"

struct SerialPortInfo
{
    QString strDevicePath;    // what the port is opened by: "/dev/ttyUSB0"
    QString strPortName;      // "ttyUSB0"
    QString strFriendlyName;  // "FT232R USB UART (ttyUSB0)", or the port name
    BOOL bUsbDevice = 0;      // the port belongs to a USB device
    QString strDescription;   // "FT232R USB UART", or derived from the friendly name
};

// Fills ports with the serial ports of the computer; with bIgnoreBusy every
// port that cannot be opened now (held by another program) is left out.
void EnumerateSerialPorts(QList<SerialPortInfo>& ports, BOOL bIgnoreBusy);

// The COM number of a port: COM n by its name or a friendly name ending in
// "(COMn)", ttyS<k> as COM k+1; -1 when the port has none.
int PortNumberOf(const SerialPortInfo& port);

// Records the present ports in the main frame's port lists and sets
// m_bPortFound when the configured port is among them: the port named by
// configuredPath when that is not empty (a typed path that no list shows
// counts when it can be opened), else the one numbered nConfiguredPort.
// Never clears the flag. The caller closes its own port first.
void RefreshComPortList(int nConfiguredPort, const QString& configuredPath = QString());
