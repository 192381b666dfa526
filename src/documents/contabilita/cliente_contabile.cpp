// A client of the main archive as the accounting program keeps its customers.

#include "documents/contabilita/contabilita.h"

#include "core/context/tabx_form.h"
#include "core/datamodules/istruzione.h"
#include "core/text/stringhe.h"
#include "platform/localtables/local_table.h"
#include "platform/os/paths.h"

namespace documents {

namespace {

// Turns a client row of the main archive into the customer row of the accounting program and
// stores it in one of two archives. For the relational one, the row is renamed and trimmed by
// ClienteContabile, narrowed to the columns of the requested copy, and written with one statement
// inside the caller's transaction. The file-based one has its own shorter field list, and its row
// is searched for, changed or appended directly in CLIENTI.DB. Both paths use the client code as
// the key and send empty text through the same idea of "no value".
const QChar kAccentoAcuto(0x00B4);

// Reads one text column, cut to `lunghezza` characters, where 0 means no cut: "MILANO" with 2
// gives "MI". A column absent from the map reads as empty text, just like an empty one, so a
// forgotten column raises no error here.
QVariant Testo(const QVariantMap& cliente, const char* colonna, int lunghezza = 0)
{
    QString v = cliente.value(QLatin1String(colonna)).toString();
    if (lunghezza > 0)
        v = v.left(lunghezza);
    return core::TestoONull(v);
}

} // namespace

// These are the main archive's names, not the accounting ones. The invoice transfer joins them
// into its SELECT on CLIENTI, and ClienteContabile looks its values up by the same names. A column
// mapped there but not listed here would therefore reach the accounting row as empty.
QStringList ColonneClienteContabile()
{
    return {QStringLiteral("CODICE"),
            QStringLiteral("RAGSOC"),
            QStringLiteral("PI"),
            QStringLiteral("CF"),
            QStringLiteral("INDIRIZZO"),
            QStringLiteral("CAP"),
            QStringLiteral("CITTA"),
            QStringLiteral("PROVINCIA"),
            QStringLiteral("TELEFONO"),
            QStringLiteral("TELAB"),
            QStringLiteral("TELFAX"),
            QStringLiteral("NOTE"),
            QStringLiteral("COGNOME"),
            QStringLiteral("NOME"),
            QStringLiteral("DATANASCITA"),
            QStringLiteral("LUOGONASCITA"),
            QStringLiteral("SIGLANAZIONE"),
            QStringLiteral("PEC"),
            QStringLiteral("CODICEDESTINATARIO")};
}

// The keys are the accounting names and the values come from the main archive's, so this is where
// the two vocabularies meet: TELAB becomes TELEFONO2, SIGLANAZIONE becomes CODICEPAESE. It builds
// the full set of columns; ColonneCopiaCliente then decides which of them a copy writes.
QVariantMap ClienteContabile(const QVariantMap& c)
{
    const QString ragsoc = c.value(QStringLiteral("RAGSOC")).toString();
    // Kept as a variant so that a NULL, or a value that does not convert to a valid date, is
    // passed on as NULL; a date with a time loses the time.
    const QVariant nascita = c.value(QStringLiteral("DATANASCITA"));
    // The code skips Testo and stays a string even when empty, because it is the key the row is
    // matched on.
    return {{QStringLiteral("CODICE"), c.value(QStringLiteral("CODICE")).toString()},
            {QStringLiteral("RAGSOC"), Testo(c, "RAGSOC")},
            {QStringLiteral("DESCRIZIONESINTETICA"),
             ragsoc.isEmpty() ? QVariant() : QVariant(ragsoc.left(20))},
            {QStringLiteral("PI"), Testo(c, "PI")},
            {QStringLiteral("CF"), Testo(c, "CF")},
            {QStringLiteral("INDIRIZZO"), Testo(c, "INDIRIZZO")},
            {QStringLiteral("CAP"), Testo(c, "CAP")},
            {QStringLiteral("CITTA"), Testo(c, "CITTA")},
            {QStringLiteral("PROVINCIA"), Testo(c, "PROVINCIA", 2)},
            {QStringLiteral("TELEFONO1"), Testo(c, "TELEFONO", 20)},
            {QStringLiteral("TELEFONO2"), Testo(c, "TELAB")},
            {QStringLiteral("FAX"), Testo(c, "TELFAX")},
            {QStringLiteral("NOTE"), Testo(c, "NOTE")},
            {QStringLiteral("PFCOGNOME"), Testo(c, "COGNOME")},
            {QStringLiteral("PFNOME"), Testo(c, "NOME")},
            {QStringLiteral("PFDATANASCITA"), nascita.isNull() || !nascita.toDate().isValid()
                                                  ? QVariant()
                                                  : QVariant(nascita.toDate())},
            {QStringLiteral("PFLUOGONASCITA"), Testo(c, "LUOGONASCITA")},
            {QStringLiteral("CODICEPAESE"), Testo(c, "SIGLANAZIONE")},
            {QStringLiteral("PEC_PERFATTURAELETTRONICA"), Testo(c, "PEC")},
            {QStringLiteral("SDI_PERFATTURAELETTRONICA"), Testo(c, "CODICEDESTINATARIO")}};
}

// Each name here must also be a key of ClienteContabile: a name it lacks would look up as an
// invalid value and be written as NULL over what the accounting row holds.
QStringList ColonneCopiaCliente(TCopiaCliente copia)
{
    if (copia == TCopiaCliente::Anagrafica)
        return {QStringLiteral("CODICE"),
                QStringLiteral("RAGSOC"),
                QStringLiteral("PI"),
                QStringLiteral("CF"),
                QStringLiteral("INDIRIZZO"),
                QStringLiteral("CAP"),
                QStringLiteral("CITTA"),
                QStringLiteral("PROVINCIA"),
                QStringLiteral("TELEFONO1"),
                QStringLiteral("TELEFONO2"),
                QStringLiteral("FAX"),
                QStringLiteral("NOTE"),
                QStringLiteral("PFCOGNOME"),
                QStringLiteral("PFNOME"),
                QStringLiteral("PFDATANASCITA"),
                QStringLiteral("PFLUOGONASCITA"),
                QStringLiteral("CODICEPAESE")};
    // The transfer leaves out both telephones, the fax and the notes, so printing an invoice does
    // not touch them in the accounting row.
    return {QStringLiteral("CODICE"),
            QStringLiteral("RAGSOC"),
            QStringLiteral("DESCRIZIONESINTETICA"),
            QStringLiteral("INDIRIZZO"),
            QStringLiteral("CAP"),
            QStringLiteral("CITTA"),
            QStringLiteral("PROVINCIA"),
            QStringLiteral("PI"),
            QStringLiteral("CF"),
            QStringLiteral("PFCOGNOME"),
            QStringLiteral("PFNOME"),
            QStringLiteral("PFDATANASCITA"),
            QStringLiteral("PFLUOGONASCITA"),
            QStringLiteral("CODICEPAESE"),
            QStringLiteral("PEC_PERFATTURAELETTRONICA"),
            QStringLiteral("SDI_PERFATTURAELETTRONICA")};
}

void ScriviClienteContabile(TTabXForm& ctx, db::Transaction& scrittura, const QVariantMap& cliente,
                            TCopiaCliente copia)
{
    // For these three a NULL means "leave alone". For the other columns a NULL is written and
    // clears the accounting value, so a telephone emptied in the client register is emptied there
    // too.
    static const QStringList kAncheDellaContabilita{QStringLiteral("DESCRIZIONESINTETICA"),
                                                    QStringLiteral("PEC_PERFATTURAELETTRONICA"),
                                                    QStringLiteral("SDI_PERFATTURAELETTRONICA")};
    const QVariantMap tutti = ClienteContabile(cliente);
    QVariantMap valori;
    QStringList colonne;
    QStringList segnaposti;
    // Columns, placeholders and values grow together, so the statement names exactly the
    // parameters it is given. A transfer with no PEC and no SDI code, for example, writes 14 of
    // its 16 columns.
    for (const QString& colonna : ColonneCopiaCliente(copia)) {
        const QVariant v = tutti.value(colonna);
        // Left out of the statement, the column keeps its value (NULL on a new row).
        if (kAncheDellaContabilita.contains(colonna) && v.isNull())
            continue;
        valori.insert(colonna, v);
        colonne << colonna;
        segnaposti << QLatin1Char(':') + colonna;
    }
    // MATCHING finds the row by CODICE, which is why each copy's list must contain it. Firebird
    // then updates only the named columns, or inserts a new row when the code is not there.
    const core::Istruzione scrivi{
        {QStringLiteral("UPDATE OR INSERT INTO CLIENTI ("),
         QStringLiteral("  ") + colonne.join(QLatin1Char(',')) + QLatin1Char(')'),
         QStringLiteral("VALUES ("),
         QStringLiteral("  ") + segnaposti.join(QLatin1Char(',')) + QLatin1Char(')'),
         QStringLiteral("MATCHING (CODICE)")},
        valori};
    // Nothing is committed here. The transfer relies on this write to hold the customer row until
    // its own transaction ends.
    scrivi.esegui(ctx.IBDatabase5, scrittura);
}

void ScriviClienteContabileLocale(const QString& cartellaContabile, const QVariantMap& c)
{
    // The accounting program keeps apostrophes in its own texts.
    const auto apostrofi = [&c](const char* colonna) -> QVariant {
        const QString v = c.value(QLatin1String(colonna)).toString();
        if (v.isEmpty())
            return {};
        // Replaced on a copy, since `v` is const: "D´Angelo" goes out as "D'Angelo".
        return QString(v).replace(kAccentoAcuto, QLatin1Char('\''));
    };
    const auto com_e = [&c](const char* colonna) -> QVariant { return Testo(c, colonna); };
    const QString codice = c.value(QStringLiteral("CODICE")).toString();
    // Codes, tax numbers, postcode and province go through unchanged; the free texts and the
    // telephones get their apostrophes back.
    const std::pair<const char*, QVariant> campi[] = {{"RagSoc", apostrofi("RAGSOC")},
                                                      {"Pi", com_e("PI")},
                                                      {"Cf", com_e("CF")},
                                                      {"Indirizzo", apostrofi("INDIRIZZO")},
                                                      {"Cap", com_e("CAP")},
                                                      {"Citta", apostrofi("CITTA")},
                                                      {"Provincia", com_e("PROVINCIA")},
                                                      {"Telefono1", apostrofi("TELEFONO")},
                                                      {"Telefono2", apostrofi("TELAB")},
                                                      {"Fax", apostrofi("TELFAX")},
                                                      {"Note", apostrofi("NOTE")}};

    localtables::Table tabella(
        os::joinPath(os::nativePath(cartellaContabile), QStringLiteral("CLIENTI")),
        QStringLiteral("CLIENTI.DB"));
    tabella.open();
    const int k = tabella.fieldIndex(QStringLiteral("Codice"));
    // Without the key field no row could be recognised, so the call stops before changing
    // anything.
    if (k < 0)
        throw localtables::Error(localtables::Error::Kind::Damaged,
                                 QStringLiteral("La tabella CLIENTI.DB non ha il campo Codice"));
    // A linear scan comparing codes as text, which ends at the first match; -1 after the loop
    // means the client is new.
    int trovato = -1;
    for (int i = 0; i < tabella.recordCount() && trovato < 0; ++i)
        if (tabella.record(i).value(k).toString() == codice)
            trovato = i;
    // An existing row is taken whole and then overlaid, so fields that are not copied keep their
    // values. A new row starts with one empty slot for each field of the table.
    localtables::Record r =
        trovato >= 0 ? tabella.record(trovato) : localtables::Record(tabella.fields().size());
    r[k] = codice;
    for (const auto& [nome, valore] : campi) {
        const int i = tabella.fieldIndex(QLatin1String(nome));
        // A field this table does not have is skipped, so a table with fewer columns still accepts
        // the rest. An empty value is assigned like any other and clears the field.
        if (i >= 0)
            r[i] = valore;
    }
    if (trovato >= 0)
        tabella.update(trovato, r);
    else
        tabella.append(r);
    tabella.close();
}

} // namespace documents
