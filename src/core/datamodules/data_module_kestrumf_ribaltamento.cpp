// Patients copied ("ribaltati") between the company's main archive and the archive of the
// alternative company. Both archives keep their clients in CLIENTI with the same columns; a
// patient arrives in the target under the target's next free code, and nothing else of him
// (plans, documents, recalls) goes along.

#include "core/context/transazione_condivisa.h"
#include "core/datamodules/data_module_kestrumf.h"
#include "core/errori/guardia.h"

#include "core/archivio/errore_sql.h"
#include "core/text/stringhe.h"
#include "platform/ui/prompts.h"

#include <iterator>

namespace core {

namespace {

// How a source value is written into the target.
enum class Regola {
    Testo,         // apostrophes stored as the acute accent, as the client windows store them
    ComeLetto,     // as read
    Data,          // a date
    DatiIncompleti // "1" or "0", never NULL
};

// One entry of the copy list: ribalta puts nome into both the SELECT and the INSERT, and regola
// picks the switch case that converts the value in between.
struct Colonna
{
    const char* nome;
    Regola regola;
};

// In the order the clients' copy has always written them; the alternative company's archive
// takes the first kColonneAlt of them.
const Colonna kColonne[] = {
    {"RAGSOC", Regola::Testo},
    {"PI", Regola::Testo},
    {"CF", Regola::Testo},
    {"INDIRIZZO", Regola::Testo},
    {"CAP", Regola::Testo},
    {"CITTA", Regola::Testo},
    {"PROVINCIA", Regola::Testo},
    {"TELEFONO", Regola::Testo},
    {"PAGAMENTO", Regola::Testo},
    {"BANCA", Regola::Testo},
    {"TELAB", Regola::Testo},
    {"TELUFF", Regola::Testo},
    {"TELCEL", Regola::Testo},
    {"TELFAX", Regola::Testo},
    {"CELLRICHIAMIEAVVISI", Regola::Testo},
    {"NOTE", Regola::Testo},
    {"INVIATODA", Regola::Testo},
    {"MEDICOCURANTE", Regola::Testo},
    {"DATANASCITA", Regola::Data},
    {"LUOGONASCITA", Regola::Testo},
    {"DATIINCOMPLETI", Regola::DatiIncompleti},
    {"STATUS", Regola::Testo},
    {"DATARICHIAMO", Regola::Data},
    {"MOTIVORICHIAMO", Regola::Testo},
    {"AZIONERICHIAMO", Regola::Testo},
    {"CLASSIFICAZIONE1", Regola::Testo},
    {"CLASSIFICAZIONE2", Regola::Testo},
    {"NUMEROLIBRETTOSANITARIO", Regola::Testo},
    {"NUMEROASL", Regola::ComeLetto},
    {"CODICEREGIONALEMEDICO", Regola::Testo},
    {"ESENZIONE", Regola::Testo},
    {"SESSO", Regola::ComeLetto},
    {"EMAIL", Regola::Testo},
    {"CONSENSO1RICHIAMI", Regola::ComeLetto},
    {"CONSENSO2AVVISOVISITE", Regola::ComeLetto},
    {"CONSENSO3VARIE", Regola::ComeLetto},
    {"COGNOME", Regola::Testo},
    {"NOME", Regola::Testo},
    {"SIGLANAZIONE", Regola::ComeLetto},
    {"PROVINCIADINASCITA", Regola::ComeLetto},
    {"PEC", Regola::ComeLetto},
    {"CODICEDESTINATARIO", Regola::ComeLetto},
};
// The full list has 42 entries; the six from COGNOME to CODICEDESTINATARIO are copied only towards
// the main archive.
constexpr int kColonneTutte = int(std::size(kColonne));
// This is a position in kColonne, not a property of the columns: a column added before
// CONSENSO3VARIE pushes that one out of the shorter copy unless the number grows with it.
constexpr int kColonneAlt = 36; // up to CONSENSO3VARIE

// How many times a copy takes the next code when the one it was given has just been taken.
constexpr int kTentativiCodice = 50;

// The words that name the two archives in the messages to the operator; they have no part in
// choosing an archive.
struct Titoli
{
    QString correnti;
    QString alternativi;
};

Titoli leggiTitoli(TTabXForm& ctx)
{
    Titoli t;
    // One try covers both reads: if the second fails, the first title stays as read. The tests
    // below then fill each empty title on its own, so a failed or blank setting still gives a
    // complete message.
    try {
        t.correnti = ctx.ValoreTabX(QStringLiteral("TitoloCliCorr"));
        t.alternativi = ctx.ValoreTabX(QStringLiteral("TitoloCliAlt"));
    } catch (const db::Error&) {
    }
    if (t.correnti.isEmpty())
        t.correnti = QStringLiteral("correnti");
    if (t.alternativi.isEmpty())
        t.alternativi = QStringLiteral("alternativi");
    return t;
}

// The two directions: from the alternative archive into the main one, and back.
struct Verso
{
    // References into the context: a Verso owns neither archive nor transaction and must not
    // outlive the TTabXForm it was built from.
    db::Database& origine;
    db::Database& destinazione;
    // Must be the transaction that belongs to destinazione. Only the INSERT uses it; the reads of
    // verifica and ribalta open read-only transactions of their own.
    db::Transaction& transazioneDestinazione;
    QString titoloOrigine;
    QString titoloDestinazione;
    // How many entries of kColonne, counted from the first, are read and written in this
    // direction.
    int colonne;
};

// The fields are filled by position. The two archives have the same type, so swapping them would
// still compile and would turn the copy round.
Verso daDittaAlt(TTabXForm& ctx, const Titoli& t)
{
    return {ctx.IBDatabase2, ctx.IBDatabase1, ctx.IBTransaction1,
            t.alternativi,   t.correnti,      kColonneTutte};
}

// The shorter column count goes with the alternative archive as target, and IBTransaction2 with
// IBDatabase2.
Verso suDittaAlt(TTabXForm& ctx, const Titoli& t)
{
    return {ctx.IBDatabase1, ctx.IBDatabase2, ctx.IBTransaction2,
            t.correnti,      t.alternativi,   kColonneAlt};
}

// Both directions need IBDatabase2, as source or as target, so every public method here passes
// through this test before reading or writing a patient. It does not try to connect: it only warns
// and answers false.
bool alternativoCollegato(TTabXForm& ctx)
{
    if (ctx.IBDatabase2.connected())
        return true;
    ui::prompts().warning(QStringLiteral(
        "Attenzione: l'archivio della ditta alternativa non è collegato: ribaltamento non "
        "possibile"));
    return false;
}

QString messaggioErrore(const Verso& v)
{
    return QStringLiteral("Errore interno durante il riversamento del cliente dagli archivi ") +
           v.titoloOrigine + QStringLiteral(" agli archivi ") + v.titoloDestinazione;
}

// The code that follows `codice`, as wide as it; empty when it is no whole number.
QString codiceDopo(const QString& codice)
{
    // Text such as "A12", or an empty code, leaves ok false and gives an empty answer, which ends
    // the retries in ribalta.
    bool ok = false;
    const qlonglong n = codice.toLongLong(&ok);
    if (!ok || n < 0)
        return {};
    // "0000099" becomes 100 and is filled up to "0000100"; "9999999" becomes "10000000", one digit
    // wider, because the width is the larger of the old and the new.
    const QString s = QString::number(n + 1);
    return s.rightJustified(std::max<int>(codice.size(), s.size()), QLatin1Char('0'));
}

// Reads the patient from the source, looks for a likely double in the target, then asks the
// operator. The answer is true only on a yes; nothing is written, and the copy itself is a
// separate call.
bool verifica(const Verso& v, const QString& codice)
{
    // The source patient as its archive holds it now.
    QString ragSoc, citta;
    QDate nascita;
    try {
        db::Transaction t(v.origine, db::TransactionOptions::readOnly());
        db::Query q(v.origine, t);
        q.setSql(QStringList{QStringLiteral("SELECT RAGSOC,DATANASCITA,CITTA"),
                             QStringLiteral("FROM CLIENTI"),
                             QStringLiteral("WHERE CODICE=:CODICE")});
        q.setString(QStringLiteral("CODICE"), codice);
        q.open();
        // A code not found leaves name, date and city empty: the search for a double is skipped
        // and the plain confirmation is asked. The missing patient is reported later by ribalta.
        if (!q.eof()) {
            ragSoc = q.field(QStringLiteral("RAGSOC")).asString();
            nascita = q.field(QStringLiteral("DATANASCITA")).asDate();
            citta = q.field(QStringLiteral("CITTA")).asString();
        }
    } catch (const db::Error& e) {
        ui::prompts().error(
            QStringLiteral("Errore durante la lettura del paziente negli archivi ") +
            v.titoloOrigine + QStringLiteral("\r\n") + core::TestoErroreArchivio(e));
        return false;
    }
    // A name alone would match too many people, so the search needs a birth date or a city beside
    // it.
    if (!ragSoc.isEmpty() && (nascita.isValid() || !citta.isEmpty())) {
        bool doppio = false;
        try {
            db::Transaction t(v.destinazione, db::TransactionOptions::readOnly());
            db::Query q(v.destinazione, t);
            // The birth date decides when there is one, and the city is then ignored; the city
            // serves only for a patient without a valid date. The parameter bound below must
            // follow the same choice as this text. One row is enough, since only its existence
            // counts.
            q.setSql(QStringList{QStringLiteral("SELECT FIRST 1 CODICE FROM CLIENTI WHERE"),
                                 QStringLiteral("(RAGSOC=:RAGSOC)AND"),
                                 nascita.isValid() ? QStringLiteral("(DATANASCITA=:DATANASCITA)")
                                                   : QStringLiteral("(CITTA=:CITTA)")});
            q.setString(QStringLiteral("RAGSOC"), ragSoc);
            if (nascita.isValid())
                q.setDate(QStringLiteral("DATANASCITA"), nascita);
            else
                q.setString(QStringLiteral("CITTA"), citta);
            q.open();
            doppio = !q.eof();
        } catch (const db::Error&) {
            // Without the search the confirmation below is asked all the same.
        }
        // This question takes the place of the ordinary confirmation, so the operator answers once
        // in either case. A double does not forbid the copy, as two patients may share name and
        // city.
        if (doppio) {
            return ui::prompts().yesNo(
                QStringLiteral("Attenzione: il paziente che si vuole ribaltare risulta già "
                               "presente negli archivi ") +
                    v.titoloDestinazione + QStringLiteral(". ") +
                    QStringLiteral("Effettuare comunque il ribaltamento?"),
                true);
        }
    }
    return ui::prompts().yesNo(
        QStringLiteral("Confermare il ribaltamento del paziente selezionato dagli archivi ") +
        v.titoloOrigine + QStringLiteral(" agli archivi ") + v.titoloDestinazione +
        QStringLiteral("?"));
}

// Works in two stages: the source row is read and converted into valori, then inserted in the
// target under nuovoCodice. The caller must have put a proposed code there; on success it holds
// the code really used, which may be a later one.
bool ribalta(TTabXForm& ctx, const Verso& v, const QString& codice, QString& nuovoCodice)
{
    // The source row, as its archive holds it now.
    QVariantMap valori;
    // Built once after the read and reused unchanged by each attempt and by the error record; only
    // the bound CODICE differs.
    QStringList sql;
    try {
        db::Transaction t(v.origine, db::TransactionOptions::readOnly());
        db::Query q(v.origine, t);
        QStringList nomi;
        for (int i = 0; i < v.colonne; ++i)
            nomi << QString::fromLatin1(kColonne[i].nome);
        q.setSql(QStringList{QStringLiteral("SELECT ") + nomi.join(QLatin1Char(',')),
                             QStringLiteral("FROM CLIENTI"),
                             QStringLiteral("WHERE CODICE=:CODICE")});
        q.setString(QStringLiteral("CODICE"), codice);
        q.open();
        // The patient may have been deleted between the operator's confirmation and this read. The
        // target has not been touched yet.
        if (q.eof()) {
            ui::prompts().warning(QStringLiteral("Attenzione: il paziente ") + codice +
                                  QStringLiteral(" non è più presente negli archivi ") +
                                  v.titoloOrigine +
                                  QStringLiteral(": nessun ribaltamento effettuato"));
            nuovoCodice.clear();
            return false;
        }
        for (int i = 0; i < v.colonne; ++i) {
            const QString nome = QString::fromLatin1(kColonne[i].nome);
            const db::Field f = q.field(nome);
            // Declared anew for each column, so an empty source field leaves an invalid QVariant
            // instead of the previous column's value.
            QVariant valore;
            switch (kColonne[i].regola) {
            case Regola::Testo:
                if (!f.asString().isEmpty())
                    valore = ConAccentoAcuto(f.asString());
                break;
            case Regola::ComeLetto:
                if (!f.asString().isEmpty())
                    valore = f.asString();
                break;
            case Regola::Data:
                if (!f.isNull())
                    valore = f.asDate();
                break;
            case Regola::DatiIncompleti:
                // Anything but exactly "1", an empty field included, becomes "0".
                valore =
                    f.asString() == QLatin1String("1") ? QStringLiteral("1") : QStringLiteral("0");
                break;
            }
            // Stored even when no value was set: the INSERT names every copied column, so each
            // placeholder needs its entry in the map.
            valori[nome] = valore;
        }
        // The placeholders carry the column names, which are also the keys of valori. With RAGSOC
        // and PI the text would be INSERT INTO CLIENTI (CODICE,RAGSOC,PI)
        // VALUES(:CODICE,:RAGSOC,:PI).
        QStringList segnaposto;
        for (const QString& n : nomi)
            segnaposto << QLatin1Char(':') + n;
        sql = QStringList{QStringLiteral("INSERT INTO CLIENTI (CODICE,") +
                              nomi.join(QLatin1Char(',')) + QLatin1Char(')'),
                          QStringLiteral("VALUES(:CODICE,") + segnaposto.join(QLatin1Char(',')) +
                              QLatin1Char(')')};
    } catch (const db::Error& e) {
        ui::prompts().error(messaggioErrore(v) + QStringLiteral("\r\n") +
                            core::TestoErroreArchivio(e));
        nuovoCodice.clear();
        return false;
    }

    // The new code is a proposal: another operator may store it first. A code found taken is
    // never written over; the copy takes the next one.
    for (int tentativo = 0; tentativo < kTentativiCodice; ++tentativo) {
        valori[QStringLiteral("CODICE")] = nuovoCodice;
        try {
            db::Query q(v.destinazione, v.transazioneDestinazione);
            q.setSql(sql);
            // The map runs in alphabetical order, not in that of kColonne; this does no harm
            // because values are bound by name.
            for (auto it = valori.cbegin(); it != valori.cend(); ++it)
                q.setValue(it.key(), it.value());
            UnitaDiLavoro(v.destinazione, v.transazioneDestinazione, [&] { q.execute(); });
            return true;
        } catch (const db::Error& e) {
            // Only a duplicate key or a lock conflict leads to another attempt, since both can
            // mean that someone else is storing the same code. For other errors a new code would
            // not help, so they are recorded and end the copy.
            if (!TDataModuleKestrumF::ChiaveDuplicata(e) && !e.isLockConflict()) {
                SalvaErroreSql(ctx.GetNumUser(), sql, valori);
                ui::prompts().error(messaggioErrore(v) + QStringLiteral("\r\n") +
                                    core::TestoErroreArchivio(e));
                return false;
            }
        }
        // Counts on from the code just refused without reading the table's highest code again:
        // after "0000124" comes "0000125".
        nuovoCodice = codiceDopo(nuovoCodice);
        if (nuovoCodice.isEmpty())
            break;
    }
    // The loop ran out or the code could not be raised. valori still holds the last code tried:
    // starting from "0000124", fifty refusals end at "0000173".
    SalvaErroreSql(ctx.GetNumUser(), sql, valori);
    ui::prompts().error(messaggioErrore(v) +
                        QStringLiteral("\r\nNessun codice libero trovato per il nuovo cliente"));
    nuovoCodice.clear();
    return false;
}

// The target's next code; false (reported) when there is none.
template <typename F> bool codiceProposto(F proponi, QString& codice)
{
    // proponi writes into the same variable that codice refers to, which is why its result can be
    // tested below. An empty code without an exception adds no message here; CodiceSeguenteIn has
    // already shown one for a highest code that is not a number.
    try {
        proponi();
    } catch (const db::Error& e) {
        ui::prompts().error(QStringLiteral("Problemi nell'autoincremento codice\r\n") +
                            core::TestoErroreArchivio(e));
        codice.clear();
    }
    return !codice.isEmpty();
}

using Direzione = Verso (*)(TTabXForm&, const Titoli&);

// Copies the patient `codice` in the direction `direzione`, under the target's next code, which
// `proponi` writes into `nuovoCodice`.
template <typename F>
bool ribaltaPaziente(TTabXForm* ctx, Direzione direzione, F proponi, const QString& codice,
                     QString& nuovoCodice)
{
    // Emptied first, so that an early return does not leave the caller with an old code. The
    // patient's code and nuovoCodice must be different variables: both are references, and
    // clearing one would clear the other.
    nuovoCodice.clear();
    if (!ctx || !alternativoCollegato(*ctx))
        return false;
    const Titoli titoli = leggiTitoli(*ctx);
    // Asked only once the archive is known to be connected, because the proposal may have to read
    // its CLIENTI table.
    if (!codiceProposto(proponi, nuovoCodice))
        return false;
    return ribalta(*ctx, direzione(*ctx, titoli), codice, nuovoCodice);
}

} // namespace

// Only checks and asks; the copy does not repeat the question, so a caller who wants the
// operator's consent calls this first.
bool TDataModuleKestrumF::VerificaRibaltabilitaPazienteDaDittaAlt(const QString& codice)
{
    TTabXForm* ctx = Contesto();
    if (!ctx || !alternativoCollegato(*ctx))
        return false;
    return verifica(daDittaAlt(*ctx, leggiTitoli(*ctx)), codice);
}

bool TDataModuleKestrumF::VerificaRibaltabilitaPazienteSuDittaAlt(const QString& codice)
{
    TTabXForm* ctx = Contesto();
    if (!ctx || !alternativoCollegato(*ctx))
        return false;
    return verifica(suDittaAlt(*ctx, leggiTitoli(*ctx)), codice);
}

// The new code comes from the main archive, the target here. The lambda captures nuovoCodice by
// reference, so the proposal lands in the variable that ribaltaPaziente tests and passes on.
bool TDataModuleKestrumF::RibaltamentoPazienteDaDittaAlt(const QString& codice,
                                                         QString& nuovoCodice)
{
    return ribaltaPaziente(
        Contesto(), daDittaAlt, [&] { NuovoCodiceCliente(nuovoCodice); }, codice, nuovoCodice);
}

// The code must come from the alternative archive's own CLIENTI table: the two archives number
// their clients separately.
bool TDataModuleKestrumF::RibaltamentoPazienteSuDittaAlt(const QString& codice,
                                                         QString& nuovoCodice)
{
    return ribaltaPaziente(
        Contesto(), suDittaAlt, [&] { NuovoCodiceClienteDittaAlt(nuovoCodice); }, codice,
        nuovoCodice);
}

} // namespace core
