// The shared grid over a query of 100,000 rows of ten columns, against the raw fetch of the
// same rows by the client API: time to the first painted screen, the user's whole opening and
// drag to the last row, one search keystroke against its statement run raw, and the memory the
// rows take. The raw side runs the very statement the grid ran, with its values, and keeps the
// rows as the archive sent them. The sides alternate in one run, each going first in turn;
// the figures are medians of the rounds. A round in which a message was shown or a side read
// the wrong number of rows is an error.
#include "lettura_grezza.h"
#include "misure.h"

#include "core/grid/qor_grid.h"
#include "platform/db/db.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

namespace {

using bench::HeapInUso;
using bench::Mediana;

constexpr int kRows = 100000;
constexpr int kRounds = 15;
const QStringList kSelect{
    QStringLiteral("SELECT B.ID, B.NOME, B.CITTA, B.IMPORTO, B.PESO, B.GIORNO, B.ISTANTE,"),
    QStringLiteral("B.CODICE, B.GRANDE, B.FLAG"), QStringLiteral("FROM B")};

void CreaArchivio(const QString& file)
{
    db::Database d;
    d.setName(file);
    d.create(QStringLiteral("SYSDBA"), QStringLiteral("masterkey"));
    d.executeImmediate(QStringLiteral(
        "CREATE TABLE B (ID INTEGER NOT NULL PRIMARY KEY, NOME VARCHAR(40), "
        "CITTA VARCHAR(30), IMPORTO NUMERIC(15,2), PESO DOUBLE PRECISION, GIORNO DATE, "
        "ISTANTE TIMESTAMP, CODICE CHAR(5), GRANDE BIGINT, FLAG SMALLINT)"));
    d.executeImmediate(QStringLiteral("CREATE INDEX B_NOME ON B (NOME)"));
    d.executeImmediate(
        QStringLiteral(
            "EXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN WHILE (I < %1) DO BEGIN "
            "INSERT INTO B VALUES (:I, 'Cliente numero ' || :I, 'Città di prova', :I * 1.25, "
            ":I / 3.0, DATEADD(MOD(:I, 3000) DAY TO DATE '2020-01-01'), CURRENT_TIMESTAMP, "
            "'AB', :I * 1000, MOD(:I, 7)); I = I + 1; END END")
            .arg(kRows));
    // The grids' own tables, as the host keeps them.
    d.executeImmediate(QStringLiteral(
        "CREATE TABLE STOASP1 (CODICEPROGETTO INTEGER NOT NULL, CODICESITUAZIONE INTEGER NOT "
        "NULL, CODICEUTENTE INTEGER NOT NULL, NOMECAMPO VARCHAR(31), LARGHEZZA INTEGER, "
        "POSIZIONE INTEGER NOT NULL, NOMECOLONNA VARCHAR(60), ORDINAMENTO INTEGER, VISIBILE "
        "INTEGER, COLORECOLONNA INTEGER, ORIGINE VARCHAR(63))"));
    d.executeImmediate(QStringLiteral(
        "CREATE TABLE STOPOS1 (CODICESITUAZIONE INTEGER NOT NULL, CODICEUTENTE INTEGER NOT "
        "NULL, CODICEPROGETTO INTEGER NOT NULL, POSX INTEGER, POSY INTEGER, DIMX INTEGER, "
        "DIMY INTEGER, INFO1 INTEGER, INFO3 INTEGER, INFO4 INTEGER)"));
    d.executeImmediate(QStringLiteral(
        "CREATE TABLE SETGRID (CODICEUTENTE INTEGER, CODICEPROGETTO INTEGER, COLORERECORDSELEZ "
        "INTEGER, COLORECAMPIINDIC INTEGER, COLORECAMPOORD INTEGER, ABILITATIMERRIC INTEGER, "
        "ABILITARICF5SEMPRE INTEGER)"));
    d.executeImmediate(QStringLiteral(
        "CREATE TABLE TABX (CODICE INTEGER, NOME VARCHAR(64), TESTO VARCHAR(255), UTENTE "
        "SMALLINT)"));
}

double Secondi(const std::function<void()>& f)
{
    QElapsedTimer t;
    t.start();
    f();
    return t.nsecsElapsed() / 1e9;
}

// Any message box shown during a round makes the round an error: it is counted and closed.
class MessaggiContati : public QObject
{
public:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() == QEvent::Show) {
            if (auto* m = qobject_cast<QMessageBox*>(o)) {
                ++messaggi;
                ultimo = m->text();
                QTimer::singleShot(0, m, [m] { m->done(QMessageBox::Cancel); });
            }
        }
        return false;
    }
    int messaggi = 0;
    QString ultimo;
};

MessaggiContati gMessaggi;

