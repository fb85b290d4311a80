/*
 * Turns a seed, or a fuzzer's input bytes, into a stream of choices. Input bytes are read
 * big-endian, a few per draw. When too few are left for a draw, a splitmix64 generator seeded with
 * the input's hash answers instead. Fork builds a separate generator from the origin and a salt.
 */
#include "tests/scenario/ScenarioRandom.h"

ScenarioRandom::ScenarioRandom(quint64 seed)
    : m_origin(seed)
    , m_state(seed)
{
}

ScenarioRandom::ScenarioRandom(const quint8* data, size_t size)
    : m_bytes(data)
    , m_size(size)
{
    // FNV-1a of the input seeds what follows it.
    m_state = 0xCBF29CE484222325ull;
    for (size_t i = 0; i < size; ++i)
        m_state = (m_state ^ data[i]) * 0x100000001B3ull;
    m_origin = m_state;
}

ScenarioRandom ScenarioRandom::Fork(quint64 salt) const
{
    // Mixing m_origin rather than m_state keeps a fork the same however many draws came before it.
    quint64 z = m_origin ^ (salt * 0xD1B54A32D192ED03ull);
    z = (z ^ (z >> 33)) * 0xFF51AFD7ED558CCDull;
    z = (z ^ (z >> 33)) * 0xC4CEB9FE1A85EC53ull;
    return ScenarioRandom(z ^ (z >> 33));
}

quint64 ScenarioRandom::take(int bytes)
{
    // A draw uses input bytes only if all it needs remain; a later, smaller draw may still read
    // them.
    if (m_pos + size_t(bytes) <= m_size) {
        quint64 v = 0;
        for (int i = 0; i < bytes; ++i)
            v = (v << 8) | m_bytes[m_pos++];
        return v;
    }
    // splitmix64
    quint64 z = (m_state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

qint64 ScenarioRandom::between64(qint64 lo, qint64 hi)
{
    if (hi <= lo)
        return lo;
    const quint64 range = static_cast<quint64>(hi - lo) + 1;
    int bytes = 1;
    // Takes just enough bytes for the range: between(0, 999) gives a range of 1000, and 1000 >> 8
    // is 3 while 1000 >> 16 is 0, so each chance() costs two bytes.
    while (bytes < 8 && (range >> (8 * bytes)) != 0)
        ++bytes;
    return lo + static_cast<qint64>(take(bytes) % range);
}

int ScenarioRandom::between(int lo, int hi)
{
    return static_cast<int>(between64(lo, hi));
}
