// The query tool's answer over the 100,000 clients of a demo installation, every field of the
// register shown, against reading every row of its statement raw through the client API (the
// rows kept as the archive sent them): the time from the run until the answer's first screen
// is painted, and the user's whole operation of running it and dragging the answer to its last
// row. The raw side runs the very statement the window ran, with its values. The sides
// alternate round after round, each going first in turn, and the figures are medians of the
// rounds' ratios. The filled archive is made once and kept under the build folder. A round in
// which a message box appeared, or a side read other than every row, is an error.
#include "installazione_demo.h"
#include "lettura_grezza.h"
#include "misure.h"

#include "core/datasets/data_set.h"
#include "platform/db/db.h"
#include "platform/ui/scripted_prompts.h"
#include "query/finestre/query_form.h"
#include "query/motore/motore_query.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTableView>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>

namespace {

using bench::Errore;
using bench::Mediana;

constexpr int kClienti = 100000;
constexpr int kRounds = 21;

// The clients of the demo and new ones after them up to `clienti`, in one statement.
void Riempi(db::Database& a, int clienti)
{
    a.executeImmediate(
        QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER; BEGIN "
                       "SELECT COUNT(*) FROM CLIENTI INTO :I; "
                       "WHILE (I < %1) DO BEGIN I = I + 1; "
                       "INSERT INTO CLIENTI (CODICE, RAGSOC, COGNOME, NOME, INDIRIZZO, CITTA, "
                       "PROVINCIA, CAP, TELEFONO) VALUES (LPAD(:I, 7, '0'), 'PAZIENTE ' || :I, "
                       "'PAZIENTE', 'NUMERO ' || :I, 'VIA ROMA ' || MOD(:I, 200), 'ROMA', 'RM', "
                       "'00100', '06 ' || LPAD(:I, 7, '0')); END END")
            .arg(clienti));
}

double Secondi(const std::function<void()>& f)
{
    QElapsedTimer t;
    t.start();
    f();
    return t.nsecsElapsed() / 1e9;
}

// Every row of the statement read through the Firebird API and kept as the archive sent it, in
// a read transaction of the answer's kind; answers the rows read.
int Grezzo(bench::grezzo::Connessione& c, const QStringList& sql,
           const QHash<QString, QVariant>& valori)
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

} // namespace

