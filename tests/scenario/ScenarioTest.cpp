// Random line scenarios in virtual time through each edition's engine, from
// fixed seeds, with the oracles of ScenarioOracles checked throughout. Each
// edition plays its share of the seeds 1, 2, 3 ... (a seed's first choice
// is its edition). KORVEX_SCENARIOS sets how many scenarios each edition
// plays, from the seed KORVEX_SCENARIO_FIRST_SEED on (1 when not set: runs
// from other first seeds play other seeds side by side); KORVEX_SCENARIO_SEED
// replays that one seed alone, in its edition, and prints its events (the
// report) whether or not the oracles held.
//
// An edition's scenarios are played in SHARES tests, each a fixed slice of
// them in the order of their seeds (Share/Scenarios.FullEdition/0 the first
// slice): a share takes a few seconds, so that none comes near the test
// time-out on a busy machine, and CTest plays the shares side by side. The
// program run by itself plays every share, one after the other: all of
// KORVEX_SCENARIOS. A replayed seed is played by its edition's first share.
#include <gtest/gtest.h>

#include <QByteArray>
#include <cstdio>
#include <optional>

#include "tests/scenario/ScenarioPlayer.h"
#include "tests/scenario/ScenarioRandom.h"

namespace {

constexpr int DEFAULT_SCENARIOS = 60;  // each edition's share
constexpr int SHARES = 12;             // tests per edition
constexpr int MAX_DURATION_S = 120;

int scenarioCount()
{
    bool ok = false;
    const int n = qEnvironmentVariableIntValue("KORVEX_SCENARIOS", &ok);
    return ok && n > 0 ? n : DEFAULT_SCENARIOS;
}

std::optional<quint64> replaySeed()
{
    bool ok = false;
    const quint64 seed = qEnvironmentVariable("KORVEX_SCENARIO_SEED").toULongLong(&ok);
    return ok ? std::optional<quint64>(seed) : std::nullopt;
}

quint64 firstSeed()
{
    bool ok = false;
    const quint64 seed = qEnvironmentVariable("KORVEX_SCENARIO_FIRST_SEED").toULongLong(&ok);
    return ok && seed > 0 ? seed : 1;
}

bool playsEdition(quint64 seed, ScenarioEdition edition)
{
    ScenarioRandom random(seed);
    return ScenarioSetup::DrawEdition(random) == edition;
}

void play(quint64 seed, ScenarioEdition edition, bool replay)
{
    ScenarioRandom random(seed);
    ScenarioSetup::DrawEdition(random);
    ScenarioPlayer player(random, edition, seed, MAX_DURATION_S);
    const ScenarioOutcome outcome = player.Play(replay);
    std::printf("seed %llu: %s: %s\n", static_cast<unsigned long long>(seed),
                outcome.failure.isEmpty() ? "held" : qPrintable(outcome.failure.section(QLatin1Char('\n'), 0, 0)),
                qPrintable(outcome.Summary()));
    std::fflush(stdout);
    if (!outcome.failure.isEmpty())
        ADD_FAILURE() << qPrintable(outcome.report);
    else if (replay)
        std::printf("%s", qPrintable(outcome.report));
}

// The edition's scenarios numbered from 0 in the order of their seeds:
// this share plays those from share * count / SHARES up to the next
// share's first.
void playShare(ScenarioEdition edition, int share)
{
    if (const std::optional<quint64> replay = replaySeed()) {
        if (!playsEdition(*replay, edition))
            GTEST_SKIP() << "seed " << *replay << " plays the other edition";
        if (share != 0)
            GTEST_SKIP() << "seed " << *replay << " is replayed by the edition's first share";
        play(*replay, edition, true);
        return;
    }
    const int count = scenarioCount();
    const qint64 from = qint64(share) * count / SHARES;
    const qint64 to = qint64(share + 1) * count / SHARES;
    if (from == to)
        GTEST_SKIP() << "the " << count << " scenarios leave this share none";
    qint64 index = 0;
    for (quint64 seed = firstSeed(); index < to; ++seed) {
        if (!playsEdition(seed, edition))
            continue;
        if (index++ >= from)
            play(seed, edition, false);
    }
}

class Scenarios : public ::testing::TestWithParam<int>
{
};

TEST_P(Scenarios, FullEdition)
{
    playShare(ScenarioEdition::Full, GetParam());
}

TEST_P(Scenarios, CompactEdition)
{
    playShare(ScenarioEdition::Compact, GetParam());
}

INSTANTIATE_TEST_SUITE_P(Share, Scenarios, ::testing::Range(0, SHARES));

} // namespace
