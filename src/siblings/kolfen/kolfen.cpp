// libkolfen.so: the lookup library. Loaded by name for one call and unloaded afterwards, so
// everything a call makes is gone before the call returns.

#include "api/kolfen_api.h"
#include "siblings/kolfen/appunti.h"
#include "siblings/kolfen/qor_ricerche_form.h"
#include "siblings/kolfen/ricerca_tabella.h"

#include "core/context/connessione_archivio.h"
#include "core/context/posizioni_form.h"
#include "core/context/tabx_form.h"
#include "core/errori/conserva_senza_attesa.h"
#include "core/errori/guardia.h"
#include "core/lookup/richiesta_qor.h"
#include "core/ui/applicazione.h"
#include "core/ui/dialoghi_motore.h"
#include "platform/db/catalogue.h"
#include "platform/ui/scripted_prompts.h"

#include <QApplication>
#include <QScopeGuard>

#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>

using namespace core;

namespace kolfen {

namespace {

// What a call answers besides the text.
enum Esito : int32_t {
    Eseguita = 0, // a row was chosen, or none
    ArgomentiNonValidi = 1,
    RichiestaIllegibile = 2,
    ArchivioNonConnesso = 3,
    NomiRifiutati = 4,    // a table or column the archive does not have
    SenzaInterfaccia = 5, // the process runs an application without windows
    ErroreInterno = 6,
    ErroreArchivio = 7, // the archive failed the search; the reason is the archive's
};

static_assert(static_cast<int>(ArchivioNonConnesso) == kKolfenArchivioNonConnesso &&
              static_cast<int>(ErroreArchivio) == kKolfenErroreArchivio);

const QString kArchivioPrincipale = QStringLiteral("Archivio Kestrum");

void ScriviRisposta(const QString& testo, char16_t* risposta, int32_t capacita)
{
    qsizetype n = std::min<qsizetype>(testo.size(), capacita - 1);
    // A character is never cut in half.
    if (n > 0 && n < testo.size() && testo.at(n - 1).isHighSurrogate())
        --n;
    std::memcpy(risposta, testo.utf16(), static_cast<size_t>(n) * sizeof(char16_t));
    risposta[n] = u'\0';
}

bool HaTabella(db::Database& database, const QString& tabella)
{
    db::Transaction tr(database, db::TransactionOptions::readOnly());
    const bool presente = db::tableExists(database, tr, tabella);
    tr.rollback();
    return presente;
}

// The settings table of this program: another program's archive may hold a TABX of its own
// shape, which is never read or written here.
bool HaTabXImpostazioni(db::Database& database)
{
    if (!database.connected())
        return false;
    db::Transaction tr(database, db::TransactionOptions::readOnly());
    bool adatta = db::tableExists(database, tr, QStringLiteral("TABX"));
    for (const char* colonna :
         {"CODICE", "CODPROGETTO", "CODSITUAZIONE", "TIPO", "NOME", "TESTO", "MEMO", "UTENTE"}) {
        if (!adatta)
            break;
        adatta =
            db::isKnownColumn(database, tr, QStringLiteral("TABX"), QString::fromLatin1(colonna));
    }
    tr.rollback();
    return adatta;
}

// The grid layout is the user's TABX setting under the request's grid codes; its name
// carries the table, since several lookups share a situation code.
QString NomeLayout(const TRichiestaQor& r)
{
    return QStringLiteral("LayoutQorGrid_") + r.NomeTabella.trimmed().toUpper();
}

// The work on the window's place and layout (reading it, keeping it) must not cost the user the
// answer, nor show a box: a failure goes to the log.
void SenzaCostoPerLaRisposta(const std::function<void()>& conserva)
{
    try {
        conserva();
    } catch (const db::Error& e) {
        core::RegistraDettaglioTecnico(e.text());
    }
}

// The window's place and layout are kept in the company's main archive (IBDatabase1 of the
// call), whichever archive the lookup searches.
void CaricaLayout(TTabXForm& ctx, const TRichiestaQor& r, TQorRicercheForm& form)
{
    if (!HaTabXImpostazioni(ctx.IBDatabase1))
        return;
    // The settings' transaction reads the layout and ends, whatever happens: held while the
    // window is open, its snapshot would miss what the user's other workstations keep
    // meanwhile.
    const auto fine = qScopeGuard([&ctx] {
        SenzaCostoPerLaRisposta([&ctx] {
            if (ctx.IBTransaction1.active())
                ctx.IBTransaction1.rollback();
        });
    });
    const QString nome = NomeLayout(r);
    ctx.Inserisci(QStringLiteral("TBX"), nome, {}, {}, {}, {}, {}, {},
                  QString::number(ctx.GetNumUser()));
    if (ctx.CaricaParametroDaTabX(QString::number(r.CodiceProgetto),
                                  QString::number(r.SituazioneQorGrid), nome))
        form.ApplicaLayout(ctx.GetM(nome));
}

// The layout of the last close is the one kept, in one row, whichever workstation of the user
// closed the same lookup in between. A row another program holds is not waited for: the layout
// is not kept this time, and the log says so.
void SalvaLayout(TTabXForm& ctx, const TRichiestaQor& r, const TQorRicercheForm& form)
{
    if (!HaTabXImpostazioni(ctx.IBDatabase1))
        return;
    const QString nome = NomeLayout(r);
    core::ConservaSenzaAttesa(
        ctx.IBDatabase1, QStringLiteral("Disposizione della ricerca %1 non conservata").arg(nome),
        [&](db::Transaction& tr) {
            ctx.ConservaParametroInTabX(tr, QString::number(r.CodiceProgetto),
                                        QString::number(r.SituazioneQorGrid), nome, {}, {}, {},
                                        form.Layout());
        });
}

// The reason the last call of the calling thread failed, for KolfenUltimoErrore.
QString& UltimoErrore()
{
    thread_local QString testo;
    return testo;
}

// Opens archives as the connect routine would, and notes how the last attempt ended: the
// engine alone knows whether an archive named through a server is missing or the server
// unreachable.
class TEsitiAnnotati : public TConnettoreArchivi
{
public:
    TEsitiAnnotati() : prima_(TConnettoreArchivi::Installa(this)) {}
    ~TEsitiAnnotati() override { TConnettoreArchivi::Installa(prima_); }
    TEsitiAnnotati(const TEsitiAnnotati&) = delete;
    TEsitiAnnotati& operator=(const TEsitiAnnotati&) = delete;

