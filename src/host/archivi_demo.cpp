#include "host/archivi_demo.h"

#include "core/context/connessione_archivio.h"
#include "core/context/tabx_form.h"
#include "core/errori/guardia.h"
#include "core/text/stringhe.h"
#include "platform/db/db.h"
#include "platform/ini/ini_file.h"
#include "platform/localtables/local_table.h"
#include "platform/os/codepage.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QTemporaryDir>

#include <algorithm>
#include <functional>

using namespace core;

namespace host {

namespace {

void creaArchivio(const QString& file, const QStringList& schemi, const QString& dopo = {})
{
    // Made under another name and renamed when complete: whatever stops the filling half-way
    // (an error, a crash) leaves no half-made archive to be taken for a good one next time.
    const QString parziale = file + QStringLiteral(".parziale");
    QFile::remove(parziale);
    db::Database d;
    d.setName(parziale);
    // The schema loads with forced writes off (thousands of page writes, each of them
    // synchronous otherwise); the finished archive has them on, as every live archive.
    d.create(UtenteAmministratore(), PasswordAmministratore(), 4096, db::Writes::Buffered);
    try {
        for (const QString& s : schemi)
            db::runScript(d, TestoSchema(s));
        if (!dopo.isEmpty())
            db::runScript(d, dopo);
        // The last detach writes every page out; forced writes hold from the next attach on.
        d.detach();
        d.attach(UtenteAmministratore(), PasswordAmministratore(), db::Writes::Forced);
        d.detach();
    } catch (...) {
        try {
            if (d.connected())
                d.drop();
        } catch (const db::Error&) {
        }
        QFile::remove(parziale);
        throw;
    }
    if (!QFile::rename(parziale, file))
        throw db::Error(QStringLiteral("Archivio non creato: ") + file);
}

QString CartellaContabile(const StatoArchivi& s)
{
    return s.cartellaBase + kDittaDemo + QStringLiteral("/contabilita/");
}

// What makes a demo archive of this build: the demo data of its schemas and the form mark.
QString MarcaVersione()
{
    return QStringLiteral("INSERT INTO TABX (CODICE, NOME, TESTO) VALUES "
                          "(GEN_ID(CODICETABXCOUNTER, 1), 'VersioneArchivioDemo', '%1');")
        .arg(kVersioneArchiviDemo);
}

enum class Forma {
    Attuale,    // made by this build (or a later one): used as it is
    Precedente, // a demo archive made by an earlier build of this program
    Estranea,   // not a demo archive this program made: never touched
};

// How an existing archive at one of the host's own demo places came to be. Only this program
// writes the form mark; before the mark, a demo archive is known by its demo data (`firma`
// answers a count above 0 on it). Throws db::Error when the archive cannot be opened (held by
// another program, damaged): it is then left as it is.
Forma FormaArchivioDemo(const QString& file, const QString& firma)
{
    db::Database d;
    d.setName(file);
    d.attach(UtenteAmministratore(), PasswordAmministratore());
    db::Transaction t(d, db::TransactionOptions::readOnly());
    Forma forma = Forma::Estranea;
    if (db::tableExists(d, t, QStringLiteral("TABX"))) {
        db::Query q(d, t);
        q.setSql(QStringList{QStringLiteral("SELECT TESTO FROM TABX"),
                             QStringLiteral("WHERE NOME='VersioneArchivioDemo'")});
        q.open();
        if (!q.eof()) {
            bool numero = false;
            const int versione = q.field(0).asString().trimmed().toInt(&numero);
            forma =
                numero && versione >= kVersioneArchiviDemo ? Forma::Attuale : Forma::Precedente;
        } else {
            q.close();
            q.setSql(firma);
            q.open();
            forma = !q.eof() && q.field(0).asInt() > 0 ? Forma::Precedente : Forma::Estranea;
        }
        q.close();
    }
    t.commit();
    d.detach();
    return forma;
}

// An archive of an earlier build put aside beside itself, under a name no archive has, so that
// nothing the user may have entered there is lost.
QString MettiDaParte(const QString& file)
{
    QString nome = file + QStringLiteral(".precedente");
    for (int n = 2; QFileInfo::exists(nome); ++n)
        nome = file + QStringLiteral(".precedente") + QString::number(n);
    if (!QFile::rename(file, nome))
        throw db::Error(QStringLiteral("Impossibile mettere da parte l'archivio ") + file);
    return nome;
}

// Makes the archive when missing; an archive of an earlier build is put aside and made again,
// with a line saying so. Answers whether it made the archive.
bool PreparaArchivio(const QString& file, const QStringList& schemi, const QString& dopo,
                     const QString& firma, QStringList& rifatti)
{
    if (QFileInfo::exists(file)) {
        // An archive that cannot be opened now (another program holds it) is left as it is;
        // the library says why when it reaches it.
        Forma forma = Forma::Estranea;
        try {
            forma = FormaArchivioDemo(file, firma);
        } catch (const db::Error&) {
        }
        if (forma != Forma::Precedente)
            return false;
        const QString vecchio = MettiDaParte(file);
        rifatti << QStringLiteral("%1: archivio dimostrativo di una versione precedente, rifatto "
                                  "ora nella forma attuale (il precedente è in %2)")
                       .arg(file, vecchio);
    }
    creaArchivio(file, schemi, dopo);
    return true;
}

const QString kFirmaPrincipale = QStringLiteral(
    "SELECT COUNT(*) FROM TABX T WHERE T.NOME='TitoloCliCorr' AND T.TESTO IN ('DEMO','DEMO2') "
    "AND EXISTS (SELECT 1 FROM CLIENTI C WHERE C.CODICE='0000001' AND C.RAGSOC='ROSSI MARIO')");
const QString kFirmaContabile =
    QStringLiteral("SELECT COUNT(*) FROM TABX WHERE NOME='FTE_CFCedente' AND TESTO='01234567890'");

// A demo table made by an earlier build, which lacks fields of the current form or holds them
// narrower: made again in the current form with every record it had (the fields it lacked
// taken from the demo record of the same key), and the demo records whose key it lacks.
// Answers whether it changed the table; a table in the current form is left as it is, and so
// is one that another program holds at that moment (it is completed on a later start).
bool CompletaTabellaLocale(localtables::Table& tabella, const QVector<localtables::Field>& campi,
                           const QVector<localtables::Record>& righe)
{
    const auto completa = [&] {
        for (const localtables::Field& c : campi) {
            const int k = tabella.fieldIndex(c.name);
            if (k < 0 ||
                (c.type == localtables::FieldType::Alpha && tabella.fields().at(k).size < c.size))
                return false;
        }
        return true;
    };
    try {
        tabella.open(localtables::OpenMode::Shared);
        const bool giaCompleta = completa();
        tabella.close();
        if (giaCompleta)
            return false;
        tabella.open(localtables::OpenMode::Exclusive);
    } catch (const localtables::Error& e) {
        if (e.kind() == localtables::Error::Kind::Busy)
            return false;
        throw;
    }
    QVector<int> origine; // the old field of each field of the current form, or -1
    for (const localtables::Field& c : campi)
        origine << tabella.fieldIndex(c.name);
    QHash<QString, int> demo; // demo record by key
    for (int r = 0; r < righe.size(); ++r)
        demo.insert(righe.at(r).value(0).toString(), r);
    QVector<localtables::Record> nuove;
    QSet<QString> chiavi;
    for (int r = 0; r < tabella.recordCount(); ++r) {
        const localtables::Record& vecchia = tabella.record(r);
        localtables::Record nuova(campi.size());
        for (int c = 0; c < campi.size(); ++c) {
            if (origine.at(c) >= 0)
                nuova[c] = vecchia.value(origine.at(c));
        }
        const QString chiave = nuova.value(0).toString();
        chiavi.insert(chiave);
        if (demo.contains(chiave)) {
            for (int c = 0; c < campi.size(); ++c) {
                if (origine.at(c) < 0)
                    nuova[c] = righe.at(demo.value(chiave)).value(c);
            }
        }
        nuove << nuova;
    }
    for (const localtables::Record& r : righe) {
        if (!chiavi.contains(r.value(0).toString()))
            nuove << r;
    }
    tabella.close();
    tabella.create(campi, 1, 1252, true);
    tabella.appendAll(nuove);
    tabella.close();
    return true;
}

// The accounting tables of the second demo company, in the accounting program's file-based
// form: one Paradox table per folder under the company's accounting folder, the fields named as
// that program names them. Texts as wide as the main archive's columns they receive. Each table
// is made when missing, and completed when an earlier build made it in an older form. Answers
// whether it made or completed any.
bool CreaContabilitaLocale(const QString& cartella)
{
    using localtables::Field;
    using localtables::FieldType;
    using localtables::Record;
    struct Tabella
    {
        const char* cartella;
        const char* nome;
        QVector<Field> campi;
        QVector<Record> righe;
    };
    const QDate oggi = QDate::currentDate();
    const QVector<Tabella> tabelle{
        {"CLIENTI",
         "CLIENTI.DB",
         {{"Codice", FieldType::Alpha, 20},
          {"RagSoc", FieldType::Alpha, 120},
          {"Pi", FieldType::Alpha, 20},
          {"Cf", FieldType::Alpha, 20},
          {"Indirizzo", FieldType::Alpha, 120},
          {"Cap", FieldType::Alpha, 10},
          {"Citta", FieldType::Alpha, 60},
          {"Provincia", FieldType::Alpha, 5},
          {"Telefono1", FieldType::Alpha, 30},
          {"Telefono2", FieldType::Alpha, 30},
          {"Fax", FieldType::Alpha, 30},
          {"Note", FieldType::Memo, 10},
          {"CodicePagamento", FieldType::Long},
          {"CodiceBanca", FieldType::Long},
          {"DescrizioneBanca", FieldType::Alpha, 60},
          {"CodiceBancaABI", FieldType::Alpha, 10},
          {"CodiceSportelloCAB", FieldType::Alpha, 10},
          {"NContoCorrente", FieldType::Alpha, 30},
          {"SpeseIncasso", FieldType::Alpha, 10},
          {"Info2", FieldType::Alpha, 60},
          {"NaturaGiuridica", FieldType::Alpha, 10},
          {"Conto", FieldType::Alpha, 20}},
         {{QStringLiteral("0000001"),
           QStringLiteral("ROSSI MARIO"),
           QVariant(),
           QStringLiteral("RSSMRA85T10H501O"),
           QStringLiteral("VIA APPIA NUOVA 12"),
           QStringLiteral("00183"),
           QStringLiteral("ROMA"),
           QStringLiteral("RM"),
           QStringLiteral("06 1234567"),
           QVariant(),
           QVariant(),
           QVariant(),
           1,
           1,
           QStringLiteral("Banca Demo di Roma - Agenzia 12"),
           QStringLiteral("01234"),
           QStringLiteral("03200"),
           QStringLiteral("000011112222"),
           QStringLiteral("0"),
           QStringLiteral("2"),
           QStringLiteral("PF"),
           QStringLiteral("05001000001")}}},
        {"INITAB/PAGAMENT",
         "PAGAMENT.DB",
         {{"Codice", FieldType::Long}, {"Descrizione", FieldType::Alpha, 60}},
         {{1, QStringLiteral("Rimessa diretta")},
          {2, QStringLiteral("Bonifico bancario 30 gg")},
          {3, QStringLiteral("Carta di credito")}}},
        {"INITAB/BANCHE",
         "BANCHE.DB",
         {{"Codice", FieldType::Long},
          {"Descrizione", FieldType::Alpha, 60},
          {"Agenzia", FieldType::Alpha, 60},
          {"CodiceBancaABI", FieldType::Alpha, 10},
          {"CodiceSportelloCAB", FieldType::Alpha, 10},
          {"NSNumContoCorrente", FieldType::Alpha, 30},
          {"Conto", FieldType::Alpha, 20}},
         {{1, QStringLiteral("Banca Demo di Roma"), QStringLiteral("Agenzia 12"),
           QStringLiteral("01234"), QStringLiteral("03200"), QStringLiteral("000012345678"),
           QStringLiteral("18001000001")},
          {2, QStringLiteral("Cassa di Risparmio Demo"), QStringLiteral("Sede"),
           QStringLiteral("06230"), QStringLiteral("01600"), QStringLiteral("000087654321"),
           QStringLiteral("18001000002")}}},
        {"INITAB/SPESEIN",
         "SPESEIN.DB",
         {{"Codice", FieldType::Alpha, 10}, {"Descrizione", FieldType::Alpha, 60}},
         {{QStringLiteral("0"), QStringLiteral("Nessuna spesa")},
          {QStringLiteral("RB"), QStringLiteral("Spese ricevuta bancaria")}}},
        {"INITAB/NATGIU",
         "NATGIU.DB",
         {{"Codice", FieldType::Alpha, 10}, {"Descrizione", FieldType::Alpha, 60}},
         {{QStringLiteral("PF"), QStringLiteral("Persona fisica")},
          {QStringLiteral("SRL"), QStringLiteral("Società a responsabilità limitata")}}},
        // The chart of accounts: the clients' masters and ROSSI MARIO's account; the masters the
        // professionals' accounting profile creates under (suppliers, purchases from them,
        // revenues of their services) and the first professional's three accounts.
        {"PCONTI",
         "PCONTI.DB",
         {{"Codice", FieldType::Alpha, 25},
          {"Mastro", FieldType::Alpha, 2},
          {"Conto", FieldType::Alpha, 3},
          {"SottoConto", FieldType::Alpha, 15},
          {"Descrizione", FieldType::Alpha, 60},
          {"Natura", FieldType::Alpha, 2},
          {"Tipo", FieldType::Short},
          {"DataUltimoAggiornamento", FieldType::Date},
          {"ProgrDare", FieldType::Currency},
          {"ProgrAvere", FieldType::Currency},
          {"TotaleAPDare", FieldType::Currency},
          {"TotaleAPAvere", FieldType::Currency},
          {"SaldoAperturaDare", FieldType::Currency},
          {"SaldoAperturaAvere", FieldType::Currency}},
         {{QStringLiteral("05"), QStringLiteral("05"), QVariant(), QVariant(),
           QStringLiteral("CREDITI"), QVariant(), 1, oggi, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0},
          {QStringLiteral("05001"), QStringLiteral("05"), QStringLiteral("001"), QVariant(),
           QStringLiteral("CLIENTI"), QVariant(), 2, oggi, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0},
          {QStringLiteral("05001000001"), QStringLiteral("05"), QStringLiteral("001"),
           QStringLiteral("000001"), QStringLiteral("ROSSI MARIO"), QStringLiteral("PA"), 3, oggi,
           200.0, 200.0, 0.0, 0.0, 0.0, 0.0},
          {QStringLiteral("05002"), QStringLiteral("05"), QStringLiteral("002"), QVariant(),
           QStringLiteral("CLIENTI DIVERSI"), QVariant(), 2, oggi, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0},
          {QStringLiteral("40"), QStringLiteral("40"), QVariant(), QVariant(),
           QStringLiteral("DEBITI"), QStringLiteral("PP"), 1, oggi, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0},
          {QStringLiteral("40001"), QStringLiteral("40"), QStringLiteral("001"), QVariant(),
           QStringLiteral("FORNITORI MEDICI MS"), QStringLiteral("PP"), 2, oggi, 0.0, 0.0, 0.0,
           0.0, 0.0, 0.0},
          {QStringLiteral("40002"), QStringLiteral("40"), QStringLiteral("002"), QVariant(),
           QStringLiteral("FORNITORI MEDICI ML"), QStringLiteral("PP"), 2, oggi, 0.0, 0.0, 0.0,
           0.0, 0.0, 0.0},
          {QStringLiteral("60"), QStringLiteral("60"), QVariant(), QVariant(),
           QStringLiteral("COSTI"), QStringLiteral("EC"), 1, oggi, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0},
          {QStringLiteral("60001"), QStringLiteral("60"), QStringLiteral("001"), QVariant(),
           QStringLiteral("ACQUISTI DA MEDICI MS"), QStringLiteral("EC"), 2, oggi, 0.0, 0.0, 0.0,
           0.0, 0.0, 0.0},
          {QStringLiteral("60002"), QStringLiteral("60"), QStringLiteral("002"), QVariant(),
           QStringLiteral("ACQUISTI DA MEDICI ML"), QStringLiteral("EC"), 2, oggi, 0.0, 0.0, 0.0,
           0.0, 0.0, 0.0},
          {QStringLiteral("70"), QStringLiteral("70"), QVariant(), QVariant(),
           QStringLiteral("RICAVI"), QStringLiteral("ER"), 1, oggi, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0},
          {QStringLiteral("70001"), QStringLiteral("70"), QStringLiteral("001"), QVariant(),
           QStringLiteral("PRESTAZIONI MEDICHE MS"), QStringLiteral("ER"), 2, oggi, 0.0, 0.0, 0.0,
           0.0, 0.0, 0.0},
          {QStringLiteral("70002"), QStringLiteral("70"), QStringLiteral("002"), QVariant(),
           QStringLiteral("PRESTAZIONI MEDICHE ML"), QStringLiteral("ER"), 2, oggi, 0.0, 0.0, 0.0,
           0.0, 0.0, 0.0},
          {QStringLiteral("40001000001"), QStringLiteral("40"), QStringLiteral("001"),
           QStringLiteral("000001"), QStringLiteral("VERDI GIULIA"), QStringLiteral("PP"), 3, oggi,
           0.0, 0.0, 0.0, 0.0, 0.0, 0.0},
          {QStringLiteral("60001000001"), QStringLiteral("60"), QStringLiteral("001"),
           QStringLiteral("000001"), QStringLiteral("Acquisti da VERDI GIULIA"),
           QStringLiteral("EC"), 3, oggi, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0},
          {QStringLiteral("70001000001"), QStringLiteral("70"), QStringLiteral("001"),
           QStringLiteral("000001"), QStringLiteral("Prestazioni di VERDI GIULIA"),
           QStringLiteral("ER"), 3, oggi, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0}}},
        // Suppliers: the first professional, whose accounting profile is complete.
        {"FORNITO",
         "FORNITO.DB",
         {{"Codice", FieldType::Alpha, 20},
          {"Conto", FieldType::Alpha, 25},
          {"RagSoc", FieldType::Alpha, 120},
          {"DescrizioneSintetica", FieldType::Alpha, 20},
          {"Indirizzo", FieldType::Alpha, 120},
          {"Cap", FieldType::Alpha, 10},
          {"Citta", FieldType::Alpha, 60},
          {"Provincia", FieldType::Alpha, 5},
          {"Telefono1", FieldType::Alpha, 40},
          {"Telefono2", FieldType::Alpha, 30},
          {"Pi", FieldType::Alpha, 20},
          {"Cf", FieldType::Alpha, 20},
          {"Fax", FieldType::Alpha, 30},
          {"Note", FieldType::Memo, 10}},
         {{QStringLiteral("000001"), QStringLiteral("40001000001"), QStringLiteral("VERDI GIULIA"),
           QStringLiteral("VERDI GIULIA"), QStringLiteral("VIA NAZIONALE 20"),
           QStringLiteral("00184"), QStringLiteral("ROMA"), QStringLiteral("RM"),
           QStringLiteral("06 4567890"), QVariant(), QStringLiteral("01234560587"),
           QStringLiteral("VRDGLI75A41H501V"), QStringLiteral("06 4567891"),
           QStringLiteral("Riceve il martedì e il giovedì. <NCOPIEFT 2>")}}},
        {"PNOTA/PNOTAMOV",
         "PNOTAMOV.DB",
         {{"Numero", FieldType::Long},
          {"DataRegistrazione", FieldType::Date},
          {"Conto", FieldType::Alpha, 20},
          {"Descrizione", FieldType::Alpha, 60},
          {"Dare", FieldType::Currency},
          {"Avere", FieldType::Currency}},
         {{1, oggi.addDays(-30), QStringLiteral("05001000001"), QStringLiteral("Fattura 00001"),
           200.0, 0.0}}},
        // The company: its clients' and suppliers' masters and the length of a client's code;
        // a supplier's code has a length of its own (FormattDiffCliFor 1, NumCarFor).
        {"INITAB/DITTE",
         "DITTE.DB",
         {{"CodiceDitta", FieldType::Alpha, 10},
          {"RagSoc", FieldType::Alpha, 120},
          {"MastroClienti1", FieldType::Alpha, 5},
          {"MastroClienti2", FieldType::Alpha, 5},
          {"MastroClienti3", FieldType::Alpha, 5},
          {"MastroClienti4", FieldType::Alpha, 5},
          {"MastroClienti5", FieldType::Alpha, 5},
          {"MastroFornitori1", FieldType::Alpha, 5},
          {"MastroFornitori2", FieldType::Alpha, 5},
          {"MastroFornitori3", FieldType::Alpha, 5},
          {"MastroFornitori4", FieldType::Alpha, 5},
          {"MastroFornitori5", FieldType::Alpha, 5},
          {"NumCaratteri", FieldType::Short}},
         {{QStringLiteral("1"), QStringLiteral("Studio Medico Dentistico Demo 2"),
           QStringLiteral("05001"), QStringLiteral("05002"), QVariant(), QVariant(), QVariant(),
           QStringLiteral("40001"), QStringLiteral("40002"), QVariant(), QVariant(), QVariant(),
           7}}},
        {"INITAB/DITTE/DITCUST",
         "DITCUST.DB",
         {{"CodiceDitta", FieldType::Alpha, 10},
          {"FormattDiffCliFor", FieldType::Short},
          {"NumCarFor", FieldType::Short}},
         {{QStringLiteral("1"), 1, 6}}},
    };
    bool creata = false;
    for (const Tabella& t : tabelle) {
        const QString dir = cartella + QString::fromLatin1(t.cartella);
        localtables::Table tabella(dir, QString::fromLatin1(t.nome));
        try {
            if (tabella.exists()) {
                creata = CompletaTabellaLocale(tabella, t.campi, t.righe) || creata;
                continue;
            }
            QDir().mkpath(dir);
            tabella.create(t.campi, 1, 1252, true);
            tabella.appendAll(t.righe);
            tabella.close();
        } catch (const localtables::Error& e) {
            throw db::Error(e.message());
        }
        creata = true;
    }
    return creata;
}

// The link with the accounting archive among the demo user's parameters (the accounting
// program keeps its chart of accounts in its own archive, no file-based tables in its folder).
QList<std::pair<QString, QString>> ParametriContabilita(const StatoArchivi& s)
{
    return {{QStringLiteral("Attiva contabilità"), QStringLiteral("Si")},
            {QStringLiteral("Directory contabilità"), CartellaContabile(s)},
            {QStringLiteral("Archivio Brelona FB"), s.archivioContabile},
            {QStringLiteral("Standard Contabilità"), QStringLiteral("FB")}};
}

// The demo user's parameters for the company, as a real installation keeps them: rows of
// TABMARVITO and the user's MARVITO text, written together in one transaction.
QList<std::pair<QString, QString>> ParametriComuni(const StatoArchivi& s, const QString& archivio)
{
    return {
        {QStringLiteral("Archivio Kestrum"), archivio},
        {QStringLiteral("Directory bin"), s.cartellaBase},
        {QStringLiteral("Directory tabelle temporanee"), s.cartellaBase + QStringLiteral("tmp")},
        {QStringLiteral("PercorsoImmagini"), s.cartellaBase + QStringLiteral("immagini")}};
}

void ScriviParametriDitta(db::Database& utenti, const StatoArchivi& s)
{
    ScriviParametriMarvito(utenti, 1, kDittaDemo,
                           ParametriComuni(s, s.archivioDitta) + ParametriContabilita(s));
}

// The second demo company: its own main archive, its accounting in the accounting program's
// local tables (no relational archive).
void ScriviParametriDitta2(db::Database& utenti, const StatoArchivi& s)
{
    ScriviParametriMarvito(
        utenti, 1, kDittaDemo2,
        ParametriComuni(s, s.archivioDitta2) +
            QList<std::pair<QString, QString>>{
                {QStringLiteral("Attiva contabilità"), QStringLiteral("Si")},
                {QStringLiteral("Directory contabilità"), s.cartellaContabile2},
                {QStringLiteral("Standard Contabilità"), QStringLiteral("PX")}});
}

// Whether the user archive holds a row the statement counts, its values bound by `lega`.
bool HaRighe(db::Database& utenti, const QStringList& sql,
             const std::function<void(db::Query&)>& lega)
{
    db::Transaction t(utenti, db::TransactionOptions::readOnly());
    db::Query q(utenti, t);
    q.setSql(sql);
    lega(q);
    q.open();
    const bool ha = q.field(0).asInt() > 0;
    q.close();
    t.commit();
    return ha;
}

// The user is in the archive's users.
bool UtentePresente(db::Database& utenti, int utente)
{
    return HaRighe(utenti, {QStringLiteral("SELECT COUNT(*) FROM UTENTI WHERE CODICE=:CODICE")},
                   [utente](db::Query& q) { q.setInt(QStringLiteral("CODICE"), utente); });
}

// The user has parameters for the company.
bool HaParametriDitta(db::Database& utenti, int utente, const QString& ditta)
{
    return HaRighe(utenti,
                   {QStringLiteral("SELECT COUNT(*) FROM TABMARVITO"),
                    QStringLiteral("WHERE (UTENTE=:UTENTE) AND (INTESTAZIONE=:DITTA)")},
                   [&](db::Query& q) {
                       q.setString(QStringLiteral("UTENTE"), QString::number(utente));
                       q.setString(QStringLiteral("DITTA"), ditta);
                   });
}

// An installation made before the accounting archive was part of the demo: only the link with
// it, through the context object, which replaces the values the user had.
void ScriviParametriContabilita(const StatoArchivi& s)
{
    TTabXForm ctx(nullptr, 0);
    ctx.SetUserPerNum(1);
    for (const auto& [didascalia, valore] : ParametriContabilita(s))
        ctx.ScriviParametroMarvito(kDittaDemo, didascalia, valore);
}

// A stored path into the base folder `vecchia` as the same place in the base folder `nuova`
// (both ending with '/'); null when the value names no place of `vecchia`. A base copied inside
// the one it came from lies among that one's places: a value that already names a place of the
// copy (written by a start that stopped half way) names it still, and is never moved again.
QString PercorsoNellaBase(const QString& valore, const QString& vecchia, const QString& nuova)
{
    if (nuova.startsWith(vecchia) && (valore.startsWith(nuova) || valore == nuova.chopped(1)))
        return {};
    if (valore.startsWith(vecchia))
        return nuova + valore.mid(vecchia.size());
    if (valore == vecchia.chopped(1))
        return nuova.chopped(1);
    return {};
}

// The folder as the system resolves it (links followed), ending with '/'; empty when it is not
// there.
QString CartellaReale(const QString& cartella)
{
    const QString reale = QFileInfo(cartella).canonicalFilePath();
    if (reale.isEmpty() || reale.endsWith(QLatin1Char('/')))
        return reale;
    return reale + QLatin1Char('/');
}

// A file of the base is written only where it really lies inside it: one reached through a
// link out of the base (into the base it came from, say) belongs to someone else.
bool DentroLaBase(const QString& file, const QString& baseReale)
{
    const QString reale = QFileInfo(file).canonicalFilePath();
    return !baseReale.isEmpty() && reale.startsWith(baseReale);
}

// What the state says of a file of the base (`cosa`: "il file", "l'archivio") that is a link out
// of it, naming the file it leads to.
QString RigaCollegamento(const QString& cosa, const QString& file)
{
    return QStringLiteral("%1 %2 è un collegamento a %3, fuori da questa cartella base: i suoi "
                          "percorsi restano come sono")
        .arg(cosa, file, QFileInfo(file).canonicalFilePath());
}

// The base folder a start is bringing the stored paths into, kept in the user archive as a
// parameter of no user from before the first store is touched until the last is brought. A base
// copied from one whose start stopped half way holds paths naming that one, which no "Directory
// bin" names: this tells it.
const QString kBaseInArrivo = QStringLiteral("Cartella base dei percorsi in arrivo");
// No user's code: no user's text ever follows it.
const QString kUtenteBaseInArrivo = QStringLiteral("BASE");

// The base folders the user archive's paths were written for, other than `base`: the host
// writes its base folder as every company's "Directory bin", with the other paths under it, and
// a start stopped half way leaves the folder it was bringing them into. The same folder spelled
// another way (reached through a link) is no other base. The deepest come first: a value naming
// a place of a base inside another one was written for the inner one.
QStringList BasiPrecedenti(db::Database& utenti, const QString& base)
{
    const QString baseReale = CartellaReale(base);
    QStringList basi;
    db::Transaction t(utenti, db::TransactionOptions::readOnly());
    db::Query q(utenti, t);
    q.setSql(QStringList{QStringLiteral("SELECT DISTINCT VALORE FROM TABMARVITO"),
                         QStringLiteral("WHERE (PARAMETRO=:PARAMETRO) OR"),
                         QStringLiteral("((PARAMETRO=:ARRIVO) AND (UTENTE=:NESSUNO))")});
    q.setString(QStringLiteral("PARAMETRO"), QStringLiteral("Directory bin"));
    q.setString(QStringLiteral("ARRIVO"), kBaseInArrivo);
    q.setString(QStringLiteral("NESSUNO"), kUtenteBaseInArrivo);
    for (q.open(); !q.eof(); q.next()) {
        QString v = q.field(0).asString().trimmed();
        if (!v.startsWith(QLatin1Char('/')))
            continue;
        if (!v.endsWith(QLatin1Char('/')))
            v += QLatin1Char('/');
        // The root is no base of its own: every path would seem to be under it.
        if (v != base && v != QLatin1String("/") && !basi.contains(v) &&
            (baseReale.isEmpty() || CartellaReale(v) != baseReale))
            basi << v;
    }
    q.close();
    t.commit();
    std::stable_sort(basi.begin(), basi.end(),
                     [](const QString& a, const QString& b) { return a.size() > b.size(); });
    return basi;
}

// Tells the user archive, before any store is touched, that its paths are being brought into
// `base`: a start stopped half way leaves stores naming it, and a copy of this base then knows
// to bring those too. An archive that is a link out of the base is not written.
void SegnaBaseInArrivo(db::Database& utenti, const QString& base)
{
    if (!DentroLaBase(utenti.name(), CartellaReale(base)))
        return;
    db::Transaction t(utenti, db::TransactionOptions::main());
    db::Query q(utenti, t);
    q.setSql(QStringList{QStringLiteral("SELECT COUNT(*) FROM TABMARVITO"),
                         QStringLiteral("WHERE (UTENTE=:NESSUNO) AND (PARAMETRO=:ARRIVO)"),
                         QStringLiteral("AND (VALORE=:BASE)")});
    q.setString(QStringLiteral("NESSUNO"), kUtenteBaseInArrivo);
    q.setString(QStringLiteral("ARRIVO"), kBaseInArrivo);
    q.setString(QStringLiteral("BASE"), base);
    q.open();
    const bool segnata = q.field(0).asInt() > 0;
    q.close();
    if (!segnata) {
        q.setSql(QStringList{
            QStringLiteral("INSERT INTO TABMARVITO (UTENTE, INTESTAZIONE, PARAMETRO, VALORE,"),
            QStringLiteral("PROGRESSIVO) VALUES (:NESSUNO, NULL, :ARRIVO, :BASE, 0)")});
        q.setString(QStringLiteral("NESSUNO"), kUtenteBaseInArrivo);
        q.setString(QStringLiteral("ARRIVO"), kBaseInArrivo);
        q.setString(QStringLiteral("BASE"), base);
        q.execute();
        if (q.rowsAffected() != 1)
            throw db::Error(QStringLiteral("Cartella base non registrata: ") + base);
    }
    t.commit();
}

// Rewrites in `t` the texts of `colonna` in `tabella` that name a place of the base `vecchia` to
// name it in `nuova`; every row holding such a text is rewritten, the rows with the same text
// together. Answers the texts changed, old to new.
QHash<QString, QString> RiportaColonna(db::Database& d, db::Transaction& t, const QString& tabella,
                                       const QString& colonna, const QString& vecchia,
                                       const QString& nuova)
{
    QHash<QString, QString> cambi;
    // The names go into the statements' text: only the archive's own.
    if (!db::isKnownColumn(d, t, tabella, colonna))
        throw db::Error(QStringLiteral("Colonna inesistente: %1.%2").arg(tabella, colonna));
    db::Query q(d, t);
    q.setSql(QStringList{QStringLiteral("SELECT DISTINCT %1 FROM %2").arg(colonna, tabella),
                         QStringLiteral("WHERE %1 STARTING WITH :PREFISSO").arg(colonna)});
    q.setString(QStringLiteral("PREFISSO"), vecchia.chopped(1));
    for (q.open(); !q.eof(); q.next()) {
        const QString valore = q.field(0).asString();
        const QString nuovo = PercorsoNellaBase(valore, vecchia, nuova);
        if (!nuovo.isNull())
            cambi.insert(valore, nuovo);
    }
    q.close();
    for (auto it = cambi.cbegin(); it != cambi.cend(); ++it) {
        q.setSql(QStringList{QStringLiteral("UPDATE %1 SET %2=:NUOVO").arg(tabella, colonna),
                             QStringLiteral("WHERE %1=:VECCHIO").arg(colonna)});
        q.setString(QStringLiteral("NUOVO"), it.value());
        q.setString(QStringLiteral("VECCHIO"), it.key());
        q.execute();
        if (q.rowsAffected() < 1)
            throw db::Error(
                QStringLiteral("Percorso non aggiornato in %1: %2").arg(tabella, it.key()));
    }
    return cambi;
}

// The settings of an archive of the base that name places of the old base. An archive that is a
// link out of the base is left as it is and named in `rimasti`.
void RiportaImpostazioni(const QString& archivio, const QString& vecchia, const QString& nuova,
                         QStringList& rimasti)
{
    if (!QFileInfo::exists(archivio))
        return;
    if (!DentroLaBase(archivio, CartellaReale(nuova))) {
        rimasti << RigaCollegamento(QStringLiteral("l'archivio"), archivio);
        return;
    }
    db::Database d;
    d.setName(archivio);
    d.attach(UtenteAmministratore(), PasswordAmministratore());
    db::Transaction t(d, db::TransactionOptions::main());
    if (db::tableExists(d, t, QStringLiteral("TABX")))
        RiportaColonna(d, t, QStringLiteral("TABX"), QStringLiteral("TESTO"), vecchia, nuova);
    t.commit();
    d.detach();
}

// The INI files of the base: dati.ini beside the archives, the users' files.
QStringList FileIni(const QString& base)
{
    QStringList file;
    QDirIterator it(base, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString f = it.next();
        if (it.fileInfo().suffix().compare(QLatin1String("ini"), Qt::CaseInsensitive) == 0)
            file << f;
    }
    return file;
}

// Whether `valore` written as the key's value comes back as it is from the file in the form the
// file has (the Windows code page lacks most characters): tried on a copy of the file.
bool IniTieneValore(const QString& file, const QString& sezione, const QString& chiave,
                    const QString& valore)
{
    if (os::fitsWindows1252(valore))
        return true;
    QTemporaryDir cartella;
    const QString prova = cartella.filePath(QStringLiteral("prova.ini"));
    if (!cartella.isValid() || !QFile::copy(file, prova) ||
        !QFile::setPermissions(prova, QFile::ReadOwner | QFile::WriteOwner))
        return false;
    ini::IniFile f(prova);
    if (!f.writeString(sezione, chiave, valore))
        return false;
    f.reload();
    return f.readString(sezione, chiave) == valore;
}

// The values of an INI file of the base that name places of the old base. The file keeps its
// form: a value it cannot hold in that form is left as it was, and so is every value of a file
// that is a link out of the base; each is named in `rimasti`. A file that cannot be written
// stops here.
void RiportaFileIni(const QString& file, const QString& vecchia, const QString& nuova,
                    QStringList& rimasti)
{
    ini::IniFile f(file);
    struct Cambio
    {
        QString sezione, chiave, valore, nuovo;
    };
    QList<Cambio> cambi;
    for (const QString& sezione : f.sections()) {
        for (const QString& chiave : f.keys(sezione)) {
            const QString valore = f.readString(sezione, chiave);
            const QString nuovo = PercorsoNellaBase(valore, vecchia, nuova);
            if (!nuovo.isNull())
                cambi.append({sezione, chiave, valore, nuovo});
        }
    }
    if (cambi.isEmpty())
        return;
    if (!DentroLaBase(file, CartellaReale(nuova))) {
        rimasti << RigaCollegamento(QStringLiteral("il file"), file);
        return;
    }
    for (const Cambio& c : std::as_const(cambi)) {
        if (!IniTieneValore(file, c.sezione, c.chiave, c.nuovo)) {
            rimasti << QStringLiteral("nel file %1 il valore %2 della sezione [%3] resta %4: la "
                                      "codifica del file non può scrivere %5")
                           .arg(file, c.chiave, c.sezione, c.valore, c.nuovo);
            continue;
        }
        if (!f.writeString(c.sezione, c.chiave, c.nuovo))
            throw db::Error(QStringLiteral("il file non può essere scritto"));
    }
}

// The users' parameters naming places of the old base, with the INI text of each user whose
// parameters changed, in one transaction. A user archive that is a link out of the base is left
// as it is and named in `rimasti`.
void RiportaParametri(db::Database& utenti, const QString& vecchia, const QString& nuova,
                      bool ultima, QStringList& rimasti)
{
    if (!DentroLaBase(utenti.name(), CartellaReale(nuova))) {
        rimasti << RigaCollegamento(QStringLiteral("l'archivio"), utenti.name());
        return;
    }
    db::Transaction t(utenti, db::TransactionOptions::main());
    const QHash<QString, QString> cambi = RiportaColonna(utenti, t, QStringLiteral("TABMARVITO"),
                                                         QStringLiteral("VALORE"), vecchia, nuova);
    QSet<int> chi;
    db::Query q(utenti, t);
    q.setSql(QStringList{QStringLiteral("SELECT DISTINCT UTENTE FROM TABMARVITO"),
                         QStringLiteral("WHERE VALORE=:VALORE")});
    for (const QString& v : cambi) {
        q.setString(QStringLiteral("VALORE"), v);
        for (q.open(); !q.eof(); q.next()) {
            bool numero = false;
            const int u = q.field(0).asString().trimmed().toInt(&numero);
            if (numero)
                chi.insert(u);
        }
        q.close();
    }
    // A user's MARVITO text follows the parameters; parameters left by a user no longer in
    // UTENTI have no text to follow them.
    q.setSql(QStringList{QStringLiteral("SELECT CODICE FROM UTENTI")});
    QSet<int> presenti;
    for (q.open(); !q.eof(); q.next())
        presenti.insert(q.field(0).asInt());
    q.close();
    for (const int u : chi)
        if (presenti.contains(u))
            AggiornaMarvito(utenti, t, u);
    // The last base brought: every store names this one, nothing is left in arrival.
    if (ultima) {
        q.setSql(QStringList{QStringLiteral("DELETE FROM TABMARVITO"),
                             QStringLiteral("WHERE (UTENTE=:NESSUNO) AND (PARAMETRO=:ARRIVO)")});
        q.setString(QStringLiteral("NESSUNO"), kUtenteBaseInArrivo);
        q.setString(QStringLiteral("ARRIVO"), kBaseInArrivo);
        q.execute();
    }
    t.commit();
}

// Brings the paths of one store of the base (`deposito`: "delle impostazioni dell'archivio
// ...") from the base `vecchia`. A failure names the store in the user's words, the engine's
// own kept for support; an archive held by another program is told as such by the caller.
void RiportaDeposito(const QString& deposito, const QString& vecchia,
                     const std::function<void()>& riporta)
{
    try {
        riporta();
    } catch (const db::Error& e) {
        if (e.isInUse())
            throw;
        throw db::Error(QStringLiteral("i percorsi %1 non sono stati portati tutti in questa "
                                       "cartella base (indicavano %2): %3")
                            .arg(deposito, vecchia, TestoErroreArchivio(e)));
    }
}

} // namespace

StatoArchivi PreparaArchiviDemo(const QString& cartellaBase)
{
    StatoArchivi s;
    s.cartellaBase = cartellaBase;
    s.archivioUtenti = cartellaBase + QStringLiteral("user/user.fdb");
    s.archivioDitta = cartellaBase + kDittaDemo + QStringLiteral("/archivio.fdb");
    s.archivioContabile = CartellaContabile(s) + QStringLiteral("contabilita.fdb");
    s.archivioDitta2 = cartellaBase + kDittaDemo2 + QStringLiteral("/archivio.fdb");
    s.cartellaContabile2 = cartellaBase + kDittaDemo2 + QStringLiteral("/contabilita/");
    // The archive being worked on: one that another program holds is named to the user.
    QString archivio;
    try {
        // The folders an installation has beside the program: the print projects (report),
        // the icons (Grafica), the users' INI files (NOMIDIT), and the folders the company
        // parameters name for work tables and pictures.
        for (const char* cartella : {"user", "report", "Grafica", "NOMIDIT", "tmp", "immagini"})
            QDir().mkpath(cartellaBase + QLatin1String(cartella));
        // The print projects the program ships; one already there, perhaps changed by the
        // practice, stays as it is.
        for (const QString& n : QDir(QStringLiteral(":/report")).entryList(QDir::Files)) {
            const QString progetto = cartellaBase + QStringLiteral("report/") + n;
            if (!QFileInfo::exists(progetto) &&
                QFile::copy(QStringLiteral(":/report/") + n, progetto))
                QFile::setPermissions(progetto, QFile::ReadOwner | QFile::WriteOwner |
                                                    QFile::ReadGroup | QFile::ReadOther);
        }
        QDir().mkpath(cartellaBase + kDittaDemo);
        QDir().mkpath(CartellaContabile(s));
        QDir().mkpath(s.cartellaContabile2);
        const QStringList principale =
            SchemiArchivio(QStringLiteral("principale")) + SchemiArchivio(QStringLiteral("demo"));
        archivio = s.archivioDitta;
        s.dittaCreata = PreparaArchivio(s.archivioDitta, principale, MarcaVersione(),
                                        kFirmaPrincipale, s.rifatti);
        archivio = s.archivioContabile;
        s.contabilitaCreata =
            PreparaArchivio(s.archivioContabile,
                            SchemiArchivio(QStringLiteral("contabilita")) +
                                SchemiArchivio(QStringLiteral("democontabilita")),
                            MarcaVersione(), kFirmaContabile, s.rifatti);
        archivio = s.archivioDitta2;
        s.ditta2Creata = PreparaArchivio(
            s.archivioDitta2, principale,
            // Its clients belong to the accounting too, so that the register shows their
            // accounting page.
            MarcaVersione() + QStringLiteral("\nUPDATE TABX SET TESTO='DEMO2' WHERE "
                                             "NOME='TitoloCliCorr';\n"
                                             "UPDATE CLIENTI SET INVIATODA='0';"),
            kFirmaPrincipale, s.rifatti);
        s.contabilita2Creata = CreaContabilitaLocale(s.cartellaContabile2);
        // The user archive is made when missing; the host then opens it once, and keeps that
        // attachment for its own rows.
        archivio = s.archivioUtenti;
        const bool nuovo = !QFileInfo::exists(s.archivioUtenti);
        if (nuovo)
            creaArchivio(s.archivioUtenti, {QStringLiteral("utenti.sql")});
        auto u = std::make_shared<db::Database>();
        u->setName(s.archivioUtenti);
        u->attach(UtenteAmministratore(), PasswordAmministratore());
        // A base copied or moved: its stored paths still name the folder it was in, whose
        // archives (still there or gone) are not this base's. They are brought here; the
        // users' parameters, which tell the old folder, go last, so that a start stopped half
        // way finds the rest still to do.
        if (!nuovo)
            s.basiPrecedenti = BasiPrecedenti(*u, cartellaBase);
        if (!s.basiPrecedenti.isEmpty())
            RiportaDeposito(QStringLiteral("dei parametri degli utenti nell'archivio ") +
                                s.archivioUtenti,
                            s.basiPrecedenti.join(QStringLiteral(", ")),
                            [&] { SegnaBaseInArrivo(*u, cartellaBase); });
        for (const QString& vecchia : std::as_const(s.basiPrecedenti)) {
            for (const QString& a : {s.archivioDitta, s.archivioContabile, s.archivioDitta2}) {
                archivio = a;
                RiportaDeposito(
                    QStringLiteral("delle impostazioni dell'archivio ") + a, vecchia,
                    [&] { RiportaImpostazioni(a, vecchia, cartellaBase, s.percorsiRimasti); });
            }
            archivio = s.archivioUtenti;
            for (const QString& f : FileIni(cartellaBase))
                RiportaDeposito(QStringLiteral("del file ") + f, vecchia, [&] {
                    RiportaFileIni(f, vecchia, cartellaBase, s.percorsiRimasti);
                });
            RiportaDeposito(
                QStringLiteral("dei parametri degli utenti nell'archivio ") + s.archivioUtenti,
                vecchia, [&] {
                    RiportaParametri(*u, vecchia, cartellaBase,
                                     vecchia == s.basiPrecedenti.constLast(), s.percorsiRimasti);
                });
            s.basiRiportate << vecchia;
        }
        // The demo user, in a new archive or in one whose making was stopped before him.
        if (ElencoUtenti(*u).isEmpty()) {
            db::Transaction t(*u, db::TransactionOptions::main());
            db::Query q(*u, t);
            q.setSql(QStringList{
                QStringLiteral("INSERT INTO UTENTI (CODICE, NOMEUTENTE, PWDUTENTE, DITTA,"),
                QStringLiteral("PROFILOSICUREZZA) VALUES (1, :NOME, NULL, :DITTA, 0)")});
            q.setString(QStringLiteral("NOME"), QStringLiteral("DEMO"));
            q.setString(QStringLiteral("DITTA"), kDittaDemo);
            q.execute();
            t.commit();
            s.utentiCreato = true;
        }
        // The demo user's parameters of each company, each company's written whole in one
        // transaction: a start stopped half way, or an installation made before the second
        // company, finds the missing ones written now.
        if (UtentePresente(*u, 1)) {
            if (!HaParametriDitta(*u, 1, kDittaDemo))
                ScriviParametriDitta(*u, s);
            else if (s.contabilitaCreata)
                ScriviParametriContabilita(s);
            if (!HaParametriDitta(*u, 1, kDittaDemo2))
                ScriviParametriDitta2(*u, s);
        }

        s.utenti = ElencoUtenti(*u);
        s.archivioUtentiAperto = u;
    } catch (const db::Error& e) {
        // The engine's own words are for support; a held archive is said in the user's.
        s.errori << (e.isInUse() ? TestoArchivioInUso(archivio) : e.text());
    }
    return s;
}

QStringList ElencoUtenti(db::Database& archivioUtenti)
{
    QStringList utenti;
    db::Transaction t(archivioUtenti, db::TransactionOptions::readOnly());
    db::Query q(archivioUtenti, t);
    q.setSql(QStringLiteral("SELECT CODICE, NOMEUTENTE, DITTA FROM UTENTI ORDER BY CODICE"));
    for (q.open(); !q.eof(); q.next()) {
        utenti << QStringLiteral("%1 %2 (ditta %3)")
                      .arg(q.field(0).asInt())
                      .arg(q.field(1).asString(), q.field(2).asString());
    }
    q.close();
    t.commit();
    return utenti;
}

bool ScegliDitta(db::Database& archivioUtenti, int utente, const QString& ditta, QString* errore)
{
    QString nome = ditta.trimmed().toUpper();
    if (nome == QLatin1String("1"))
        nome = kDittaDemo;
    else if (nome == QLatin1String("2"))
        nome = kDittaDemo2;
    try {
        if (nome.isEmpty() || !HaParametriDitta(archivioUtenti, utente, nome)) {
            if (errore)
                *errore = QStringLiteral("la ditta %1 non ha parametri per l'utente %2")
                              .arg(ditta)
                              .arg(utente);
            return false;
        }
        db::Transaction t(archivioUtenti, db::TransactionOptions::main());
        db::Query q(archivioUtenti, t);
        q.setSql(QStringList{QStringLiteral("UPDATE UTENTI SET DITTA=:DITTA"),
                             QStringLiteral("WHERE CODICE=:CODICE")});
        q.setString(QStringLiteral("DITTA"), nome);
        q.setInt(QStringLiteral("CODICE"), utente);
        q.execute();
        if (q.rowsAffected() != 1) {
            t.rollback();
            if (errore)
                *errore = QStringLiteral("utente %1 inesistente").arg(utente);
            return false;
        }
        t.commit();
        return true;
    } catch (const db::Error& e) {
        if (errore)
            *errore = e.text();
        return false;
    }
}

} // namespace host
