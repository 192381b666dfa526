// The windows a clinic opens every day, over an archive of 100,000 quotes, 100,000 invoices and
// 100,000 recalls against one of 100 quotes, 100 invoices and 1,000 recalls:
// - "Preventivi" from the services card standing on ROSSI MARIO (his demo quotes on both sides):
//   from the click until the quotes grid is first painted, showing his quotes and no other;
// - the check the client register makes before deleting a client, on a client nothing refers
//   to (every table that may refer to a client is asked);
// - the invoices list (the first series) until its grid is first painted;
// - the recalls window as the host opens it on every patient, from its data module until its
//   grid is first painted.
// Each side is a whole demo installation in its own base folder, with the call of its operator
// made once; the filled archives are made once and kept under the build folder. The sides
// alternate round after round, each going first in turn, and the figures are the medians of
// the rounds' ratios. A round in which a message box appeared, or a window showed other than
// the rows expected, is an error, not a figure.
#include "installazione_demo.h"
#include "misure.h"

#include "clients/clienti/dati_clienti.h"
#include "core/datamodules/chiamata.h"
#include "core/datamodules/data_module_kestrumf.h"
#include "core/grid/qor_grid.h"
#include "documents/windows/fatture_form.h"
#include "platform/db/db.h"
#include "platform/ui/scripted_prompts.h"
#include "recalls/richiami/richiami_form.h"
#include "services/gest_pres_form.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>

namespace {

using bench::Mediana;

constexpr int kRounds = 21;
// The client the card stands on, with his quotes of the demo on both sides.
const QString kRossi = QStringLiteral("0000001");
// A client nothing refers to: the deletion check asks every table.
const QString kSenzaDocumenti = QStringLiteral("0999999");
// The deletion check is a few milliseconds: each round times it this many times.
constexpr int kVerifiche = 20;

// The main archive filled up to `documenti` quotes and as many invoices of the first series,
// and `richiami` recalls, all of 1,000 further clients; and the client nothing refers to. In
// one statement for each table; the index statistics then brought up to date, as a restored
// archive has them.
void Riempi(db::Database& a, int documenti, int richiami)
{
    a.executeImmediate(
        QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN "
                       "WHILE (I < 1000) DO BEGIN I = I + 1; "
                       "INSERT INTO CLIENTI (CODICE, RAGSOC, COGNOME, NOME, CITTA, PROVINCIA) "
                       "VALUES ('B' || LPAD(:I, 6, '0'), 'PAZIENTE ' || :I, 'PAZIENTE', "
                       "'NUMERO ' || :I, 'ROMA', 'RM'); END "
                       "INSERT INTO CLIENTI (CODICE, RAGSOC, COGNOME, NOME, CITTA, PROVINCIA) "
                       "VALUES ('%1', 'SENZA DOCUMENTI', 'SENZA', 'DOCUMENTI', 'ROMA', 'RM'); END")
            .arg(kSenzaDocumenti));
    for (const char* tabella : {"PREFATT", "FATTURE"})
        a.executeImmediate(
            QStringLiteral(
                "EXECUTE BLOCK AS DECLARE I INTEGER; BEGIN "
                "SELECT COUNT(*) FROM %1 INTO :I; "
                "WHILE (I < %2) DO BEGIN I = I + 1; "
                "INSERT INTO %1 (ID, DATAFATTURA, NFATTURA, CODICECLIENTE, "
                "CODICEPROFESSIONISTA, CODICEPRESTAZIONE, TIPOFATT, TIPOIVA, TOTALEIMPORTI, "
                "TOTALEFATTURA, FLAG2, FLAG3, PUNTEGGIO, OP1, PAGAMENTO, BOLLOVIRTUALE) VALUES ("
                "GEN_ID(ID%1COUNTER, 1), DATEADD(DAY, -MOD(:I, 3000), CURRENT_DATE), "
                "LPAD(:I, 5, '0') || 'B', 'B' || LPAD(1 + MOD(:I, 1000), 6, '0'), '0001', "
                "'VIS', 'STD UNO', 0, 60, 60, 0, 0, 0, 1, 0, 0); END END")
                .arg(QLatin1String(tabella))
                .arg(documenti));
    a.executeImmediate(
        QStringLiteral(
            "EXECUTE BLOCK AS DECLARE I INTEGER; BEGIN "
            "SELECT COUNT(*) FROM RICHIAMI INTO :I; "
            "WHILE (I < %1) DO BEGIN I = I + 1; "
            "INSERT INTO RICHIAMI (ID, DATACREAZIONE, DATARICHIAMO, TIPOINVIO, CODICECLIENTE, "
            "NOMECLIENTE, CODICEPROFESSIONISTA, NOMEPROFESSIONISTA, CODICEPRESTAZIONE, "
            "NOMEPRESTAZIONE, STATUS, NUMCELL) VALUES (GEN_ID(IDRICHIAMICOUNTER, 1), "
            "DATEADD(DAY, -MOD(:I, 700) - 30, CURRENT_DATE), "
            "DATEADD(DAY, MOD(:I, 700) - 350, CURRENT_DATE), 'SMS', "
            "'B' || LPAD(1 + MOD(:I, 1000), 6, '0'), 'PAZIENTE ' || (1 + MOD(:I, 1000)), "
            "'A02', 'Dott. Neri', 'VIS', 'Visita ortodontica', "
            "IIF(MOD(:I, 3) = 0, 'SEGNALATO', 'DA SEGNALARE'), '347 7654321'); END END")
            .arg(richiami));
    a.executeImmediate(QStringLiteral(
        "EXECUTE BLOCK AS DECLARE N VARCHAR(63); BEGIN "
        "FOR SELECT TRIM(RDB$INDEX_NAME) FROM RDB$INDICES WHERE RDB$RELATION_NAME IN "
        "('CLIENTI', 'FATTURE', 'RICHIAMI') INTO :N DO "
        "EXECUTE STATEMENT 'SET STATISTICS INDEX \"' || N || '\"'; END"));
}

