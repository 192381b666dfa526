// The settings stores of the context object: the TABX table of the main archive (by name, and
// by project and situation), the users' parameters per company in the user archive or in INI
// files, and the form scripts of TABSCRIPT.

#include "core/context/tabx_form.h"
#include "core/context/transazione_condivisa.h"
#include "core/errori/guardia.h"

#include "core/text/date_utente.h"
#include "core/text/stringhe.h"

#include "platform/ini/ini_file.h"
#include "platform/ui/prompts.h"

#include <QDate>
#include <QDir>
#include <QFileInfo>

namespace core {

namespace {

// Numbers arrive as typed (decimal comma); the server reads the text with a point into the
// column, as it read the literal.
QVariant numeroONull(const QString& s)
{
    // An empty text becomes an invalid QVariant, which stands for NULL in the column; otherwise
    // "12,50" is passed on as "12.50".
    if (s.isEmpty())
        return {};
    return QString(s).replace(QLatin1Char(','), QLatin1Char('.'));
}

// Dates arrive as text in the library's format, day/month/year.
QVariant dataONull(const QString& s)
{
    if (s.isEmpty())
        return {};
    // An unreadable date raises the same error type as a failed statement, so the callers that
    // catch db::Error handle both in one place, and it does so before the statement is executed.
    const DataLetta d = LeggiData(s);
    if (!d.ok())
        throw db::Error(QStringLiteral("Data non valida: ") + s);
    return d.data;
}

QString dataComeTesto(const db::Field& f)
{
    // A null date becomes an empty text, which AggiornaParametriTabX counts as a column without a
    // value.
    return f.isNull() ? QString() : TestoData(f.asDate());
}

} // namespace

// ---------------------------------------------------------------------------------------------
// TABX by name

QString TTabXForm::LeggiTabX(bool memo, const QString& nome, bool perUtente)
{
    // One prepared query is kept for each combination of column and user flag, in slots 0 to 3: a
    // memo read for the user takes 2 + 1 = 3. The reference lets the first call fill the slot
    // itself; later calls only bind the values and reopen it.
    auto& q = letturaTabX_[(memo ? 2 : 0) + (perUtente ? 1 : 0)];
    if (!q) {
        q = std::make_unique<db::Query>(IBDatabase1, IBTransaction1);
        QStringList sql{memo ? QStringLiteral("SELECT MEMO FROM TABX")
                             : QStringLiteral("SELECT TESTO FROM TABX"),
                        QStringLiteral("WHERE (NOME=:NOME)")};
        if (perUtente)
            sql << QStringLiteral("AND(UTENTE=:UTENTE)");
        q->setSql(sql);
    }
    q->setString(QStringLiteral("NOME"), nome);
    // The parameter exists only in the two statements built with the user condition. Without the
    // flag UTENTE is not looked at, so the name alone selects the row.
    if (perUtente)
        q->setInt(QStringLiteral("UTENTE"), NumeroUtente);
    q->open();
    // A name without a row reads as empty text. The value is taken out before the close, which
    // leaves the kept query ready for the next call.
    const QString valore = q->eof() ? QString() : q->field(0).asString();
    q->close();
    return valore;
}

QString TTabXForm::ValoreTabX(const QString& nome, bool perUtente)
{
    return LeggiTabX(false, nome, perUtente);
}

QString TTabXForm::ValoreMTabX(const QString& nome, bool perUtente)
{
    return LeggiTabX(true, nome, perUtente);
}

bool TTabXForm::ScriviTabX(bool memo, const QString& nome, const QString& valore, bool perUtente)
{
    // A column name cannot be a bound parameter, so it is put into the SQL text; it can only be
    // one of these two constants, while the value itself is bound.
    const QString colonna = memo ? QStringLiteral("MEMO") : QStringLiteral("TESTO");
    const QString convertito = ConAccentoAcuto(valore);
    try {
        db::Query q(IBDatabase1, IBTransaction1);
        QStringList dove{QStringLiteral("WHERE (NOME=:NOME)")};
        if (perUtente)
            dove << QStringLiteral("AND(UTENTE=:UTENTE)");
        q.setSql(QStringList{QStringLiteral("SELECT CODICE FROM TABX")} + dove);
        q.setString(QStringLiteral("NOME"), nome);
        if (perUtente)
            q.setInt(QStringLiteral("UTENTE"), NumeroUtente);
        q.open();
        // The existence of a row decides between INSERT and UPDATE, and the same query object is
        // closed and reused for whichever follows.
        const bool esiste = !q.eof();
        q.close();

        if (!esiste) {
            q.setSql(QStringList{
                QStringLiteral("INSERT INTO TABX (CODICE,NOME,%1,UTENTE) VALUES(").arg(colonna),
                QStringLiteral("GEN_ID(CODICETABXCOUNTER,1),"), QStringLiteral(":NOME,"),
                QStringLiteral(":VALORE,"), QStringLiteral(":UTENTE)")});
            q.setValue(QStringLiteral("VALORE"), TestoONull(convertito));
            // A row written without the user flag has a NULL user. That is what marks the general
            // value that ValoreTabXUserCheckGen falls back to.
            q.setValue(QStringLiteral("UTENTE"), perUtente ? QVariant(NumeroUtente) : QVariant());
        } else {
            // Without the user flag every row of the name is rewritten, users' rows included;
            // an empty value is stored as empty text here.
            q.setSql(QStringList{QStringLiteral("UPDATE TABX SET %1=:VALORE").arg(colonna)} +
                     dove);
            q.setString(QStringLiteral("VALORE"), convertito);
            if (perUtente)
                q.setInt(QStringLiteral("UTENTE"), NumeroUtente);
        }
        // NOME occurs in both statements and is bound once after the branch, because setting the
        // new SQL came after the first binding.
        q.setString(QStringLiteral("NOME"), nome);
        return UnitaDiLavoro(*this, [&] { q.execute(); });
    } catch (const db::Error&) {
        return false;
    }
}

bool TTabXForm::SettaValoreTabX(const QString& nome, const QString& valore, bool perUtente)
{
    return ScriviTabX(false, nome, valore, perUtente);
}

bool TTabXForm::SettaValoreMTabX(const QString& nome, const QString& valore, bool perUtente)
{
    return ScriviTabX(true, nome, valore, perUtente);
}

QString TTabXForm::ValoreTabXUserCheckGen(const QString& nome)
{
    // Looks for the user's own row first, then for the general one, and copies the general value
    // into a new row of the user. From then on the first query answers, so a later change to the
    // general value no longer reaches this user.
    db::Query q(IBDatabase1, IBTransaction1);
    q.setSql(QStringList{QStringLiteral("SELECT TESTO FROM TABX"),
                         QStringLiteral("WHERE NOME=:NOME AND UTENTE=:UTENTE")});
    q.setString(QStringLiteral("NOME"), nome);
    q.setInt(QStringLiteral("UTENTE"), NumeroUtente);
    q.open();
    // The row's presence is what counts, not its content: an empty text in the user's row is
    // returned and the general value is not consulted.
    if (!q.eof())
        return q.field(0).asString();

    // The general row needs IS NULL, since in SQL a comparison with = is not true for NULL and a
    // bound user could not select it.
    q.setSql(QStringList{QStringLiteral("SELECT TESTO FROM TABX"),
                         QStringLiteral("WHERE NOME=:NOME AND UTENTE IS NULL")});
    q.setString(QStringLiteral("NOME"), nome);
    q.open();
    const QString valore = q.eof() ? QString() : q.field(0).asString();
    q.close();

    // The user's own row starts from the general value; a failure leaves the user reading
    // the general one next time too.
    try {
        // The copy is made even when no general row was found, so the name then has a row for this
        // user too.
        q.setSql(QStringList{QStringLiteral("INSERT INTO TABX (CODICE,NOME,TESTO,UTENTE)"),
                             QStringLiteral("VALUES(GEN_ID(CODICETABXCOUNTER,1),"),
                             QStringLiteral(":NOME,:TESTO,:UTENTE)")});
        q.setString(QStringLiteral("NOME"), nome);
        q.setValue(QStringLiteral("TESTO"), TestoDaMemorizzare(valore));
        q.setInt(QStringLiteral("UTENTE"), NumeroUtente);
        UnitaDiLavoro(*this, [&] { q.execute(); });
    } catch (const db::Error&) {
    }
    return valore;
}

// ---------------------------------------------------------------------------------------------
// TABX by project, situation and name

namespace {

// The user is part of the key, so each user has a row of their own for the same project, situation
// and name. The pieces are appended after a WHERE, and any statement using them needs all four
// parameters bound, which legaChiave does.
const QStringList kChiaveTabX{QStringLiteral("(CODPROGETTO=:CODPROGETTO)AND"),
                              QStringLiteral("(CODSITUAZIONE=:CODSITUAZIONE)AND"),
                              QStringLiteral("(NOME=:NOME)AND"),
                              QStringLiteral("(UTENTE=:UTENTE)")};

void legaChiave(db::Query& q, const QString& progetto, const QString& situazione,
                const QString& nome, int utente)
{
    q.setString(QStringLiteral("CODPROGETTO"), progetto);
    q.setString(QStringLiteral("CODSITUAZIONE"), situazione);
    q.setString(QStringLiteral("NOME"), nome);
    q.setInt(QStringLiteral("UTENTE"), utente);
}

// A parameter's row, its key and its four values, as the statements below bind them.
struct ParametroTabX
{
    // The members refer to the caller's strings and copy nothing, so the object must not outlive
    // them; the methods below build it from their own arguments and use it within the same call.
    const QString& progetto;
    const QString& situazione;
    const QString& nome;
    int utente;
    const QString& numero;
    const QString& testo;
    const QString& data;
    const QString& memo;
};

void legaParametro(db::Query& q, const ParametroTabX& p)
{
    // The UPDATE and the INSERT use the same parameter names, so this one binding serves both. A
    // date that cannot be read throws here, before either statement runs.
    legaChiave(q, p.progetto, p.situazione, p.nome, p.utente);
    q.setValue(QStringLiteral("NUMERO"), numeroONull(p.numero));
    q.setValue(QStringLiteral("TESTO"), TestoDaMemorizzare(p.testo));
    q.setValue(QStringLiteral("DATA"), dataONull(p.data));
    q.setValue(QStringLiteral("MEMO"), TestoDaMemorizzare(p.memo));
}

// The parameter's four values written on its row; the caller reads the rows it changed.
void aggiornaParametro(db::Query& q, const ParametroTabX& p)
{
    // All four values are written together, so an empty one replaces what the row held instead of
    // leaving it: to change only the text, the caller must pass the current number, date and memo
    // as well.
    q.setSql(QStringList{QStringLiteral("UPDATE TABX SET"), QStringLiteral("NUMERO=:NUMERO,"),
                         QStringLiteral("TESTO=:TESTO,"), QStringLiteral("DATA=:DATA,"),
                         QStringLiteral("MEMO=:MEMO"), QStringLiteral("WHERE ")} +
             kChiaveTabX);
    legaParametro(q, p);
    q.execute();
}

// The parameter's new row; `livelli` writes its two levels too (empty ones as NULL).
void inserisciParametro(db::Query& q, const ParametroTabX& p, const QString* livello1 = nullptr,
                        const QString* livello2 = nullptr)
{
    // The levels are written only when both pointers are given; with one missing, the statement
    // does not name the two columns at all. The same flag must govern the column list, the value
    // list and the binding, or the three no longer match.
    const bool livelli = livello1 && livello2;
    // CODICE comes from the generator and TIPO is fixed to TBX, the type by which
    // AggiornaParametriTabX later selects the rows to load.
    q.setSql(QStringList{
        QStringLiteral("INSERT INTO TABX (CODICE,CODPROGETTO,CODSITUAZIONE,TIPO,NOME,"),
        livelli ? QStringLiteral("NUMERO,TESTO,DATA,MEMO,LIVELLO1,LIVELLO2,UTENTE) VALUES(")
                : QStringLiteral("NUMERO,TESTO,DATA,MEMO,UTENTE) VALUES("),
        QStringLiteral("GEN_ID(CODICETABXCOUNTER,1),"), QStringLiteral(":CODPROGETTO,"),
        QStringLiteral(":CODSITUAZIONE,"), QStringLiteral("'TBX',"), QStringLiteral(":NOME,"),
        QStringLiteral(":NUMERO,"), QStringLiteral(":TESTO,"), QStringLiteral(":DATA,"),
        QStringLiteral(":MEMO,"),
        livelli ? QStringLiteral(":LIVELLO1,:LIVELLO2,:UTENTE)") : QStringLiteral(":UTENTE)")});
    legaParametro(q, p);
    if (livelli) {
        q.setValue(QStringLiteral("LIVELLO1"), TestoONull(*livello1));
        q.setValue(QStringLiteral("LIVELLO2"), TestoONull(*livello2));
    }
    q.execute();
}

} // namespace

bool TTabXForm::VerificaEsistenzaInTabX(const QString& progetto, const QString& situazione,
                                        const QString& nome)
{
    // A key with an empty part counts as not existing and no query is run. The check concerns the
    // current user's row only.
    if (progetto.isEmpty() || situazione.isEmpty() || nome.isEmpty())
        return false;
    db::Query q(IBDatabase1, IBTransaction1);
    q.setSql(QStringList{QStringLiteral("SELECT CODICE FROM TABX WHERE ")} + kChiaveTabX);
    legaChiave(q, progetto, situazione, nome, NumeroUtente);
    q.open();
    return !q.eof();
}

bool TTabXForm::AggiungiParametroInTabX(const QString& progetto, const QString& situazione,
                                        const QString& nome, const QString& numero,
                                        const QString& testo, const QString& data,
                                        const QString& memo, const QString& livello1,
                                        const QString& livello2)
{
    if (progetto.isEmpty() || situazione.isEmpty() || nome.isEmpty())
        return false;
    try {
        // A parameter already there counts as success, but its row is left as it is and the values
        // passed are not written; ScriviParametroInTabX is the method that changes them.
        if (VerificaEsistenzaInTabX(progetto, situazione, nome))
            return true;
        db::Query q(IBDatabase1, IBTransaction1);
        inserisciParametro(q,
                           {progetto, situazione, nome, NumeroUtente, numero, testo, data, memo},
                           &livello1, &livello2);
        // The commit closes the work on the shared main transaction, so anything else still
        // pending on IBTransaction1 is committed with it.
        IBTransaction1.commit();
        return true;
    } catch (const db::Error&) {
        ui::prompts().error(
            QStringLiteral("Errore interno di INSERT: impossibile aggiungere il parametro ") +
            nome);
        return false;
    }
}

bool TTabXForm::ScriviParametroInTabX(const QString& progetto, const QString& situazione,
                                      const QString& nome, const QString& numero,
                                      const QString& testo, const QString& data,
                                      const QString& memo)
{
    try {
        // A missing row gives false without a message, because this method only updates. A
        // database error gives false too, but after telling the user.
        if (!VerificaEsistenzaInTabX(progetto, situazione, nome))
            return false;
        db::Query q(IBDatabase1, IBTransaction1);
        aggiornaParametro(q,
                          {progetto, situazione, nome, NumeroUtente, numero, testo, data, memo});
        IBTransaction1.commit();
        return true;
    } catch (const db::Error&) {
        ui::prompts().error(
            QStringLiteral("Errore interno di UPDATE: impossibile settare il parametro ") + nome);
        return false;
    }
}

bool TTabXForm::ConservaParametroInTabX(db::Transaction& tr, const QString& progetto,
                                        const QString& situazione, const QString& nome,
                                        const QString& numero, const QString& testo,
                                        const QString& data, const QString& memo)
{
    // The transaction belongs to the caller: nothing is committed here and no db::Error is caught,
    // so the caller must do both. False means only that a part of the key is empty.
    if (progetto.isEmpty() || situazione.isEmpty() || nome.isEmpty())
        return false;
    // Nothing is held between the read and the write: a snapshot taken before another
    // workstation kept the row would neither see it (a second row) nor be let to change it.
    db::Query q(IBDatabase1, tr);
    const ParametroTabX p{progetto, situazione, nome, NumeroUtente, numero, testo, data, memo};
    // The UPDATE comes first and its row count tells what else is needed: 0 calls for an INSERT, 1
    // is finished, and more than 1 means duplicates to remove.
    aggiornaParametro(q, p);
    // The count is read before q is given another statement, as it refers to the last one
    // executed.
    const qint64 righe = q.rowsAffected();
    if (righe == 0) {
        inserisciParametro(q, p);
    } else if (righe > 1) {
        // All of them hold the values just written: the first one stays.
        q.setSql(QStringList{QStringLiteral("DELETE FROM TABX T WHERE ")} + kChiaveTabX +
                 QStringList{QStringLiteral("AND EXISTS(SELECT 1 FROM TABX P WHERE"),
                             QStringLiteral("P.CODPROGETTO=T.CODPROGETTO AND"),
                             QStringLiteral("P.CODSITUAZIONE=T.CODSITUAZIONE AND"),
                             QStringLiteral("P.NOME=T.NOME AND P.UTENTE=T.UTENTE AND"),
                             QStringLiteral("P.CODICE<T.CODICE)")});
        // The new statement needs the key bound again; the inner query takes no parameters because
        // it compares its rows with those of T. A row goes when another with the same key has a
        // lower CODICE: of 5, 9 and 12, the last two are deleted and 5 stays.
        legaChiave(q, progetto, situazione, nome, NumeroUtente);
        q.execute();
    }
    return true;
}

bool TTabXForm::CaricaParametroDaTabX(const QString& progetto, const QString& situazione,
                                      const QString& nome)
{
    if (!VerificaEsistenzaInTabX(progetto, situazione, nome))
        return false;
    // The parameter must also be in MemTabX already: this method refreshes an entry and does not
    // add one, as AggiornaParametriTabX does.
    if (!MemTabX.locate({QStringLiteral("Nome")}, {nome}))
        return false;
    db::Query q(IBDatabase1, IBTransaction1);
    // Only the text and the memo are refreshed; the number and the date held in memory stay as
    // they were.
    q.setSql(QStringList{QStringLiteral("SELECT TESTO, MEMO FROM TABX WHERE")} + kChiaveTabX);
    legaChiave(q, progetto, situazione, nome, NumeroUtente);
    q.open();
    if (!q.eof()) {
        SetV(nome, q.field(QStringLiteral("TESTO")).asString());
        SetM(nome, q.field(QStringLiteral("MEMO")).asString());
    }
    return true;
}

void TTabXForm::AggiornaParametriTabX()
{
    db::Query q(IBDatabase1, IBTransaction1);
    // The rows come from all projects and situations of the user, while the entries in memory are
    // matched below by type and name alone.
    q.setSql(QStringList{QStringLiteral("SELECT * FROM TABX WHERE"),
                         QStringLiteral("(UTENTE=:UTENTE)AND"), QStringLiteral("(TIPO='TBX')")});
    q.setInt(QStringLiteral("UTENTE"), NumeroUtente);
    // The table in memory must be open before the loop, which searches it and writes to it for
    // each row.
    if (!MemTabX.isOpen())
        MemTabX.open();
    for (q.open(); !q.eof(); q.next()) {
        const QString nome = q.field(QStringLiteral("NOME")).asString();
        const QString numero = q.field(QStringLiteral("NUMERO")).asString();
        const QString testo = q.field(QStringLiteral("TESTO")).asString();
        const QString data = dataComeTesto(q.field(QStringLiteral("DATA")));
        const QString memo = q.field(QStringLiteral("MEMO")).asString();
        if (MemTabX.locate({QStringLiteral("Tipo"), QStringLiteral("Nome")},
                           {QStringLiteral("TBX"), nome})) {
            // An empty column keeps the value held; a row empty throughout clears them all.
            const bool vuota =
                numero.isEmpty() && testo.isEmpty() && data.isEmpty() && memo.isEmpty();
            const std::pair<const char*, const QString*> campi[] = {
                {"Numero", &numero}, {"Testo", &testo}, {"Data", &data}, {"Memo", &memo}};
            // The values go to the entry found by locate. A row holding only the text A changes
            // Testo and leaves the other three, while a row with all four columns empty makes
            // vuota true and sets all four to empty.
            for (const auto& [campo, valore] : campi) {
                if (vuota || !valore->isEmpty())
                    MemTabX.setValue(QString::fromLatin1(campo), *valore);
            }
        } else {
            // A name not yet in memory is added with its levels and user as well, which the branch
            // above does not touch.
            Inserisci(QStringLiteral("TBX"), nome, numero, testo, data, memo,
                      q.field(QStringLiteral("LIVELLO1")).asString(),
                      q.field(QStringLiteral("LIVELLO2")).asString(),
                      q.field(QStringLiteral("UTENTE")).asString());
        }
    }
}

// ---------------------------------------------------------------------------------------------
// The users' parameters per company

QString TTabXForm::CaricaParametro(const QString& parametro)
{
    // In mode 1 the company is a section of the user's INI file and the parameter a key in it; in
    // mode 0 the two are columns of TABMARVITO. Any other mode reads as empty.
    if (Modalita == 1)
        return ini::IniFile(PercorsoIniUtente()).readString(Ditta, parametro);
    if (Modalita != 0)
        return {};
    // QueryMarvito is a member shared with other calls, so it is closed before its SQL is changed
    // and again once the value has been taken.
    QueryMarvito.close();
    QueryMarvito.setSql(QStringList{QStringLiteral("SELECT VALORE FROM TABMARVITO WHERE"),
                                    QStringLiteral("(UTENTE=:UTENTE)AND"),
                                    QStringLiteral("(INTESTAZIONE=:INTESTAZIONE)AND"),
                                    QStringLiteral("(PARAMETRO=:PARAMETRO)")});
    // TABMARVITO is queried with the user number as text, unlike TABX, where it is bound as an
    // integer.
    QueryMarvito.setString(QStringLiteral("UTENTE"), QString::number(NumeroUtente));
    QueryMarvito.setString(QStringLiteral("INTESTAZIONE"), Ditta);
    QueryMarvito.setString(QStringLiteral("PARAMETRO"), parametro);
    QueryMarvito.open();
    const QString valore = QueryMarvito.eof() ? QString() : QueryMarvito.field(0).asString();
    QueryMarvito.close();
    return valore;
}

void TTabXForm::SettaParametro(const QString& parametro, const QString& valore)
{
    // Mode 3 has no user archive and no user files: nothing to write or mirror.
    if (Modalita == 3)
        return;
    if (Modalita == 1)
        SettaFileIni(Ditta, parametro, valore);
    else
        ScriviParametroMarvito(Ditta, parametro, valore);
    ScriviMarvito(NumeroUtente);
}

void TTabXForm::ScriviParametroMarvito(const QString& ditta, const QString& parametro,
                                       const QString& valore)
{
    const QString utente = QString::number(NumeroUtente);
    const QString erroreInsert = QStringLiteral(
        "Errore interno di INSERT: impossibile aggiornare la tabella dei parametri");
    const QString erroreUpdate = QStringLiteral(
        "Errore interno di UPDATE: impossibile aggiornare la tabella dei parametri");
    // Declared outside the try so that the handler can choose the message. An error during the
    // lookup leaves it false and is therefore reported as a failed INSERT.
    bool esiste = false;
    try {
        RiavviaTransazioneUser();
        db::Query q(IBDatabaseUser, TransazioneUser);
        q.setSql(QStringList{QStringLiteral("SELECT VALORE FROM TABMARVITO WHERE"),
                             QStringLiteral("(UTENTE=:UTENTE)AND"),
                             QStringLiteral("(INTESTAZIONE=:INTESTAZIONE)AND"),
                             QStringLiteral("(PARAMETRO=:PARAMETRO)")});
        q.setString(QStringLiteral("UTENTE"), utente);
        q.setString(QStringLiteral("INTESTAZIONE"), ditta);
        q.setString(QStringLiteral("PARAMETRO"), parametro);
        q.open();
        esiste = !q.eof();
        q.close();

        if (!esiste) {
            q.setSql(QStringList{QStringLiteral("SELECT MAX(PROGRESSIVO) FROM TABMARVITO"),
                                 QStringLiteral("WHERE (UTENTE=:UTENTE)")});
            q.setString(QStringLiteral("UTENTE"), utente);
            q.open();
            // The numbering runs per user across all companies: if the highest is 7, the new row
            // gets 8. TestoMarvito sorts by this number within a company, so new parameters come
            // after the older ones.
            const qint64 progressivo = (q.eof() ? 0 : q.field(0).asInt64()) + 1;
            q.close();
            q.setSql(QStringList{
                QStringLiteral("INSERT INTO TABMARVITO (UTENTE,INTESTAZIONE,PARAMETRO,VALORE,"),
                QStringLiteral("PROGRESSIVO) VALUES("), QStringLiteral(":UTENTE,"),
                QStringLiteral(":INTESTAZIONE,"), QStringLiteral(":PARAMETRO,"),
                QStringLiteral(":VALORE,"), QStringLiteral(":PROGRESSIVO)")});
            q.setInt(QStringLiteral("PROGRESSIVO"), progressivo);
        } else {
            q.setSql(QStringList{QStringLiteral("UPDATE TABMARVITO SET"),
                                 QStringLiteral("VALORE=:VALORE"),
                                 QStringLiteral("WHERE (UTENTE=:UTENTE)AND"),
                                 QStringLiteral("(INTESTAZIONE=:INTESTAZIONE)AND"),
                                 QStringLiteral("(PARAMETRO=:PARAMETRO)")});
        }
        // The key is bound again because the SQL has changed since the lookup. These four names
        // occur in both statements, while PROGRESSIVO belongs to the INSERT alone and is bound in
        // its branch.
        q.setString(QStringLiteral("UTENTE"), utente);
        q.setString(QStringLiteral("INTESTAZIONE"), ditta);
        q.setString(QStringLiteral("PARAMETRO"), parametro);
        // An empty value is stored as NULL and the row stays, so clearing a parameter does not
        // delete it or change its place in the order.
        q.setValue(QStringLiteral("VALORE"), TestoONull(valore));
        q.execute();
        // The row is committed before the user's text is rebuilt, so a failure in ScriviMarvito
        // rolls back only that text and the parameter remains saved.
        TransazioneUser.commit();
    } catch (const db::Error&) {
        AnnullaTransazioneUser();
        ui::prompts().error(esiste ? erroreUpdate : erroreInsert);
    }
    ScriviMarvito(NumeroUtente);
}

QString TestoMarvito(db::Database& database, db::Transaction& transazione, int utente)
{
    transazione.ensureStarted();
    db::Query q(database, transazione);
    // Sorting by company first keeps the rows of one company together, which is what lets the loop
    // write each section heading once. PROGRESSIVO then gives the order of the keys inside the
    // section.
    q.setSql(QStringList{
        QStringLiteral("SELECT INTESTAZIONE, PARAMETRO, VALORE FROM TABMARVITO WHERE"),
        QStringLiteral("(UTENTE=:UTENTE)AND"), QStringLiteral("(INTESTAZIONE IS NOT NULL)"),
        QStringLiteral("ORDER BY INTESTAZIONE,PROGRESSIVO,UTENTE")});
    q.setString(QStringLiteral("UTENTE"), QString::number(utente));
    QString testo;
    QString ultimaIntestazione;
    for (q.open(); !q.eof(); q.next()) {
        const QString intestazione = q.field(0).asString();
        const QString parametro = q.field(1).asString();
        QString pezzo;
        // The text is read as an INI file: a company or parameter name that would open a
        // section of its own stays out of it (its row is kept), and a value's line breaks
        // become blanks.
        if (!ini::isValidSectionName(intestazione) ||
            (!parametro.isEmpty() && !ini::isValidKeyName(parametro)))
            continue;
        // The heading is written when the company changes, starting from an empty last name. Rows
        // with A=1 and B=2 for DITTA1 give [DITTA1], A=1 and B=2 on three lines. Skipped rows do
        // not get this far, so a company with no usable row has no heading.
        if (intestazione != ultimaIntestazione) {
            pezzo = QLatin1Char('[') + intestazione + QStringLiteral("]\n");
            ultimaIntestazione = intestazione;
        }
        // A row without a parameter name adds no key: it only opens its company's section, if it
        // is not open yet, and leaves a blank line.
        if (!parametro.isEmpty())
            pezzo += parametro + QLatin1Char('=') + ini::oneLineValue(q.field(2).asString());
        testo += pezzo + QLatin1Char('\n');
    }
    q.close();
    return testo;
}

void ScriviParametriMarvito(db::Database& archivioUtenti, int utente, const QString& ditta,
                            const QList<std::pair<QString, QString>>& parametri)
{
    // Works in a transaction of its own, so the new rows and the user's text are committed
    // together or not at all; errors go to the caller. It only inserts and does not look for rows
    // already there, so existing parameters are not updated by it.
    db::Transaction t(archivioUtenti, db::TransactionOptions::main());
    t.start();
    db::Query q(archivioUtenti, t);
    q.setSql(QStringList{QStringLiteral("SELECT MAX(PROGRESSIVO) FROM TABMARVITO"),
                         QStringLiteral("WHERE (UTENTE=:UTENTE)")});
    q.setString(QStringLiteral("UTENTE"), QString::number(utente));
    q.open();
    // The highest number is read once and then counted up in memory: starting from 7, the first
    // parameter gets 8 and the second 9, in the order of the list.
    qint64 progressivo = q.eof() ? 0 : q.field(0).asInt64();
    q.close();
    q.setSql(QStringList{
        QStringLiteral("INSERT INTO TABMARVITO (UTENTE,INTESTAZIONE,PARAMETRO,VALORE,"),
        QStringLiteral("PROGRESSIVO) VALUES("), QStringLiteral(":UTENTE,"),
        QStringLiteral(":INTESTAZIONE,"), QStringLiteral(":PARAMETRO,"),
        QStringLiteral(":VALORE,"), QStringLiteral(":PROGRESSIVO)")});
    for (const auto& [parametro, valore] : parametri) {
        q.setString(QStringLiteral("UTENTE"), QString::number(utente));
        q.setString(QStringLiteral("INTESTAZIONE"), ditta);
        q.setString(QStringLiteral("PARAMETRO"), parametro);
        q.setValue(QStringLiteral("VALORE"), TestoONull(valore));
        q.setInt(QStringLiteral("PROGRESSIVO"), ++progressivo);
        q.execute();
    }
    q.close();
    // Runs before the commit and on the same transaction, so the text it builds includes the rows
    // just inserted.
    AggiornaMarvito(archivioUtenti, t, utente);
    t.commit();
}

void AggiornaMarvito(db::Database& database, db::Transaction& transazione, int utente)
{
    // The text is rebuilt whole from the table each time, not patched, so it reflects the rows as
    // the given transaction sees them. The commit is left to the caller.
    const QString testo = TestoMarvito(database, transazione, utente);
    db::Query q(database, transazione);
    q.setSql(QStringList{QStringLiteral("UPDATE UTENTI SET MARVITO=:MARVITO WHERE"),
                         QStringLiteral("CODICE=:CODICE")});
    q.setValue(QStringLiteral("MARVITO"), TestoONull(testo));
    q.setInt(QStringLiteral("CODICE"), utente);
    q.execute();
    // An UPDATE that finds no user is not an error for the database; it just changes no rows.
    // Throwing here keeps the callers from committing as if the text had been stored.
    if (q.rowsAffected() != 1)
        throw db::Error(
            QStringLiteral("L'utente %1 non è presente nell'archivio utenti").arg(utente));
}

void TTabXForm::ScriviMarvito(int utente)
{
    // Errors end here with a rollback and a message, so callers such as SettaParametro carry on
    // and get no sign of the failure.
    try {
        QueryMarvito.close();
        AggiornaMarvito(IBDatabaseUser, TransazioneUser, utente);
        TransazioneUser.commit();
    } catch (const db::Error&) {
        AnnullaTransazioneUser();
        ui::prompts().error(QStringLiteral(
            "Errore interno di UPDATE: impossibile aggiornare i parametri marvito dell'utente"));
    }
}

void TTabXForm::SettaFileIni(const QString& sezione, const QString& chiave, const QString& valore)
{
    const QString percorso = PercorsoIniUtente();
    // Without a path nothing is written and the user is not warned; the warning below is for a
    // file that could not be written.
    if (percorso.isEmpty())
        return;
    // The folder may not exist at the first save. The result is not checked here, since a folder
    // that could not be made shows up as a failed write on the next line.
    QDir().mkpath(QFileInfo(percorso).absolutePath());
    if (!ini::IniFile(percorso).writeString(sezione, chiave, valore))
        AvvisaImpostazioniNonSalvate(percorso);
}

// ---------------------------------------------------------------------------------------------
// Form scripts

bool TTabXForm::IniScriptForm(const QString& progetto, const QString& scriptform,
                              const QString& contesto, const QString& utente,
                              const QString& script, const QString& forza)
{
    // The same condition serves the lookup and the UPDATE, so the row that is changed is the one
    // that was examined.
    const QStringList dove{QStringLiteral("WHERE (PROGETTO=:PROGETTO)AND"),
                           QStringLiteral("(SCRIPTFORM=:SCRIPTFORM)AND"),
                           QStringLiteral("(CONTESTO=:CONTESTO)AND"),
                           QStringLiteral("(UTENTE=:UTENTE)")};
    // Called once for the lookup and once more after the SQL has been replaced; the INSERT uses
    // the same four names, so it needs no binding of its own for the key.
    auto legaChiaveScript = [&](db::Query& q) {
        q.setString(QStringLiteral("PROGETTO"), progetto);
        q.setString(QStringLiteral("SCRIPTFORM"), scriptform);
        q.setString(QStringLiteral("CONTESTO"), contesto);
        q.setString(QStringLiteral("UTENTE"), utente);
    };
    try {
        db::Query q(IBDatabaseUser, TransazioneUser);
        q.setSql(QStringList{QStringLiteral("SELECT SCRIPT FROM TABSCRIPT")} + dove);
        legaChiaveScript(q);
        q.open();
        const bool esiste = !q.eof();
        // The field is read only when there is a row, and before the query is closed. A row with
        // an empty script is treated as still to be filled, even without forza.
        const bool scriptVuoto = esiste && q.field(0).asString().isEmpty();
        q.close();

        if (!esiste) {
            // The INSERT names no columns, so its nine values must match the number and order of
            // the columns of TABSCRIPT; a change to that table requires a change here.
            q.setSql(QStringList{
                QStringLiteral("INSERT INTO TABSCRIPT"),
                QStringLiteral("VALUES (:PROGETTO,:SCRIPTFORM,:CONTESTO,:UTENTE,NULL,:SCRIPT,"
                               "NULL,:OGGI,NULL)")});
        } else if (scriptVuoto || forza == QStringLiteral("1")) {
            // Reached when the stored script is empty or forza is exactly "1"; any other text in
            // forza leaves an existing script alone. The key columns are not rewritten, only the
            // script and its date.
            q.setSql(QStringList{QStringLiteral("UPDATE TABSCRIPT"),
                                 QStringLiteral("SET SCRIPT=:SCRIPT,"),
                                 QStringLiteral("DATAULTIMAMODIFICA=:OGGI")} +
                     dove);
        } else {
            return true; // a script is there already and is kept
        }
        legaChiaveScript(q);
        // Both statements take the script and today's date, so these bindings are shared; the
        // branch that keeps the old script has already returned.
        q.setString(QStringLiteral("SCRIPT"), script);
        q.setDate(QStringLiteral("OGGI"), QDate::currentDate());
        q.execute();
        TransazioneUser.commit();
        return true;
    } catch (const db::Error&) {
        // The failure is rolled back and reported only through the return value, with no message
        // to the user, unlike the writes of the parameters above.
        AnnullaTransazioneUser();
        return false;
    }
}

} // namespace core
