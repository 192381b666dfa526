#pragma once

// The query history of both query windows: the base definition restored and saved under the
// window's key, the look of the answer kept with it, and the chained steps (each a stored
// definition that queries the answer of the step before). The window hands it its calls and
// its step store (finestra_storico.h).

#include "query/finestre/finestra_storico.h"

class QLabel;
class QWidget;

namespace query {

class TStoricoQuery
{
public:
    // The hints F11 and F12 go on `pannello` above its last `sotto` items.
    TStoricoQuery(TFinestraStorico& finestra, TPassiStorico& passi, QWidget* pannello, int sotto);

    TStoricoQuery(const TStoricoQuery&) = delete;
    TStoricoQuery& operator=(const TStoricoQuery&) = delete;

    const TArchivioStorico& Archivio() { return passi_.Archivio(); }
    // The step on screen: 0 the base query.
    int Passo() const { return passo_; }
    double ChiavePasso() const { return chiavePasso_; }
    // The key of the definition on screen: (2000, the step's key) in a step, else the base.
    TChiaveStorico ChiaveCorrente() const;
    // The definition holds a chain marker.
    bool Catena() const;
    bool HaPrecedente() const { return precedente_; }
    bool HaSuccessiva() const { return successivaPresente_; }
    QLabel* EtichettaF11 = nullptr;
    QLabel* EtichettaF12 = nullptr;

    // At the window's first activation, in history mode: the base definition stored under
    // the window's key (when there is one whose fields the starting table has).
    void CheckArchiviStorico();
    // Replaces the definition on screen by the stored one of the key, when it has rows.
    void RecuperaInterrogazionedaStorico(const TChiaveStorico& chiave);
    // Stores the definition on screen under the key; false (the user told) when it failed.
    bool SalvaInterrogazioneSuStorico(const TChiaveStorico& chiave);

    // After a run, in history mode: the stored look of the current key with its order/total
    // codes, when it names exactly the answer's fields; otherwise the codes stay as they are.
    void DopoEsecuzione();
    // Back from the answer to the definition: offers to keep a changed look.
    void RitornoAQuery();
    // Offers to keep the answer's look under the key when it differs from the stored one.
    void OffriAspetto(const TChiaveStorico& chiave);
    // "&Chiudi": in a step goes back one step (false: the window stays); in history mode
    // offers to keep a changed definition, in answer-only mode (where the window keeps it) a
    // changed look. True when the window may close; never while the window is busy.
    bool Chiusura();
    // A chain command of the advanced-operations menu; false for any other word.
    bool Comando(const QString& comando);
    void PassaAQuerySuccessiva();
    void PassaAQueryPrecedente(bool chiedi);
    void EliminaUltimaQuerySuccessiva();
    void MostraF11F12();
    // F11 and F12 released on the definition.
    void Tasto(int tasto);
    void Precedente1Click();
    void Successiva1Click();

private:
    bool EseguiDefinizione();
    bool ValidazioneNuovaRisposta(const QStringList& campi);
    void ImpostaPasso(int passo, double chiave);
    void AzzeraStati();

    TFinestraStorico& f_;
    TPassiStorico& passi_;
    int passo_ = 0;
    double chiavePasso_ = 0;
    bool precedente_ = false;
    bool successivaPresente_ = false;
};

} // namespace query
