#pragma once
// The random choices of a scenario: from a seed (a fixed generator, the
// same on every machine and compiler), or from the bytes of a fuzzer's
// input, which decide the choices one after the other; once they are used
// up, the generator seeded with a hash of the input goes on, so that every
// input plays a whole scenario.
#include <QtGlobal>
#include <cstddef>
#include <vector>

class ScenarioRandom
{
public:
    explicit ScenarioRandom(quint64 seed);
    ScenarioRandom(const quint8* data, size_t size);

    // A number from lo to hi, both included.
    int between(int lo, int hi);
    qint64 between64(qint64 lo, qint64 hi);
    // True perMille times in a thousand.
    bool chance(int perMille) { return perMille > 0 && between(0, 999) < perMille; }
    // A generator of its own, from the seed (or the input's hash) and salt:
    // its choices leave this one's as they were.
    ScenarioRandom Fork(quint64 salt) const;
    template <class T>
    const T& pick(const std::vector<T>& from)
    {
        return from[static_cast<size_t>(between(0, static_cast<int>(from.size()) - 1))];
    }
private:
    quint64 take(int bytes);

    quint64 m_origin = 0;  // the seed, or the hash of the input
    quint64 m_state = 0;
    const quint8* m_bytes = nullptr;
    size_t m_size = 0;
    size_t m_pos = 0;
};
