// A 10,000-row list of six columns, as the grid prints it: read from the archive and laid
// out on PDF pages by the print library's renderer, against the raw fetch of the same rows
// through the Firebird API.
// The sides alternate, round after round, timed on the wall clock; the figures are medians:
// pages per second and the ratio of the print to the raw fetch.

#include "siblings/wumo/azioni.h"
#include "siblings/wumo/progetto.h"
#include "siblings/wumo/sorgenti.h"

#include "core/print/progetto_griglia.h"
#include "platform/db/db.h"
#include "platform/os/codepage.h"

#include "lettura_grezza.h"
#include "misure.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

constexpr int kRighe = 10000;
constexpr int kGiri = 5;
const QString kSelect = QStringLiteral(
    "SELECT CODICE, RAGSOC, CITTA, TELEFONO, IMPORTO, GIORNO FROM ELENCO ORDER BY CODICE");

struct Archivio
{
    QTemporaryDir cartella;
    QString file;
    Archivio()
    {
        file = cartella.filePath(QStringLiteral("stampa.fdb"));
        db::Database d;
        d.setName(file);
        d.create(QStringLiteral("SYSDBA"), QStringLiteral("masterkey"));
        d.executeImmediate(QStringLiteral(
            "CREATE TABLE ELENCO (CODICE VARCHAR(10) NOT NULL PRIMARY KEY, RAGSOC VARCHAR(60), "
            "CITTA VARCHAR(40), TELEFONO VARCHAR(20), IMPORTO NUMERIC(15,2), GIORNO DATE)"));
        d.executeImmediate(
            QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN WHILE (I < %1) DO BEGIN "
                           "INSERT INTO ELENCO VALUES (LPAD(:I, 7, '0'), 'Cliente numero ' || :I, "
                           "'Città di prova', '06 1234' || :I, :I * 1.25, "
                           "DATEADD(MOD(:I, 3000) DAY TO DATE '2020-01-01')); I = I + 1; END END")
                .arg(kRighe));
    }
};

Archivio& archivio()
{
    static Archivio a;
    return a;
}

wumo::Progetto Progetto()
{
    core::TOpzioniProgettoGriglia o;
    o.Intestazione1 = QStringLiteral("Elenco");
    o.NumeraPagine = true;
    o.ForzaUltimaColonna = true;
    o.Orientamento = QStringLiteral("ORIZZONTALE");
    const QList<core::TColonnaStampaGriglia> colonne = {
        {QStringLiteral("CODICE"), QStringLiteral("Codice"), 100},
        {QStringLiteral("RAGSOC"), QStringLiteral("Ragione sociale"), 300},
        {QStringLiteral("CITTA"), QStringLiteral("Città"), 200},
        {QStringLiteral("TELEFONO"), QStringLiteral("Telefono"), 150},
        {QStringLiteral("IMPORTO"), QStringLiteral("Importo"), 120},
        {QStringLiteral("GIORNO"), QStringLiteral("Data"), 120},
    };
    return wumo::LeggiProgettoDaTesto(os::decodeText(core::TestoProgettoGriglia(o, colonne)),
                                      QStringLiteral("bench.lst"));
}

volatile qint64 gUsati = 0;

// Seconds of one raw fetch of the rows through the Firebird API, every value read as text, in
// a transaction of the kind the print reads in.
double LetturaGrezza(bench::grezzo::Connessione& c)
{
    using namespace bench::grezzo;
    QElapsedTimer t;
    t.start();
    Transazione tr(c, Tipo::Istantanea);
    qint64 n = 0;
    int righe = 0;
    {
        Istruzione q(c, tr, kSelect);
        for (q.Apri(tr); q.Prossima(); ++righe)
            for (int i = 0; i < 6; ++i)
                n += q.LeggiTesto(i).size();
    }
    tr.Annulla();
    const double secondi = t.nsecsElapsed() / 1e9;
    gUsati = gUsati + n;
    if (righe != kRighe) {
        std::fprintf(stderr, "ERRORE: lette %d righe invece di %d\n", righe, kRighe);
        std::exit(1);
    }
    return secondi;
}

// Seconds of one print of the rows to PDF; `pagine` gets the pages made.
double StampaPdf(db::Database& d, const wumo::Progetto& progetto, const QString& file, int* pagine)
{
    QElapsedTimer t;
    t.start();
    wumo::Stampa s;
    s.progetto = progetto;
    s.dati.titolo = QStringLiteral("Stampa ELENCO");
    s.dati.documenti = {wumo::Documento{{}, wumo::TabellaDaSQL(d, kSelect)}};
    *pagine = wumo::ScriviPdf(s, file);
    const double secondi = t.nsecsElapsed() / 1e9;
    if (*pagine <= 0) {
        std::fprintf(stderr, "ERRORE: la stampa non ha fatto pagine\n");
        std::exit(1);
    }
    return secondi;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    db::Database d;
    d.setName(archivio().file);
    d.attach(QStringLiteral("SYSDBA"), QStringLiteral("masterkey"));
    bench::grezzo::Connessione connessioneGrezza(archivio().file);
    QTemporaryDir cartella;
    const QString pdf = cartella.filePath(QStringLiteral("elenco.pdf"));
    const wumo::Progetto progetto = Progetto();
    int pagine = 0;
    LetturaGrezza(connessioneGrezza); // both sides once before the rounds
    StampaPdf(d, progetto, pdf, &pagine);
    std::vector<double> rapporti, alSecondo;
    for (int g = 0; g < kGiri; ++g) {
        double grezza = 0;
        double stampa = 0;
        if (g % 2 == 0) {
            grezza = LetturaGrezza(connessioneGrezza);
            stampa = StampaPdf(d, progetto, pdf, &pagine);
        } else {
            stampa = StampaPdf(d, progetto, pdf, &pagine);
            grezza = LetturaGrezza(connessioneGrezza);
        }
        rapporti.push_back(stampa / grezza);
        alSecondo.push_back(pagine / stampa);
        std::printf("giro %d: lettura grezza %.1f ms, stampa PDF %.0f ms (%d pagine), "
                    "rapporto %.1f\n",
                    g + 1, grezza * 1e3, stampa * 1e3, pagine, stampa / grezza);
    }
    std::printf("%d righe di sei colonne, %d giri alternati, tempo reale, mediane\n", kRighe,
                kGiri);
    std::printf("pagine al secondo (tempo reale): %.1f   nessun obiettivo fissato\n",
                bench::Mediana(alSecondo));
    std::printf("stampa PDF contro la lettura grezza: %.1f   nessun obiettivo fissato\n",
                bench::Mediana(rapporti));
    return 0;
}
