#pragma once
// How long a send waits for the drive's answer before it goes out again,
// following the drive's measured reply times: a smoothed mean plus four
// times their smoothed variation (the retransmission timer of TCP), never
// below a floor nor above the ceiling, and the ceiling until a reply has
// been measured. A drive's reply times vary with its work (a write that
// commits to memory may take twice as long as the last): the variation
// counts as at least half the mean, so a send waits at least three times
// the mean. Only replies to requests sent once are measured: the
// reply to a request sent again may answer either send. A send that went
// unanswered doubles the wait (up to the ceiling) until the next
// measurement, so a drive that has become slower is heard again.
class RetransmissionTimer
{
public:
    RetransmissionTimer(int nFloorMs, int nCeilingMs);

    // The most a reply may take (the floor follows it down).
    void SetCeiling(int nMs);
    int CeilingMs() const { return m_nCeilingMs; }
    // The least a send waits (at most the ceiling).
    void SetFloor(int nMs);

    // A reply that came nMs after its request went out.
    void Sample(double nMs);
    // A send went unanswered.
    void Backoff();

    // How long a send waits for its answer.
    int TimeoutMs() const { return m_nTimeoutMs; }
    bool Measured() const { return m_bMeasured; }
    // The longest the drive usually takes to answer: the smoothed mean plus
    // four times the variation, neither floor nor ceiling (a drive may
    // usually take longer than a send may wait); -1 before any reply has
    // been measured.
    double ReplyTimeMs() const;
    double MeanMs() const { return m_dMean; }
    double VariationMs() const { return m_dVariation; }

private:
    double variation() const;
    void update();

    int m_nFloorMs;
    int m_nCeilingMs;
    bool m_bMeasured = false;
    double m_dMean = 0;
    double m_dVariation = 0;
    int m_nTimeoutMs;
};
