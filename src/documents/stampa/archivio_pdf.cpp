/*
 * Archives the PDF of a printed document and produces its electronic invoice. PreparaPdfStorico
 * works out a free file path and fills a TPdfStorico, which RegistraPdfStorico then records in
 * DOCESTERNI and links to the document. On the invoice side, GestisciFTElettronica reads the
 * configured mode and either calls GeneraFTElettronica, which assigns a progressive number and
 * exports the file, or passes the document to the data module's Brelona check. The number is drawn
 * from the accounting database but stored on the document header, so that connection must be open
 * first.
 */
#include "documents/stampa/archivio_pdf.h"

#include "core/datamodules/data_module_kestrumf.h"
#include "core/datamodules/istruzione.h"
#include "core/errori/errore_utente.h"
#include "core/errori/guardia.h"
#include "core/files/file_utils.h"
#include "core/print/st_qor_stampa.h"
#include "documents/contabilita/contabilita.h"
#include "platform/db/db.h"
#include "platform/os/paths.h"
#include "platform/ui/prompts.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace documents {

namespace {

// Meant for plain ASCII such as setting names and SQL; accented messages use QStringLiteral
// because UTF-8 bytes read as Latin-1 would come out garbled.
QString L(const char* testo)
{
    return QString::fromLatin1(testo);
}

// Holds the one callback shared by ImpostaOsservatoreProgressivo and GeneraFTElettronica. It is
// built on first use and starts empty, which means no callback.
std::function<void()>& OsservatoreProgressivo()
{
    static std::function<void()> o;
    return o;
}

// The setting names of one document series: the enabling flag, the base directory and the optional
// subdirectory. The last member is not a setting but the link type stored with the archived file.
// A null abilita marks a series without a PDF archive.
struct TImpostazioniPdf
{
    const char* abilita;
    const char* base;
    const char* parziale;
    const char* collegamento;
};

// The table is indexed by series number, so its row order must not change. Series 2 gives the
// "Fatture 2" row, while series 1 and any number outside 0 to 4 give null.
const TImpostazioniPdf* ImpostazioniPdf(int serie)
{
    static const TImpostazioniPdf kSerie[5] = {
        {"AbilitaGenPDFFatture", "DirBasePDFFatture", "DirParzPDFFatture", "Fatture"},
        {nullptr, nullptr, nullptr, nullptr},
        {"AbilitaGenPDFFatture2", "DirBasePDFFatture2", "DirParzPDFFatture2", "Fatture 2"},
        {"AbilitaGenPDFFatture3", "DirBasePDFFatture3", "DirParzPDFFatture3", "Fatture 3"},
        {"AbilitaGenPDFFatturePro", "DirBasePDFFatturePro", "DirParzPDFFatturePro",
         "Fatture Pro"}};
    return serie >= 0 && serie < 5 && kSerie[serie].abilita ? &kSerie[serie] : nullptr;
}

// Runs a statement of the archive step; a failure is saved to Errore.sql and thrown on.
qint64 Esegui(core::TTabXForm& ctx, db::Transaction& t, const core::Istruzione& i)
{
    try {
        return i.esegui(ctx.IBDatabase1, t);
    } catch (const db::Error&) {
        i.salvaErrore(ctx);
        throw;
    }
}

// Returns the first column of the first row, or an empty string when no row matches;
// RegistraPdfStorico relies on that to tell a missing record from an existing one.
QString Leggi(core::TTabXForm& ctx, db::Transaction& t, const core::Istruzione& i)
{
    db::Query q(ctx.IBDatabase1, t);
    q.setSql(i.sql);
    for (auto it = i.valori.cbegin(); it != i.valori.cend(); ++it)
        q.setValue(it.key(), it.value());
    try {
        q.open();
    } catch (const db::Error&) {
        i.salvaErrore(ctx);
        throw;
    }
    return q.eof() ? QString() : q.field(0).asString();
}

} // namespace

// Turns a document number into a file name that cannot add a folder level: "12/A" becomes
// "12_A.pdf" and ".." becomes "__.pdf". A blank number or a lone dot gives an empty string, which
// PreparaPdfStorico takes as a reason not to archive.
QString NomeFilePdf(const QString& numero)
{
    QString n = numero.trimmed();
    static const QRegularExpression vietati(QStringLiteral("[\\\\/:*?\"<>|\\x00-\\x1f]"));
    n.replace(vietati, QStringLiteral("_"));
    n.replace(QStringLiteral(".."), QStringLiteral("__"));
    if (n.isEmpty() || n.count(u'.') == n.size())
        return {};
    return n + QStringLiteral(".pdf");
}

