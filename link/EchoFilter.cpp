#include "link/EchoFilter.h"

#include <tuple>

int EchoFilter::RunLength(const BYTE* rx, int n, const QByteArray& frame, int nFrom)
{
    const int size = static_cast<int>(frame.size());
    const auto* f = reinterpret_cast<const BYTE*>(frame.constData());
    int m = 0;
    while (m < n && nFrom + m < size && rx[m] == f[nFrom + m])
        ++m;
    return m;
}

std::optional<EchoFilter::Copy> EchoFilter::Leading(const BYTE* rx, int n, const QByteArray& frame)
{
    const int size = static_cast<int>(frame.size());
    std::optional<Copy> best;
    // Whole copies before open ones before cut ones; then the longer, the
    // sooner and the less missing.
    const auto rank = [](const Copy& c) { return std::tuple(c.bWhole, c.bOpen, c.nMatched, -c.nStart); };
    for (int p = 0; p <= MAX_STRAY && p < n; ++p) {
        for (int j = 0; j <= MAX_MISSING && j < size; ++j) {
            const int m = RunLength(rx + p, n - p, frame, j);
            if (m == 0)
                continue;
            Copy c;
            c.nStart = p;
            c.nEnd = p + m;
            c.nMatched = m;
            c.bWhole = j + m == size;
            c.bOpen = !c.bWhole && p + m == n;
            // A copy missing its first bytes is only told from the drive's
            // bytes by all the rest of it (or as much as came so far); one
            // that stops short, by enough of its start.
            const bool valid = c.bWhole ? m >= 2 : c.bOpen ? (j == 0 || m >= 2) : (j == 0 && m >= MIN_CUT);
            if (valid && (!best || rank(c) > rank(*best)))
                best = c;
        }
    }
    return best;
}
