#include "tests/scenario/ScenarioSetup.h"

#include <QStringList>

#include "tests/scenario/ScenarioRandom.h"

ScenarioEdition ScenarioSetup::DrawEdition(ScenarioRandom& random)
{
    return random.between(0, 1) == 0 ? ScenarioEdition::Full : ScenarioEdition::Compact;
}

ScenarioSetup ScenarioSetup::Draw(ScenarioRandom& random, ScenarioEdition edition, int maxDurationS)
{
    ScenarioSetup s;
    s.edition = edition;
    s.node = random.chance(500) ? 1 : random.between(2, 247);
    s.baud = random.pick(std::vector<int>{9600, 19200, 115200});
    s.parity = random.chance(750) ? 'N' : 'E';
    s.paced = random.chance(600);
    s.fifoBytes = s.paced ? random.pick(std::vector<int>{1, 4, 8, 14, 32}) : 0;
    s.slow = random.chance(400);
    if (s.slow) {
        s.readDelayMs = random.between(20, 800);
        // A drive commits a write to its memory before it answers.
        s.writeDelayMs = random.chance(600) ? random.between(s.readDelayMs, 900) : s.readDelayMs;
        s.jitterMs = random.between(0, 100);
    }
    const int echo = random.between(0, 11);
    s.echo = echo <= 5 ? EchoMode::None : static_cast<EchoMode>(echo - 5);
    const LineFault all[] = {LineFault::LostRequest, LineFault::BadCrc,    LineFault::CutShort,
                             LineFault::OtherNode,   LineFault::Refusal,   LineFault::Split,
                             LineFault::NoiseBefore, LineFault::LateReply, LineFault::Unsolicited,
                             LineFault::LineLoss};
    if (!random.chance(150)) {
        // A few kinds at a time, so that a failure points at its fault.
        const int kinds = random.between(1, 4);
        for (int i = 0; i < kinds; ++i) {
            const LineFault f = all[random.between(0, static_cast<int>(std::size(all)) - 1)];
            if (!s.faults.contains(f))
                s.faults.append(f);
        }
        s.faultPerMille = random.pick(std::vector<int>{10, 30, 60, 120});
    }
    s.durationS = random.between(qMin(30, maxDurationS), maxDurationS);
    drawLaterKinds(random.Fork(1), s);
    return s;
}

void ScenarioSetup::drawLaterKinds(ScenarioRandom random, ScenarioSetup& s)
{
    constexpr qint64 SECOND = 1000000;
    if (!random.chance(550))
        return;
    s.discardsWhenBusy = random.chance(400);
    if (random.chance(650)) {
        // Prompt, then slow for a stretch (some long enough to judge a
        // slow time near the second), then prompt again.
        qint64 at = random.between(1, 15) * SECOND;
        for (int n = random.between(1, 3); n > 0 && at < s.durationS * SECOND; --n) {
            SlowStretch stretch;
            stretch.fromUs = at;
            stretch.toUs = at + (random.chance(400) ? random.between(3000, 10000) : random.between(20000, 45000)) * 1000LL;
            stretch.delayMs = random.chance(400) ? random.pick(std::vector<int>{600, 900, 950}) : random.between(150, 950);
            s.stretches.append(stretch);
            at = stretch.toUs + random.between(2, 20) * SECOND;
        }
        s.stretchJitterMs = random.pick(std::vector<int>{0, 10, 30});
        // Half of them with no other fault about, so that the resend rate
        // is judged on them.
        s.cleanStretches = random.chance(600);
    }
    if (random.chance(250)) {
        s.longReadAbove = random.pick(std::vector<int>{4, 8, 16});
        s.longReadMs = random.between(200, 900);
    }
    if (random.chance(250))
        s.slowWritesMs = random.between(150, 800);
    if (random.chance(250))
        s.commitPerMille = random.pick(std::vector<int>{50, 150, 300});
    if (random.chance(250)) {
        s.holdMs = random.pick(std::vector<int>{4, 16, 32, 50});
        s.holdBytes = random.pick(std::vector<int>{14, 32, 62});
    }
    if (random.chance(250)) {
        s.faults.append(LineFault::SpoiledHead);
        if (s.faultPerMille == 0)
            s.faultPerMille = random.pick(std::vector<int>{10, 30, 60});
    }
}

bool ScenarioSetup::FaultsAt(qint64 atUs) const
{
    return CleanUntil(atUs) < 0;
}

qint64 ScenarioSetup::CleanUntil(qint64 atUs) const
{
    if (cleanStretches)
        for (const SlowStretch& st : stretches)
            if (atUs >= st.fromUs - 2000000 && atUs < st.toUs)
                return st.toUs;
    return -1;
}

