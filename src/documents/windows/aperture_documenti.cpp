/*
 * Holds the replaceable functions through which the documents window opens the registers and
 * writes a report. Each one sits in a static of its own, empty until an Installa call swaps a
 * function in. The getters return a reference to that same static, so a later installation is seen
 * through references taken earlier.
 */
#include "documents/windows/aperture_documenti.h"

#include "platform/ui/prompts.h"

#include <utility>

namespace documents {

namespace {

TConsultaRegistro& Clienti()
{
    // Built on the first call, so a room that installs its function while another file's statics
    // are still being set up finds it ready.
    static TConsultaRegistro consulta;
    return consulta;
}

TConsultaRegistro& Professionisti()
{
    static TConsultaRegistro consulta;
    return consulta;
}

TGeneraReferto& Referti()
{
    static TGeneraReferto genera;
    return genera;
}

} // namespace

TConsultaRegistro InstallaConsultaClienti(TConsultaRegistro consulta)
{
    // After the swap the parameter holds the former function; installing the returned value again
    // restores it.
    std::swap(Clienti(), consulta);
    return consulta;
}

TConsultaRegistro InstallaConsultaProfessionisti(TConsultaRegistro consulta)
{
    std::swap(Professionisti(), consulta);
    return consulta;
}

const TConsultaRegistro& ConsultaClienti()
{
    return Clienti();
}

const TConsultaRegistro& ConsultaProfessionisti()
{
    return Professionisti();
}

namespace {

TScegliRegistro& SceltaClienti()
{
    static TScegliRegistro scegli;
    return scegli;
}

TScegliRegistro& SceltaProfessionisti()
{
    static TScegliRegistro scegli;
    return scegli;
}

} // namespace

TScegliRegistro InstallaScegliCliente(TScegliRegistro scegli)
{
    std::swap(SceltaClienti(), scegli);
    return scegli;
}

TScegliRegistro InstallaScegliProfessionista(TScegliRegistro scegli)
{
    std::swap(SceltaProfessionisti(), scegli);
    return scegli;
}

const TScegliRegistro& ScegliCliente()
{
    return SceltaClienti();
}

const TScegliRegistro& ScegliProfessionista()
{
    return SceltaProfessionisti();
}

TGeneraReferto InstallaGeneraReferto(TGeneraReferto genera)
{
    std::swap(Referti(), genera);
    return genera;
}

const TGeneraReferto& GeneraReferto()
{
    return Referti();
}

void FunzioneNonDisponibile(const QString& funzione)
{
    // The full stop is added here, so `funzione` comes without one.
    ui::prompts().information(
        QStringLiteral("Funzione non ancora disponibile in questa versione: ") + funzione +
        QLatin1Char('.'));
}

} // namespace documents