int main(int argc, char** argv)
{
    bench::FinestreFuoriSchermo();
    QApplication app(argc, argv);
    ui::ScopedPrompts prompts;

    bench::InstallazioneDemo installazione;
    installazione.ArchivioDittaDaCache(
        QStringLiteral(VELMO_BENCH_CACHE "/query_%1_%2.fdb")
            .arg(kClienti)
            .arg(bench::FormaSchema(QStringLiteral(VELMO_SCHEMA_DIR))),
        QStringLiteral("CLIENTI"), [](db::Database& a) { Riempi(a, kClienti); });
    const QString file = installazione.stato.archivioDitta;
    db::Database archivio;
    archivio.setName(file);
    archivio.attach(QStringLiteral("SYSDBA"), QStringLiteral("masterkey"));
    bench::grezzo::Connessione connessioneGrezza(file);

    query::TIBLQueryForm form(archivio, QStringLiteral("CLIENTI"), QString(),
                              installazione.base + QStringLiteral("lavoro"),
                              QStringLiteral("DEMO"), 1);
    form.resize(1000, 700);
    form.show();
    form.ButtonSelezionaTutto->click();
    QTableView* vista = form.DBGrid2;

    // The run, until the answer's first screen is painted.
    const auto esegui = [&] {
        if (!form.ButtonEseguiInterrogazioneClick())
            Errore(QStringLiteral("l'interrogazione non è partita: ") +
                   prompts->texts().join(QLatin1Char('|')));
        QCoreApplication::processEvents();
        vista->viewport()->repaint();
    };
    // The user drags the scroll bar to the end until no row is left to read; the last screen
    // painted once, as the window's own update paints it.
    const auto finoInFondo = [&] {
        while (vista->model()->canFetchMore(QModelIndex())) {
            vista->scrollToBottom();
            QCoreApplication::processEvents();
        }
        vista->scrollToBottom();
        QCoreApplication::processEvents();
    };
    const auto ritorna = [&] {
        form.ButtonRitornaQueryClick();
        QCoreApplication::processEvents();
    };

    // A first run: the statement and its values, and the archive's pages, ready for both.
    esegui();
    finoInFondo();
    const QStringList sql = form.Motore().RispostaQuery().SQL;
    const QHash<QString, QVariant> valori = form.Motore().RispostaQuery().Parametri();
    const int totale = form.Risposta()->NumeroRighe();
    const int campi = form.Risposta()->NumeroCampi();
    ritorna();
    if (totale < kClienti || Grezzo(connessioneGrezza, sql, valori) != totale)
        Errore(QStringLiteral("la risposta ha %1 righe, la lettura grezza altre").arg(totale));
    if (!prompts->shown.isEmpty())
        Errore(QStringLiteral("messaggi: ") + prompts->texts().join(QLatin1Char('|')));

    std::vector<double> primaSchermata, scorrimento;
    for (int giro = 0; giro < kRounds; ++giro) {
        const bool grezzoPrima = giro % 2 == 0;
        double grezzo = 0;
        const auto latoGrezzo = [&] {
            int righe = 0;
            grezzo = Secondi([&] { righe = Grezzo(connessioneGrezza, sql, valori); });
            if (righe != totale)
                Errore(QStringLiteral("il lato grezzo ha letto %1 righe invece di %2")
                           .arg(righe)
                           .arg(totale));
        };
        if (grezzoPrima)
            latoGrezzo();
        const double aperta = Secondi(esegui);
        const double fine = Secondi(finoInFondo);
        const QModelIndex ultima = vista->model()->index(totale - 1, 0);
        if (form.Risposta()->NumeroRighe() != totale || vista->model()->rowCount() != totale ||
            !vista->viewport()->rect().intersects(vista->visualRect(ultima)))
            Errore(QStringLiteral("la risposta mostra %1 righe di %2, l'ultima %3")
                       .arg(vista->model()->rowCount())
                       .arg(totale)
                       .arg(vista->viewport()->rect().intersects(vista->visualRect(ultima))
                                ? QStringLiteral("visibile")
                                : QStringLiteral("non visibile")));
        if (form.Motore().RispostaQuery().SQL != sql)
            Errore(QStringLiteral("la finestra ha cambiato istruzione"));
        ritorna();
        if (!grezzoPrima)
            latoGrezzo();
        if (!prompts->shown.isEmpty())
            Errore(QStringLiteral("messaggi: ") + prompts->texts().join(QLatin1Char('|')));
        primaSchermata.push_back(aperta / grezzo);
        // The user runs the query and then drags the answer to the end: both are his wait.
        scorrimento.push_back((aperta + fine) / grezzo);
        std::printf("giro %d: grezzo %.0f ms, prima schermata %.0f ms, fino in fondo %.0f ms\n",
                    giro + 1, grezzo * 1e3, aperta * 1e3, fine * 1e3);
    }

    std::printf("risposta della query su %d righe di %d campi, %d giri alternati, mediane\n",
                totale, campi, kRounds);
    const auto riga = [](const char* cosa, double r, double obiettivo) {
        std::printf("  %-52s %.3f   obiettivo <= %.2f  %s\n", cosa, r, obiettivo,
                    r <= obiettivo ? "raggiunto" : "NON raggiunto");
    };
    riga("prima schermata / lettura grezza di tutto:", Mediana(primaSchermata), 0.25);
    riga("esecuzione e scorrimento fino in fondo / lettura grezza:", Mediana(scorrimento), 1.2);
    return 0;
}
