#pragma once

// The query window's history: the base definition restored and saved under the window's key,
// the look of the answer kept with it, the chained steps (each a stored definition that
// queries the answer of the step before), the answers of the linked stored queries made
// before each run, and the named lock that keeps one user from working on chains in two
// instances of the program at once.

#include "query/finestre/storico_comune.h"
#include "query/storico/archivio_storico.h"

#include <QObject>

#include <functional>
#include <memory>

class QLabel;
class QTableView;

namespace db {
class Database;
}

namespace core {
class TSemaforiSituazioni;
}

namespace query {

class TIBLQueryForm;

class TStoricoFinestra : public QObject
{
    Q_OBJECT

public:
    TStoricoFinestra(TIBLQueryForm& finestra, db::Database& archivio, int utente,
                     QString cartellaLavoro);
    ~TStoricoFinestra() override;

    TArchivioStorico& Archivio() { return storico_; }
    // The key of the definition on screen: (2000, the step's key) in a step, else the base.
    TChiaveStorico ChiaveCorrente() const;
    double ChiavePasso() const { return chiavePasso_; }
    bool HaPrecedente() const { return precedente_; }
    bool HaSuccessiva() const { return successivaPresente_; }
    QLabel* EtichettaF11;
    QLabel* EtichettaF12;

    // At the window's first activation, in history mode: the base definition stored under
    // the window's key (when there is one).
    void CheckArchiviStorico();
    // Replaces the definition on screen by the stored one of the key, when it has rows.
    void RecuperaInterrogazionedaStorico(const TChiaveStorico& chiave);
    // Stores the definition on screen under the key; false (the user told) when it failed.
    bool SalvaInterrogazioneSuStorico(const TChiaveStorico& chiave);

    // Before every run: the linked stored queries' answers; false (the user told) stops it.
    bool PrimaDellEsecuzione();
    // After a run, in history mode: the stored look of the current key with its order/total
    // codes, when it names exactly the answer's fields; otherwise the codes stay as they are.
    void DopoEsecuzione();
    // The look of the answer on screen, as the store keeps it.
    TAspetto SalvaAspetto() const;
    // Back from the answer to the definition: offers to keep a changed look.
    void RitornoAQuery();
    // Offers to keep the answer's look under the key when it differs from the stored one.
    void OffriAspetto(const TChiaveStorico& chiave);
    // "&Chiudi": in a step goes back one step (false: the window stays); in history mode
    // offers to keep a changed definition, in answer-only mode a changed look. True when the
    // window may close; never while the window is busy.
    bool Chiusura();
    // The chain commands of the advanced-operations menu.
    void Comando(const QString& comando);
    void PassaAQuerySuccessiva();
    void PassaAQueryPrecedente(bool chiedi);
    void EliminaUltimaQuerySuccessiva();
    bool AcquisisciSemaforoQuerySuccessive();
    void RilasciaSemaforoQuerySuccessive();
    void MostraF11F12();
    // F11 and F12 released on the definition.
    void Tasto(int tasto);
    void Precedente1Click();
    void Successiva1Click();

    // The answer's fields as a step table names its columns.
    QStringList CampiRisposta() const;

private:
    bool ValidazioneNuovaRisposta();
    void ImpostaPasso(int passo, double chiave);
    void AzzeraStati();
    void LiberaRisposta();
    bool EseguiDefinizione();
    void Avvisa(const QString& testo) const;

    TIBLQueryForm& f_;
    TArchivioStorico storico_;
    int utente_;
    QString lavoro_;
    QString tabellaBase_;
    double chiavePasso_ = 0;
    bool precedente_ = false;
    bool successivaPresente_ = false;
    std::unique_ptr<core::TSemaforiSituazioni> semaforo_;
};

// Opens the window in history mode when its archive holds the stored tables: the base key
// is the user's own for the starting table.
void ImpostaStoricoFinestra(TIBLQueryForm& finestra, db::Database& archivio,
                            const QString& tabella, int utente);

} // namespace query
