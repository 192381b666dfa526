#pragma once

// What the benchmarks measure the same way: the median of their rounds and the heap in use;
// and how those that open the program's windows run them.

#include <QString>
#include <QtGlobal>

#include <malloc.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace bench {

// Bytes the heap holds in use. The resident size cannot tell: what an earlier round freed
// stays in the process's pages, and the next round's data then fills them.
inline long HeapInUso()
{
    const struct mallinfo2 m = mallinfo2();
    return static_cast<long>(m.uordblks + m.hblkhd);
}

inline double Mediana(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// The ratios of the rounds of one goal of 1.3 (the second side against the first) with each
// side's times, printed as their medians.
struct Serie
{
    std::vector<double> rapporti, tempi[2];
    void Aggiungi(const double s[2])
    {
        rapporti.push_back(s[1] / s[0]);
        tempi[0].push_back(s[0]);
        tempi[1].push_back(s[1]);
    }
    void Stampa(const char* cosa) const
    {
        const double r = Mediana(rapporti);
        std::printf("  %-50s %.3f (%.4f s / %.4f s)   obiettivo <= 1.3  %s\n", cosa, r,
                    Mediana(tempi[1]), Mediana(tempi[0]),
                    r <= 1.3 ? "raggiunto" : "NON raggiunto");
    }
};

// A benchmark that cannot measure what it should says why and ends.
[[noreturn]] inline void Errore(const QString& testo)
{
    std::fprintf(stderr, "ERRORE: %s\n", qPrintable(testo));
    std::exit(1);
}

// The windows offscreen unless the caller chose a platform; the offscreen platform's notice
// for every window that is shown says nothing here and is dropped, every other message goes
// to stderr. Before the application is made.
inline void FinestreFuoriSchermo()
{
    qInstallMessageHandler(
        [](QtMsgType tipo, const QMessageLogContext& contesto, const QString& testo) {
            if (!testo.contains(QStringLiteral("propagateSizeHints")))
                std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(tipo, contesto, testo)));
        });
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

} // namespace bench
