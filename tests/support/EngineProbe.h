#pragma once
// What tests and benchmarks look at inside the engine: the state of the
// request sequence and the poll chain, the serial control (to pull the line
// away), the receive buffer and the decoding step, and the decoded drive
// state, which some tests set to stand for what a drive would have reported.
#include <QElapsedTimer>
#include <QSerialPort>
#include <QThread>
#include <sys/ioctl.h>

#include "engine/KorvexView.h"
#include "platform/MSComm.h"
#include "tests/drive/SpinUntil.h"

class EngineProbe
{
public:
    static int& SeqState(CKorvexView& e) { return e.m_nSeqState; }
    static int& Request(CKorvexView& e) { return e.m_nRequest; }
    static int& WriteBlockIndex(CKorvexView& e) { return e.m_nWriteBlockIndex; }
    static int& ReadBlockCur(CKorvexView& e) { return e.m_nReadBlockCur; }
    static int& RxByteCount(CKorvexView& e) { return e.m_nRxByteCount; }
    static int& WriteRegister(CKorvexView& e) { return e.m_nWriteRegister; }
    static int& SavedRefSource(CKorvexView& e) { return e.m_nSavedRefSource; }
    static int& SavedControlMode(CKorvexView& e) { return e.m_nSavedControlMode; }
    static CMSComm& Port(CKorvexView& e) { return e.m_comm; }
    static WireLink& Wire(CKorvexView& e) { return e.m_wire; }
    static BYTE* RxBuf(CKorvexView& e) { return e.m_byRxBuf; }
    static int& RxLen(CKorvexView& e) { return e.m_nRxLen; }
    static BOOL& DriveRunning(CKorvexView& e) { return e.m_bDriveRunning; }
    static BOOL& DriveHealthy(CKorvexView& e) { return e.m_bDriveHealthy; }
    static int& PollCycles(CKorvexView& e) { return e.m_nPollCycles; }
    static int& MonitorRegister(CKorvexView& e, int i) { return e.m_nMonitorRegister[i]; }
    static int& MonitorSeq(CKorvexView& e, int i) { return e.m_nMonitorSeq[i]; }
    static int& Index(CKorvexView& e, DriveValue value) { return *e.indexSlot(value); }
    // Stands for a program held up (no event handled) until at least
    // `bytes` have come into the engine's port and wait there unread; false
    // when they did not come within the wait limit.
    static bool HoldUntilUnread(CKorvexView& e, int bytes)
    {
        const int handle = static_cast<int>(e.m_comm.port()->handle());
        int waiting = 0;
        QElapsedTimer held;
        held.start();
        while ((::ioctl(handle, FIONREAD, &waiting) != 0 || waiting < bytes) && !held.hasExpired(WAIT_LIMIT_MS))
            QThread::msleep(1);
        return waiting >= bytes;
    }
    // The values of the read reply in the receive buffer into the tables.
    static void DecodeValues(CKorvexView& e, int nCount, int nFirstSeq, QString* pRaw, QString* pDisplay,
                             const QString* pTable)
    {
        e.DecodeValues(nCount, nFirstSeq, pRaw, pDisplay, pTable);
    }
};
