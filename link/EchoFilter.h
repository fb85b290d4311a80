#pragma once
// Our own frame coming back after it was sent: a two-wire adapter without
// echo suppression hands back what it puts on the line. The copy comes
// before anything the drive sends, but not always clean: a stray byte or
// two as the line turns round may come first, the first bytes of a copy
// may be missing, and a copy may stop short.
#include <QByteArray>
#include <optional>

#include "link/ModbusRtu.h"

class EchoFilter
{
public:
    static constexpr int MAX_STRAY = 4;    // stray bytes before a copy
    static constexpr int MAX_MISSING = 2;  // first bytes a copy may miss
    // Bytes a copy that stops short must match to count as one: two could
    // as well be the start of the drive's reply (node and function).
    static constexpr int MIN_CUT = 3;

    // A copy of the frame within what came.
    struct Copy
    {
        int nStart = 0;      // where it begins
        int nEnd = 0;        // one past its last byte
        int nMatched = 0;    // bytes of the frame it holds
        bool bWhole = false; // it reaches the frame's end
        bool bOpen = false;  // what came ends inside it: more of it may come
        // Sure to be a copy, not bytes of the drive that look like one.
        bool Sure() const { return bWhole || nMatched >= MIN_CUT; }
    };

    // The copy of frame at the start of the first n bytes of rx, after at
    // most MAX_STRAY stray bytes and missing at most MAX_MISSING of its
    // first bytes: whole, open (what came ends inside it) or cut (other
    // bytes follow at least MIN_CUT bytes of its start); none when nothing
    // there can be one.
    static std::optional<Copy> Leading(const BYTE* rx, int n, const QByteArray& frame);
    // How many of the first n bytes of rx are frame's, from its byte nFrom on.
    static int RunLength(const BYTE* rx, int n, const QByteArray& frame, int nFrom = 0);
};