    TEsitoApertura Apri(db::Database& database, const QString& nome, const QString& utente,
                        const QString& password) override
    {
        ultimo_ = prima_ ? prima_->Apri(database, nome, utente, password)
                         : TConnettoreArchivi::Apri(database, nome, utente, password);
        return *ultimo_;
    }
    bool Crea(db::Database& database, const QString& nome, const QString& utente,
              const QString& password) override
    {
        return prima_ ? prima_->Crea(database, nome, utente, password)
                      : TConnettoreArchivi::Crea(database, nome, utente, password);
    }
    // How the last attempt to open an archive ended; none when none was made.
    std::optional<TEsitoApertura> Ultimo() const { return ultimo_; }

private:
    TConnettoreArchivi* prima_;
    std::optional<TEsitoApertura> ultimo_;
};

// While it lives, what the connect routine would show is kept instead (each box recorded, each
// question answered No) and nobody is asked for a server: the caller shows why the lookup could
// not open, once, in its own boxes.
class TMessaggiTrattenuti
{
public:
    TMessaggiTrattenuti() : server_(InstallaRichiestaServer({})) {}
    ~TMessaggiTrattenuti() { InstallaRichiestaServer(std::move(server_)); }
    TMessaggiTrattenuti(const TMessaggiTrattenuti&) = delete;
    TMessaggiTrattenuti& operator=(const TMessaggiTrattenuti&) = delete;

