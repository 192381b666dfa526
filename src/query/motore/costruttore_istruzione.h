#pragma once

// The statement of a definition, one clause element a line: the select list, the starting
// table with its linked tables nested left to right, the conditions and the grouping. It reads
// the archive only through what it is given (the kinds of the fields, which tables exist, the
// sum of a SUMNOGROUP), so a table of definitions gives its exact lines.

#include "query/modello/definizione.h"

#include <QStringList>

#include <functional>
#include <optional>

namespace query {

struct TInfoCampo
{
    int Tipo = TipoNessuno; // CodiceTipoCampo
    int Lunghezza = 0;      // characters, for texts
};

// The kind of a definition field, by its Nome (bare, or alias letter + "." + field).
using TTipoCampoDi = std::function<TInfoCampo(const QString& nome)>;
// Whether the archive has a table of that name.
using TTabellaNota = std::function<bool(const QString& nome)>;
// The value of a SUMNOGROUP statement; nullopt when it failed (the caller has said so).
using TSommaSenzaGruppi = std::function<std::optional<double>(const QStringList& righe)>;

struct TIstruzione
{
    QStringList Righe;
    bool Raggruppata = false;
    // The CALC items of the procedural functions the engine evaluates after the opening.
    QStringList ItemSommaProg;
    QStringList ItemIntero;
};

class TCostruttoreIstruzione
{
public:
    TCostruttoreIstruzione(QString tabellaPrincipale, TTipoCampoDi tipoDi, TTabellaNota nota,
                           TSommaSenzaGruppi somma = {});

    // The statement of the rows of `segmento` (already cut to the segment). False, with the
    // message, when a name the statement would carry is not one of the archive's.
    bool Costruisci(const TDefinizione& segmento, TIstruzione& istruzione, QString& errore) const;

    // A field row's condition as SQL (raw or contains-text form).
    QString CondizioneSQL(const TRigaDefinizione& riga) const;
    // The CALC item with its SUMNOGROUP call replaced by the sum; empty when the sum failed.
    QString TrasformaSUMNOGROUP(const TDefinizione& segmento, const QString& item) const;

    // The lines of the copy-SQL window: every apostrophe doubled.
    static QStringList RaddoppiaApici(const QStringList& righe);

private:
    bool RigheTabelle(const TDefinizione& segmento, QStringList& righe, QString& errore) const;
    QStringList Condizioni(const TDefinizione& segmento, bool senzaSommeNoGroup) const;
    QString RiscriviSet(const QString& item) const;
    QString CampoQualificato(const QString& nome) const;
    QString Contiene(const QString& nome, const QString& testo, bool memo) const;

    QString tabella_;
    TTipoCampoDi tipoDi_;
    TTabellaNota nota_;
    TSommaSenzaGruppi somma_;
};

// Whether `nome` may stand in a statement as a field of a definition: a plain name, or an
// alias letter, a point and a plain name.
bool NomeCampoAmmesso(const QString& nome);

} // namespace query
