#pragma once

#include "core/datasets/data_set.h"
#include "core/lookup/richiesta_qor.h"

#include "platform/db/db.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVector>

#include <memory>
#include <vector>

class QAbstractItemView;

namespace core {
class TPartenzaChiave;
class TTabXForm;
} // namespace core

namespace kolfen {

// A column of the list: a search column or the description beside it.
struct TColonnaQor
{
    QString Intestazione;
    QString Chiave;      // name under which its width is kept
    int Campo = -1;      // index of the column read, or
    int Decodifica = -1; // index of the description it shows
};

// The search a lookup request describes, over the archive it names. Every table and column
// name of the request is checked against the archive's catalogue before it reaches SQL text;
// every value is bound.
class TRicercaQor
{
public:
    TRicercaQor(const core::TRichiestaQor& richiesta, core::TTabXForm& contesto,
                db::Database& archivio);
    ~TRicercaQor();
    TRicercaQor(const TRicercaQor&) = delete;
    TRicercaQor& operator=(const TRicercaQor&) = delete;

    // Checks the names and opens the archives of the descriptions. False, with the reason,
    // when a name is not a plain identifier or not in the catalogue.
    bool Prepara(QString& errore);

    const core::TRichiestaQor& Richiesta() const { return r_; }
    const QVector<TColonnaQor>& Colonne() const { return colonne_; }

    // Opens the rows matching the typed texts (one per search column, empty for none), in the
    // order of the search column `ordine`; they are read as the list scrolls. A typed
    // apostrophe is searched as the acute accent.
    core::TDataSetQuery& Cerca(const QStringList& testi, int ordine);
    core::TDataSetQuery* Righe() const { return righe_.get(); }
    // The text of a visible column of a row read so far; a description is looked up when its
    // row is first shown.
    QString Testo(int riga, int colonna);
    // The row the request asks to stand on, made the list's current one, or -1. Beyond the
    // rows read, a position on one text column starts the list at that row (the rows above it
    // are read when the user scrolls back past the top of `vista`); any other is read as far
    // as it.
    int Posizione(QAbstractItemView& vista);
    // The return fields of a row read so far, joined by ";".
    QString Risposta(int riga) const;
    // The search column of FocusIniziale, or 0.
    int ColonnaFocus() const;
    // The longest text the search field `i` can find, in characters: a text column's length,
    // the width of the text a number or a date is searched in; 0 when there is no limit.
    int LunghezzaRicerca(int i) const;

private:
    struct Archivio;
    struct Decodifica;

    bool Catalogo(db::Database& database, const QString& tabella,
                  QHash<QString, db::FieldType>& tipi, QString& errore,
                  QHash<QString, int>* lunghezze = nullptr);
    int Campo(const QString& nome);
    QString Descrizione(Decodifica& d, const QString& codice);
    bool PosizioneInRiga(int riga) const;
    core::TPartenzaChiave* Partenza(QAbstractItemView& vista);
    Archivio* ArchivioDecodifica(const QString& parametro, QString& errore);

    core::TRichiestaQor r_;
    core::TTabXForm& ctx_;
    db::Database& db_;
    QHash<QString, db::FieldType> tipi_; // column -> kind of the searched table's column
    QHash<QString, int> lunghezze_;      // text column -> its length in characters
    QStringList campi_;                  // columns read, upper case
    QVector<int> campiRic_;              // index into campi_ of each search column
    QVector<int> campiRitorno_;
    QVector<TColonnaQor> colonne_;
    std::vector<std::unique_ptr<Archivio>> archivi_;
    std::vector<std::unique_ptr<Decodifica>> decodifiche_;
    // Each search reopens it in a read-only transaction of its own, so it sees what the other
    // operators have committed meanwhile.
    std::unique_ptr<core::TDataSetQuery> righe_;
    // The statement of the last search: every opening of the rows starts from it.
    QStringList sql_;
    core::TPartenzaChiave* partenza_ = nullptr; // owned by righe_
};

} // namespace kolfen