    QStringList Testi() { return trattenuti_->texts(); }
    std::optional<TEsitoApertura> UltimoEsito() const { return esiti_.Ultimo(); }

private:
    ui::ScopedPrompts trattenuti_;
    TRichiestaServer server_;
    TEsitiAnnotati esiti_;
};

// Why the archive that the user's parameter `parametro` names (`percorso`) could not be
// opened: what the connect routine said about it, when it said more than that it failed;
// otherwise how the engine answered the last attempt, missing or not.
QString MotivoNonAperto(const QString& parametro, const QString& percorso,
                        const QStringList& detti, std::optional<TEsitoApertura> esito)
{
    const QString archivio =
        QStringLiteral("Impossibile aprire l'archivio indicato in \"%1\"").arg(parametro);
    if (percorso.trimmed().isEmpty())
        return archivio + QStringLiteral(": l'archivio non è impostato per la ditta.");
    const QString dove = archivio + QStringLiteral(" (") + percorso + QStringLiteral(")");
    // The connect routine's words that only say that it failed.
    static const QStringList kGenerici = {
        QStringLiteral("Errore apertura archivio"), QStringLiteral("Non trovato dati.ini"),
        QStringLiteral("Apertura / creazione del database non riuscita!")};
    QStringList motivi;
    for (const QString& t : detti)
        if (!kGenerici.contains(t) && !motivi.contains(t))
            motivi << t;
    if (!motivi.isEmpty())
        return dove + QStringLiteral(":\n") + motivi.join(QLatin1Char('\n'));
    // A name through a server is no file of this machine: only the engine's answer tells a
    // missing archive from a server that does not answer.
    if (esito == TEsitoApertura::Mancante)
        return dove + QStringLiteral(": l'archivio non è stato trovato.");
    return dove + QStringLiteral(": l'archivio non è raggiungibile o non è un archivio valido.");
}

int32_t Esegui(int32_t utente, intptr_t finestra, const char* testoRichiesta, char16_t* risposta,
               int32_t capacita)
{
    TRichiestaQor r;
    QString errore;
    if (!LeggiRichiestaQor(TestoRichiesta(testoRichiesta), r, errore))
        return RichiestaIllegibile;

    // A host that is not a Qt program gets an application object for the call.
    const std::unique_ptr<QApplication> app = core::ApplicazionePerLaChiamata("kolfen");
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return SenzaInterfaccia;

    TTabXForm ctx(nullptr, 0);
    ctx.SetUserPerNum(utente);
    // The searched archive is the main one (IBDatabase1) or another archive of the company
    // (IBDatabase5); the window's place and layout stay in the main archive in either case.
    const bool principale =
        r.ParametroArchivio.trimmed().compare(kArchivioPrincipale, Qt::CaseInsensitive) == 0;
    db::Database& archivio = principale ? ctx.IBDatabase1 : ctx.IBDatabase5;
    const QString percorso = ctx.CaricaParametro(r.ParametroArchivio);
    std::unique_ptr<TRicercaQor> ricerca;
    {
        TMessaggiTrattenuti messaggi;
        // A lookup only reads: it never creates the archive it was sent to.
        if (principale) {
            ctx.ConnettiDatabase0(percorso, false);
        } else {
            ctx.Inserisci(QStringLiteral("MRV"), QStringLiteral("ArchivioRicerca"), {}, percorso,
                          {}, {}, {}, {}, QString::number(utente));
            ctx.ConnettiDatabase5(QStringLiteral("ArchivioRicerca"));
        }
        if (!archivio.connected()) {
            UltimoErrore() = MotivoNonAperto(r.ParametroArchivio, percorso, messaggi.Testi(),
                                             messaggi.UltimoEsito());
            return ArchivioNonConnesso;
        }
        // Without the main archive the lookup still answers; it only keeps nothing.
        if (!principale)
            ctx.ConnettiDatabase0(ctx.CaricaParametro(kArchivioPrincipale), false);
        ricerca = std::make_unique<TRicercaQor>(r, ctx, archivio);
        if (!ricerca->Prepara(errore)) {
            UltimoErrore() = errore;
            return NomiRifiutati;
        }
    }

    QWidget* proprietario = finestra ? QWidget::find(static_cast<WId>(finestra)) : nullptr;
    TQorRicercheForm form(*ricerca, proprietario);
    form.Carica();
    // The archive may lack the positions table: the window then opens where it would. Neither
    // the place nor the layout may cost the user the search.
    bool posizioni = false;
    try {
        CaricaLayout(ctx, r, form);
        posizioni =
            ctx.IBDatabase1.connected() && HaTabella(ctx.IBDatabase1, QStringLiteral("STOPOS1"));
        if (posizioni)
            RipristinaPosizioneForm(&form, utente, r.SituazioneForm, r.CodiceProgettoForm,
                                    ctx.IBDatabase1);
    } catch (const db::Error& e) {
        core::RegistraDettaglioTecnico(e.text());
    }

    form.exec();

    if (posizioni)
        SenzaCostoPerLaRisposta([&] {
            SalvaPosizioneForm(&form, utente, r.SituazioneForm, r.CodiceProgettoForm,
                               ctx.IBDatabase1);
        });
    SenzaCostoPerLaRisposta([&] { SalvaLayout(ctx, r, form); });
    ScriviRisposta(form.Scelta(), risposta, capacita);
    return Eseguita;
}

// A copy or paste: the archive the user's parameter names, then the clipboard's work.
int32_t Appunti(int32_t utente, const char* parametro,
                const std::function<void(db::Database&)>& lavoro)
{
    const std::unique_ptr<QApplication> app = core::ApplicazionePerLaChiamata("kolfen");
    TTabXForm ctx(nullptr, 0);
    ctx.SetUserPerNum(utente);
    ctx.ConnettiDatabase0(ctx.CaricaParametro(QString::fromUtf8(parametro)));
    if (!ctx.IBDatabase1.connected()) {
        UltimoErrore() =
            QStringLiteral("Archivio \"%1\" non collegato").arg(QString::fromUtf8(parametro));
        return ArchivioNonConnesso;
    }
    try {
        lavoro(ctx.IBDatabase1);
    } catch (const core::ErroreUtente& e) {
        UltimoErrore() = e.messaggio();
        return NomiRifiutati;
    } catch (const db::Error& e) {
        UltimoErrore() = core::TestoErroreArchivio(e);
        return ErroreInterno;
    }
    return Eseguita;
}

int32_t Protetta(const std::function<int32_t()>& chiamata)
{
    UltimoErrore().clear();
    try {
        core::InstallaDialoghiMotore();
        return chiamata();
    } catch (const std::exception& e) {
        UltimoErrore() = QString::fromUtf8(e.what());
    } catch (...) {
        UltimoErrore() = QStringLiteral("Errore imprevisto");
    }
    return ErroreInterno;
}

} // namespace

} // namespace kolfen