// True means pdf is completely filled and its folder exists. False leaves pdf empty, with a
// warning for a directory problem and silently when archiving is off, the document is not found,
// its date or number is unusable, or the file is already there.
bool PreparaPdfStorico(core::TDataModuleKestrumF& dm, const Serie& serie, const QString& id,
                       TPdfStorico& pdf)
{
    pdf = {};
    core::TTabXForm* ctx = dm.Contesto();
    const TImpostazioniPdf* imp = ImpostazioniPdf(serie.numero);
    if (!ctx || !imp || ctx->ValoreTabX(L(imp->abilita)) != u"1")
        return false;
    const QString base = ctx->ValoreTabX(L(imp->base));
    if (base.isEmpty()) {
        ui::prompts().warning(QStringLiteral(
            "Attenzione: non è stato impostata una directory base per la generazione PDF"));
        return false;
    }
    QString decodificata;
    bool trovata = false;
    try {
        trovata = dm.DecodificaPercorsoBase(base, decodificata);
    } catch (const db::Error&) {
        // A setting that is no identifier finds no base path.
    }
    QString cartella = os::nativePath(decodificata);
    if (!trovata || decodificata.isEmpty() || !QFileInfo(cartella).isDir()) {
        ui::prompts().warning(QStringLiteral("Attenzione: è stata impostata una directory base "
                                             "inesistente per la generazione PDF"));
        return false;
    }
    const QString parziale = ctx->ValoreTabX(L(imp->parziale));
    // The base and the configured subdirectory must already exist, so a mistyped setting is
    // reported rather than created; only the date folders below are made on demand.
    if (!parziale.isEmpty()) {
        cartella = os::joinPath(cartella, os::nativePath(parziale));
        if (!QFileInfo(cartella).isDir()) {
            ui::prompts().warning(
                QStringLiteral("Attenzione: è stata impostata una directory parziale inesistente "
                               "per la generazione PDF"));
            return false;
        }
    }
    QDate data;
    QString numero;
    {
        // The transaction lives only in this block, so it is gone before folders are created or a
        // warning waits for the user.
        db::Transaction t(ctx->IBDatabase1, db::TransactionOptions::readOnly());
        db::Query q(ctx->IBDatabase1, t);
        q.setSql(
            {L("SELECT DATAFATTURA,NFATTURA"), L("FROM ") + serie.testata, L("WHERE ID = :ID")});
        q.setValue(L("ID"), id);
        q.open();
        if (q.eof())
            return false;
        data = q.field(0).asDate();
        numero = q.field(1).asString();
    }
    const QString nome = NomeFilePdf(numero);
    if (!data.isValid() || nome.isEmpty())
        return false;
    // A document dated 5 March 2024 goes under 2024/03/05. Creating one level at a time lets the
    // warning name the exact folder that failed.
    for (const QString& parte :
         {data.toString(QStringLiteral("yyyy")), data.toString(QStringLiteral("MM")),
          data.toString(QStringLiteral("dd"))}) {
        cartella = os::joinPath(cartella, parte);
        if (!QFileInfo(cartella).isDir() && !QDir().mkpath(cartella)) {
            ui::prompts().warning(
                QStringLiteral("Attenzione: impossibile creare la cartella \"%1\" per la "
                               "generazione PDF")
                    .arg(QDir::toNativeSeparators(cartella)));
            return false;
        }
    }
    const QString percorso = os::joinPath(cartella, nome);
    // An archived PDF is never replaced: printing again finds the file and stops here.
    if (QFileInfo::exists(percorso))
        return false;
    pdf.percorso = percorso;
    // The trailing slash is part of the stored key: RegistraPdfStorico looks the file up by this
    // exact text and the name, so another form would register the same file twice. percorsoBase
    // keeps the setting as configured, not the decoded path.
    pdf.cartella = cartella.endsWith(u'/') ? cartella : cartella + u'/';
    pdf.nomeFile = nome;
    pdf.percorsoBase = base;
    pdf.tipoCollegamento = L(imp->collegamento);
    return true;
}