// The paints a widget receives.
class DipintiContati : public QObject
{
public:
    bool eventFilter(QObject*, QEvent* e) override
    {
        dipinti += e->type() == QEvent::Paint;
        return false;
    }
    int dipinti = 0;
};

void Errore(const char* cosa)
{
    std::fprintf(stderr, "ERRORE: %s\n", cosa);
    std::exit(1);
}

void ControllaMessaggi()
{
    if (gMessaggi.messaggi > 0) {
        std::fprintf(stderr, "ERRORE: un messaggio durante il giro: %s\n",
                     qPrintable(gMessaggi.ultimo));
        std::exit(1);
    }
}

// Every row of the statement read through the Firebird API and kept as the archive sent it,
// as a list that holds them all, in a read transaction of the grid's kind; answers the rows
// read.
int Grezzo(bench::grezzo::Connessione& c, const QStringList& sql,
           const QHash<QString, QVariant>& valori = {})
{
    using namespace bench::grezzo;
    Transazione tr(c, Tipo::Lettura);
    Righe righe;
    {
        Istruzione q(c, tr, sql);
        for (auto it = valori.cbegin(); it != valori.cend(); ++it)
            q.Valore(it.key(), it.value());
        for (q.Apri(tr); q.Prossima();)
            righe.Aggiungi(q);
    }
    tr.Conferma();
    return righe.Conta();
}

// A list window over the query, as the windows of the system build one.
struct Finestra
{
    explicit Finestra(db::Database& d) : q(d)
    {
        g.CodiceProgetto = 1;
        g.setSituazione(1);
        g.Utente = 1;
        g.NomeTabella = QStringLiteral("B");
        q.BeforeOpen.Aggiungi([this](core::TDataSet&) {
            if (ricerca)
                return;
            q.SQL = kSelect;
            g.SQLIniziale = q.SQL;
            g.CaricaAspetto();
        });
        g.SetSorgenteDati(&q);
        g.TabellaPiccola = true;
        g.OnInizioRicerca = [this] { ricerca = true; };
        g.OnFineRicerca = [this] { ricerca = false; };
        g.resize(900, 600);
    }
    // Opens the query and paints the first screen.
    void Apri()
    {
        g.show();
        q.Apri();
        Dipingi();
    }
    void Dipingi()
    {
        QCoreApplication::processEvents();
        g.viewport()->repaint();
    }
    core::TDataSetQuery q;
    core::TQorGrid g;
    bool ricerca = false;
};

// One keystroke in the search dialog of a newly opened window (search while typing off): its
// time to the painted answer, and the statement it ran with its values. A keystroke that finds
// nothing is an error.
struct Tasto
{
    double secondi = 0;
    QStringList sql;
    QHash<QString, QVariant> valori;
};

Tasto UnTasto(db::Database& d)
{
    Finestra f(d);
    f.Apri();
    f.g.AbilitaTimerRic = false;
    f.g.SelezionaColonna(1);
    Tasto t;
    QTimer::singleShot(0, [&] {
        core::TRQorGridForm* dlg = f.g.DialogoRicerca();
        dlg->EditTipoRicerca->setItemIndex(2);
        dlg->EditOrdinamento->setItemIndex(1);
        t.secondi = Secondi([&] {
            dlg->EditStringa->setText(QStringLiteral("Cliente numero 9999"));
            f.Dipingi();
        });
        t.sql = f.q.SQL;
        t.valori = f.q.Parametri();
        dlg->reject();
    });
    f.g.RicercaSuCampoCorrente();
    ControllaMessaggi();
    if (f.q.NumeroRighe() < 1)
        Errore("la ricerca non ha trovato la riga cercata");
    return t;
}

} // namespace

