#pragma once

// What a seeded random walk needs of its seeds: the draws a seed gives, the
// same on every machine, and the seeds of a long run as its environment
// names them.

#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <random>

namespace seededwalk {

// The draws of a walk: the standard generator's raw numbers, which every
// library gives alike for a seed, reduced by our own modulo.
class Draws
{
public:
    explicit Draws(uint32_t seed)
        : m_generator(seed)
    {
    }
    int below(int n) { return n <= 1 ? 0 : int(m_generator() % uint32_t(n)); }
    // True in `in` draws of `of`.
    bool chance(int in, int of) { return below(of) < in; }

private:
    std::mt19937 m_generator;
};

// "1,2,5-9": the seeds of a long run.
inline QList<uint> seedsFrom(const QString& text)
{
    QList<uint> seeds;
    for (const QString& part : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QString range = part.trimmed();
        const int dash = range.indexOf(QLatin1Char('-'));
        if (dash < 0) {
            seeds << range.toUInt();
            continue;
        }
        const uint first = range.left(dash).toUInt();
        const uint last = range.mid(dash + 1).toUInt();
        for (uint s = first; s <= last && seeds.size() < 100000; ++s)
            seeds << s;
    }
    return seeds;
}

// A failed walk's account: what replays it (the walk's variables are
// `prefix`_SEEDS and `prefix`_STEPS), what failed and every step taken.
inline QString failedWalk(const char* prefix, uint seed, int stepLimit, const QString& failure,
                          const QStringList& steps)
{
    QString text = QStringLiteral("seed %1 (replay: %2_SEEDS=%1 %2_STEPS=%3), %4\nsteps taken:\n")
                       .arg(seed)
                       .arg(QLatin1String(prefix))
                       .arg(stepLimit)
                       .arg(failure);
    for (const QString& step : steps)
        text += QStringLiteral("  ") + step + QLatin1Char('\n');
    return text;
}

} // namespace seededwalk
