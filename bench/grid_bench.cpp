// The shared grid over a query of 100,000 rows of ten columns, against the raw fetch of the
// same rows through db::Query: time to the first painted screen, a scroll to the last row, one
// search keystroke against its statement run raw, and the memory the rows take. The sides
// alternate in one run; the figures are medians of the rounds.
#include "misure.h"

#include "core/grid/qor_grid.h"
#include "platform/db/db.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

using bench::HeapInUso;
using bench::Mediana;

constexpr int kRows = 100000;
constexpr int kRounds = 7;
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
    d.executeImmediate(QStringLiteral(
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

// Every row of the statement read and turned into Qt values, as a list that holds them all.
int Grezzo(db::Database& d, const QStringList& sql, const QHash<QString, QVariant>& valori = {})
{
    db::Transaction tr(d, {db::TransactionOptions::Isolation::ReadCommitted, true, true});
    db::Query q(d, tr);
    q.setSql(sql);
    for (auto it = valori.cbegin(); it != valori.cend(); ++it)
        q.setValue(it.key(), it.value());
    std::vector<std::vector<QVariant>> righe;
    for (q.open(); !q.eof(); q.next()) {
        std::vector<QVariant> r;
        for (int i = 0; i < q.fieldCount(); ++i)
            r.push_back(q.field(i).asVariant());
        righe.push_back(std::move(r));
    }
    q.close();
    tr.commit();
    return static_cast<int>(righe.size());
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
        q.BeforeOpen = [this](core::TDataSet&) {
            if (ricerca)
                return;
            q.SQL = kSelect;
            g.SQLIniziale = q.SQL;
            g.CaricaAspetto();
        };
        g.setSorgenteDati(&q);
        g.TabellaPiccola = true;
        g.OnInizioRicerca = [this] { ricerca = true; };
        g.OnFineRicerca = [this] { ricerca = false; };
        g.resize(900, 600);
    }
    // Opens the query and paints the first screen.
    void Apri()
    {
        g.show();
        q.open();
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

} // namespace

int main(int argc, char** argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir cartella;
    const QString file = cartella.path() + QStringLiteral("/grid.fdb");
    CreaArchivio(file);
    db::Database d;
    d.setName(file);
    d.attach(QStringLiteral("SYSDBA"), QStringLiteral("masterkey"));
    Grezzo(d, kSelect); // warm the cache

    const QStringList sqlOrdinato = kSelect + QStringList{QStringLiteral("ORDER BY B.ID")};
    std::vector<double> primaSchermata, scorrimento, tasto;
    long crescita = 0;
    for (int giro = 0; giro < kRounds; ++giro) {
        const double grezzo = Secondi([&] { Grezzo(d, sqlOrdinato); });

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
                f.g.scrollToBottom();
                f.Dipingi();
            });
            if (f.q.recordCount() != kRows)
                std::fprintf(stderr, "rows read: %d\n", f.q.recordCount());
            crescita = std::max(crescita, HeapInUso() - prima);
        }
        primaSchermata.push_back(aperta / grezzo);
        scorrimento.push_back(fine / grezzo);

        // One keystroke in the search dialog (search while typing off), against the statement
        // it makes, run raw.
        Finestra f(d);
        f.Apri();
        f.g.AbilitaTimerRic = false;
        f.g.SelezionaColonna(1);
        double ricerca = 0;
        QStringList sqlRicerca;
        QHash<QString, QVariant> valori;
        QTimer::singleShot(0, [&] {
            core::TRQorGridForm* dlg = f.g.DialogoRicerca();
            dlg->EditTipoRicerca->setItemIndex(2);
            dlg->EditOrdinamento->setItemIndex(1);
            ricerca = Secondi([&] {
                dlg->EditStringa->setText(QStringLiteral("Cliente numero 9999"));
                f.Dipingi();
            });
            sqlRicerca = f.q.SQL;
            valori = f.q.params();
            dlg->reject();
        });
        f.g.RicercaSuCampoCorrente();
        const double grezzoRicerca = Secondi([&] { Grezzo(d, sqlRicerca, valori); });
        tasto.push_back(ricerca / grezzoRicerca);
    }

    std::printf("grid over %d rows of ten columns, %d rounds, medians\n", kRows, kRounds);
    std::printf("  first paint / raw fetch of all rows:   %.3f\n", Mediana(primaSchermata));
    std::printf("  scroll to the end / raw fetch:         %.3f\n", Mediana(scorrimento));
    std::printf("  search keystroke / its SQL run raw:    %.3f\n", Mediana(tasto));
    std::printf("  memory growth per 100,000 rows:        %.1f MiB\n",
                crescita / 1048576.0 * 100000.0 / kRows);
    return 0;
}
