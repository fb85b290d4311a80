// Random line scenarios in virtual time through each edition's engine, from
// fixed seeds, with the oracles of ScenarioOracles checked throughout. Each
// edition plays its share of the seeds 1, 2, 3 ... (a seed's first choice
// is its edition). KORVEX_SCENARIOS sets how many scenarios each edition
// plays, from the seed KORVEX_SCENARIO_FIRST_SEED on (1 when not set: runs
// from other first seeds play other seeds side by side); KORVEX_SCENARIO_SEED
// replays that one seed alone, in its edition, and prints its events (the
// report) whether or not the oracles held.
#include <gtest/gtest.h>

#include <QByteArray>
#include <cstdio>
#include <optional>

#include "tests/scenario/ScenarioPlayer.h"
#include "tests/scenario/ScenarioRandom.h"

namespace {

constexpr int DEFAULT_SCENARIOS = 60;  // each edition's share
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

void playShare(ScenarioEdition edition)
{
    const std::optional<quint64> replay = replaySeed();
    const int count = replay ? 1 : scenarioCount();
    int played = 0;
    for (quint64 seed = replay.value_or(firstSeed()); played < count; ++seed) {
        ScenarioRandom random(seed);
        if (ScenarioSetup::DrawEdition(random) != edition) {
            if (replay)
                GTEST_SKIP() << "seed " << seed << " plays the other edition";
            continue;
        }
        ++played;
        ScenarioPlayer player(random, edition, seed, MAX_DURATION_S);
        const ScenarioOutcome outcome = player.Play(replay.has_value());
        std::printf("seed %llu: %s: %s\n", static_cast<unsigned long long>(seed),
                    outcome.failure.isEmpty() ? "held" : qPrintable(outcome.failure.section(QLatin1Char('\n'), 0, 0)),
                    qPrintable(outcome.Summary()));
        std::fflush(stdout);
        if (!outcome.failure.isEmpty())
            ADD_FAILURE() << qPrintable(outcome.report);
        else if (replay)
            std::printf("%s", qPrintable(outcome.report));
    }
}

} // namespace

TEST(Scenarios, FullEdition)
{
    playShare(ScenarioEdition::Full);
}

TEST(Scenarios, CompactEdition)
{
    playShare(ScenarioEdition::Compact);
}