// Works in two steps, the file's row and then its link to the document, and checks for an existing
// record before each insert, so repeating the call refreshes the file row instead of duplicating
// it. Any database error ends in a prompt and false.
bool RegistraPdfStorico(core::TTabXForm& ctx, const QString& id, const TPdfStorico& pdf)
{
    db::Transaction t(ctx.IBDatabase1, db::TransactionOptions::lock());
    try {
        t.start();
        const QString ora =
            QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        const QString utente = QString::number(ctx.GetNumUser());
        const QVariantMap file{{L("CARTELLA"), pdf.cartella}, {L("NOME"), pdf.nomeFile}};
        QString idFile = Leggi(ctx, t,
                               {{L("SELECT ID"), L("FROM DOCESTERNI"),
                                 L("WHERE PERCORSOPARZIALE = :CARTELLA AND NOMEFILE = :NOME")},
                                file});
        if (idFile.isEmpty()) {
            idFile = ctx.ValoreGeneratore(L("IDDOCESTERNICOUNTER"));
            Esegui(ctx, t,
                   {{L("INSERT INTO DOCESTERNI(ID,PERCORSOBASE,"),
                     L("PERCORSOPARZIALE,NOMEFILE,DATAORAINSERIMENTO,"),
                     L("OPERATOREINSERIMENTO,TIPO) VALUES("),
                     L(":ID,:BASE,:CARTELLA,:NOME,:ORA,:UTENTE,'2')")},
                    {{L("ID"), idFile},
                     {L("BASE"), pdf.percorsoBase},
                     {L("CARTELLA"), pdf.cartella},
                     {L("NOME"), pdf.nomeFile},
                     {L("ORA"), ora},
                     {L("UTENTE"), utente}}});
        } else if (Esegui(ctx, t,
                          {{L("UPDATE DOCESTERNI SET"), L("DATAORAULTIMOAGGIORNAMENTO = :ORA,"),
                            L("OPERATOREAGGIORNAMENTO = :UTENTE"), L("WHERE ID = :ID")},
                           {{L("ORA"), ora}, {L("UTENTE"), utente}, {L("ID"), idFile}}}) == 0) {
            // No row updated means the record found a moment ago is gone; throwing sends this case
            // through the same rollback and message as a database error.
            throw db::Error(QStringLiteral("DOCESTERNI %1 non aggiornato").arg(idFile));
        }
        // Makes the file row permanent while the transaction stays usable. If the link below
        // fails, the rollback undoes only the link, and a later call finds the file row again.
        t.commitRetaining();
        const QVariantMap legame{{L("FILE"), idFile}, {L("DOC"), id}};
        if (Leggi(ctx, t,
                  {{L("SELECT ID FROM DOCESTERNICOLL"), L("WHERE IDDOCESTERNO = :FILE"),
                    L("AND RIFCOLLEGAMENTO = :DOC")},
                   legame})
                .isEmpty()) {
            // NRIGA numbers the links within one file: the first gets 0+1, the next the highest
            // plus one. FILE and FILE2 must carry the same id.
            Esegui(ctx, t,
                   {{L("INSERT INTO DOCESTERNICOLL(ID,IDDOCESTERNO,NRIGA,"),
                     L("TIPOCOLLEGAMENTO,RIFCOLLEGAMENTO) VALUES("),
                     L("GEN_ID(IDDOCESTERNICOLLCOUNTER,1),:FILE,"),
                     L("(SELECT COALESCE(MAX(NRIGA),0)+1 FROM DOCESTERNICOLL WHERE IDDOCESTERNO "
                       "= :FILE2),"),
                     L(":TIPO,:DOC)")},
                    {{L("FILE"), idFile},
                     {L("FILE2"), idFile},
                     {L("TIPO"), pdf.tipoCollegamento},
                     {L("DOC"), id}}});
        }
        t.commit();
        return true;
    } catch (const db::Error&) {
        // start() is inside the try, so a failed start also lands here, with no transaction to
        // roll back.
        if (t.active())
            t.rollback();
        ui::prompts().error(QStringLiteral("Errore interno durante la storicizzazione del file "
                                           "PDF da generare. Elaborazione interrotta"));
        return false;
    }
}

// Accepts 11 to 16 ASCII letters or digits and nothing else. Inner spaces fail, and the caller
// trims the outer ones beforehand.
bool CodiceCedenteValido(const QString& codice)
{
    static const QRegularExpression forma(QStringLiteral("^[A-Za-z0-9]{11,16}$"));
    return forma.match(codice).hasMatch();
}