// Counts of one table of an archive.
int Conta(db::Database& d, const QString& sql)
{
    db::Transaction t(d, db::TransactionOptions::readOnly());
    db::Query q(d, t);
    q.setSql(sql);
    q.open();
    const int n = q.field(0).asInt();
    q.close();
    t.commit();
    return n;
}

// Waits for the first paint of the list (the viewport of the view named `vista`), then, once
// that paint is done, takes the time and runs `dopo` on the view.
class PrimoDipinto : public QObject
{
public:
    PrimoDipinto(const QString& vista, std::function<void(QAbstractItemView*)> dopo)
        : vista_(vista), dopo_(std::move(dopo))
    {
        qApp->installEventFilter(this);
        t_.start();
    }
    ~PrimoDipinto() override { qApp->removeEventFilter(this); }

    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (fatto || e->type() != QEvent::Paint || !o->parent() ||
            o->parent()->objectName() != vista_)
            return false;
        auto* v = qobject_cast<QAbstractItemView*>(o->parent());
        if (!v || v->viewport() != o)
            return false;
        fatto = true;
        QPointer<QAbstractItemView> vista(v);
        QTimer::singleShot(0, this, [this, vista] {
            secondi = t_.nsecsElapsed() / 1e9;
            if (vista) {
                righe = vista->model() ? vista->model()->rowCount() : -1;
                dopo_(vista);
            }
        });
        return false;
    }

    bool fatto = false;
    double secondi = 0;
    int righe = -1;

private:
    QString vista_;
    std::function<void(QAbstractItemView*)> dopo_;
    QElapsedTimer t_;
};

// A window made and shown by `apri`, measured until its list named `vista` is first painted;
// the window is then closed and deleted. The rows the list showed land in `righe`.
double FinoAlPrimoDipinto(const QString& vista, const std::function<QWidget*()>& apri, int& righe)
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    QEventLoop attesa;
    PrimoDipinto p(vista, [&](QAbstractItemView*) { attesa.quit(); });
    std::unique_ptr<QWidget> w(apri());
    if (p.secondi == 0)
        attesa.exec();
    righe = p.righe;
    w->close();
    w.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    return p.secondi;
}

