/*
 * Keeps a bounded, timestamped log of scenario events and renders recent ones as text. Add stamps
 * each entry with the virtual time; Dump filters by time, merges runs of bytes reaching the
 * master, and keeps only the newest lines.
 */
#include "tests/scenario/ScenarioTrace.h"

#include <QStringList>

#include "tests/support/VirtualTime.h"

void ScenarioTrace::Add(const char* tag, const QString& text, const QByteArray& bytes)
{
    m_entries.push_back({m_time.NowUs(), tag, text, bytes});
    // Oldest entries go first, so memory stays within m_keep entries.
    while (m_entries.size() > m_keep)
        m_entries.pop_front();
}

QString ScenarioTrace::Dump(qint64 fromUs, int maxLines) const
{
    auto stamp = [](qint64 us) {
        // Seconds are space-padded to width 4 and microseconds zero-padded to 6, so 3250000 us
        // gives "   3.250000".
        return QStringLiteral("%1.%2").arg(us / 1000000, 4).arg(us % 1000000, 6, 10, QLatin1Char('0'));
    };
    QStringList lines;
    for (size_t i = 0; i < m_entries.size(); ++i) {
        const Entry& e = m_entries[i];
        if (e.atUs < fromUs)
            continue;
        QByteArray bytes = e.bytes;
        QString text = e.text;
        if (qstrcmp(e.tag, TO_MASTER) == 0) {
            qint64 last = e.atUs;
            // Advancing i here keeps the outer loop from printing the merged entries again.
            while (i + 1 < m_entries.size() && qstrcmp(m_entries[i + 1].tag, TO_MASTER) == 0) {
                bytes += m_entries[++i].bytes;
                last = m_entries[i].atUs;
            }
            if (last != e.atUs)
                text = QStringLiteral("until %1").arg(stamp(last).trimmed());
        }
        QString line = QStringLiteral("  %1  %2 %3").arg(stamp(e.atUs), QString::fromLatin1(e.tag).leftJustified(9), text);
        if (!bytes.isEmpty())
            line += (text.isEmpty() ? QString() : QStringLiteral(": ")) + QString::fromLatin1(bytes.toHex(' '));
        lines << line;
    }
    // Trimming happens after merging, so maxLines counts printed lines and keeps the newest.
    if (lines.size() > maxLines)
        lines = lines.mid(lines.size() - maxLines);
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}