// Replaces the previous callback; an empty function switches it off.
void ImpostaOsservatoreProgressivo(std::function<void()> osservatore)
{
    OsservatoreProgressivo() = std::move(osservatore);
}

namespace {

// The accounting archive's connection, connected when the company's parameters name one;
// false after saying (once per print) that there is none.
bool CollegamentoContabile(core::TTabXForm& ctx)
{
    if (ctx.IBDatabase5.connected())
        return true;
    if (ctx.GetV(L("AttivaContabilita")) == u"Si" && ctx.GetV(L("StandardContabilita")) == u"FB" &&
        core::TFile::Esiste(ctx.GetV(L("ContabArchivioFB")))) {
        ctx.ConnettiDatabase5(L("ContabArchivioFB"));
        // The connection reports its own failure.
        return ctx.IBDatabase5.connected();
    }
    ui::prompts().warning(QStringLiteral(
        "Attenzione: l'archivio della contabilità non è collegato: la fattura elettronica non "
        "viene generata"));
    return false;
}

// Returns -1 when the document does not exist, leaving data untouched, 0 when it has no number
// yet, and otherwise the stored number.
int LeggiProgressivo(core::TTabXForm& ctx, const Serie& serie, const QString& id, QDate& data)
{
    db::Transaction t(ctx.IBDatabase1, db::TransactionOptions::readOnly());
    db::Query q(ctx.IBDatabase1, t);
    q.setSql({L("SELECT"), L("  DATAFATTURA,"),
              L("  COALESCE(PROGRESSIVOFTELETTRONICA,0) AS PROGRESSIVO"), L("FROM"),
              L("  ") + serie.testata, L("WHERE"), L("  ID = :ID")});
    q.setValue(L("ID"), id);
    q.open();
    if (q.eof())
        return -1;
    data = q.field(0).asDate();
    return q.field(1).asInt();
}

// Series 0 has no case of its own and goes through the default branch.
void Esporta(core::TDataModuleKestrumF& dm, int serie, const QString& id, const QString& file)
{
    switch (serie) {
    case 1:
        return dm.ExportFTEPreFatture(id, file);
    case 2:
        return dm.ExportFTEFattur2(id, file);
    case 3:
        return dm.ExportFTEFattur3(id, file);
    case 4:
        return dm.ExportFTEFtProf(id, file);
    default:
        return dm.ExportFTEFatture(id, file);
    }
}

} // namespace

