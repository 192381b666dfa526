/*
 * Prints a patient's card: a dialog gathers the choices, and CompilaStampaScheda turns them, with
 * the rows read from the archive, into a print job. The job is a series of pages, each holding
 * typed rows, and a line counter decides when a new page starts. Services come first with their
 * totals, then the installments with theirs and the balance. The amounts are summed in whole cents
 * and become decimals only when written into a row. ButtonStampaClick ties the two halves together
 * and starts the print.
 */
#include "services/scheda/st_sche_pa_form.h"

#include "core/datamodules/data_module_velmo.h"
#include "core/print/st_qor_stampa.h"
#include "core/text/date_utente.h"
#include "core/ui/icona_finestra.h"
#include "platform/ui/geometry.h"
#include "platform/ui/prompts.h"
#include "services/stampa.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <cmath>

using namespace core;

namespace services {

namespace {

// Lines of a page: the headings row is line 1, the others 2 to 44.
constexpr int kUltimaRiga = 44;

// Cents to euros for the job's decimal fields: 12345 gives 123.45.
double Euro(qint64 centesimi)
{
    return static_cast<double>(centesimi) / 100.0;
}

// Fills `pulsanti` in the order of `voci`, so the array must have at least as many places as there
// are captions, and one caption at least. A button's place is also its id and the end of its
// object name, and Scelta reads the choice by that place.
QGroupBox* Gruppo(QWidget* padre, const QString& nome, const QString& titolo,
                  std::initializer_list<const char*> voci, QRadioButton** pulsanti)
{
    auto* g = new QGroupBox(titolo, padre);
    g->setObjectName(nome);
    auto* l = new QVBoxLayout(g);
    auto* gruppo = new QButtonGroup(g);
    int i = 0;
    for (const char* v : voci) {
        pulsanti[i] = new QRadioButton(QString::fromUtf8(v), g);
        pulsanti[i]->setObjectName(nome + QString::number(i));
        gruppo->addButton(pulsanti[i], i);
        l->addWidget(pulsanti[i]);
        ++i;
    }
    pulsanti[0]->setChecked(true);
    return g;
}

} // namespace

// Row types: 1 service headings, 2 service, 3 service totals, 4 spacer, 5 installment headings, 6
// installment, 7 plan and paid totals, 8 performed total and balance. Without services and
// installments no page is added, which the caller uses to recognise an empty print.
void CompilaStampaScheda(TStQorStampa& s, const TSceltaStampaScheda& scelta,
                         const QString& paziente, const QString& nominativo,
                         const QVector<TServizioStampa>& servizi, const QVector<TRataStampa>& rate)
{
    static const char* titoli[] = {"RIEPILOGO PRESTAZIONI DA ESEGUIRE",
                                   "RIEPILOGO PRESTAZIONI ESEGUITE", "RIEPILOGO PRESTAZIONI"};
    // The choice is the index of the title; clamp keeps a value outside 0 to 2 from reading beyond
    // the array.
    s.Costanti.AggiungiTesto(QStringLiteral("TitoloStampa"), 64,
                             QString::fromUtf8(titoli[std::clamp(scelta.Prestazioni, 0, 2)]));
    s.Costanti.AggiungiTesto(QStringLiteral("NominativoPaziente"), 64, nominativo);
    s.Costanti.AggiungiTesto(QStringLiteral("CodicePaziente"), 10, paziente);
    s.Costanti.AggiungiData(QStringLiteral("DataStampa"), QDate::currentDate());
    s.Costanti.AggiungiTesto(QStringLiteral("CicloDiCura"), 64,
                             scelta.Ciclo ? QStringLiteral("CICLO DI CURA: ") +
                                                QString::number(*scelta.Ciclo)
                                          : QStringLiteral("TUTTI I CICLI DI CURA"));
    s.Costanti.AggiungiIntero(QStringLiteral("TuttiCicliDiCura"), scelta.Ciclo ? 0 : 1);
    s.Costanti.AggiungiIntero(QStringLiteral("StampaPrezzi"), scelta.Prezzi ? 1 : 0);
    s.Costanti.AggiungiIntero(QStringLiteral("StampaNote"), scelta.Note ? 1 : 0);

    // The names a row may hold. The helpers below use the result of CercaDato at once, so each
    // name they pass must be spelled as in this table.
    const std::pair<const char*, std::pair<uint8_t, int16_t>> campi[] = {
        {"RigaTipo", {ftInteger, 0}},
        {"PrestazioneData", {ftString, 10}},
        {"PrestazioneCodice", {ftString, 5}},
        {"PrestazioneDente", {ftString, 4}},
        // The quantity as stored: a decimal ("1,5"), written whole when it is whole.
        {"PrestazioneQuantita", {ftFloat, 0}},
        {"PrestazioneDescrizione", {ftString, 35}},
        {"PrestazioneCdc", {ftInteger, 0}},
        {"PrestazionePrezzo", {ftBCD, 2}},
        {"PrestazioneNote", {ftMemo, 0}},
        {"RataData", {ftString, 10}},
        {"RataNumero", {ftInteger, 0}},
        {"RataPianoPagamento", {ftBCD, 2}},
        {"RataPagato", {ftBCD, 2}},
        {"RataMotivo", {ftString, 10}},
        {"RiepilogoTesto", {ftString, 64}},
        {"RiepilogoImporto1", {ftBCD, 2}},
        {"RiepilogoImporto2", {ftBCD, 2}},
        {"UltimaRigaBlocco", {ftInteger, 0}}};
    for (const auto& [nome, tipo] : campi)
        s.Campi.AggiungiTipoDato(QLatin1String(nome), tipo.first, tipo.second);

    // Adds the row to the current page, so a page must have been added before the first call.
    auto riga = [&s](int tipo) {
        TStQorRiga* r = s.TestataCorrente()->Righe.AggiungiRiga();
        r->CercaDato(QStringLiteral("RigaTipo"))->ImpostaIntero(tipo);
        return r;
    };
    auto testo = [](TStQorRiga* r, const char* campo, const QString& v) {
        r->CercaDato(QLatin1String(campo))->ImpostaTesto(v);
    };
    auto importo = [](TStQorRiga* r, const char* campo, qint64 centesimi) {
        r->CercaDato(QLatin1String(campo))->ImpostaDecimale(Euro(centesimi));
    };
    // `ultima` marks the last row of a block of totals with 1, the rows before it with 0.
    auto riepilogo = [&](int tipo, const QString& t, qint64 importo1, int ultima) {
        TStQorRiga* r = riga(tipo);
        testo(r, "RiepilogoTesto", t);
        importo(r, "RiepilogoImporto1", importo1);
        r->CercaDato(QStringLiteral("UltimaRigaBlocco"))->ImpostaIntero(ultima);
    };

    // Running totals in cents: all, performed, to perform (later: plans and paid).
    qint64 t = 0, e = 0, d = 0;
    // One past the last line, so that the first service, or the first installment when there are
    // no services, opens the first page by the same test that handles a full one.
    int l = kUltimaRiga + 1;
    for (const TServizioStampa& v : servizi) {
        if (l > kUltimaRiga) {
            s.AggiungiTestata();
            riga(1);
            l = 2;
        }
        TStQorRiga* r = riga(2);
        testo(r, "PrestazioneData", v.Data.isValid() ? TestoData(v.Data) : QString());
        testo(r, "PrestazioneCodice", v.Codice);
        testo(r, "PrestazioneDente", v.Dente);
        r->CercaDato(QStringLiteral("PrestazioneQuantita"))->ImpostaDecimale(v.Quantita);
        testo(r, "PrestazioneDescrizione", v.Nome);
        r->CercaDato(QStringLiteral("PrestazioneCdc"))->ImpostaIntero(v.Ciclo);
        // The project shows what the job holds: without prices, none is in it.
        if (scelta.Prezzi)
            importo(r, "PrestazionePrezzo", v.Prezzo);
        if (scelta.Note)
            r->CercaDato(QStringLiteral("PrestazioneNote"))->ImpostaTesto(v.Note);
        // The decimal quantity, as the row's own amount.
        const qint64 valore = std::llround(static_cast<double>(v.Prezzo) * v.Quantita);
        // A valid date makes the service performed (e), a missing one still to perform (d); t
        // takes both.
        t += valore;
        (v.Data.isValid() ? e : d) += valore;
        ++l;
    }
    if (!servizi.isEmpty() && scelta.Prezzi) {
        if (l + 3 > kUltimaRiga) {
            s.AggiungiTestata();
            l = 2;
        }
        riepilogo(3, QStringLiteral("Totale Generale:"), t, 0);
        riepilogo(3, QStringLiteral("Totale Eseguito:"), e, 0);
        riepilogo(3, QStringLiteral("Totale da Eseguire:"), d, 1);
        l += 3;
    }

    if (scelta.Rate != 0 && !rate.isEmpty()) {
        // Up to two spacer rows part the installments from what precedes them. With no services l
        // is still 45, so none is written and no page is needed yet.
        for (int k = 0; k < 2; ++k)
            if (l < kUltimaRiga) {
                riga(4);
                ++l;
            }
        // From here t sums the plans and d the payments. e keeps the performed total, needed for
        // the balance at the end.
        t = 0;
        d = 0;
        if (l < kUltimaRiga - 1) {
            riga(5);
            ++l;
        } else {
            l = kUltimaRiga + 1;
        }
        for (const TRataStampa& v : rate) {
            if (l > kUltimaRiga) {
                s.AggiungiTestata();
                riga(5);
                l = 2;
            }
            TStQorRiga* r = riga(6);
            testo(r, "RataData", v.Data.isValid() ? TestoData(v.Data) : QString());
            r->CercaDato(QStringLiteral("RataNumero"))->ImpostaIntero(v.Numero);
            if (scelta.Prezzi) {
                importo(r, "RataPianoPagamento", v.Piano);
                importo(r, "RataPagato", v.Pagato);
            }
            testo(r, "RataMotivo", v.Motivo);
            t += v.Piano;
            d += v.Pagato;
            ++l;
        }
        if (scelta.Prezzi) {
            // Same rule as for the service totals: the three rows that follow are not split. l is
            // not moved on, as nothing is written after them.
            if (l + 3 > kUltimaRiga)
                s.AggiungiTestata();
            TStQorRiga* r = riga(7);
            importo(r, "RiepilogoImporto1", t);
            importo(r, "RiepilogoImporto2", d);
            riepilogo(8, QStringLiteral("Totale Eseguito:"), e, 0);
            // Performed less paid: 50000 cents performed and 30000 paid leave 200.00; a negative
            // figure means more was paid than performed.
            riepilogo(8, QStringLiteral("Saldo (Eseguito-Pagato):"), e - d, 1);
        }
    }
}

TStSchePaForm::TStSchePaForm(QWidget* owner, const QString& paziente, TDataModuleVelmo* dataModule)
    : TConGuardia<QDialog>(owner), paziente_(paziente), dm_(dataModule)
{
    setObjectName(QStringLiteral("StSchePaForm"));
    setWindowTitle(QStringLiteral("Stampa scheda paziente"));
    core::ImpostaIconaVelmo(this);

    auto* l = new QVBoxLayout(this);
    auto* riga1 = new QHBoxLayout;
    riga1->addWidget(Gruppo(this, QStringLiteral("RadioPrestazioni"),
                            QStringLiteral("Prestazioni"), {"Da eseguire", "Eseguiti", "Tutti"},
                            RadioPrestazioni));
    riga1->addWidget(Gruppo(this, QStringLiteral("RadioPrezzi"), QStringLiteral("Prezzi"),
                            {"Con prezzi", "Senza prezzi"}, RadioPrezzi));
    riga1->addWidget(Gruppo(
        this, QStringLiteral("RadioRate"), QStringLiteral("Rate"),
        {"Non stampare rate", "Stampa solo rate da pagare", "Stampa tutte le rate"}, RadioRate));
    l->addLayout(riga1);
    auto* cicli = Gruppo(this, QStringLiteral("RadioCicliDiCura"), QStringLiteral("Cicli di cura"),
                         {"Il ciclo di cura n°:", "Tutti i cicli di cura"}, RadioCicliDiCura);
    ComboCicloDiCura = new QComboBox(cicli);
    ComboCicloDiCura->setObjectName(QStringLiteral("ComboCicloDiCura"));
    // Position 1 puts the list between "Il ciclo di cura n°:" and "Tutti i cicli di cura", under
    // the button it belongs to.
    static_cast<QVBoxLayout*>(cicli->layout())->insertWidget(1, ComboCicloDiCura);
    l->addWidget(cicli);
    CheckNote = new QCheckBox(QStringLiteral("Stampa note"), this);
    CheckNote->setObjectName(QStringLiteral("CheckNote"));
    l->addWidget(CheckNote);
    ButtonStampa = new QPushButton(QStringLiteral("&Stampa"), this);
    ButtonStampa->setObjectName(QStringLiteral("ButtonStampa"));
    ButtonChiudi = new QPushButton(QStringLiteral("&Chiudi"), this);
    ButtonChiudi->setObjectName(QStringLiteral("ButtonChiudi"));
    auto* basso = new QHBoxLayout;
    basso->addStretch();
    basso->addWidget(ButtonStampa);
    basso->addWidget(ButtonChiudi);
    l->addLayout(basso);
    Collega(ButtonStampa, &QPushButton::clicked, this, &TStSchePaForm::ButtonStampaClick);
    Collega(ButtonChiudi, &QPushButton::clicked, this, &QDialog::close);
    for (QRadioButton* r : RadioCicliDiCura)
        Collega(r, &QRadioButton::toggled, this, &TStSchePaForm::RadioCicliDiCuraClick);

    // Without a data module or a connection the list stays empty, and the dialog falls back to all
    // cycles like for a patient who has none.
    TTabXForm* c = dm_ ? dm_->Contesto() : nullptr;
    if (c && c->IBDatabase1.connected())
        for (int ciclo : TDatiPannelli(*c).CicliPaziente(paziente_))
            ComboCicloDiCura->addItem(QString::number(ciclo), ciclo);
    // Proposes the last cycle read; on an empty list this is -1, which means no selection.
    ComboCicloDiCura->setCurrentIndex(ComboCicloDiCura->count() - 1);
    // Without a cycle there is none to choose: only "all cycles" stays.
    if (ComboCicloDiCura->count() == 0) {
        RadioCicliDiCura[0]->setEnabled(false);
        RadioCicliDiCura[1]->setChecked(true);
    }
    // Gruppo checked the first button before the signals were connected, so the list's state is
    // set once by hand.
    RadioCicliDiCuraClick();
}

TStSchePaForm::~TStSchePaForm() = default;

// Ciclo stays unset unless a single cycle is chosen and the list has a current item; unset means
// all cycles, both in the queries and in the heading.
TSceltaStampaScheda TStSchePaForm::Scelta() const
{
    TSceltaStampaScheda s;
    for (int i = 0; i < 3; ++i) {
        if (RadioPrestazioni[i]->isChecked())
            s.Prestazioni = i;
        if (RadioRate[i]->isChecked())
            s.Rate = i;
    }
    s.Prezzi = RadioPrezzi[0]->isChecked();
    if (RadioCicliDiCura[0]->isChecked() && ComboCicloDiCura->currentIndex() >= 0)
        s.Ciclo = ComboCicloDiCura->currentData().toInt();
    s.Note = CheckNote->isChecked();
    return s;
}

void TStSchePaForm::RadioCicliDiCuraClick()
{
    ComboCicloDiCura->setEnabled(RadioCicliDiCura[0]->isChecked());
}

// The connection is tested again here, since it may have gone while the dialog was open.
// Installments are read only when asked for; the last argument of RateStampa is true for "Stampa
// solo rate da pagare".
void TStSchePaForm::ButtonStampaClick()
{
    TTabXForm* c = dm_ ? dm_->Contesto() : nullptr;
    if (!c || !c->IBDatabase1.connected())
        return;
    const TSceltaStampaScheda scelta = Scelta();
    TDatiPannelli dati(*c);
    TStQorStampa lavoro;
    ParametriStampa(lavoro.Parametri, *c, QStringLiteral("STSCHEPA.LST"),
                    QStringLiteral("Stampa scheda paziente"));
    lavoro.Azione = 1;
    CompilaStampaScheda(lavoro, scelta, paziente_, dati.NominativoPaziente(paziente_),
                        dati.ServiziStampa(paziente_, scelta.Prestazioni, scelta.Ciclo),
                        scelta.Rate == 0
                            ? QVector<TRataStampa>()
                            : dati.RateStampa(paziente_, scelta.Ciclo, scelta.Rate == 1));
    if (lavoro.NumeroTestate() == 0) {
        ui::prompts().information(QStringLiteral("Nessun dato da stampare"));
        return;
    }
    EseguiStampa(lavoro, PrimaDiStampare);
}

void TStSchePaForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Only the first showing centres the window, so a later one leaves it where the user moved it.
    // The size is settled first because the centre depends on it.
    if (!centrato_) {
        adjustSize();
        ui::centerOnScreen(this);
        centrato_ = true;
    }
}

} // namespace services