VELMO_EXPORT int32_t VELMO_CALL CopiaE2(int32_t utente, const char* documento,
                                        const char* parametroArchivio)
{
    using namespace kolfen;
    return Protetta([&]() -> int32_t {
        if (!documento || !parametroArchivio) {
            UltimoErrore() = QStringLiteral("Argomenti non validi");
            return ArgomentiNonValidi;
        }
        return Appunti(utente, parametroArchivio, [&](db::Database& archivio) {
            Copia(utente, QString::fromUtf8(documento), archivio);
        });
    });
}

VELMO_EXPORT int32_t VELMO_CALL IncollaE2(int32_t utente, const char* documento,
                                          const char* parametroArchivio, int64_t* nuovaChiave)
{
    using namespace kolfen;
    if (nuovaChiave)
        *nuovaChiave = 0;
    return Protetta([&]() -> int32_t {
        if (!documento || !parametroArchivio) {
            UltimoErrore() = QStringLiteral("Argomenti non validi");
            return ArgomentiNonValidi;
        }
        return Appunti(utente, parametroArchivio, [&](db::Database& archivio) {
            const qint64 chiave = Incolla(utente, QString::fromUtf8(documento), archivio);
            if (nuovaChiave)
                *nuovaChiave = chiave;
        });
    });
}

VELMO_EXPORT void VELMO_CALL KolfenUltimoErrore(char16_t* testo, int32_t capacita)
{
    if (testo && capacita > 0)
        kolfen::ScriviRisposta(kolfen::UltimoErrore(), testo, capacita);
}

static_assert(std::is_same_v<decltype(&CopiaE2), CopiaE2Fn>);
static_assert(std::is_same_v<decltype(&IncollaE2), IncollaE2Fn>);
static_assert(std::is_same_v<decltype(&KolfenUltimoErrore), KolfenUltimoErroreFn>);

VELMO_EXPORT int32_t VELMO_CALL ShowQorRicercheFormY(int32_t utente, intptr_t finestra,
                                                     const char* richiesta, char16_t* risposta,
                                                     int32_t capacita)
{
    using namespace kolfen;
    if (risposta && capacita > 0)
        risposta[0] = u'\0';
    if (!richiesta || !risposta || capacita <= 0)
        return ArgomentiNonValidi;
    UltimoErrore().clear();
    try {
        core::InstallaDialoghiMotore();
        return Esegui(utente, finestra, richiesta, risposta, capacita);
    } catch (const db::Error& e) {
        // The archive's failure in the user's words; the engine's own go to the log.
        risposta[0] = u'\0';
        UltimoErrore() = core::TestoErroreArchivio(e);
        return ErroreArchivio;
    } catch (const std::exception& e) {
        risposta[0] = u'\0';
        core::RegistraDettaglioTecnico(QString::fromUtf8(e.what()));
        return ErroreInterno;
    } catch (...) {
        // No exception leaves the library; the answer stays empty.
        risposta[0] = u'\0';
        return ErroreInterno;
    }
}

static_assert(std::is_same_v<decltype(&ShowQorRicercheFormY), ShowQorRicercheFormYFn>,
              "the entry must match what its callers load");
