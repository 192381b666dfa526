/*
 * Turns rows into lines of text, delimited or of fixed length, and writes them to a file.
 * ScriviTestoQuery runs the statement and streams its rows, while ScriviTestoDataSet walks a data
 * set already in memory. Both first describe the columns as TColonnaTesto, whose type and width
 * decide how a value looks; then each row passes through Valore, Unisci and Codifica to Scrivi.
 * The file is committed only after the last line, and an exception on the way skips that commit.
 */
#include "query/esporta/esporta_testo.h"

#include "core/errori/errore_utente.h"
#include "core/errori/guardia.h"
#include "core/text/importi.h"
#include "core/text/layout_testo.h"
#include "core/text/stringhe.h"
#include "core/text/testo_valore.h"
#include "platform/db/db.h"
#include "platform/os/atomic_file.h"
#include "platform/os/codepage.h"
#include "query/motore/motore_query.h"

#include <QRegularExpression>

namespace query {

namespace {

bool Memo(db::FieldType t)
{
    return t == db::FieldType::Memo || t == db::FieldType::Blob;
}

// Whole-number types are left out, so the grouped formats of Valore apply to decimal types alone,
// whatever code the column carries.
bool Virgola(db::FieldType t)
{
    return t == db::FieldType::Float || t == db::FieldType::Double || t == db::FieldType::Numeric;
}

// Padded to the width, or with its trailing blanks taken away.
QString Adatta(const QString& v, int larghezza, bool fissa)
{
    // Justifying does not cut: "Roma" in a width of 6 gets two blanks, but a longer value passes
    // whole. Whoever needs a strict width cuts beforehand.
    return fissa ? v.leftJustified(larghezza, QLatin1Char(' '), false) : core::TogliSpaziInCoda(v);
}

// A delimited value holding the separator, a quote or a line break goes between quotes, its
// quotes doubled, so that the columns never move.
QString Protetto(const QString& v, QChar separatore)
{
    if (!v.contains(separatore) && !v.contains(QLatin1Char('"')) &&
        !v.contains(QLatin1Char('\n')) && !v.contains(QLatin1Char('\r')))
        return v;
    // The inner quotes are doubled before the outer ones are added, so the outer pair stays
    // single: with ";" the value a;"b" becomes "a;""b""".
    QString t = v;
    t.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + t + QLatin1Char('"');
}

// The separator goes between values in fixed length too. With ";" the values A and B give A;B, or
// A;B; when SeparatoreFinale is set.
QString Unisci(const QStringList& valori, const TOpzioniTesto& o)
{
    QString riga = valori.join(o.Separatore);
    if (o.SeparatoreFinale)
        riga += o.Separatore;
    return riga;
}

// Tries in turn a grouped amount, a memo written in full, a memo shown as a mark, and any other
// value. Only the last is cut to the column's width; amounts and full memos go in whole. A null in
// a grouped column falls to the last case, so it is not formatted as an amount of 0.
QString Valore(const TColonnaTesto& c, const QVariant& v, const TOpzioniTesto& o)
{
    QString t;
    if (Virgola(c.Tipo) && (c.Raggruppamento == 1 || c.Raggruppamento == 2) && !v.isNull()) {
        t = c.Raggruppamento == 1 ? core::FormattaImportoDecimali(v.toDouble())
                                  : core::FormattaImportoIntero(v.toDouble());
        if (o.ImportiADestra)
            t = core::AllineaADestra(t, c.Larghezza);
    } else if (Memo(c.Tipo) && o.MemoEstesi) {
        t = c.Tipo == db::FieldType::Blob ? QString::fromLatin1(v.toByteArray()) : v.toString();
        // The rich text is made plain first, because that step itself produces line breaks, which
        // the tag must then replace along with the others.
        if (o.MemoRtfInChiaro)
            t = EsportaRTFInChiaro(t);
        if (!o.TagACapo.isEmpty())
            t = SostituisciFineRiga(t, o.TagACapo);
    } else if (Memo(c.Tipo))
        t = c.Tipo == db::FieldType::Memo ? QStringLiteral("(MEMO)") : QStringLiteral("(BLOB)");
    else
        t = core::SostituisciACapoConSpazio(core::TestoValore(v, c.Tipo, c.Decimali))
                .left(c.Larghezza);
    t = Adatta(t, c.Larghezza, o.LunghezzaFissa);
    // Fixed-length values are not quoted, since quotes would add characters to a column found by
    // its position.
    return o.LunghezzaFissa ? t : Protetto(t, o.Separatore);
}

QByteArray Codifica(const QString& riga, const TOpzioniTesto& o)
{
    const QString r = riga + QStringLiteral("\r\n");
    return o.Utf8 ? r.toUtf8() : os::encodeWindows1252(r);
}

// The file as the user chose it, and why it could not be written, in his words.
[[noreturn]] void NonScritto(os::AtomicFile& f)
{
    throw core::ErroreUtente(
        QStringLiteral("Impossibile scrivere il file \"%1\"\n").arg(f.fileName()) +
        core::MotivoErroreFile(f.fileName(), f, true));
}

void Scrivi(os::AtomicFile& f, const QByteArray& b)
{
    // Fewer bytes taken than given counts as a failure, so a line cut short is never passed over.
    if (f.write(b) != b.size())
        NonScritto(f);
}

void Apri(os::AtomicFile& f)
{
    if (!f.open())
        throw core::ErroreUtente(
            QStringLiteral("Impossibile creare il file \"%1\"").arg(f.fileName()));
}

void Chiudi(os::AtomicFile& f)
{
    // The last point where writing can fail, so it is reported like a failed write.
    if (!f.commit())
        NonScritto(f);
}

} // namespace

// The widths of whole numbers hold the longest value with its sign: -32768 takes 6, -2147483648
// takes 11, and the lowest 64-bit value takes 20. A text of unknown length gets 30.
int LarghezzaVisualizzazione(db::FieldType tipo, int lunghezza)
{
    switch (tipo) {
    case db::FieldType::String:
        return lunghezza > 0 ? lunghezza : 30;
    case db::FieldType::SmallInt:
        return 6;
    case db::FieldType::Integer:
        return 11;
    case db::FieldType::BigInt:
        return 20;
    case db::FieldType::Float:
    case db::FieldType::Double:
    case db::FieldType::Numeric:
        return 18;
    case db::FieldType::Date:
        return 10;
    case db::FieldType::Time:
        return 8;
    case db::FieldType::Timestamp:
        return 19;
    case db::FieldType::Boolean:
        return 5;
    default:
        return 10;
    }
}

// Call it once type, length and label are set, as the width comes from them. A column is never
// narrower than its label: a SmallInt labelled QUANTITA is 8 wide, not 6. Columns from kCampi on
// have no code to look up and keep the grouping they had.
void CompletaColonnaTesto(TColonnaTesto& c, int campo, const TCodiciRaggruppa* codici)
{
    if (codici && campo < TCodiciRaggruppa::kCampi)
        c.Raggruppamento = codici->TipoRaggruppamento(campo);
    c.Larghezza =
        qMax(LarghezzaVisualizzazione(c.Tipo, c.Lunghezza), static_cast<int>(c.Etichetta.size()));
}

QVector<TColonnaTesto> ColonneTesto(db::Database& archivio, db::Transaction& tr,
                                    const QVector<core::TCampo>& campi,
                                    const TCodiciRaggruppa* codici)
{
    db::Query catalogo(archivio, tr);
    // A column counts as mandatory by its own flag, or by that of its domain when it has none of
    // its own; with neither the answer is 0.
    catalogo.setSql(
        QStringLiteral("SELECT F.RDB$CHARACTER_LENGTH AS LUNGHEZZA,\n"
                       "  COALESCE(RF.RDB$NULL_FLAG, F.RDB$NULL_FLAG, 0) AS OBBLIGATORIO\n"
                       "FROM RDB$RELATION_FIELDS RF\n"
                       "JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE\n"
                       "WHERE RF.RDB$RELATION_NAME = :TABELLA AND RF.RDB$FIELD_NAME = :CAMPO"));
    QVector<TColonnaTesto> colonne;
    for (int i = 0; i < campi.size(); ++i) {
        const core::TCampo& f = campi[i];
        TColonnaTesto c;
        c.Nome = f.Nome;
        c.Etichetta = f.Nome;
        c.Tipo = f.Tipo;
        c.Decimali = qMax(0, f.Decimali);
        const int punto = f.Origine.indexOf(QLatin1Char('.'));
        // A column with no table behind it, such as an expression, keeps the default length and is
        // not looked up.
        if (punto > 0) {
            catalogo.setValue(QStringLiteral("TABELLA"), f.Origine.left(punto));
            catalogo.setValue(QStringLiteral("CAMPO"), f.Origine.mid(punto + 1));
            catalogo.open();
            if (!catalogo.eof()) {
                c.Lunghezza = catalogo.field(0).asInt();
                c.Obbligatorio = catalogo.field(1).asInt() == 1;
            }
            // The same query serves all the columns, so it is closed before the next names are set
            // and it is opened again.
            catalogo.close();
        }
        CompletaColonnaTesto(c, i, codici);
        colonne << c;
    }
    return colonne;
}

// Joins an optional star for a mandatory column, a type code, "_" and the label. A mandatory text
// of 40 named COGNOME gives *A40_COGNOME, and a numeric with 2 decimals named IMPORTO gives
// N2_IMPORTO.
QString TitoloQualificato(const TColonnaTesto& c)
{
    QString codice;
    switch (c.Tipo) {
    case db::FieldType::String:
        codice = QStringLiteral("A%1").arg(c.Lunghezza);
        break;
    case db::FieldType::SmallInt:
        codice = QStringLiteral("S");
        break;
    case db::FieldType::Integer:
    case db::FieldType::BigInt:
        codice = QStringLiteral("I");
        break;
    case db::FieldType::Float:
    case db::FieldType::Double:
        codice = QStringLiteral("N");
        break;
    case db::FieldType::Numeric:
        codice = QStringLiteral("N%1").arg(c.Decimali);
        break;
    case db::FieldType::Date:
        codice = QStringLiteral("D");
        break;
    case db::FieldType::Time:
        codice = QStringLiteral("T");
        break;
    case db::FieldType::Timestamp:
        codice = QStringLiteral("TS");
        break;
    case db::FieldType::Memo:
    case db::FieldType::Blob:
        codice = QStringLiteral("M");
        break;
    default:
        codice = QStringLiteral("X");
    }
    return (c.Obbligatorio ? QStringLiteral("*") : QString()) + codice + QLatin1Char('_') +
           c.Etichetta;
}

QString RigaTitoli(const QVector<TColonnaTesto>& colonne, const TOpzioniTesto& o)
{
    // The empty answer means no line at all, not a blank one, so callers test SenzaIntestazioni
    // before they write.
    if (o.SenzaIntestazioni)
        return {};
    QStringList t;
    for (const TColonnaTesto& c : colonne) {
        // Qualified titles go in at full length, neither cut nor padded, while plain names follow
        // the column's width.
        if (o.IntestazioniQualificate)
            t << Protetto(TitoloQualificato(c), o.Separatore);
        else {
            const QString v = Adatta(c.Nome.left(c.Larghezza), c.Larghezza, o.LunghezzaFissa);
            t << (o.LunghezzaFissa ? v : Protetto(v, o.Separatore));
        }
    }
    return Unisci(t, o);
}

QString RigaValori(const QVector<TColonnaTesto>& colonne, const QVector<QVariant>& valori,
                   const TOpzioniTesto& o)
{
    QStringList t;
    // A value missing at the end of the list counts as null, so the line keeps all its columns.
    for (int i = 0; i < colonne.size(); ++i)
        t << Valore(colonne[i], i < valori.size() ? valori[i] : QVariant(), o);
    return Unisci(t, o);
}

// Gives one line per record unless both memo options are on. Then the record takes as many lines
// as its longest memo has pieces: memos of 3 and 1 pieces give 3 lines, with the other columns
// filled on the first alone.
QStringList RigheRecord(const QVector<TColonnaTesto>& colonne, const QVector<QVariant>& valori,
                        const TOpzioniTesto& o)
{
    if (!o.MemoSuPiuRighe || !o.MemoEstesi)
        return {RigaValori(colonne, valori, o)};
    // Each memo wrapped to its column; line k carries the k-th piece of every memo.
    QVector<QStringList> pezzi(colonne.size());
    qsizetype righe = 1;
    for (int i = 0; i < colonne.size(); ++i) {
        if (colonne[i].Tipo != db::FieldType::Memo)
            continue;
        QString testo = i < valori.size() ? valori[i].toString() : QString();
        // Brings every kind of line break to a single \n and only then to \r\n; replacing \n
        // directly would turn an existing \r\n into \r\r\n.
        testo.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        testo.replace(QLatin1Char('\r'), QLatin1Char('\n'));
        testo.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
        QString riga;
        // SpezzaRigaTesto puts the next piece in riga and answers how far to move on; 0 ends the
        // memo. An empty memo cannot remove the record, because the count of lines starts from 1.
        for (int inizio = 0;;) {
            const int usati = core::SpezzaRigaTesto(testo, riga, inizio, colonne[i].Larghezza);
            if (usati == 0)
                break;
            pezzi[i] << riga;
            inizio += usati;
        }
        righe = qMax(righe, pezzi[i].size());
    }
    TOpzioniTesto altri = o; // a blob is no extended memo here
    altri.MemoEstesi = false;
    QStringList linee;
    for (qsizetype k = 0; k < righe; ++k) {
        QStringList t;
        for (int i = 0; i < colonne.size(); ++i) {
            const TColonnaTesto& c = colonne[i];
            QString v;
            // A memo with fewer pieces than the record has lines reads as empty past its end, and
            // its column is still written so that the others keep their place.
            if (c.Tipo == db::FieldType::Memo)
                v = Adatta(pezzi[i].value(k), c.Larghezza, o.LunghezzaFissa);
            else if (k == 0)
                v = Valore(c, i < valori.size() ? valori[i] : QVariant(), altri);
            else
                v = Adatta(QString(), c.Larghezza, o.LunghezzaFissa);
            // Valore has already quoted the other columns where needed, and quoting them again
            // would double their quotes; only the memo pieces still need it.
            t << (o.LunghezzaFissa || c.Tipo != db::FieldType::Memo ? v
                                                                    : Protetto(v, o.Separatore));
        }
        linee << Unisci(t, o);
    }
    return linee;
}

QString SostituisciFineRiga(QString testo, const QString& sostituto)
{
    // The pair goes first, so that it counts as one break: with "|" the text a\r\nb gives a|b, not
    // a||b.
    testo.replace(QStringLiteral("\r\n"), sostituto);
    testo.replace(QLatin1Char('\n'), sostituto);
    testo.replace(QLatin1Char('\r'), sostituto);
    return testo;
}

QString EsportaRTFInChiaro(const QString& testo)
{
    QString t = testo;
    // Done before the test for rich text, so plain texts have their acute accents turned into
    // apostrophes too.
    t.replace(QChar(180), QLatin1Char('\''));
    if (!t.trimmed().startsWith(QLatin1String("{\\rtf")))
        return t;
    // The text of the rich text: groups of the header (fonts, colours, styles) dropped,
    // paragraphs as line breaks, escaped characters as themselves, control words taken away.
    QString chiaro;
    // profondita counts the open groups; saltaDa is the depth of the header group being dropped,
    // or -1. In {\rtf1{\fonttbl{\f0 Arial;}}Ciao\par} the font group opens at depth 2 and sets
    // saltaDa to 2, the inner group closes at 3 without effect, and the brace at 2 ends the
    // skipping. Ciao is kept, and the break from \par is taken off at the end.
    int profondita = 0;
    int saltaDa = -1;
    for (int i = 0; i < t.size(); ++i) {
        const QChar c = t.at(i);
        if (c == QLatin1Char('{')) {
            ++profondita;
            if (saltaDa < 0 && (t.mid(i, 8) == QLatin1String("{\\fonttb") ||
                                t.mid(i, 8) == QLatin1String("{\\colort") ||
                                t.mid(i, 8) == QLatin1String("{\\styles") ||
                                t.mid(i, 3) == QLatin1String("{\\*")))
                saltaDa = profondita;
        } else if (c == QLatin1Char('}')) {
            if (profondita == saltaDa)
                saltaDa = -1;
            --profondita;
        } else if (saltaDa >= 0) {
            continue;
        } else if (c == QLatin1Char('\\')) {
            const QChar d = i + 1 < t.size() ? t.at(i + 1) : QChar();
            if (d == QLatin1Char('\\') || d == QLatin1Char('{') || d == QLatin1Char('}')) {
                chiaro += d;
                ++i;
            } else if (d == QLatin1Char('\'')) {
                // The two hexadecimal digits are taken as the character's number: \'e0 is 224, an
                // accented a. Three more positions are skipped here, and the loop adds the fourth.
                chiaro += QChar(t.mid(i + 2, 2).toInt(nullptr, 16));
                i += 3;
            } else {
                int j = i + 1;
                while (j < t.size() && t.at(j).isLetter())
                    ++j;
                const QString parola = t.mid(i + 1, j - i - 1);
                while (j < t.size() && (t.at(j).isDigit() || t.at(j) == QLatin1Char('-')))
                    ++j;
                // One blank after a control word belongs to the word, so \fs20 Testo leaves Testo;
                // a second blank would be text.
                if (j < t.size() && t.at(j) == QLatin1Char(' '))
                    ++j;
                if (parola == QLatin1String("par") || parola == QLatin1String("line"))
                    chiaro += QStringLiteral("\r\n");
                else if (parola == QLatin1String("tab"))
                    chiaro += QLatin1Char('\t');
                // One less than the next position, because the loop adds 1.
                i = j - 1;
            }
        } else if (c != QLatin1Char('\r') && c != QLatin1Char('\n')) {
            chiaro += c;
        }
    }
    while (chiaro.endsWith(QStringLiteral("\r\n")))
        chiaro.chop(2);
    return chiaro;
}

qint64 ScriviTestoQuery(db::Database& archivio, const QStringList& sql,
                        const QHash<QString, QVariant>& parametri, const QString& file,
                        const TOpzioniTesto& opzioni, const TCodiciRaggruppa* codici,
                        const std::function<void(qint64, qint64)>& avanzamento)
{
    db::Transaction tr(archivio, db::TransactionOptions::readOnly());
    // Counted in the same transaction as the reading and used only for the progress; the loop
    // itself ends at the last row, whatever the count says.
    const qint64 totale = ContaRigheIstruzione(archivio, tr, sql, parametri);
    db::Query q(archivio, tr);
    q.setSql(sql);
    for (auto it = parametri.begin(); it != parametri.end(); ++it)
        if (q.hasParam(it.key()))
            q.setValue(it.key(), it.value());
    q.prepare();
    const QVector<TColonnaTesto> colonne =
        ColonneTesto(archivio, tr, core::TDataSetQuery::CampiDi(q), codici);
    q.open();
    // Opened after the query, so a statement the archive refuses never gets as far as the file.
    os::AtomicFile f(file);
    Apri(f);
    const QString titoli = RigaTitoli(colonne, opzioni);
    if (!opzioni.SenzaIntestazioni)
        Scrivi(f, Codifica(titoli, opzioni));
    qint64 n = 0;
    // One buffer is filled again for each row, so the size of the answer does not weigh on memory.
    QVector<QVariant> valori(colonne.size());
    while (!q.eof()) {
        for (int c = 0; c < colonne.size(); ++c)
            valori[c] = q.field(c).asVariant();
        Scrivi(f, Codifica(RigaValori(colonne, valori, opzioni), opzioni));
        ++n;
        if (avanzamento)
            avanzamento(n, totale);
        q.next();
    }
    Chiudi(f);
    q.close();
    // Nothing was changed in the archive, so the rollback simply ends the reading.
    tr.rollback();
    return n;
}

qint64 ScriviTestoDataSet(core::TDataSet& ds, const QVector<int>& colonneVisibili,
                          const QString& file, const TOpzioniTesto& opzioni)
{
    QVector<TColonnaTesto> colonne;
    for (int i : colonneVisibili) {
        const core::TCampo& f = ds.Campo(i);
        TColonnaTesto c;
        c.Nome = c.Etichetta = f.Nome;
        c.Tipo = f.Tipo;
        c.Decimali = qMax(0, f.Decimali);
        // The declared length is not known on this road: a text column is 30 wide, or as wide as
        // its name when that is longer, and Valore cuts to that width.
        c.Larghezza = qMax(LarghezzaVisualizzazione(c.Tipo, 0), static_cast<int>(c.Nome.size()));
        colonne << c;
    }
    return ScriviTestoDataSet(ds, colonneVisibili, colonne, file, opzioni);
}

// The two lists must run parallel: colonne[c] describes the data set's column number
// colonneVisibili[c].
qint64 ScriviTestoDataSet(core::TDataSet& ds, const QVector<int>& colonneVisibili,
                          const QVector<TColonnaTesto>& colonne, const QString& file,
                          const TOpzioniTesto& opzioni)
{
    TOpzioniTesto o = opzioni;
    // Changed on a copy of the options: here the plain names head the columns, whatever the caller
    // asked for.
    o.IntestazioniQualificate = false;
    const int righe = ds.NumeroRigheTutte();
    os::AtomicFile f(file);
    Apri(f);
    if (!o.SenzaIntestazioni)
        Scrivi(f, Codifica(RigaTitoli(colonne, o), o));
    QVector<QVariant> valori(colonne.size());
    for (int r = 0; r < righe; ++r) {
        for (int c = 0; c < colonne.size(); ++c)
            valori[c] = ds.ValoreIn(r, colonneVisibili[c]);
        for (const QString& riga : RigheRecord(colonne, valori, o))
            Scrivi(f, Codifica(riga, o));
    }
    Chiudi(f);
    // Counts records, not lines, which differ when a memo is spread over several.
    return righe;
}

} // namespace query
