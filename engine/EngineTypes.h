#pragma once
// Codes and constants the whole full edition shares with the drive engine:
// Modbus function codes, the drive's fixed registers and control words, the
// engine's request codes and sequence states, the main frame's timer ids and
// the targets of the watched-parameter slots.
#include <cstdint>

#include "link/ModbusRtu.h"

using BOOL = int;  // 0 or 1; a few readers treat any other value specially

// Fixed registers of the full edition (register numbers; the wire address is one less).
enum FixedRegister : int {
    REG_LOAD_DEFAULT = 24,
    REG_REF_SOURCE = 101,
    REG_CONTROL_WORD = 327,
    REG_CONTROL_WORD_ENABLE = 328,
    REG_SET_FREQ = 401,
    REG_CONTROL_MODE = 1007,
    REG_DRIVE_ID = 7710,
};

constexpr int DRIVE_ID_VALUE = 37;         // what a drive of this series holds in REG_DRIVE_ID
constexpr int REF_SOURCE_SERIAL = 5;       // P01.01 "Serial comms"
constexpr int CONTROL_MODE_SERIAL = 2;     // P10.07 "Serial communication"
constexpr int RX_COUNT_WRAP = 0x7FFF8000;  // the received-byte counter starts again at 0 here

// Values of the communication control word (REG_CONTROL_WORD).
enum ControlWord : unsigned {
    CW_STOP = 0,
    CW_COAST = 1,
    CW_RUN_FWD = 8,
    CW_RUN_REV = 16,
    CW_JOG = 64,
    CW_FAULT_RESET = 256,
    CW_SAVE_PARAMS = 512,
    CW_APPLY = 0x0800,
};

// Request codes (CKorvexView::m_nRequest).
enum RequestCode : int {
    REQ_NONE = 0,
    REQ_WRITE_PARAM = 1,
    REQ_LOAD_DEFAULT = 2,
    REQ_CONTROL_WORD = 3,
    REQ_WRITE_REGISTER = 4,
    REQ_DOWNLOAD = 5,
    REQ_ENABLE = 6,
    REQ_DISABLE = 7,
};

// Sequence states (CKorvexView::m_nSeqState). While polling the state is the
// register number of the outstanding read, always below 9000.
enum SequenceState : int {
    SEQ_POLL = 0,
    SEQ_IDENTIFY = 7710,
    SEQ_WRITE_PARAM = 9801,
    SEQ_CW_COMMAND = 9802,
    SEQ_CW_CLEAR = 9803,
    SEQ_CW_APPLY = 9804,  // compact edition only
    SEQ_DOWNLOAD_CW_CLEAR = 9805,
    SEQ_DOWNLOAD_CW_APPLY = 9806,
    SEQ_ENABLE = 9808,
    SEQ_DISABLE = 9809,
    SEQ_WRITE_REGISTER = 9810,
    SEQ_DOWNLOAD_BLOCK = 9900,
    SEQ_DOWNLOAD_LAST = 9901,
    SEQ_MONITOR_CH1 = 9902,
    SEQ_MONITOR_CH2 = 9903,
    SEQ_MONITOR_CH3 = 9904,
    SEQ_MONITOR_CH4 = 9905,
    SEQ_JOG = 98022,
};

// The main frame's timers.
enum FrameTimer : int {
    TIMER_STATUS = 0,
    TIMER_PROMPT_KEEPALIVE = 1,
    TIMER_DOWNLOAD_KEEPALIVE = 2,
    TIMER_FAULT_REARM = 3,
    TIMER_STATUSBAR_REPAINT = 4,
    TIMER_CLOSE_SAVE = 5,
};

// Whose watched-parameter slots a look-up fills.
enum SlotTarget : int {
    SLOT_TARGET_MONITOR = 0,
    SLOT_TARGET_CONTROL = 1,
};

// Page codes of the page registry.
enum PageCode : int {
    PAGE_BLOCK_BASE = 100,
    PAGE_MONITOR = 201,
    PAGE_CONTROL = 202,
};
