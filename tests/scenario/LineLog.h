#pragma once
// What went on the line, as seen from the drive's side: every frame the
// master put on it and when, whether a sound reply to it (the drive's own
// reply or refusal, whole and unspoiled) reached the master and when, and
// whether the drive took longer than a second to answer it; and when the
// line was lost. The oracles judge the link from this, never from the
// link's own bookkeeping.
#include <QByteArray>
#include <QtGlobal>
#include <vector>

class LineLog
{
public:
    struct Send
    {
        qint64 atUs = 0;
        QByteArray frame;
        qint64 soundReplyUs = -1;  // when a sound reply reached the master in full
        bool driveLate = false;    // the drive's reply ended more than a second after the send
        QByteArray fault;          // what spoiled it, for the report
    };

    int AddSend(qint64 atUs, const QByteArray& frame)
    {
        Send s;
        s.atUs = atUs;
        s.frame = frame;
        m_sends.push_back(s);
        return static_cast<int>(m_sends.size()) - 1;
    }
    void SoundReply(int send, qint64 atUs)
    {
        if (m_sends[size_t(send)].soundReplyUs < 0)
            m_sends[size_t(send)].soundReplyUs = atUs;
    }
    void DriveLate(int send) { m_sends[size_t(send)].driveLate = true; }
    void Spoiled(int send, const QByteArray& fault) { m_sends[size_t(send)].fault = fault; }
    void LineLost(qint64 atUs) { m_lineLosses.push_back(atUs); }

    const std::vector<Send>& Sends() const { return m_sends; }
    const std::vector<qint64>& LineLosses() const { return m_lineLosses; }
    // Whether a sound reply reached the master within the second after the send.
    static bool AnsweredInTime(const Send& s) { return s.soundReplyUs >= 0 && s.soundReplyUs - s.atUs <= 1000000; }

private:
    std::vector<Send> m_sends;
    std::vector<qint64> m_lineLosses;
};
