#pragma once

// The local query window's history: the base definition restored and kept under the window's
// key in the local store (NIMQSTO below the data folder), the look of the answer kept with it
// where the key allows one, the chained steps (each a stored definition that queries the
// answer of the step before, kept as RSUCC00.DB, RSUCC01.DB ... in the window's work area),
// the answers of the linked stored queries made before each run, and "Azzera query corrente e
// chiudi".

#include "platform/localsql/sql_locale.h"
#include "query/storico/archivio_storico.h"

#include <QObject>

#include <optional>

class QLabel;

namespace query {

class TNimQueryForm;
class TAreaLavoroLocale;
class TFunzQuerForm;

class TStoricoLocale : public QObject
{
    Q_OBJECT

public:
    explicit TStoricoLocale(TNimQueryForm& finestra);
    ~TStoricoLocale() override;

    // The step on screen: 0 the base query.
    int Passo() const { return passo_; }
    double ChiavePasso() const { return chiavePasso_; }
    // The key of the definition on screen: (2000, the step's key) in a step, else the base.
    TChiaveStorico ChiaveCorrente() const;
    // The definition holds a chain marker.
    bool Catena() const;
    bool HaPrecedente() const { return precedente_; }
    bool HaSuccessiva() const { return successivaPresente_; }
    // The table the definition on screen reads: the starting table, or the answer of the step
    // before.
    QString CartellaSorgente() const;
    QString TabellaSorgente() const;
    QLabel* EtichettaF11;
    QLabel* EtichettaF12;

    // The store, opened (its files made when missing) at its first use. Throws
    // localtables::Error when it cannot be.
    const TArchivioStorico& Archivio();

    // The window's first activation, in history mode: the base definition stored under the
    // window's key (when there is one whose fields the starting table has).
    void CheckArchiviStorico();
    void RecuperaInterrogazionedaStorico(const TChiaveStorico& chiave);
    bool SalvaInterrogazioneSuStorico(const TChiaveStorico& chiave);

    // Before every run: the answers of the linked stored queries made anew; false (the user
    // told) stops the run.
    bool PrimaDellEsecuzione();
    // After a run (a merge of segments too), in history mode and where the key keeps a look:
    // the stored look, when it names exactly the answer's fields.
    void DopoEsecuzione();
    // The look of the answer on screen, as the store keeps it; written into ASPRTMP.DB.
    TAspetto SalvaAspetto();
    // Back from the answer to the definition: offers to keep a changed look.
    void RitornoAQuery();
    // "&Chiudi": in a step goes back one step (false: the window stays); in history mode
    // offers to keep a changed definition. True when the window may close.
    bool Chiusura();
    // A chain command of the advanced-operations menu; false for any other word.
    bool Comando(const QString& comando);
    void PassaAQuerySuccessiva();
    void PassaAQueryPrecedente(bool chiedi);
    void EliminaUltimaQuerySuccessiva();
    // "Azzera query corrente e chiudi": the base definition and every step after it deleted
    // from the store, then the window closed.
    void Azzeraquerycorrenteechiudi1Click();
    void MostraF11F12();
    void Precedente1Click();
    void Successiva1Click();

private:
    bool ValidazioneNuovaRisposta(const QStringList& campi);
    bool EseguiDefinizione();
    // The answer written as the step's table; the names of its fields.
    bool ScriviRispostaPasso(int passo, QStringList& campi);
    void ImpostaPasso(int passo, double chiave);
    void AzzeraStati();
    void NuovaDefinizione(const TDefinizione& d);
    bool StoricoAttivo() const;

    TNimQueryForm& f_;
    std::optional<TArchivioStorico> storico_;
    int passo_ = 0;
    double chiavePasso_ = 0;
    bool precedente_ = false;
    bool successivaPresente_ = false;
};

} // namespace query