// Connection and settings are checked before a number is drawn, so a wrong configuration does not
// use one up. Once stored, the number stays even if the export fails, and the next print tries
// again with it.
void GeneraFTElettronica(core::TDataModuleKestrumF& dm, const Serie& serie, const QString& id)
{
    core::TTabXForm* ctx = dm.Contesto();
    if (!ctx || !CollegamentoContabile(*ctx))
        return;
    QString base, cedente;
    try {
        dm.ValoreTabXBrelona(L("FTE_Percorso"), false, base);
        dm.ValoreTabXBrelona(L("FTE_CFCedente"), false, cedente);
    } catch (const db::Error& e) {
        ui::prompts().error(core::TestoErroreArchivio(e));
        return;
    }
    if (base.isEmpty()) {
        ui::prompts().warning(QStringLiteral("Attenzione: il percorso per l'export delle fatture "
                                             "elettroniche non è configurato"));
        return;
    }
    if (!core::TDirectory::Esiste(base)) {
        ui::prompts().warning(QStringLiteral("Attenzione: il percorso configurato per l'export "
                                             "delle fatture elettroniche non è stato trovato"));
        return;
    }
    cedente = cedente.trimmed();
    if (cedente.isEmpty()) {
        ui::prompts().warning(QStringLiteral(
            "Attenzione: il codice fiscale della ditta (cedente) non è configurato"));
        return;
    }
    if (!CodiceCedenteValido(cedente)) {
        ui::prompts().warning(
            QStringLiteral("Attenzione: il codice fiscale della ditta (cedente) non è valido"));
        return;
    }
    QDate data;
    int numero = 0;
    try {
        numero = LeggiProgressivo(*ctx, serie, id, data);
        if (numero < 0)
            return;
        if (numero == 0) {
            // Runs just before a new number is drawn. The local copy stays valid even if the
            // callback installs another one.
            if (const std::function<void()> osservatore = OsservatoreProgressivo())
                osservatore();
            int nuovo = 0;
            {
                // Committed on its own in the accounting database, before the document is touched.
                // RDB$DATABASE has a single row, so the generator advances exactly once; a number
                // that ends up unused is not given back.
                db::Transaction t(ctx->IBDatabase5, db::TransactionOptions::main());
                db::Query q(ctx->IBDatabase5, t);
                q.setSql({L("SELECT"),
                          L("  GEN_ID(PROGRESSIVOFTELETTRONICACOUNTER,1) AS PROGRESSIVO"),
                          L("FROM"), L("  RDB$DATABASE")});
                q.open();
                nuovo = q.field(0).asInt();
                q.close();
                t.commit();
            }
            // Stored only where the document has none yet: a workstation printing the same
            // document at the same time keeps the number it stored first.
            db::Transaction t(ctx->IBDatabase1, db::TransactionOptions::lock());
            qint64 scritte = 0;
            try {
                // If two workstations draw 41 and 42 and the first stores 41, the second's update
                // matches no row, scritte stays 0 and the reread returns 41, so both go on with
                // the same number.
                scritte = core::Istruzione{
                    {L("UPDATE ") + serie.testata + L(" SET"), L("PROGRESSIVOFTELETTRONICA = :N"),
                     L("WHERE"), L("  ID = :ID AND COALESCE(PROGRESSIVOFTELETTRONICA,0) = 0")},
                    {{L("N"), nuovo},
                     {L("ID"),
                      id}}}.esegui(ctx->IBDatabase1, t);
                t.commit();
            } catch (const db::Error&) {
                // Another workstation is writing its number: the stored one is read below.
                if (t.active())
                    t.rollback();
            }
            numero = scritte > 0 ? nuovo : LeggiProgressivo(*ctx, serie, id, data);
            // Catches a document deleted meanwhile (-1) and one still without a number (0), so no
            // file is exported under an invalid number.
            if (numero <= 0)
                throw db::Error(QStringLiteral("progressivo della fattura elettronica non "
                                               "assegnato al documento %1")
                                    .arg(id));
        }
    } catch (const db::Error& e) {
        ui::prompts().error(core::TestoErroreArchivio(e));
        return;
    }
    const QString file = ComponiPercorsoFTE(base, data) +
                         core::NomeFileFatturaElettronica(cedente.toUpper(), numero);
    // With unchanged settings the stored number leads a reprint back to the same name, and the
    // file already exported is kept.
    if (core::TFile::Esiste(file))
        return;
    try {
        Esporta(dm, serie.numero, id, file);
    } catch (const core::ErroreUtente& e) {
        ui::prompts().error(
            QStringLiteral("Errore durante l'export della fattura elettronica:\n") +
            e.messaggio());
    } catch (const db::Error& e) {
        ui::prompts().error(
            QStringLiteral("Errore durante l'export della fattura elettronica:\n") +
            core::TestoErroreArchivio(e));
    }
}

// Mode 1 exports the file for any series, but only when generaSpuntata is set. Modes 2 and 3
// ignore that flag and handle series 0 and 2 alone. Any other mode, or a setting that is not a
// number, does nothing and shows no message.
void GestisciFTElettronica(core::TDataModuleKestrumF& dm, const Serie& serie, const QString& id,
                           bool generaSpuntata)
{
    core::TTabXForm* ctx = dm.Contesto();
    if (!ctx)
        return;
    bool ok = false;
    const int modo = ctx->ValoreTabX(L("FTE_GenFTElettronica"), true).trimmed().toInt(&ok);
    if (!ok)
        return;
    if (modo == 1) {
        if (generaSpuntata)
            GeneraFTElettronica(dm, serie, id);
        return;
    }
    if ((modo != 2 && modo != 3) || (serie.numero != 0 && serie.numero != 2))
        return;
    try {
        if (!CollegamentoContabile(*ctx))
            return;
        // A false result carries no detail and gets the generic message; exceptions bring their
        // own text to the handlers below.
        const bool riuscito =
            serie.numero == 0 ? dm.CheckFattureInBrelona(id) : dm.CheckFattur2InBrelona(id);
        if (!riuscito)
            ui::prompts().error(QStringLiteral("Errore interno durante il sincro con Brelona"));
    } catch (const core::ErroreUtente& e) {
        ui::prompts().error(e.messaggio());
    } catch (const db::Error& e) {
        ui::prompts().error(core::TestoErroreArchivio(e));
    }
}

} // namespace documents