const SlowStretch* ScenarioSetup::StretchAt(qint64 atUs) const
{
    for (const SlowStretch& st : stretches)
        if (atUs >= st.fromUs && atUs < st.toUs)
            return &st;
    return nullptr;
}

QString ScenarioSetup::Name(LineFault fault)
{
    switch (fault) {
    case LineFault::LostRequest: return QStringLiteral("lost request");
    case LineFault::BadCrc: return QStringLiteral("bad CRC");
    case LineFault::CutShort: return QStringLiteral("reply cut short");
    case LineFault::OtherNode: return QStringLiteral("reply from another node");
    case LineFault::Refusal: return QStringLiteral("refusal");
    case LineFault::Split: return QStringLiteral("reply split with pauses");
    case LineFault::NoiseBefore: return QStringLiteral("noise before the reply");
    case LineFault::LateReply: return QStringLiteral("late reply");
    case LineFault::Unsolicited: return QStringLiteral("frames of another node");
    case LineFault::LineLoss: return QStringLiteral("port closed and made anew");
    case LineFault::SpoiledHead: return QStringLiteral("reply's node, function or byte count spoiled");
    }
    return QString();
}

QString ScenarioSetup::Name(EchoMode echo)
{
    switch (echo) {
    case EchoMode::None: return QStringLiteral("no echo");
    case EchoMode::EveryFrame: return QStringLiteral("every frame echoed");
    case EchoMode::ZeroBefore: return QStringLiteral("00 before every echo");
    case EchoMode::FirstNotEchoed: return QStringLiteral("first frame not echoed");
    case EchoMode::FirstEchoCutHead: return QStringLiteral("first echo missing its first byte");
    case EchoMode::FfBeforeSome: return QStringLiteral("ff before about 30 % of the echoes");
    case EchoMode::AfterFirstRead: return QStringLiteral("echo beginning after the first read");
    }
    return QString();
}

QString ScenarioSetup::Describe() const
{
    QStringList faultNames;
    for (LineFault f : faults)
        faultNames << Name(f);
    const QString drive = slow ? QStringLiteral("slow drive (reads %1 ms, writes %2 ms, jitter %3 ms)")
                                     .arg(readDelayMs)
                                     .arg(writeDelayMs)
                                     .arg(jitterMs)
                               : QStringLiteral("prompt drive (0-5 ms)");
    QStringList later;
    if (discardsWhenBusy)
        later << QStringLiteral("throws away what comes while busy");
    for (const SlowStretch& st : stretches)
        later << QStringLiteral("slow %1 ms from %2 s to %3 s").arg(st.delayMs).arg(st.fromUs / 1e6).arg(st.toUs / 1e6);
    if (!stretches.isEmpty() && stretchJitterMs > 0)
        later << QStringLiteral("stretch jitter %1 ms").arg(stretchJitterMs);
    if (cleanStretches)
        later << QStringLiteral("no fault about the stretches");
    if (longReadAbove > 0)
        later << QStringLiteral("reads of more than %1 registers %2 ms").arg(longReadAbove).arg(longReadMs);
    if (slowWritesMs > 0)
        later << QStringLiteral("writes %1 ms").arg(slowWritesMs);
    if (commitPerMille > 0)
        later << QStringLiteral("%1/1000 single writes committed in 800 or 1000-1200 ms").arg(commitPerMille);
    if (holdMs > 0)
        later << QStringLiteral("adapter hands on every %1 ms or at %2 bytes").arg(holdMs).arg(holdBytes);
    return QStringLiteral("%1, %2 edition, node %3, %4,%5,8,1 %6, %7, %8, faults %9, %10 s%11")
        .arg(seed == 0 ? QStringLiteral("a fuzzer's input") : QStringLiteral("seed %1").arg(seed))
        .arg(edition == ScenarioEdition::Full ? QStringLiteral("full (V2.09)") : QStringLiteral("compact"))
        .arg(node)
        .arg(baud)
        .arg(QChar::fromLatin1(parity))
        .arg(paced ? QStringLiteral("paced (bytes handed on %1 at a time)").arg(fifoBytes)
                   : QStringLiteral("handed on at once"))
        .arg(drive)
        .arg(Name(echo))
        .arg(faults.isEmpty() ? QStringLiteral("none")
                              : QStringLiteral("%1/1000 (%2)").arg(faultPerMille).arg(faultNames.join(QStringLiteral(", "))))
        .arg(durationS)
        .arg(later.isEmpty() ? QString() : QStringLiteral("; ") + later.join(QStringLiteral(", ")));
}
