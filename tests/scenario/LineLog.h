#pragma once
// What went on the line, as seen from the drive's side: every frame the
// master put on it and when, when the drive took it (or that it threw it
// away, busy), whether the adapter echoed it, whether a sound reply to it (the drive's own reply or
// refusal, whole and unspoiled) reached the master and when, and whether
// the drive was late with it (took longer than a second after taking it, or
// took it late behind a reply of its own that was late), whether the
// drive carried it out or refused it; when the line was lost, when the
// adapter changed (its echo, or its device name after a replug), and when
// frames of other nodes went on it, and when the drive had answered all it
// had taken. The oracles judge the link from this,
// never from the link's own bookkeeping.
#include <QByteArray>
#include <QtGlobal>
#include <algorithm>
#include <vector>

class LineLog
{
public:
    struct Send
    {
        qint64 atUs = 0;
        QByteArray frame;
        qint64 takenUs = -1;       // when the drive took it (-1: never)
        bool discarded = false;    // the drive threw it away, busy with another
        qint64 soundReplyUs = -1;  // when a sound reply reached the master in full
        qint64 answeredUs = -1;    // when the drive put its answer on the line
        bool driveLate = false;    // the drive was late with it (see above)
        bool carriedOut = false;   // the drive took it and did what it asked
        bool refused = false;      // the drive took it and refused it
        bool echoed = false;       // the adapter handed a copy of it back
        bool heldAlready = false;  // a single write of the value its register held when the drive took it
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
    void Taken(int send, qint64 atUs) { m_sends[size_t(send)].takenUs = atUs; }
    void Answered(int send, qint64 atUs) { m_sends[size_t(send)].answeredUs = atUs; }
    void Discarded(int send) { m_sends[size_t(send)].discarded = true; }
    void DriveLate(int send) { m_sends[size_t(send)].driveLate = true; }
    void CarriedOut(int send) { m_sends[size_t(send)].carriedOut = true; }
    void Refused(int send) { m_sends[size_t(send)].refused = true; }
    void Echoed(int send) { m_sends[size_t(send)].echoed = true; }
    void HeldAlready(int send) { m_sends[size_t(send)].heldAlready = true; }
    void Spoiled(int send, const QByteArray& fault) { m_sends[size_t(send)].fault = fault; }
    void LineLost(qint64 atUs) { m_lineLosses.push_back(atUs); }
    void OtherFrame(qint64 atUs) { m_otherFrames.push_back(atUs); }
    void AdapterChanged(qint64 atUs) { m_adapterChanges.push_back(atUs); }
    void EchoStarted(qint64 atUs) { m_echoStarts.push_back(atUs); }
    void DriveIdle(qint64 atUs) { m_driveIdle.push_back(atUs); }

    const std::vector<Send>& Sends() const { return m_sends; }
    const std::vector<qint64>& LineLosses() const { return m_lineLosses; }
    // When frames of other nodes went on the line.
    const std::vector<qint64>& OtherFrames() const { return m_otherFrames; }
    // When the adapter's echo changed, or it was plugged in again.
    const std::vector<qint64>& AdapterChanges() const { return m_adapterChanges; }
    // When the adapter's echo began where the link cannot know it: a
    // single write came back echoed while the last other frame went
    // without echo (a single write's echo alone looks like its reply).
    const std::vector<qint64>& EchoStarts() const { return m_echoStarts; }
    // Whether the drive had answered everything it had taken at some time
    // in [fromUs, toUs].
    bool DriveIdleBetween(qint64 fromUs, qint64 toUs) const
    {
        const auto it = std::lower_bound(m_driveIdle.cbegin(), m_driveIdle.cend(), fromUs);
        return it != m_driveIdle.cend() && *it <= toUs;
    }
    // Whether a sound reply to any send reached the master in (fromUs, toUs].
    bool SoundReplyBetween(qint64 fromUs, qint64 toUs) const
    {
        for (const Send& s : m_sends)
            if (s.soundReplyUs > fromUs && s.soundReplyUs <= toUs)
                return true;
        return false;
    }

private:
    std::vector<Send> m_sends;
    std::vector<qint64> m_lineLosses;
    std::vector<qint64> m_otherFrames;
    std::vector<qint64> m_adapterChanges;
    std::vector<qint64> m_echoStarts;
    std::vector<qint64> m_driveIdle;
};
