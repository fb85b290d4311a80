#pragma once
// The last events of a scenario, with their virtual times, for the report
// of a failure: bytes on the line, faults, user operations, verdicts.
#include <QByteArray>
#include <QString>
#include <deque>

class VirtualTime;

class ScenarioTrace
{
public:
    // The tag of bytes that reached the master.
    static constexpr char TO_MASTER[] = "to master";

    explicit ScenarioTrace(const VirtualTime& time, size_t keep = 20000)
        : m_time(time)
        , m_keep(keep)
    {
    }

    // What happened now; bytes, when given, follow the text in hex.
    void Add(const char* tag, const QString& text, const QByteArray& bytes = QByteArray());
    // The events kept from fromUs on (the last maxLines of them), oldest
    // first, one a line; bytes that reached the master one group after
    // another make one line.
    QString Dump(qint64 fromUs, int maxLines = 400) const;

private:
    struct Entry
    {
        qint64 atUs;
        const char* tag;
        QString text;
        QByteArray bytes;
    };
    const VirtualTime& m_time;
    size_t m_keep;
    std::deque<Entry> m_entries;
};