struct Installazione : bench::InstallazioneDemo
{
    Installazione(int documenti, int richiami)
    {
        ArchivioDittaDaCache(QStringLiteral(VELMO_BENCH_CACHE "/finestre_%1_%2_%3.fdb")
                                 .arg(documenti)
                                 .arg(richiami)
                                 .arg(bench::FormaSchema(QStringLiteral(VELMO_SCHEMA_DIR))),
                             QStringLiteral("PREFATT"), [documenti, richiami](db::Database& a) {
                                 Riempi(a, documenti, richiami);
                             });
        chiamata = core::TChiamata::Avvia(1, qApp);
        if (!chiamata)
            return;
        db::Database& d = chiamata->Contesto()->IBDatabase1;
        preventivi = Conta(d, QStringLiteral("SELECT COUNT(*) FROM PREFATT"));
        fatture = Conta(d, QStringLiteral("SELECT COUNT(*) FROM FATTURE"));
        this->richiami = Conta(d, QStringLiteral("SELECT COUNT(*) FROM RICHIAMI"));
        preventiviRossi = Conta(
            d,
            QStringLiteral("SELECT COUNT(*) FROM PREFATT WHERE CODICECLIENTE='%1'").arg(kRossi));
        scheda = std::make_unique<services::TGestPresForm>(nullptr, chiamata->CellaDataModule());
        scheda->show();
        scheda->PosizionaCliente(kRossi);
        scheda->Principale_Clienti_CodiceTimerTimer();
    }
    ~Installazione()
    {
        scheda.reset();
        chiamata.reset();
    }

    // "Preventivi" clicked on the card standing on ROSSI: the window is modal, and closed as
    // soon as its grid is first painted.
    double Preventivi(int& righe)
    {
        Attiva();
        PrimoDipinto p(QStringLiteral("GridFatture"),
                       [](QAbstractItemView* v) { v->window()->close(); });
        scheda->Principale_ButtonPreventivi->click();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        righe = scheda->CodiceClienteCorrente() == kRossi ? p.righe : -1;
        return p.secondi;
    }

    // The check before a client's deletion, `kVerifiche` times; false when it found a
    // reference where there is none.
    double Verifica(bool& libero)
    {
        clients::TDatiClienti dati(*chiamata->Contesto());
        QElapsedTimer t;
        t.start();
        libero = true;
        for (int k = 0; k < kVerifiche; ++k)
            libero = dati.RiferimentoCliente(kSenzaDocumenti).isEmpty() && libero;
        return t.nsecsElapsed() / 1e9;
    }

    double Fatture(int& righe)
    {
        Attiva();
        return FinoAlPrimoDipinto(
            QStringLiteral("GridFatture"),
            [this]() -> QWidget* {
                auto* f = documents::TFattureForm::CreaConSessione(nullptr, 0,
                                                                   chiamata->CellaContesto());
                f->show();
                return f;
            },
            righe);
    }

    // As the host's "richiami" opens it: its own hold on the data module, then the window.
    double Richiami(int& righe)
    {
        Attiva();
        std::unique_ptr<core::TUsoDataModuleKestrumF> dm;
        const double s = FinoAlPrimoDipinto(
            QStringLiteral("GridRichiami"),
            [this, &dm]() -> QWidget* {
                dm = std::make_unique<core::TUsoDataModuleKestrumF>(chiamata->CellaContesto());
                auto* f = recalls::TRichiamiForm::CreaConDataModule(nullptr, dm.get());
                f->show();
                return f;
            },
            righe);
        dm.reset();
        return s;
    }

    std::unique_ptr<core::TChiamata> chiamata;
    std::unique_ptr<services::TGestPresForm> scheda;
    int preventivi = 0, fatture = 0, richiami = 0, preventiviRossi = 0;
};

struct Serie
{
    std::vector<double> rapporti, tempi[2];
    void Aggiungi(const double s[2])
    {
        rapporti.push_back(s[1] / s[0]);
        tempi[0].push_back(s[0]);
        tempi[1].push_back(s[1]);
    }
    void Stampa(const char* cosa) const
    {
        const double r = Mediana(rapporti);
        std::printf("  %-50s %.3f (%.4f s / %.4f s)   obiettivo <= 1.3  %s\n", cosa, r,
                    Mediana(tempi[1]), Mediana(tempi[0]),
                    r <= 1.3 ? "raggiunto" : "NON raggiunto");
    }
};

