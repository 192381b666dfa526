// The local window's side of the query history: its step store (the chained steps' answers
// kept as RSUCC00.DB, RSUCC01.DB ... in the window's work area, the definitions and looks in
// the local store NIMQSTO below the data folder, the look of the answer on screen in
// ASPRTMP.DB), the answers of the linked stored queries made before each run, and "Azzera
// query corrente e chiudi".

#include "core/errori/guardia.h"
#include "core/text/importi.h"
#include "platform/localtables/local_table.h"
#include "platform/os/paths.h"
#include "platform/ui/prompts.h"
#include "query/finestre/modello_definizione.h"
#include "query/finestre/storico_comune.h"
#include "query/finestre/storico_query.h"
#include "query/locale/motore_locale.h"
#include "query/locale/nim_query_form.h"
#include "query/locale/risposte_collegate.h"
#include "query/storico/catena.h"
#include "query/storico/deposito_locale.h"

#include <QAction>
#include <QDir>
#include <QLabel>
#include <QSet>
#include <QTableView>

namespace query {

namespace {

const QString kStoInt = QStringLiteral("STOINT");

QStringList NomiCampi(const localsql::Answer& r)
{
    QStringList nomi;
    for (const localsql::Column& c : r.columns)
        nomi << c.name;
    return nomi;
}

} // namespace

void TNimQueryForm::CostruisciStorico()
{
    // Above the stretch.
    TFinestraStorico& finestra = *this;
    TPassiStorico& passi = *this;
    storico_ = std::make_unique<TStoricoQuery>(finestra, passi, PanelDestro, 1);
    core::Collega(Precedente1, &QAction::triggered, this,
                  [this] { storico_->Precedente1Click(); });
    core::Collega(Successiva1, &QAction::triggered, this,
                  [this] { storico_->Successiva1Click(); });
    core::Collega(Azzeraquerycorrenteechiudi1, &QAction::triggered, this,
                  [this] { Azzeraquerycorrenteechiudi1Click(); });
    // The look of the answer on screen starts empty with every window.
    try {
        localtables::Table t(area_->CartellaAspetto(), QStringLiteral("ASPRTMP"));
        QDir().mkpath(t.folder());
        t.create({{QStringLiteral("NCampo"), localtables::FieldType::Short, 0, 0},
                  {QStringLiteral("NomeCampo"), localtables::FieldType::Alpha,
                   kLunghezzaNomeStorico, 0},
                  {QStringLiteral("Dim"), localtables::FieldType::Short, 0, 0},
                  {QStringLiteral("Vis"), localtables::FieldType::Short, 0, 0},
                  {QStringLiteral("Pos"), localtables::FieldType::Short, 0, 0},
                  {QStringLiteral("Raggruppa"), localtables::FieldType::Short, 0, 0}});
    } catch (const localtables::Error& e) {
        core::RegistraDettaglioTecnico(e.message());
    }
}

QString TNimQueryForm::CartellaSorgente() const
{
    return storico_->Passo() > 0 ? area_->CartellaPassi() : cartellaTabella_;
}

QString TNimQueryForm::TabellaSorgente() const
{
    return storico_->Passo() > 0 ? NomeRispostaPasso(storico_->Passo() - 1) : tabella_;
}

// --- the window as the history sees it ----------------------------------------------------------

void TNimQueryForm::DefinizioneDaStorico(const TDefinizione& d)
{
    definizione_->Imposta(d);
    SalvaIntTmp();
    DBGrid1->setCurrentIndex(definizione_->index(0, TModelloDefinizione::ColCondizione));
}

// --- the steps: files of the work area ----------------------------------------------------------

const TArchivioStorico& TNimQueryForm::Archivio()
{
    if (!archivioStorico_)
        archivioStorico_.emplace(ApriStoricoLocale(motore_->CartellaDati()));
    return *archivioStorico_;
}

bool TNimQueryForm::SullaTabellaIniziale(const TDefinizione& d)
{
    return DefinizioneSuiCampi(d, TFunzQuerForm::CampiTabella(cartellaTabella_, tabella_),
                               Qt::CaseInsensitive);
}

TDefinizione TNimQueryForm::DefinizioneIniziale()
{
    return motore_->RiempiTabIntTmp();
}

void TNimQueryForm::ImpostaPasso(int passo)
{
    motore_->PassoCorrente = passo;
    motore_->DimenticaTracciati();
}

bool TNimQueryForm::PrimaDellEsecuzione()
{
    QStringList codici;
    for (const TRigaDefinizione& r : definizione_->Definizione())
        if (r.Mostra == RigaTabellaCollegata && r.Nome == kNomeQueryCollegata) {
            const QString c = CodiceCollegato(r.Condizione);
            if (!c.isEmpty() && !codici.contains(c))
                codici << c;
        }
    if (codici.isEmpty())
        return true;
    const QString dati = motore_->CartellaDati();
    const TArchivioStorico storico(std::make_shared<TDepositoLocale>(dati));
    for (const QString& c : codici) {
        QString errore;
        if (!OttieniUltimaRispostaLocale(
                storico, c.toInt(), dati,
                os::joinPath(area_->Cartella(), QStringLiteral("RISPTMP/QCATEN")), lavoro_,
                os::joinPath(lavoro_, QStringLiteral("QUERY/RISPTMP/QCOLLEG")), errore)) {
            ui::prompts().error(QStringLiteral("Errore di esecuzione query collegate\n") + errore);
            return false;
        }
    }
    return true;
}

bool TNimQueryForm::EseguiPasso()
{
    SalvaIntTmp();
    motore_->SoloTestoSQL = false;
    return PrimaDellEsecuzione() &&
           motore_->EseguiInterrogazione(definizione_->Definizione(), Affiancata());
}

void TNimQueryForm::EliminaPassiPrecedenti()
{
    // RSUCC00 is written anew by the first step.
    const QString passi = area_->CartellaPassi();
    for (int s = 1; s <= kPassoMassimo; ++s) {
        localtables::Table t(passi, NomeRispostaPasso(s));
        if (t.exists())
            t.remove();
    }
    QDir().mkpath(passi);
}

bool TNimQueryForm::CampiNuovoPasso(int passo, QStringList& campi)
{
    const QString cartella = area_->CartellaPassi();
    const QString nome = NomeRispostaPasso(passo);
    try {
        // One batch into a file made anew.
        localsql::writeTable(motore_->Risposta(), cartella, nome);
    } catch (const localtables::Error& e) {
        ui::prompts().error(e.message());
        return false;
    }
    motore_->DimenticaTracciati();
    // The next step names the fields as the file holds them.
    campi = TFunzQuerForm::CampiTabella(cartella, nome);
    return true;
}

bool TNimQueryForm::ScriviRispostaPasso(int)
{
    // Written already: the fields were read from the step's file.
    return true;
}

// --- the look of the answer
// -----------------------------------------------------------------------

bool TNimQueryForm::RispostaConAspetto()
{
    // The one-record lookups' key keeps no look, nor do the steps chained after it.
    return ChiaveStorico.Codice1 != kCodice1SenzaAspetto;
}

void TNimQueryForm::ApplicaAspetto(const TAspetto& aspetto)
{
    TFunzQuerForm& m = *motore_;
    if (!AspettoCompatibile(aspetto, NomiCampi(m.Risposta())))
        return;
    CaricaCodiciRaggruppa(m.CodiciRaggruppa, aspetto);
    // The stored order, on a statement that has none of its own; a merge of segments keeps
    // the order it was made in.
    const QStringList ordine =
        RigheOrdinamento(m.CodiciRaggruppa, static_cast<int>(m.Risposta().columns.size()));
    bool haOrdine = false;
    for (const QString& r : m.UltimaIstruzione())
        haOrdine = haOrdine || r.trimmed().toUpper().startsWith(QStringLiteral("ORDER BY"));
    if (!ordine.isEmpty() && !Affiancata() && !haOrdine) {
        modelloRisposta_->Imposta(nullptr);
        m.Riordina(ordine);
        modelloRisposta_->Imposta(&m.Risposta());
        LabelNumeroRecord->setText(core::FormattaNumero(
            static_cast<double>(m.Risposta().rows.size()), QStringLiteral(",0")));
    }
    ApplicaAspettoGriglia(*DBGrid2, aspetto,
                          [&m](const QString& nome) { return m.Risposta().columnIndex(nome); });
}

TAspetto TNimQueryForm::AspettoRisposta()
{
    if (unRecord_ || DBGrid2->isHidden())
        return {};
    const TAspetto aspetto =
        AspettoGriglia(*DBGrid2, NomiCampi(motore_->Risposta()), motore_->CodiciRaggruppa);
    QVector<localtables::Record> righe;
    for (const TRigaAspetto& a : aspetto)
        righe.append(
            {a.NCampo, a.NomeCampo.left(kLunghezzaNomeStorico), a.Dim, a.Vis, a.Pos, a.Raggruppa});
    try {
        localtables::Table t(area_->CartellaAspetto(), QStringLiteral("ASPRTMP"));
        t.open(localtables::OpenMode::Exclusive);
        t.replaceAll(righe);
    } catch (const localtables::Error& e) {
        core::RegistraDettaglioTecnico(e.message());
    }
    return aspetto;
}

bool TNimQueryForm::AspettoDiBase(const TAspetto& aspetto)
{
    // Every field in its place, shown.
    bool base = true;
    for (const TRigaAspetto& a : aspetto)
        base = base && a.Vis == 1 && a.Raggruppa == 0 &&
               motore_->Risposta().columnIndex(a.NomeCampo) == a.Pos;
    return base;
}

// --- "Azzera query corrente e chiudi" -----------------------------------------------------------

void TNimQueryForm::Azzeraquerycorrenteechiudi1Click()
{
    if (!ui::prompts().okCancel(QStringLiteral(
            "Confermare azzeramento della query corrente e di tutte le successive?")))
        return;
    const auto deposito = std::make_shared<TDepositoLocale>(motore_->CartellaDati());
    if (localtables::Table(deposito->CartellaStoInt(), kStoInt).exists()) {
        const TArchivioStorico storico(deposito);
        // From the base key along the steps its rows name, never twice over one key.
        TChiaveStorico chiave = ChiaveStorico;
        QSet<double> visti;
        try {
            for (int n = 0; n <= kPassoMassimo; ++n) {
                double successiva = 0;
                QString errore;
                if (!storico.EliminaDaStorico(chiave, successiva, errore)) {
                    ui::prompts().error(errore);
                    break;
                }
                if (successiva <= 0 || visti.contains(successiva))
                    break;
                visti.insert(successiva);
                chiave = {kCodice1Passo, successiva};
            }
        } catch (const localtables::Error& e) {
            ui::prompts().error(QStringLiteral("Errore nello storico interrogazioni.\n") +
                                e.message());
        }
    }
    close();
}

} // namespace query
