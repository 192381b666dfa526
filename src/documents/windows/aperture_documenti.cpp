#include "documents/windows/aperture_documenti.h"

#include "core/context/tabx_form.h"
#include "documents/windows/fatture_form.h"
#include "documents/windows/frame_fatture.h"
#include "platform/ui/prompts.h"

#include <QPushButton>

#include <memory>

namespace documents {

namespace {

TConsultaRegistro& Clienti()
{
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

bool ApriPreventiviCliente(QWidget* owner, core::TTabXForm& contesto, const QString& cliente,
                           std::optional<int> preventivo)
{
    core::TCellaContesto cella;
    cella.Contesto = &contesto;
    std::unique_ptr<TFattureForm> f(TFattureForm::CreaConSessione(owner, 1, &cella));
    if (!f->QueryFatture)
        return false; // the data module could not be prepared and has said why
    f->ImpostaClienteDaVelmo(cliente);
    f->AttivaSel();
    if (preventivo)
        f->Posiziona(QString::number(*preventivo));
    core::MostraEAttendiChiusura(f.get());
    return true;
}

TConsultaRegistro InstallaConsultaClienti(TConsultaRegistro consulta)
{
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
    ui::prompts().information(
        QStringLiteral("Funzione non ancora disponibile in questa versione: ") + funzione +
        QLatin1Char('.'));
}

} // namespace documents
