#include "query/locale/nim_storico.h"

#include "core/errori/guardia.h"
#include "core/text/importi.h"
#include "platform/localtables/local_table.h"
#include "platform/os/paths.h"
#include "platform/ui/prompts.h"
#include "query/finestre/modello_definizione.h"
#include "query/finestre/storico_comune.h"
#include "query/locale/motore_locale.h"
#include "query/locale/nim_query_form.h"
#include "query/locale/risposte_collegate.h"
#include "query/storico/catena.h"
#include "query/storico/deposito_locale.h"

#include <QAction>
#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QSet>
#include <QTableView>

namespace query {

namespace {

const QString kStoInt = QStringLiteral("STOINT");

void ErroreStorico(const localtables::Error& e)
{
    ui::prompts().error(QStringLiteral("Errore nello storico interrogazioni.\n") + e.message());
}

QStringList NomiCampi(const localsql::Answer& r)
{
    QStringList nomi;
    for (const localsql::Column& c : r.columns)
        nomi << c.name;
    return nomi;
}

} // namespace

TStoricoLocale::TStoricoLocale(TNimQueryForm& finestra) : QObject(&finestra), f_(finestra)
{
    // Above the stretch.
    AggiungiSuggerimentiF11F12(f_.PanelDestro, 1, EtichettaF11, EtichettaF12);
    core::Collega(f_.Precedente1, &QAction::triggered, this, [this] { Precedente1Click(); });
    core::Collega(f_.Successiva1, &QAction::triggered, this, [this] { Successiva1Click(); });
    core::Collega(f_.Azzeraquerycorrenteechiudi1, &QAction::triggered, this,
                  [this] { Azzeraquerycorrenteechiudi1Click(); });
    // The look of the answer on screen starts empty with every window.
    try {
        localtables::Table t(f_.area_->CartellaAspetto(), QStringLiteral("ASPRTMP"));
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

TStoricoLocale::~TStoricoLocale() = default;

const TArchivioStorico& TStoricoLocale::Archivio()
{
    if (!storico_)
        storico_.emplace(ApriStoricoLocale(f_.motore_->CartellaDati()));
    return *storico_;
}

bool TStoricoLocale::StoricoAttivo() const
{
    return f_.ArchivioStorico && f_.ChiaveStorico.Codice1 != kCodice1SenzaAspetto;
}

TChiaveStorico TStoricoLocale::ChiaveCorrente() const
{
    if (passo_ > 0)
        return {kCodice1Passo, chiavePasso_};
    return f_.ChiaveStorico;
}

bool TStoricoLocale::Catena() const
{
    for (const TRigaDefinizione& r : f_.definizione_->Definizione())
        if (r.Mostra == RigaQueryCollegata)
            return true;
    return false;
}

QString TStoricoLocale::CartellaSorgente() const
{
    return passo_ > 0 ? f_.area_->CartellaPassi() : f_.cartellaTabella_;
}

QString TStoricoLocale::TabellaSorgente() const
{
    return passo_ > 0 ? NomeRispostaPasso(passo_ - 1) : f_.tabella_;
}

void TStoricoLocale::ImpostaPasso(int passo, double chiave)
{
    passo_ = passo;
    chiavePasso_ = chiave;
    f_.motore_->PassoCorrente = passo;
    f_.motore_->DimenticaTracciati();
}

void TStoricoLocale::AzzeraStati()
{
    precedente_ = false;
    successivaPresente_ = false;
    f_.bloccata_ = false;
    f_.affiancata_ = false;
}

void TStoricoLocale::NuovaDefinizione(const TDefinizione& d)
{
    f_.definizione_->Imposta(d);
    f_.LeggiStati();
    f_.SalvaIntTmp();
    f_.DBGrid1->setCurrentIndex(f_.definizione_->index(0, TModelloDefinizione::ColCondizione));
}

void TStoricoLocale::MostraF11F12()
{
    EtichettaF11->setVisible(precedente_);
    EtichettaF12->setVisible(successivaPresente_);
}

// --- the base definition ------------------------------------------------------------------------

void TStoricoLocale::CheckArchiviStorico()
{
    if (!f_.ArchivioStorico)
        return;
    precedente_ = false;
    successivaPresente_ = false;
    try {
        const TArchivioStorico& storico = Archivio();
        const TDefinizione d = storico.RecuperaInterrogazione(f_.ChiaveStorico);
        // The lookups share one key: a definition whose fields the starting table has not
        // (kept by another lookup's window) is not taken back.
        if (DefinizioneSuiCampi(d, TFunzQuerForm::CampiTabella(f_.cartellaTabella_, f_.tabella_),
                                Qt::CaseInsensitive))
            RecuperaInterrogazionedaStorico(f_.ChiaveStorico);
        // The stored order/total codes name answer positions: they are taken with the look,
        // after a run whose answer it fits, never before.
    } catch (const localtables::Error& e) {
        ui::prompts().error(QStringLiteral("Errore di apertura dello storico interrogazioni.\n") +
                            e.message());
    }
    MostraF11F12();
}

void TStoricoLocale::RecuperaInterrogazionedaStorico(const TChiaveStorico& chiave)
{
    const TDefinizione d = Archivio().RecuperaInterrogazione(chiave);
    if (!d.isEmpty()) {
        precedente_ = precedente_ || HaMarcaPrecedente(d);
        successivaPresente_ = successivaPresente_ || HaMarcaSuccessiva(d);
        NuovaDefinizione(d);
    }
    MostraF11F12();
}

bool TStoricoLocale::SalvaInterrogazioneSuStorico(const TChiaveStorico& chiave)
{
    return SalvaDefinizioneSuStorico(Archivio(), chiave, f_.definizione_->Definizione());
}

bool TStoricoLocale::Chiusura()
{
    if (passo_ > 0) {
        PassaAQueryPrecedente(false);
        return false;
    }
    if (!f_.ArchivioStorico || f_.VistaRisposta())
        return true;
    f_.DBGrid1->setFocus(); // the cell being typed is written
    try {
        const TChiaveStorico chiave = ChiaveCorrente();
        const TDefinizione d = f_.definizione_->Definizione();
        const TArchivioStorico& storico = Archivio();
        if (!storico.ControllaInterrogazioneSalvata(chiave, d))
            return true;
        // The starting definition, where nothing is kept yet, is not worth keeping.
        if (d == f_.motore_->RiempiTabIntTmp() && storico.RecuperaInterrogazione(chiave).isEmpty())
            return true;
        return OffriDefinizioneModificata(storico, chiave, d, [this] {
            QStringList campi;
            return EseguiDefinizione() && ScriviRispostaPasso(passo_, campi) &&
                   ValidazioneNuovaRisposta(campi);
        });
    } catch (const localtables::Error& e) {
        ErroreStorico(e);
    }
    return true;
}

// --- linked stored queries ----------------------------------------------------------------------

bool TStoricoLocale::PrimaDellEsecuzione()
{
    QStringList codici;
    for (const TRigaDefinizione& r : f_.definizione_->Definizione())
        if (r.Mostra == RigaTabellaCollegata && r.Nome == kNomeQueryCollegata) {
            const QString c = CodiceCollegato(r.Condizione);
            if (!c.isEmpty() && !codici.contains(c))
                codici << c;
        }
    if (codici.isEmpty())
        return true;
    const QString dati = f_.motore_->CartellaDati();
    const TArchivioStorico storico(std::make_shared<TDepositoLocale>(dati));
    for (const QString& c : codici) {
        QString errore;
        if (!OttieniUltimaRispostaLocale(
                storico, c.toInt(), dati,
                os::joinPath(f_.area_->Cartella(), QStringLiteral("RISPTMP/QCATEN")), f_.lavoro_,
                os::joinPath(f_.lavoro_, QStringLiteral("QUERY/RISPTMP/QCOLLEG")), errore)) {
            ui::prompts().error(QStringLiteral("Errore di esecuzione query collegate\n") + errore);
            return false;
        }
    }
    return true;
}

// --- the look -----------------------------------------------------------------------------------

void TStoricoLocale::DopoEsecuzione()
{
    if (!StoricoAttivo())
        return;
    TAspetto aspetto;
    try {
        aspetto = Archivio().RecuperaAspetto(ChiaveCorrente());
    } catch (const localtables::Error& e) {
        core::RegistraDettaglioTecnico(e.message());
        return;
    }
    TFunzQuerForm& m = *f_.motore_;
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
    if (!ordine.isEmpty() && !f_.affiancata_ && !haOrdine) {
        f_.modelloRisposta_->Imposta(nullptr);
        m.Riordina(ordine);
        f_.modelloRisposta_->Imposta(&m.Risposta());
        f_.LabelNumeroRecord->setText(core::FormattaNumero(
            static_cast<double>(m.Risposta().rows.size()), QStringLiteral(",0")));
    }
    ApplicaAspettoGriglia(*f_.DBGrid2, aspetto,
                          [&m](const QString& nome) { return m.Risposta().columnIndex(nome); });
}

TAspetto TStoricoLocale::SalvaAspetto()
{
    if (f_.unRecord_ || f_.DBGrid2->isHidden())
        return {};
    const TAspetto aspetto = AspettoGriglia(*f_.DBGrid2, NomiCampi(f_.motore_->Risposta()),
                                            f_.motore_->CodiciRaggruppa);
    QVector<localtables::Record> righe;
    for (const TRigaAspetto& a : aspetto)
        righe.append(
            {a.NCampo, a.NomeCampo.left(kLunghezzaNomeStorico), a.Dim, a.Vis, a.Pos, a.Raggruppa});
    try {
        localtables::Table t(f_.area_->CartellaAspetto(), QStringLiteral("ASPRTMP"));
        t.open(localtables::OpenMode::Exclusive);
        t.replaceAll(righe);
    } catch (const localtables::Error& e) {
        core::RegistraDettaglioTecnico(e.message());
    }
    return aspetto;
}

void TStoricoLocale::RitornoAQuery()
{
    if (!StoricoAttivo())
        return;
    const TAspetto aspetto = SalvaAspetto();
    if (aspetto.isEmpty())
        return;
    try {
        const TChiaveStorico chiave = ChiaveCorrente();
        const TArchivioStorico& storico = Archivio();
        // The look the answer takes by itself is not worth keeping where none is kept yet.
        bool base = true;
        for (const TRigaAspetto& a : aspetto)
            base = base && a.Vis == 1 && a.Raggruppa == 0 &&
                   f_.motore_->Risposta().columnIndex(a.NomeCampo) == a.Pos;
        OffriAspettoSuStorico(storico, chiave, aspetto, base);
    } catch (const localtables::Error& e) {
        ErroreStorico(e);
    }
}

// --- chained steps ------------------------------------------------------------------------------

bool TStoricoLocale::EseguiDefinizione()
{
    f_.DBGrid1->setFocus(); // the cell being typed is written
    f_.LeggiStati();
    f_.SalvaIntTmp();
    TFunzQuerForm& m = *f_.motore_;
    m.SoloTestoSQL = false;
    return PrimaDellEsecuzione() &&
           m.EseguiInterrogazione(f_.definizione_->Definizione(), f_.affiancata_);
}

bool TStoricoLocale::ScriviRispostaPasso(int passo, QStringList& campi)
{
    const QString cartella = f_.area_->CartellaPassi();
    const QString nome = NomeRispostaPasso(passo);
    try {
        // One batch into a file made anew.
        localsql::writeTable(f_.motore_->Risposta(), cartella, nome);
    } catch (const localtables::Error& e) {
        ui::prompts().error(e.message());
        return false;
    }
    f_.motore_->DimenticaTracciati();
    // The next step names the fields as the file holds them.
    campi = TFunzQuerForm::CampiTabella(cartella, nome);
    return true;
}

bool TStoricoLocale::ValidazioneNuovaRisposta(const QStringList& campi)
{
    return ValidaNuovaRisposta(Archivio(), ChiaveCorrente(), f_.definizione_->Definizione(), campi,
                               [this](const TDefinizione& salvata) {
                                   NuovaDefinizione(salvata);
                                   MostraF11F12();
                               });
}

void TStoricoLocale::PassaAQuerySuccessiva()
{
    if (passo_ >= kPassoMassimo) {
        ui::prompts().warning(
            QStringLiteral("Attenzione: una catena non può superare le %1 query successive.")
                .arg(kPassoMassimo));
        return;
    }
    try {
        const QString passi = f_.area_->CartellaPassi();
        if (passo_ == 0) {
            // A new walk from the base: the answers of an earlier walk go.
            for (int s = 1; s <= kPassoMassimo; ++s) {
                localtables::Table t(passi, NomeRispostaPasso(s));
                if (t.exists())
                    t.remove();
            }
            QDir().mkpath(passi);
        }
        if (!EseguiDefinizione())
            return;
        const TDefinizione definizione = f_.definizione_->Definizione();
        const double esistente = ChiaveSuccessiva(definizione);
        QStringList campi;
        if (!ScriviRispostaPasso(passo_, campi))
            return;
        if (esistente > 0 && !ValidazioneNuovaRisposta(campi))
            return;
        const TArchivioStorico& storico = Archivio();
        const TChiaveStorico corrente = ChiaveCorrente();
        if (esistente > 0) {
            AzzeraStati();
            ImpostaPasso(passo_ + 1, esistente);
            RecuperaInterrogazionedaStorico({kCodice1Passo, esistente});
            return;
        }
        double nuova = 0;
        QString errore;
        if (!AggiungiPassoSuccessivo(storico, corrente, definizione, campi, nuova, errore)) {
            ui::prompts().error(errore);
            return;
        }
        AzzeraStati();
        ImpostaPasso(passo_ + 1, nuova);
        RecuperaInterrogazionedaStorico({kCodice1Passo, nuova});
    } catch (const localtables::Error& e) {
        ErroreStorico(e);
    }
}

void TStoricoLocale::PassaAQueryPrecedente(bool chiedi)
{
    f_.DBGrid1->setFocus();
    try {
        const TDefinizione d = f_.definizione_->Definizione();
        if (chiedi && passo_ > 0 &&
            Archivio().ControllaInterrogazioneSalvata({kCodice1Passo, chiavePasso_}, d) &&
            ui::prompts().okCancel(kAggiornaStorico))
            SalvaInterrogazioneSuStorico({kCodice1Passo, chiavePasso_});
        const double chiave = ChiavePrecedente(d);
        if (passo_ == 0 || chiave <= 0)
            return;
        const int passo = passo_ - 1;
        AzzeraStati();
        ImpostaPasso(passo, chiave);
        RecuperaInterrogazionedaStorico(ChiaveDelPasso(passo, f_.ChiaveStorico, chiave));
    } catch (const localtables::Error& e) {
        ErroreStorico(e);
    }
}

void TStoricoLocale::EliminaUltimaQuerySuccessiva()
{
    const TDefinizione d = f_.definizione_->Definizione();
    if (!d.isEmpty() && d.last().Mostra == RigaQueryCollegata) {
        ui::prompts().warning(
            QStringLiteral("Attenzione: Si può eliminare soltanto l'ultima query successiva!"));
        return;
    }
    const double precedente = ChiavePrecedente(d);
    if (passo_ == 0 || precedente <= 0)
        return;
    try {
        QString errore;
        double ignora = 0;
        if (!Archivio().EliminaDaStorico({kCodice1Passo, chiavePasso_}, ignora, errore)) {
            ui::prompts().error(errore);
            return;
        }
        const int passo = passo_ - 1;
        AzzeraStati();
        ImpostaPasso(passo, precedente);
        RecuperaInterrogazionedaStorico(ChiaveDelPasso(passo, f_.ChiaveStorico, precedente));
        NuovaDefinizione(SenzaMarcaSuccessiva(f_.definizione_->Definizione()));
        successivaPresente_ = false;
        if (passo == 0)
            precedente_ = false;
        MostraF11F12();
        SalvaInterrogazioneSuStorico(ChiaveCorrente());
    } catch (const localtables::Error& e) {
        ErroreStorico(e);
    }
}

bool TStoricoLocale::Comando(const QString& comando)
{
    if (comando != QLatin1String("PassaPrecedente") &&
        comando != QLatin1String("PassaSuccessiva") &&
        comando != QLatin1String("EliminaSuccessiva"))
        return false;
    if (!f_.ArchivioStorico) {
        ui::prompts().warning(kSoloStorico);
        return true;
    }
    if (comando == QLatin1String("PassaPrecedente"))
        PassaAQueryPrecedente(true);
    else if (comando == QLatin1String("PassaSuccessiva"))
        PassaAQuerySuccessiva();
    else if (ui::prompts().okCancel(QStringLiteral("Elimino la query successiva?")))
        EliminaUltimaQuerySuccessiva();
    return true;
}

void TStoricoLocale::Azzeraquerycorrenteechiudi1Click()
{
    if (!ui::prompts().okCancel(QStringLiteral(
            "Confermare azzeramento della query corrente e di tutte le successive?")))
        return;
    const auto deposito = std::make_shared<TDepositoLocale>(f_.motore_->CartellaDati());
    if (localtables::Table(deposito->CartellaStoInt(), kStoInt).exists()) {
        const TArchivioStorico storico(deposito);
        // From the base key along the steps its rows name, never twice over one key.
        TChiaveStorico chiave = f_.ChiaveStorico;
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
            ErroreStorico(e);
        }
    }
    f_.close();
}

// --- keys ---------------------------------------------------------------------------------------

void TStoricoLocale::Precedente1Click()
{
    if (f_.VistaRisposta())
        return;
    if (passo_ > 0 && precedente_) {
        PassaAQueryPrecedente(true);
        return;
    }
    f_.ButtonChiudiClick();
}

void TStoricoLocale::Successiva1Click()
{
    if (f_.VistaRisposta())
        return;
    if (Catena() && f_.ArchivioStorico && successivaPresente_) {
        PassaAQuerySuccessiva();
        return;
    }
    f_.ButtonEseguiInterrogazioneClick();
}

} // namespace query
