#pragma once

// The query history as its window sees it. TFinestraStorico: the few calls the history makes
// on the window (its definition, its keys, its commands). TPassiStorico: the step store, the
// work the archive's window and the local one each do their own way (where a step's answer is
// kept, how a step's definition runs, how the look of an answer is read and put back). Each
// window implements both; the history includes this header and never the window's.

#include "query/modello/definizione.h"
#include "query/storico/archivio_storico.h"

#include <QStringList>

class QTableView;

namespace query {

class TModelloDefinizione;

class TFinestraStorico
{
public:
    // History mode, and the base key the window's query is stored under.
    virtual bool ModoStorico() const = 0;
    virtual TChiaveStorico ChiaveBase() const = 0;
    virtual TModelloDefinizione& Definizione() = 0;
    virtual QTableView& GrigliaDefinizione() = 0;
    // Takes a stored definition and reads its state again.
    virtual void DefinizioneDaStorico(const TDefinizione& d) = 0;
    virtual bool VistaRisposta() const = 0;
    // A long command runs: the window does not close meanwhile.
    virtual bool InCorso() const = 0;
    virtual bool ButtonEseguiInterrogazioneClick() = 0;
    virtual void ButtonChiudiClick() = 0;

protected:
    ~TFinestraStorico() = default;
};

class TPassiStorico
{
public:
    // The store of definitions and looks. Throws the place's error (db::Error,
    // localtables::Error) when it cannot be opened.
    virtual const TArchivioStorico& Archivio() = 0;
    // A stored base definition is taken back only when the starting table has its fields.
    virtual bool SullaTabellaIniziale(const TDefinizione& d) = 0;
    // The definition the window starts with: where nothing is stored, not worth keeping.
    virtual TDefinizione DefinizioneIniziale() = 0;
    // Runs the definition on screen as a step's (the linked stored queries first); false, the
    // user told, when it did not run or its answer cannot be a step's base.
    virtual bool EseguiPasso() = 0;
    // The engine reads the table of step `passo`: the starting table at 0.
    virtual void ImpostaPasso(int passo) = 0;
    // A new walk from the base: the answers of an earlier walk are dropped.
    virtual void EliminaPassiPrecedenti() = 0;
    // The fields the answer on screen hands the next step, as the step's table will name them
    // (a store that learns them from the table writes it here). False, the user told, when
    // it failed.
    virtual bool CampiNuovoPasso(int passo, QStringList& campi) = 0;
    // The answer on screen written as the table of step `passo`, where CampiNuovoPasso did not
    // already. False, the user told, when it failed.
    virtual bool ScriviRispostaPasso(int passo) = 0;
    // The lock that keeps one user from working on chains in two instances at once.
    virtual bool AcquisisciSemaforo() = 0;
    virtual void RilasciaSemaforo() = 0;

    // Whether the answer on screen takes a stored look after a run.
    virtual bool RispostaConAspetto() = 0;
    // A stored look put on the answer, when it names exactly the answer's fields.
    virtual void ApplicaAspetto(const TAspetto& aspetto) = 0;
    // The look of the answer on screen, as the store keeps it; empty when there is none.
    virtual TAspetto AspettoRisposta() = 0;
    // The look the answer takes by itself: not worth keeping where none is kept yet.
    virtual bool AspettoDiBase(const TAspetto& aspetto) = 0;
    // In answer-only mode the close offers to keep the answer's look.
    virtual bool AspettoAllaChiusura() const = 0;

protected:
    ~TPassiStorico() = default;
};

} // namespace query
