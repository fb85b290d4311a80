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
    drawNewerKinds(random.Fork(3), s);
    drawNewestKinds(random.Fork(5), s);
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

void ScenarioSetup::drawNewerKinds(ScenarioRandom random, ScenarioSetup& s)
{
    constexpr qint64 SECOND = 1000000;
    const qint64 end = s.durationS * SECOND;
    if (!random.chance(500))
        return;
    // Each kind with a chance of its own: a few at a time.
    if (random.chance(300)) {
        // Runs again and again: the harm is done where the reply time
        // grows faster than the link follows it, a few replies a run.
        qint64 at = random.between(1, 20) * SECOND;
        for (int n = random.between(2, 6); n > 0 && at < end; --n) {
            SlowingRun run;
            run.fromUs = at;
            run.startMs = random.chance(500) ? 400 : random.between(200, 500);
            // A short steady start leaves the link's time-out where the
            // prompt drive had it when the growth begins.
            run.steadyReplies = random.chance(400) ? 1 : random.between(2, 5);
            run.growthPercent = random.chance(400) ? random.pick(std::vector<int>{25, 50}) : random.between(10, 60);
            // Until past the second (as far as the drive answers within
            // it), or a drawn end.
            run.endMs = random.chance(500) ? 1000 : random.between(600, 950);
            s.slowingRuns.append(run);
            at += random.between(5, 25) * SECOND;
        }
    }
    if (random.chance(300)) {
        qint64 at = random.between(1, 30) * SECOND;
        for (int n = random.between(1, 2); n > 0 && at < end; --n) {
            RampUp ramp;
            ramp.fromUs = at;
            ramp.peakUs = at + random.between(2000, 20000) * 1000LL;
            ramp.topMs = random.between(300, 950);
            ramp.fallFromUs = ramp.peakUs + random.between(0, 10000) * 1000LL;
            ramp.toUs = ramp.fallFromUs + (random.chance(500) ? 0 : random.between(1000, 10000) * 1000LL);
            s.ramps.append(ramp);
            at = ramp.toUs + random.between(3, 20) * SECOND;
        }
    }
    if (!s.slowingRuns.isEmpty() || !s.ramps.isEmpty()) {
        s.discardsWhenBusy = s.discardsWhenBusy || random.chance(400);
        // The user watches the scope meanwhile: its channels are read one
        // register at a time, the reads a late reply can be taken for.
        s.scopeOnline = random.chance(500);
    }
    if (random.chance(300)) {
        EchoMode echo = s.echo;
        qint64 at = random.between(2, 40) * SECOND;
        for (int n = random.between(1, 3); n > 0 && at < end; --n) {
            echo = echo == EchoMode::None
                       ? random.pick(std::vector<EchoMode>{EchoMode::EveryFrame, EchoMode::ZeroBefore, EchoMode::FfBeforeSome})
                       : EchoMode::None;
            s.echoChanges.append({at, echo});
            at += random.between(3, 40) * SECOND;
        }
    }
    if (random.chance(300)) {
        // One data byte of a reply spoiled and its CRC left as it was: a
        // reply with a wrong CRC. The same with the CRC made to match is
        // not played: to the master that is the drive's sound reply (the
        // CRC is all a reply has to show it came whole), so it would put a
        // value the register never held in a row, or a wrong
        // identification, that no link can catch, and the oracles would
        // have to take it for the drive's; nothing of the link's would be
        // judged by it.
        s.faults.append(LineFault::SpoiledData);
        if (s.faultPerMille == 0)
            s.faultPerMille = random.pick(std::vector<int>{10, 30, 60});
    }
    if (random.chance(300)) {
        qint64 at = random.between(3, 60) * SECOND;
        for (int n = random.between(1, 2); n > 0 && at < end; --n) {
            s.replugs.append({at, random.between(300, 4000)});
            at += random.between(10, 40) * SECOND;
        }
    }
}

void ScenarioSetup::drawNewestKinds(ScenarioRandom random, ScenarioSetup& s)
{
    constexpr qint64 SECOND = 1000000;
    const qint64 end = s.durationS * SECOND;
    if (!random.chance(300))
        return;
    // An adapter whose echo comes and goes from one frame to the next (its
    // direction control switching late now and then), or one that echoes
    // reads (and block writes) but not single writes: from the start, or
    // from a time on (and back to the echo before it, now and then).
    const EchoMode echo = random.chance(500) ? EchoMode::ComesAndGoes : EchoMode::NotSingleWrites;
    if (echo == EchoMode::ComesAndGoes)
        s.echoPerMille = random.pick(std::vector<int>{100, 300, 500, 700, 900});
    if (random.chance(400)) {
        s.echo = echo;
        return;
    }
    const qint64 at = random.between(2, 40) * SECOND;
    if (at >= end)
        return;
    EchoMode before = s.echo;
    for (const EchoChange& change : s.echoChanges)
        if (change.atUs <= at)
            before = change.echo;
    auto insert = [&s](const EchoChange& change) {
        auto it = s.echoChanges.begin();
        while (it != s.echoChanges.end() && it->atUs <= change.atUs)
            ++it;
        s.echoChanges.insert(it, change);
    };
    insert({at, echo});
    const qint64 back = at + random.between(3, 40) * SECOND;
    if (random.chance(500) && back < end)
        insert({back, before});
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
    case LineFault::SpoiledData: return QStringLiteral("a data byte of the reply spoiled");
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
    case EchoMode::ComesAndGoes: return QStringLiteral("echo coming and going frame by frame");
    case EchoMode::NotSingleWrites: return QStringLiteral("every frame echoed but single writes");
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
    if (scopeOnline)
        later << QStringLiteral("the scope started at every Online");
    for (const SlowingRun& run : slowingRuns)
        later << QStringLiteral("from %1 s %2 replies at %3 ms, then each %4 % slower up to %5 ms")
                     .arg(run.fromUs / 1e6)
                     .arg(run.steadyReplies)
                     .arg(run.startMs)
                     .arg(run.growthPercent)
                     .arg(run.endMs);
    for (const RampUp& ramp : ramps)
        later << QStringLiteral("reply time rising from %1 s to %2 ms at %3 s, held to %4 s, back by %5 s")
                     .arg(ramp.fromUs / 1e6)
                     .arg(ramp.topMs)
                     .arg(ramp.peakUs / 1e6)
                     .arg(ramp.fallFromUs / 1e6)
                     .arg(ramp.toUs / 1e6);
    for (const EchoChange& change : echoChanges)
        later << QStringLiteral("at %1 s the adapter's echo becomes: %2").arg(change.atUs / 1e6).arg(Name(change.echo));
    if (echoPerMille > 0)
        later << QStringLiteral("%1/1000 of the frames echoed where the echo comes and goes").arg(echoPerMille);
    for (const Replug& replug : replugs)
        later << QStringLiteral("at %1 s the adapter is plugged in again, %2 ms later under another name")
                     .arg(replug.atUs / 1e6)
                     .arg(replug.absentMs);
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
