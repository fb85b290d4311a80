#pragma once
// The serial ports of the computer, with their names and descriptions, and
// whether the configured port is among them. On this platform the list
// holds the system's serial devices (ttyS*, ttyUSB*, ttyACM*). Listing
// opens no port: opening a device raises its modem lines (DTR, RTS), which
// resets or disturbs what hangs on it. Whether the configured port is free
// shows when it is opened to go online.
#include <QList>
#include <QString>

#include "engine/EngineTypes.h"

struct SerialPortInfo
{
    QString strDevicePath;    // what the port is opened by: "/dev/ttyUSB0"
    QString strPortName;      // "ttyUSB0"
    QString strFriendlyName;  // "FT232R USB UART (ttyUSB0)", or the port name
    BOOL bUsbDevice = 0;      // the port belongs to a USB device
    QString strDescription;   // "FT232R USB UART", or derived from the friendly name
};

// Fills ports with the serial ports of the computer.
void EnumerateSerialPorts(QList<SerialPortInfo>& ports);

// The COM number of a port: COM n by its name or a friendly name ending in
// "(COMn)", ttyS<k> as COM k+1; -1 when the port has none.
int PortNumberOf(const SerialPortInfo& port);

struct MainFrameState;

// Records the present ports in the main frame's port lists and sets
// m_bPortFound when the configured port is among them: the port named by
// configuredPath when that is not empty (a typed path that no list shows
// counts when the device exists), else the one numbered nConfiguredPort.
// Never clears the flag.
void RefreshComPortList(MainFrameState& frame, int nConfiguredPort, const QString& configuredPath = QString());