int main(int argc, char** argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    app.installEventFilter(&gMessaggi);
    QTemporaryDir cartella;
    const QString file = cartella.path() + QStringLiteral("/grid.fdb");
    CreaArchivio(file);
    db::Database d;
    d.setName(file);
    d.attach(QStringLiteral("SYSDBA"), QStringLiteral("masterkey"));
    bench::grezzo::Connessione connessioneGrezza(file);

    // The statement the grid runs, with its values, taken from a first opening.
    QStringList sqlGriglia;
    QHash<QString, QVariant> valoriGriglia;
    {
        Finestra f(d);
        f.Apri();
        sqlGriglia = f.q.SQL;
        valoriGriglia = f.q.Parametri();
    }
    if (Grezzo(connessioneGrezza, sqlGriglia, valoriGriglia) != kRows) // warms the cache
        Errore("il lato grezzo non legge tutte le righe");
    // The statement of the search keystroke, with its values, taken the same way: the raw side
    // may then run before the keystroke as well as after it.
    const Tasto primo = UnTasto(d);
    const QStringList sqlRicerca = primo.sql;
    const QHash<QString, QVariant> valori = primo.valori;
    if (Grezzo(connessioneGrezza, sqlRicerca, valori) < 1)
        Errore("la ricerca grezza non ha trovato la riga cercata");
    ControllaMessaggi();

    std::vector<double> primaSchermata, scorrimento, tasto;
    long crescita = 0;
    for (int giro = 0; giro < kRounds; ++giro) {
        // Which side goes first alternates from round to round.
        const bool grezzoPrima = giro % 2 == 0;
        double grezzo = 0;
        const auto latoGrezzo = [&] {
            int righe = 0;
            grezzo =
                Secondi([&] { righe = Grezzo(connessioneGrezza, sqlGriglia, valoriGriglia); });
            if (righe != kRows)
                Errore("il lato grezzo non legge tutte le righe");
        };
        if (grezzoPrima)
            latoGrezzo();
        double aperta = 0;
        double fine = 0;
        {
            Finestra f(d);
            const long prima = HeapInUso();
            aperta = Secondi([&] { f.Apri(); });
            fine = Secondi([&] {
                // The user drags the scroll bar to the end until no row is left to read.
                while (f.g.Modello()->canFetchMore()) {
                    f.g.scrollToBottom();
                    QCoreApplication::processEvents();
                }
                // The last screen, painted once as the user sees it: the window's own
                // update, with no second paint of the same screen on top.
                f.g.scrollToBottom();
                QCoreApplication::processEvents();
            });
            // The last screen, with the last row, was painted within the time: nothing is
            // left to paint.
            if (!f.g.viewport()->rect().intersects(
                    f.g.visualRect(f.g.Modello()->index(kRows - 1, 0))))
                Errore("la griglia non mostra l'ultima riga");
            DipintiContati dopo;
            f.g.viewport()->installEventFilter(&dopo);
            QCoreApplication::processEvents();
            if (dopo.dipinti > 0)
                Errore("l'ultima schermata della griglia non era dipinta");
            f.g.viewport()->removeEventFilter(&dopo);
            if (f.q.NumeroRighe() != kRows) {
                std::fprintf(stderr, "ERRORE: la griglia ha letto %d righe invece di %d\n",
                             f.q.NumeroRighe(), kRows);
                return 1;
            }
            if (f.q.SQL != sqlGriglia)
                Errore("la griglia ha cambiato istruzione");
            crescita = std::max(crescita, HeapInUso() - prima);
        }
        if (!grezzoPrima)
            latoGrezzo();
        ControllaMessaggi();
        primaSchermata.push_back(aperta / grezzo);
        // The user opens the list and then drags it to the end: both are his wait.
        scorrimento.push_back((aperta + fine) / grezzo);

        // One keystroke in the search dialog (search while typing off), against the statement
        // it makes, run raw; which side goes first alternates as above.
        double ricerca = 0;
        double grezzoRicerca = 0;
        const auto latoGrezzoRicerca = [&] {
            int trovate = 0;
            grezzoRicerca =
                Secondi([&] { trovate = Grezzo(connessioneGrezza, sqlRicerca, valori); });
            if (trovate < 1)
                Errore("la ricerca grezza non ha trovato la riga cercata");
        };
        if (grezzoPrima)
            latoGrezzoRicerca();
        const Tasto t = UnTasto(d);
        if (t.sql != sqlRicerca || t.valori != valori)
            Errore("la ricerca ha cambiato istruzione");
        ricerca = t.secondi;
        if (!grezzoPrima)
            latoGrezzoRicerca();
        tasto.push_back(ricerca / grezzoRicerca);
        std::printf("giro %d: grezzo %.0f ms, prima schermata %.0f ms, fino in fondo %.0f ms, "
                    "tasto %.1f ms contro %.1f ms\n",
                    giro + 1, grezzo * 1e3, aperta * 1e3, fine * 1e3, ricerca * 1e3,
                    grezzoRicerca * 1e3);
    }

    const double rPrima = Mediana(primaSchermata);
    const double rFine = Mediana(scorrimento);
    const double rTasto = Mediana(tasto);
    std::printf("griglia su %d righe di dieci colonne, %d giri alternati, mediane\n", kRows,
                kRounds);
    std::printf(
        "  crescita della memoria per 100.000 righe: %.1f MiB   nessun obiettivo fissato\n",
        crescita / 1048576.0 * 100000.0 / kRows);
    const auto riga = [](const char* cosa, double r, double obiettivo) {
        std::printf("  %-46s %.3f   obiettivo <= %.2f  %s\n", cosa, r, obiettivo,
                    r <= obiettivo ? "raggiunto" : "NON raggiunto");
    };
    riga("prima schermata / lettura grezza di tutto:", rPrima, 0.25);
    riga("apertura e scorrimento fino in fondo / lettura grezza:", rFine, 1.2);
    riga("un tasto della ricerca / la sua SQL grezza:", rTasto, 1.2);
    return 0;
}