[[noreturn]] void Errore(const QString& testo)
{
    std::fprintf(stderr, "ERRORE: %s\n", qPrintable(testo));
    std::exit(1);
}

} // namespace

int main(int argc, char** argv)
{
    bench::FinestreFuoriSchermo();
    QApplication app(argc, argv);
    ui::ScopedPrompts prompts;

    Installazione piccola(100, 1000);
    Installazione grande(100000, 100000);
    if (!piccola.scheda || !grande.scheda)
        Errore(QStringLiteral("la chiamata non parte"));
    if (piccola.preventiviRossi != grande.preventiviRossi || piccola.preventiviRossi == 0)
        Errore(QStringLiteral("ROSSI non ha gli stessi preventivi nei due archivi"));
    Installazione* lati[2] = {&piccola, &grande};

    // A first opening of each window on each side: fonts, styles and the archives' pages are
    // ready. And the check does find a reference where there is one.
    for (Installazione* i : lati) {
        int righe = 0;
        bool libero = false;
        i->Preventivi(righe);
        i->Verifica(libero);
        i->Fatture(righe);
        i->Richiami(righe);
        if (clients::TDatiClienti(*i->chiamata->Contesto()).RiferimentoCliente(kRossi).isEmpty())
            Errore(QStringLiteral("la verifica non trova i documenti di ROSSI"));
    }
    if (!prompts->shown.isEmpty())
        Errore(QStringLiteral("messaggi all'apertura: ") +
               prompts->texts().join(QLatin1Char('|')));

    Serie preventivi, verifica, fatture, richiami;
    for (int giro = 0; giro < kRounds; ++giro) {
        const bool grandePrima = giro % 2 == 1;
        double p[2], v[2], f[2], r[2];
        for (int k = 0; k < 2; ++k) {
            const int lato = (k == 0) == grandePrima ? 1 : 0;
            Installazione& i = *lati[lato];
            int righePreventivi = 0, righeFatture = 0, righeRichiami = 0;
            bool libero = false;
            p[lato] = i.Preventivi(righePreventivi);
            v[lato] = i.Verifica(libero);
            f[lato] = i.Fatture(righeFatture);
            r[lato] = i.Richiami(righeRichiami);
            if (righePreventivi != i.preventiviRossi || !libero || righeFatture <= 0 ||
                righeRichiami <= 0 || !prompts->shown.isEmpty())
                Errore(QStringLiteral("%1 documenti: preventivi di ROSSI %2 invece di %3, "
                                      "verifica %4, righe delle fatture %5, dei richiami %6; "
                                      "messaggi: %7")
                           .arg(i.preventivi)
                           .arg(righePreventivi)
                           .arg(i.preventiviRossi)
                           .arg(libero ? QStringLiteral("giusta")
                                       : QStringLiteral("con un riferimento inesistente"))
                           .arg(righeFatture)
                           .arg(righeRichiami)
                           .arg(prompts->texts().join(QLatin1Char('|'))));
        }
        preventivi.Aggiungi(p);
        verifica.Aggiungi(v);
        fatture.Aggiungi(f);
        richiami.Aggiungi(r);
        std::printf("giro %d: preventivi %.4f / %.4f s, verifica %.4f / %.4f s, fatture %.4f / "
                    "%.4f s, richiami %.4f / %.4f s\n",
                    giro + 1, p[1], p[0], v[1], v[0], f[1], f[0], r[1], r[0]);
    }
    std::printf("%d preventivi, %d fatture, %d richiami contro %d, %d, %d; %d giri alternati, "
                "mediane\n",
                grande.preventivi, grande.fatture, grande.richiami, piccola.preventivi,
                piccola.fatture, piccola.richiami, kRounds);
    preventivi.Stampa("\"Preventivi\" dalla scheda su ROSSI, griglia dipinta:");
    verifica.Stampa("verifica prima di eliminare un cliente:");
    fatture.Stampa("elenco delle fatture (serie 0), griglia dipinta:");
    richiami.Stampa("finestra dei richiami, griglia dipinta:");
    return 0;
}
