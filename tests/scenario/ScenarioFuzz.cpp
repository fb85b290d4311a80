// The scenario player as a libFuzzer target: the input's bytes make every
// choice of the scenario (its edition and line, the drive's reply times,
// the faults, the user's operations), and the scenario ends when they are
// used up. A failed oracle prints its report and aborts, so the fuzzer
// keeps the input.
#include <QCoreApplication>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "tests/scenario/ScenarioPlayer.h"
#include "tests/scenario/ScenarioRandom.h"

namespace {

constexpr int MAX_DURATION_S = 30;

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
    if (!outcome.failure.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(outcome.report));
        std::abort();
    }
    return 0;
}
