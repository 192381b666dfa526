/*
 * Sets up the row locks that windows share on the company archive and offers them small services:
 * configuration checks, text wrapping, and lookups of phone numbers and folders. The constructor
 * connects the archive, makes a lock transaction for each table and starts those that can start;
 * it stops early when the context or the archive file is missing, so the transaction getters may
 * answer null. The services reach the archive and the settings through the context cell. At the
 * end, owners and borrowers of a module share one cell, so that both see when it is gone.
 */
#include "core/datamodules/data_module_kestrumf.h"

#include "core/datamodules/parametri_ditta.h"
#include "core/files/file_utils.h"
#include "core/locks/blocco_riga.h"
#include "core/locks/record_locker.h"
#include "core/locks/transazioni_blocco.h"
#include "core/lookup/ricerca_qor.h"
#include "core/text/stringhe.h"
#include "platform/os/paths.h"
#include "platform/ui/prompts.h"

#include <QFileInfo>

namespace core {

namespace {

// Skips a null pointer, a running transaction and a database that is not connected, so the
// constructor can pass its whole list without checks.
void avvia(db::Transaction* t)
{
    try {
        if (t && !t->active() && t->database().connected())
            t->start();
    } catch (const db::Error&) {
        // An idle lock transaction that cannot start fails again, reported, at its first lock.
    }
}

} // namespace

// The ranges are inclusive and unfold in order into one array, built once at the first call. They
// hold 8, 23, 1, 13, 27, 22, 7, 6, 2 and 7 codes, 116 in all, so kNumeroSituazioni has to match
// when a range changes: at() throws if the array is too short, and a longer one ends in zeros.
// Index 7 holds code 8 and index 8 holds code 21.
const std::array<int, TDataModuleKestrumF::kNumeroSituazioni>&
TDataModuleKestrumF::CodiciSituazione()
{
    static const std::array<int, kNumeroSituazioni> codici = [] {
        std::array<int, kNumeroSituazioni> a{};
        const std::pair<int, int> intervalli[] = {{1, 8},     {21, 43},  {45, 45},   {52, 64},
                                                  {69, 95},   {98, 119}, {122, 128}, {133, 138},
                                                  {145, 146}, {149, 155}};
        size_t i = 0;
        for (const auto& [da, a2] : intervalli) {
            for (int c = da; c <= a2; ++c)
                a.at(i++) = c;
        }
        return a;
    }();
    return codici;
}

// Two early returns leave the object half filled: without a context or without the archive file
// there are no lockers, and CodiceProgetto and Situazioni are not set here. Code using the module
// must therefore expect null lock transactions.
TDataModuleKestrumF::TDataModuleKestrumF(QObject* owner, TCellaContesto* cella)
    : QObject(owner), CellaContesto(cella)
{
    TTabXForm* ctx = Contesto();
    if (!ctx)
        return;
    const QString utente = QString::number(ctx->GetNumUser());
    CopiaParametriDitta(*ctx, TParametriDitta::Tutti);
    if (!TFile::Esiste(ctx->GetV(QStringLiteral("Archivio")))) {
        ui::prompts().warning(AvvisoArchivioMancante());
        return;
    }
    ctx->ConnettiArchivioDitta();

    // If the value cannot be read, `alt` stays empty and the entry is inserted with it all the
    // same.
    QString alt;
    try {
        alt = ctx->ValoreTabX(QStringLiteral("ArchivioAlt"));
    } catch (const db::Error&) {
    }
    ctx->Inserisci(QStringLiteral("TBX"), QStringLiteral("ArchivioAlt"), {}, alt, {}, {}, {}, {},
                   utente);

    db::Database& d1 = ctx->IBDatabase1;
    // Each locker made here brings its own transaction, so the lock on one table can be released
    // without touching those on the others.
    auto blocco = [&](const char* tabella, const char* chiave) {
        return std::make_unique<TBloccoRiga>(d1, QString::fromLatin1(tabella),
                                             QString::fromLatin1(chiave));
    };
    // In the order the windows have always seen them; the recommended-services one waits for
    // its archive, which its window connects.
    lockAgeRig_ = NuovaTransazioneNowait(d1);
    lockFatture_ = NuovaTransazioneNowait(d1);
    lockFattur2_ = NuovaTransazioneNowait(d1);
    lockPreFatt_ = NuovaTransazioneNowait(d1);
    lockFtProf_ = NuovaTransazioneNowait(d1);
    profess_ = blocco("PROFESS", "CODICE");
    profApp_ = blocco("PROFAPP", "CODICE");
    prestaz_ = blocco("PRESTAZ", "CODICEPROFESSIONISTA");
    stanze_ = blocco("STANZE", "CODICE");
    macchin_ = blocco("MACCHIN", "CODICE");
    clienti_ = blocco("CLIENTI", "CODICE");
    frasi_ = blocco("FRASI", "CODICE");
    colori_ = blocco("COLORI", "CODICE");
    persone_ = blocco("PERSONE", "CODICE");
    // The one locker on IBDatabase3. It is also absent from the list of transactions started
    // below.
    prestCons_ = std::make_unique<TBloccoRiga>(
        ctx->IBDatabase3, QStringLiteral("PRESTAZCONSIGLIATE"), QStringLiteral("ID"));
    referti_ = blocco("REFERTI", "CODICE");
    richiami_ = blocco("RICHIAMI", "ID");
    terapie_ = blocco("TERAPIE", "ID");
    timbMul_ = blocco("TIMBMUL", "CODICE");
    prestStd_ = blocco("PRESTSTD", "CODICEPRESTAZIONE");

    righeTerapia_ = std::make_unique<TDBRecordLocker>();
    // Runs in the transaction of the TERAPIE locker, so locks on a therapy and on its lines are
    // released together.
    righeTerapia_->ImpostaTransazione(terapie_->Transazione());
    righeTerapia_->Tabella = QStringLiteral("RIGHTER");
    righeTerapia_->CampiChiave = QStringList{QStringLiteral("IDTERAPIA")};
    ageRig_ = std::make_unique<TDBRecordLocker>();
    ageRig_->ImpostaTransazione(*lockAgeRig_);
    ageRig_->Tabella = QStringLiteral("AGERIG");
    // A row is identified by these three fields together; one of them alone would not single it
    // out.
    ageRig_->CampiChiave = QStringList{QStringLiteral("IDSCHEDA"), QStringLiteral("ORA"),
                                       QStringLiteral("CODICESTANZA")};

    for (db::Transaction* t :
         {lockAgeRig_.get(), lockFatture_.get(), lockFattur2_.get(), lockPreFatt_.get(),
          lockFtProf_.get(), TransactionLockProfess(), TransactionLockProfApp(),
          TransactionLockPrestaz(), TransactionLockStanze(), TransactionLockMacchin(),
          TransactionLockClienti(), TransactionLockFrasi(), TransactionLockColori(),
          TransactionLockPersone(), TransactionLockReferti(), TransactionLockRichiami(),
          TransactionLockTerapie(), TransactionLockTimbMul(), TransactionLockPrestStd()})
        avvia(t);

    CodiceProgetto = 511;
    Situazioni = CodiciSituazione();
}

// The lockers go before the transactions they run in; ending a transaction releases its locks.
TDataModuleKestrumF::~TDataModuleKestrumF()
{
    // Explicit resets make the order hold wherever the members are declared; the remaining members
    // are destroyed after this body.
    ageRig_.reset();
    righeTerapia_.reset();
}

namespace {

// Null when the constructor returned before making the locker, so the getters can be called on a
// half-filled module.
db::Transaction* di(const std::unique_ptr<TBloccoRiga>& b)
{
    return b ? &b->Transazione() : nullptr;
}

} // namespace

db::Transaction* TDataModuleKestrumF::TransactionLockClienti()
{
    return di(clienti_);
}
db::Transaction* TDataModuleKestrumF::TransactionLockProfess()
{
    return di(profess_);
}
db::Transaction* TDataModuleKestrumF::TransactionLockProfApp()
{
    return di(profApp_);
}
db::Transaction* TDataModuleKestrumF::TransactionLockPrestaz()
{
    return di(prestaz_);
}
db::Transaction* TDataModuleKestrumF::TransactionLockStanze()
{
    return di(stanze_);
}
db::Transaction* TDataModuleKestrumF::TransactionLockMacchin()
{
    return di(macchin_);
}
db::Transaction* TDataModuleKestrumF::TransactionLockFrasi()
{
    return di(frasi_);
}
db::Transaction* TDataModuleKestrumF::TransactionLockColori()
{
    return di(colori_);
}
db::Transaction* TDataModuleKestrumF::TransactionLockPersone()
{
    return di(persone_);
}
// The constructor does not start this one: its user has to, once the archive it belongs to is
// connected.
db::Transaction* TDataModuleKestrumF::TransactionLockPrestCons()
{
    return di(prestCons_);
}
db::Transaction* TDataModuleKestrumF::TransactionLockReferti()
{
    return di(referti_);
}
db::Transaction* TDataModuleKestrumF::TransactionLockRichiami()
{
    return di(richiami_);
}
db::Transaction* TDataModuleKestrumF::TransactionLockTerapie()
{
    return di(terapie_);
}
db::Transaction* TDataModuleKestrumF::TransactionLockTimbMul()
{
    return di(timbMul_);
}
db::Transaction* TDataModuleKestrumF::TransactionLockPrestStd()
{
    return di(prestStd_);
}
// A bare transaction kept by the module, the same one the AGERIG locker runs in.
db::Transaction* TDataModuleKestrumF::TransactionLockAgeRig()
{
    return lockAgeRig_.get();
}

// ---------------------------------------------------------------------------------------------
// Configuration checks

bool TDataModuleKestrumF::VerificaBinDir()
{
    // The folders are checked one after the other and the first one missing ends the check, so the
    // user sees one warning at a time. A missing context is reported as a missing bin folder.
    TTabXForm* ctx = Contesto();
    if (!ctx || !TDirectory::Esiste(ctx->GetV(QStringLiteral("BinDir")))) {
        ui::prompts().warning(QStringLiteral(
            "Attenzione: la directory bin non è stata trovata.\r\nImpossibile procedere"));
        return false;
    }
    if (!TDirectory::Esiste(ctx->GetV(QStringLiteral("TabTempDir")))) {
        ui::prompts().warning(
            QStringLiteral("Attenzione: la directory tabelle temporanee non è stata trovata.\r\n"
                           "Impossibile procedere"));
        return false;
    }
    return true;
}

// True means there is no obstacle, not that a link exists: with accounting switched off, or
// without a context, nothing is checked. Otherwise StandardContabilita chooses: with "FB" the
// archive file must exist and connect, with other values the accounting folder must exist.
bool TDataModuleKestrumF::VerificaCollContabilita()
{
    TTabXForm* ctx = Contesto();
    if (!ctx || ctx->GetV(QStringLiteral("AttivaContabilita")) != QLatin1String("Si"))
        return true;
    if (ctx->GetV(QStringLiteral("StandardContabilita")) != QLatin1String("FB")) {
        if (TDirectory::Esiste(ctx->GetV(QStringLiteral("ContabDir"))))
            return true;
        ui::prompts().warning(QStringLiteral(
            "Attenzione: la directory contabilità non è stata trovata.\r\nImpossibile procedere"));
        return false;
    }
    if (!TFile::Esiste(ctx->GetV(QStringLiteral("ContabArchivioFB")))) {
        ui::prompts().warning(QStringLiteral(
            "Attenzione: l'archivio Brelona FB non è stato trovato.\r\nImpossibile procedere"));
        return false;
    }
    // Detached first, so that the answer below speaks of the connection tried now and not of one
    // left from before.
    ctx->IBDatabase5.detach();
    ctx->ConnettiDatabase5(QStringLiteral("ContabArchivioFB"));
    // The connect routine has already reported a failure; the accounting link is then not
    // usable and must not be reported as checked.
    return ctx->IBDatabase5.connected();
}

void TDataModuleKestrumF::PuliziaFileTemporaneiStampa(const QString& report)
{
    const QString percorso = os::nativePath(report);
    // The last dot counts as the start of an extension only after the last slash.
    // "/a/x.1/lista.lst" is cut to "/a/x.1/lista", while "/a/x.1/lista" stays whole because its
    // dot belongs to a folder. Without dot and slash both positions are -1 and the name is kept as
    // it is.
    const int barra = percorso.lastIndexOf(QLatin1Char('/'));
    const int punto = percorso.lastIndexOf(QLatin1Char('.'));
    const QString radice = punto > barra ? percorso.left(punto) : percorso;
    // The extensions are added to the bare root, so the report file itself, such as a .lst, is not
    // among those removed.
    for (const char* estensione : {".lsv", ".lsp", ".~lst", ".lbv", ".lbp", ".~lbl"})
        TFile::Elimina(radice + QLatin1String(estensione));
}

void TDataModuleKestrumF::RicercaQorForm(const QString& richiesta, QString& risposta)
{
    risposta.clear();
    TTabXForm* ctx = Contesto();
    // Without a context the search runs as user 0.
    risposta =
        ChiamaRicercaQor(ctx ? ctx->GetNumUser() : 0, 0, richiesta, TAvvisiKolfen::DataModule);
}

// Accepts a number that starts with 3 and holds nothing but the digits 0 to 9: "333123" passes,
// "+39333" and "333 123" do not. The comparison by range also refuses digits of other scripts. The
// length is not looked at.
bool TDataModuleKestrumF::NumeroCellValido(const QString& numero)
{
    if (numero.isEmpty() || numero.front() != QLatin1Char('3'))
        return false;
    for (const QChar c : numero)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return true;
}

void TDataModuleKestrumF::CheckNumInvioSMS(const QString& numero1, const QString& numero2,
                                           const QString& numero3, const QString& numero4,
                                           QString& numero)
{
    // Cleared before the inputs are read, so `numero` must not be the same string as one of them.
    // It stays empty when none of the four is valid; otherwise the first valid one in argument
    // order wins.
    numero.clear();
    for (const QString* n : {&numero1, &numero2, &numero3, &numero4})
        if (NumeroCellValido(*n)) {
            numero = *n;
            return;
        }
}

// ---------------------------------------------------------------------------------------------
// Text routines

void TDataModuleKestrumF::EstraiDatoDalleNote(const QString& note, const QString& tag,
                                              QString& valore)
{
    // The value runs from the tag to the next asterisk, or to the end of the notes if there is
    // none. With tag TEL, "abc***TEL123*x" gives "123". The search respects case and takes the
    // first match, and an absent tag leaves the value empty.
    valore.clear();
    const QString marca = QStringLiteral("***") + tag;
    const int k = note.indexOf(marca);
    if (k < 0)
        return;
    const int inizio = k + marca.size();
    const int fine = note.indexOf(QLatin1Char('*'), inizio);
    valore = fine < 0 ? note.mid(inizio) : note.mid(inizio, fine - inizio);
}

namespace {

// The classic word wrap of the platform the documents were first written on: break after the
// last tab, blank, "-" or "." once a line passes the width, a lone CR inserted, an existing
// CR ending the line, nothing cut between quotes. Kept character for character, quirks
// included, so that generated document lines break where they always did.
QString AvvolgiTesto(const QString& riga, int colonne)
{
    const auto separatore = [](QChar c) {
        return c == QLatin1Char('\t') || c == QLatin1Char(' ') || c == QLatin1Char('-') ||
               c == QLatin1Char('.');
    };
    const auto virgolette = [](QChar c) {
        return c == QLatin1Char('\'') || c == QLatin1Char('"');
    };
    const QChar cr(u'\r');
    // 1-based positions, as the algorithm was written.
    const int lunghezza = riga.size();
    auto at = [&](int p) { return riga.at(p - 1); };
    // `pos` is the next character to read, `inizioRiga` the first one not yet copied, `posTaglio`
    // the last place where the line may be cut and `col` the column of the next character.
    // `apertura` holds the quote now open, or a blank outside quotes. With width 5, "ab cdefg"
    // passes the width after the d; the cut lies at the blank, position 3, so "ab " and a CR are
    // written and "cdefg" follows.
    int col = 1;
    int pos = 1;
    int inizioRiga = 1;
    int posTaglio = 0;
    QChar apertura(u' ');
    bool interruzione = false;
    QString out;
    while (pos <= lunghezza) {
        const QChar c = at(pos);
        if (c == cr) {
            if (apertura == QLatin1Char(' ')) {
                interruzione = true;
                posTaglio = pos;
            }
        } else if (separatore(c)) {
            if (apertura == QLatin1Char(' '))
                posTaglio = pos;
        } else if (virgolette(c)) {
            // A quote is closed by its own kind only. An apostrophe counts as one too, so the word
            // "dell'anno" suspends the breaks until the next apostrophe.
            if (c == apertura)
                apertura = QLatin1Char(' ');
            else if (apertura == QLatin1Char(' '))
                apertura = c;
        }
        ++pos;
        ++col;
        // Tested after the advance, so `col` passes the width once the line already holds that
        // many characters. The cut must lie beyond the start of the line: a long word without
        // separators is not split and runs over the width.
        if (!virgolette(apertura) && (interruzione || (col > colonne && posTaglio > inizioRiga))) {
            // Characters after the cut already belong to the new line. In the example above `pos`
            // is 6 and the cut 3, so the next character stands in column 3.
            col = pos - posTaglio;
            out += riga.mid(inizioRiga - 1, posTaglio - inizioRiga + 1);
            if (!virgolette(c)) {
                // Moves the reading position past separators and line ends that follow. They are
                // not lost: the new line starts right after the cut, so they are copied with it,
                // but they do not count in `col`.
                while (pos <= lunghezza) {
                    if (separatore(at(pos)))
                        ++pos;
                    else if (riga.mid(pos - 1, 2) == QLatin1String("\r\n"))
                        pos += 2;
                    else
                        break;
                }
            }
            // A forced break has its CR in the text just copied, so one is added for a width break
            // alone, and only while at least two characters are unread.
            if (!interruzione && pos < lunghezza)
                out += cr;
            ++posTaglio;
            inizioRiga = posTaglio;
            interruzione = false;
        }
    }
    // The last stretch has no break after it, so the loop has not copied it.
    out += riga.mid(inizioRiga - 1);
    return out;
}

} // namespace

// Wraps at 50 columns and splits at each CR, which is not part of the rows. "uno\r\ndue" gives
// "uno" and "due"; two breaks in a row give an empty row between them. An empty text gives no
// rows.
void TDataModuleKestrumF::SuddividiInRigheTesto(const QString& testo, QStringList& righe)
{
    righe.clear();
    if (testo.isEmpty())
        return;
    QString avvolto = AvvolgiTesto(testo, 50);
    // The wrap ends a line at the CR and leaves the LF at the start of the next one; joining the
    // pair keeps that LF out of the rows.
    avvolto.replace(QStringLiteral("\r\n"), QStringLiteral("\r"));
    int inizio = 0;
    for (int k = avvolto.indexOf(QLatin1Char('\r')); k >= 0;
         k = avvolto.indexOf(QLatin1Char('\r'), inizio)) {
        righe << avvolto.mid(inizio, k - inizio);
        inizio = k + 1;
    }
    // A text that ends with a break has nothing left here, so no empty last row is added.
    if (inizio < avvolto.size())
        righe << avvolto.mid(inizio);
}

// ---------------------------------------------------------------------------------------------
// Decoders of the core

void TDataModuleKestrumF::DecodificaTelefonoNote(const QString& codiceCliente, QString& testo)
{
    // Without a client code or a context, or when the client is not found, the text stays empty.
    testo.clear();
    TTabXForm* ctx = Contesto();
    if (!codiceCliente.isEmpty() && ctx) {
        db::Query q(ctx->IBDatabase1, ctx->IBTransaction1);
        q.setSql(QStringList{QStringLiteral("SELECT TELEFONO,TELAB,TELUFF,TELCEL,TELFAX,NOTE"),
                             QStringLiteral("FROM CLIENTI"),
                             QStringLiteral("WHERE CODICE=:CODICE")});
        q.setString(QStringLiteral("CODICE"), codiceCliente);
        q.open();
        if (!q.eof()) {
            QStringList numeri;
            for (const char* campo : {"TELEFONO", "TELAB", "TELUFF", "TELCEL", "TELFAX"}) {
                const QString v = q.field(QLatin1String(campo)).asString();
                // Empty numbers are left out, so the separators do not double: with just the first
                // and third filled as 12 and 34 the result is "12_34".
                if (!v.isEmpty())
                    numeri << v;
            }
            testo = numeri.join(QLatin1Char('_'));
            // Copied before the query is closed, since the notes are used after that.
            const QString note = q.field(QStringLiteral("NOTE")).asString();
            q.close();
            if (ctx->ValoreTabX(QStringLiteral("TelefonoDecodificato")) == QLatin1String("1")) {
                if (!testo.isEmpty())
                    testo += QLatin1Char(' ');
                testo += SostituisciACapoConSpazio(note);
            }
        }
    }
    testo = ConAccentoAcuto(testo);
}

// The answer tells whether the path id exists. The folder is the user's own when there is one, the
// general one otherwise.
bool TDataModuleKestrumF::DecodificaPercorsoBase(const QString& idPercorso, QString& cartella)
{
    cartella.clear();
    TTabXForm* ctx = Contesto();
    if (!ctx)
        return false;
    // A transaction of its own, so the read neither depends on the context's pending work nor
    // commits it.
    auto t = AvviaTransazioneNowait(ctx->IBDatabase1);
    db::Query q(ctx->IBDatabase1, *t);
    // The user condition stands in the join, not in the WHERE: there it would drop the paths for
    // which the user has no entry, and the fallback of COALESCE would not be reached.
    q.setSql(QStringList{QStringLiteral("SELECT COALESCE(B.PERCORSO,A.PERCORSO) AS PERCORSO_DIR"),
                         QStringLiteral("FROM PERCORSIBASE A LEFT JOIN PERCORSIUTENTI B ON"),
                         QStringLiteral("(B.IDUTENTE=:UTENTE)"),
                         QStringLiteral("AND(A.ID=B.IDPERCORSO)"),
                         QStringLiteral("WHERE (A.ID=:ID)")});
    q.setString(QStringLiteral("UTENTE"), QString::number(ctx->GetNumUser()));
    q.setString(QStringLiteral("ID"), idPercorso);
    q.open();
    const bool trovato = !q.eof();
    if (trovato)
        cartella = q.field(QStringLiteral("PERCORSO_DIR")).asString();
    q.close();
    t->commit();
    return trovato;
}

// ---------------------------------------------------------------------------------------------
// Holds of windows on a data module

TUsoDataModuleKestrumF::TUsoDataModuleKestrumF(TCellaContesto* cellaContesto)
    : cella_(std::make_shared<TCellaDataModuleKestrumF>()), cellaContesto_(cellaContesto),
      proprietario_(true)
{
    // Made without a Qt parent, so this object's destructor is what frees it.
    cella_->DataModule = new TDataModuleKestrumF(nullptr, cellaContesto);
}

// Shares the lender's cell instead of copying the module pointer: when the owner deletes the
// module and empties the cell, the borrower sees null. A null lender gives a hold on nothing.
TUsoDataModuleKestrumF::TUsoDataModuleKestrumF(const TUsoDataModuleKestrumF* prestatore)
    : cella_(prestatore ? prestatore->cella_ : nullptr)
{
    if (TDataModuleKestrumF* dm = DataModule())
        cellaContesto_ = dm->CellaContesto;
}

TUsoDataModuleKestrumF::~TUsoDataModuleKestrumF()
{
    if (proprietario_ && cella_) {
        delete cella_->DataModule;
        // Emptied for the borrowers, whose shared pointers may keep the cell alive longer than the
        // module.
        cella_->DataModule = nullptr;
    }
}

TCellaContesto* TUsoDataModuleKestrumF::CellaContesto() const
{
    // The context cell is handed out only while the module is there, so a borrower that outlives
    // it gets null.
    return DataModule() ? cellaContesto_ : nullptr;
}

} // namespace core
