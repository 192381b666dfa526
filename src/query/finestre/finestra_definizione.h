#pragma once

// What the definition grid's commands ask of the query window they serve: the archive's window
// and the local one edit the same definition, but each reads its fields through its own engine,
// links tables and shows fields with its own dialogs, puts segments side by side in its own
// way and keeps its own history.

#include "query/modello/definizione.h"

#include <QString>

namespace query {

class TFinestraDefinizione
{
public:
    // The type of a field of the definition by its name.
    virtual int TipoCampo(const QString& nome) = 0;
    // "&Aggiungi tabella": a table linked to `definizione` through the window's dialog; true
    // when the user confirmed.
    virtual bool CollegaTabella(TDefinizione& definizione) = 0;
    // The visible fields of the advanced operations; true when the user confirmed.
    virtual bool CampiVisibili(TDefinizione& definizione) = 0;
    // A segment put beside the query; true when `definizione` is to be taken.
    virtual bool AffiancaQuery(TDefinizione& definizione) = 0;
    // The last segment put beside the query taken away.
    virtual void TogliQueryAffiancata(TDefinizione& definizione) = 0;
    // The caption of the advanced operations' side-by-side command, empty for its own.
    virtual QString TestoAffiancamento() const { return {}; }
    // A command replaced the definition: the window reads its state again.
    virtual void DefinizioneCambiata() = 0;
    // The history: the step shown, whether a next step exists, the keys F11 and F12 and the
    // advanced operations' step commands ("PassaPrecedente", "PassaSuccessiva",
    // "EliminaSuccessiva").
    virtual int PassoStorico() = 0;
    virtual bool StoricoConSuccessiva() = 0;
    virtual void TastoStorico(int tasto) = 0;
    virtual void ComandoStorico(const QString& comando) = 0;

protected:
    ~TFinestraDefinizione() = default;
};

} // namespace query
