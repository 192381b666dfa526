#pragma once

// The query window's history: the base definition restored and saved under the window's key,
// the look of the answer kept with it, the chained steps (each a stored definition that
// queries the answer of the step before), the answers of the linked stored queries made
// before each run, and the named lock that keeps one user from working on chains in two
// instances of the program at once.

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
    // the window's key (when there is one) and its order/total codes.
    void CheckArchiviStorico();
    // Replaces the definition on screen by the stored one of the key, when it has rows.
    void RecuperaInterrogazionedaStorico(const TChiaveStorico& chiave);
    // Stores the definition on screen under the key; false (the user told) when it failed.
    bool SalvaInterrogazioneSuStorico(const TChiaveStorico& chiave);

    // Before every run: the linked stored queries' answers; false (the user told) stops it.
    bool PrimaDellEsecuzione();
    // After a run, in history mode: the stored look of the current key, when it names exactly
    // the answer's fields.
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

// --- what the archive window and the local one share of their history -----------------------

inline const QString kSoloStorico =
    QStringLiteral("Operazione possibile solo in modalità Archivio Storico");
inline const QString kAggiornaStorico = QStringLiteral("Aggiornare lo storico interrogazioni?");

// The hints "F11 Prec." and "F12 Succ." (LabelF11, LabelF12), hidden, put on the window's right
// panel above its last `sotto` items.
void AggiungiSuggerimentiF11F12(QWidget* pannello, int sotto, QLabel*& f11, QLabel*& f12);

// The look of the answer in `griglia` as the store keeps it: one row per column in the order
// shown (no more than the codes hold), its width in characters, whether it shows, and the
// order/total code of its place; `nomi` are the answer's fields by column.
TAspetto AspettoGriglia(const QTableView& griglia, const QStringList& nomi,
                        const TCodiciRaggruppa& codici);
// A stored look put on `griglia` in the order of its places: each column's width, whether it
// shows and its place. `indice` finds a field's column (-1: none); `titolo`, when given, takes
// the column and its title cut to a width narrower than the field's name.
void ApplicaAspettoGriglia(QTableView& griglia, const TAspetto& aspetto,
                           const std::function<int(const QString&)>& indice,
                           const std::function<void(int, const QString&)>& titolo = {});

// Stores `definizione` under the key; false, the user told why, when the store refused it.
bool SalvaDefinizioneSuStorico(const TArchivioStorico& storico, const TChiaveStorico& chiave,
                               const TDefinizione& definizione);
// A changed definition at the window's close: with a next step, offers the check of the new
// answer against it (`valida`) or the save without the check; else offers the save. True
// when the window may close.
bool OffriDefinizioneModificata(const TArchivioStorico& storico, const TChiaveStorico& chiave,
                                const TDefinizione& definizione,
                                const std::function<bool()>& valida);
// The step as edited (`corrente`, stored under `chiave`), whose new answer has the fields
// `campi`, against the step after it: kept as it is, kept with the next step rewritten on the
// new fields, or refused when the next step shows or names a field that is gone (the user may
// have the stored rows put back through `ripristina`). False when the step may not go on.
bool ValidaNuovaRisposta(const TArchivioStorico& storico, const TChiaveStorico& chiave,
                         const TDefinizione& corrente, const QStringList& campi,
                         const std::function<void(const TDefinizione&)>& ripristina);
// Offers to keep `aspetto` under the key when it differs from the stored look; `base` says it
// is the look the answer takes by itself, not worth keeping where none is kept yet.
void OffriAspettoSuStorico(const TArchivioStorico& storico, const TChiaveStorico& chiave,
                           const TAspetto& aspetto, bool base);

// Opens the window in history mode when its archive holds the stored tables: the base key
// is the user's own for the starting table.
void ImpostaStoricoFinestra(TIBLQueryForm& finestra, db::Database& archivio,
                            const QString& tabella, int utente);

} // namespace query
