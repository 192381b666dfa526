#pragma once

// The answer of a query written as a text file: one line per record, the columns delimited or
// of fixed length, an optional title line (plain or qualified by the field's type). The file
// is read again from the archive through a forward-only query, so large answers stream.

#include "core/datasets/data_set.h"
#include "query/modello/definizione.h"

#include <QChar>
#include <QString>
#include <QVector>

#include <functional>

namespace query {

// One column of the text: the field, its width and what the title line says of it.
struct TColonnaTesto
{
    QString Nome;
    QString Etichetta;
    db::FieldType Tipo = db::FieldType::Unknown;
    int Lunghezza = 0; // declared length of a text column (0: not known)
    int Decimali = 0;
    bool Obbligatorio = false;
    int Raggruppamento = 0; // 1 decimal amounts, 2 whole amounts
    int Larghezza = 0;      // max(display width, title length)
};

struct TOpzioniTesto
{
    QChar Separatore = QLatin1Char(';');
    bool LunghezzaFissa = false;
    bool MemoEstesi = false;
    bool MemoRtfInChiaro = false;
    QString TagACapo; // put in place of line breaks inside extended memos; empty keeps them
    bool SenzaIntestazioni = false;
    bool IntestazioniQualificate = false;
    // A separator after every value, the last included (the local window's form).
    bool SeparatoreFinale = false;
    // UTF-8 (the file a spreadsheet converter reads) instead of the Windows code page.
    bool Utf8 = false;
    // Grouped amounts right-aligned to the column's width (the local window leaves them as
    // they are formatted).
    bool ImportiADestra = true;
    // The local window's extended memos: a memo (not a blob) is wrapped to its column's width
    // and a record takes as many lines as its longest memo; the other columns are written on
    // the first line only.
    bool MemoSuPiuRighe = false;
};

// The display width of a field of the given kind (a text field: its declared length).
int LarghezzaVisualizzazione(db::FieldType tipo, int lunghezza);
// The rest of the column of the answer's field `campo` once its kind and length are known:
// its grouping kind from `codici` (when given), and a width that holds its values and its title.
void CompletaColonnaTesto(TColonnaTesto& c, int campo, const TCodiciRaggruppa* codici);
// The columns of `campi`: declared lengths and required flags read from the archive's
// catalogue where a field comes straight from a table; grouping kinds from `codici`.
QVector<TColonnaTesto> ColonneTesto(db::Database& archivio, db::Transaction& tr,
                                    const QVector<core::TCampo>& campi,
                                    const TCodiciRaggruppa* codici = nullptr);

// "*I_CODICE", "A40_RAGSOC", "N2_IMPORTO".
QString TitoloQualificato(const TColonnaTesto& c);
// The title line, or the empty text when the options want none.
QString RigaTitoli(const QVector<TColonnaTesto>& colonne, const TOpzioniTesto& o);
// One record's line.
QString RigaValori(const QVector<TColonnaTesto>& colonne, const QVector<QVariant>& valori,
                   const TOpzioniTesto& o);
// One record's lines: one, or with MemoSuPiuRighe as many as its longest extended memo.
QStringList RigheRecord(const QVector<TColonnaTesto>& colonne, const QVector<QVariant>& valori,
                        const TOpzioniTesto& o);

// Every CR LF, then every LF, then every CR of `testo` replaced by `sostituto`.
QString SostituisciFineRiga(QString testo, const QString& sostituto);
// The plain text of a text holding rich text (acute accents back to apostrophes).
QString EsportaRTFInChiaro(const QString& testo);

// Writes the answer of `sql` (run read-only on `archivio`, with `parametri` bound) to `file`.
// `avanzamento` gets the records written so far and the total. Answers the records written;
// failures of the file or the archive throw (ErroreUtente, db::Error).
qint64 ScriviTestoQuery(db::Database& archivio, const QStringList& sql,
                        const QHash<QString, QVariant>& parametri, const QString& file,
                        const TOpzioniTesto& opzioni, const TCodiciRaggruppa* codici,
                        const std::function<void(qint64, qint64)>& avanzamento = {});

// The fallback road: the visible columns of the data set as it stands, plain titles.
qint64 ScriviTestoDataSet(core::TDataSet& ds, const QVector<int>& colonneVisibili,
                          const QString& file, const TOpzioniTesto& opzioni);
// The same with the columns described by the caller (`colonne[i]` of field
// `colonneVisibili[i]`): an answer that knows its text lengths and grouping kinds.
qint64 ScriviTestoDataSet(core::TDataSet& ds, const QVector<int>& colonneVisibili,
                          const QVector<TColonnaTesto>& colonne, const QString& file,
                          const TOpzioniTesto& opzioni);

} // namespace query
