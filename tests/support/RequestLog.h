#pragma once
// The frames the simulated drive received, and the request frames tests
// compare them with (node 1).
#include <QByteArray>
#include <QList>

#include <vector>

#include "engine/KorvexView.h"
#include "tests/drive/ModbusFrame.h"
#include "tests/drive/SimulatedDrive.h"

namespace RequestLog {

inline std::vector<QByteArray> frames(const SimulatedDrive& drive)
{
    std::vector<QByteArray> r;
    for (const SimulatedDrive::Frame& f : drive.requests())
        r.push_back(f.bytes);
    return r;
}

// Index of the first frame equal to f at or after from, or -1.
inline int find(const SimulatedDrive& drive, const QByteArray& f, int from = 0)
{
    const std::vector<QByteArray> r = frames(drive);
    for (size_t i = static_cast<size_t>(from); i < r.size(); ++i)
        if (r[i] == f)
            return static_cast<int>(i);
    return -1;
}

// The read request of the engine's read block b.
inline QByteArray readBlock(const CKorvexView& engine, int b)
{
    const RegisterBlock& block = engine.ReadBlock(b);
    return ModbusFrame::readRequest(1, block.nRegister, block.nCount);
}

// The full edition's control word: a block write of the word and 1.
inline QByteArray controlWord(unsigned word)
{
    return ModbusFrame::writeMultipleRequest(1, REG_CONTROL_WORD, {static_cast<int>(word), 1});
}

inline QByteArray single(int reg, int value) { return ModbusFrame::writeSingleRequest(1, reg, value); }

// The values written to one register by single writes (function 06), from
// request index from on, as signed 16-bit numbers.
inline QList<int> singleWrites(const SimulatedDrive& drive, int reg, int from = 0)
{
    QList<int> values;
    const std::vector<QByteArray> r = frames(drive);
    for (size_t i = static_cast<size_t>(from); i < r.size(); ++i) {
        const QByteArray& f = r[i];
        if (f.size() == 8 && f[1] == 0x06 && ((quint8(f[2]) << 8) | quint8(f[3])) == reg - 1)
            values << static_cast<qint16>((quint8(f[4]) << 8) | quint8(f[5]));
    }
    return values;
}
inline QByteArray read(int reg, int count = 1) { return ModbusFrame::readRequest(1, reg, count); }

} // namespace RequestLog
