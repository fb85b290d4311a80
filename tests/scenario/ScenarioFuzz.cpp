// The scenario player as a libFuzzer target: the input's bytes make the
// choices of the scenario one after the other (its edition and line, the
// drive's reply times, the faults, the user's operations), a generator
// seeded with the input the choices after them. A failed oracle prints its
// report and aborts, so the fuzzer keeps the input; with
// KORVEX_FUZZ_ORACLES=0 the oracles' failures are let pass, and only what
// the sanitizers find ends the run.
#include <QCoreApplication>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "tests/scenario/ScenarioPlayer.h"
#include "tests/scenario/ScenarioRandom.h"

namespace {

// Short scenarios: many inputs a minute.
constexpr int MAX_DURATION_S = 15;

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    // The one application object of the fuzzing process; it lives until
    // the process ends.
    new QCoreApplication(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ScenarioRandom random(data, size);
    const ScenarioEdition edition = ScenarioSetup::DrawEdition(random);
    ScenarioPlayer player(random, edition, 0, MAX_DURATION_S);
    const ScenarioOutcome outcome = player.Play();
    if (!outcome.failure.isEmpty() && qEnvironmentVariable("KORVEX_FUZZ_ORACLES") != QLatin1String("0")) {
        std::fprintf(stderr, "%s\n", qPrintable(outcome.report));
        std::abort();
    }
    return 0;
}
