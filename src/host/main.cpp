// velmo: the stand-in host program. It prepares a company's archives on first use, loads the
// library by name and keeps the window in which the library's windows will live.
#include "host/archivi_demo.h"
#include "host/comandi.h"
#include "host/fine_programma.h"
#include "host/richiesta_fine.h"
#include "host/traduzioni.h"

#include "api/velmo_api.h"

#include "platform/db/db.h"
#include "platform/db/process_end.h"
#include "platform/os/library.h"
#include "platform/os/paths.h"
#include "platform/ui/display_watch.h"
#include "platform/ui/qt_prompts.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QHash>
#include <QLabel>
#include <QVBoxLayout>
#include <QWidget>

#include <chrono>
#include <memory>
#include <thread>

namespace host {

namespace {

// The host's window table: a new row for the window about to open; the library writes the
// window's handle into it.
int NuovaFinestraHost(db::Database& u)
{
    db::Transaction t(u, db::TransactionOptions::main());
    db::Query q(u, t);
    q.setSql(QStringLiteral("SELECT COALESCE(MAX(IDFINESTRA), 0) + 1 FROM BRELOLOGFUNZ"));
    q.open();
    const int id = q.field(0).asInt();
    q.setSql(
        QStringLiteral("INSERT INTO BRELOLOGFUNZ (IDFINESTRA, HANDLEFINESTRA) VALUES (:ID, 0)"));
    q.setInt(QStringLiteral("ID"), id);
    q.execute();
    t.commit();
    return id;
}

// Opens one of the library's windows through its exported entry; answers the exit code.
int ApriFinestra(QCoreApplication& app, const StatoArchivi& stato, int utente,
                 const QString& comando, const QString& cliente)
{
    static const QHash<QString, const char*> finestre{
        {QStringLiteral("servizi"), "ShowGestPresFormX"},
        {QStringLiteral("codici"), "ShowCodPrestazFormX"},
        {QStringLiteral("impostazioni"), "ShowImpoFormX"},
        {QStringLiteral("studi"), "ShowStudiSetFormX"},
        {QStringLiteral("impagato"), "ShowAnalisiImpagatoFormX"},
        {QStringLiteral("cliente"), "ShowGestPresCliFormX"},
        {QStringLiteral("cliente2"), "ShowGestPresCli2FormX"}};
    if (comando == QLatin1String("terapie"))
        return ApriTerapie(utente, cliente);
    if (comando == QLatin1String("professionisti"))
        return ApriProfessionisti(utente);
    if (comando == QLatin1String("richiami"))
        return ApriRichiami(utente);
    if (!finestre.contains(comando)) {
        fprintf(stderr, "velmo: comando sconosciuto: %s\n", qPrintable(comando));
        return 2;
    }
    os::Library libreria(QStringLiteral("Velmo"));
    if (!libreria.load()) {
        fprintf(stderr, "velmo: libreria non trovata: %s\n", qPrintable(libreria.path()));
        return 1;
    }
    void* f = libreria.function(finestre.value(comando));
    if (!f) {
        fprintf(stderr, "velmo: funzione %s non trovata\n", finestre.value(comando));
        return 1;
    }
    if (comando.startsWith(QStringLiteral("cliente"))) {
        // Modal: the call returns when the window has closed.
        reinterpret_cast<VelmoEntrataClienteFn>(f)(utente, cliente.toUtf8().constData());
        return 0;
    }
    const int id = NuovaFinestraHost(*stato.archivioUtentiAperto);
    reinterpret_cast<VelmoEntrataFinestraFn>(f)(utente, id);
    bool aperta = false;
    for (QWidget* w : QApplication::topLevelWidgets())
        aperta = aperta || w->isVisible();
    if (!aperta)
        return 1;
    // Said on the output, for whoever started the host and waits for the window.
    printf("Finestra aperta: %s\n", qPrintable(comando));
    fflush(stdout);
    // The library's modeless window lives in the host's event loop; the library stays loaded
    // while it is open.
    return app.exec();
}

// What the user reads of a base copied or moved from `precedente`: said to name this base only
// when every store was brought into it, and short of what was left naming the other one.
QString RigaBasePrecedente(const StatoArchivi& stato, const QString& precedente)
{
    const QString riga =
        QStringLiteral("i percorsi registrati nella cartella base indicavano %1: ")
            .arg(precedente);
    if (!stato.basiRiportate.contains(precedente))
        return riga + QStringLiteral("non sono stati portati tutti in questa cartella base (si "
                                     "riprova al prossimo avvio)");
    if (!stato.percorsiRimasti.isEmpty())
        return riga + QStringLiteral("ora indicano questa cartella base, tranne quelli detti qui "
                                     "sotto");
    return riga + QStringLiteral("ora indicano questa cartella base");
}

// Whether Qt can reach a graphical display: an X11 or Wayland session, or a platform named
// by the caller (QT_QPA_PLATFORM, -platform). Without one Qt would end the program with a
// message of its own, in English, that names no cause a user could act on.
bool DisplayRaggiungibile(int argc, char** argv)
{
    for (const char* v : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        if (!qEnvironmentVariableIsEmpty(v))
            return true;
    for (int i = 1; i < argc; ++i)
        if (QByteArray(argv[i]) == "-platform" || QByteArray(argv[i]).startsWith("-platform="))
            return true;
    return false;
}

} // namespace

} // namespace host

int main(int argc, char** argv)
{
    using namespace host;
    // A command that opens no window (the state, the help) needs no display.
    bool soloStato = false;
    bool aiuto = false;
    for (int i = 1; i < argc; ++i) {
        const QByteArray a(argv[i]);
        soloStato = soloStato || a == "--solo-stato";
        aiuto = aiuto || a == "--help" || a == "-h" || a == "--help-all";
    }
    if (!soloStato && !aiuto && !DisplayRaggiungibile(argc, argv)) {
        fprintf(stderr, "velmo: per aprire le finestre serve un display grafico, e non ce n'è "
                        "nessuno (DISPLAY e WAYLAND_DISPLAY non sono impostate).\n"
                        "velmo: avviare velmo da una sessione grafica; per preparare gli "
                        "archivi senza finestre: velmo --solo-stato\n");
        return 3;
    }
    std::unique_ptr<QCoreApplication> applicazione =
        soloStato || aiuto ? std::make_unique<QCoreApplication>(argc, argv)
                           : std::make_unique<QApplication>(argc, argv);
    QCoreApplication& app = *applicazione;
    QCoreApplication::setApplicationName(QStringLiteral("Velmo"));
    // Qt's own texts (the print preview, the standard dialogs) in Italian, as the clinic's
    // host program has them.
    CaricaTraduzioniQt(app);
    // The program may end from inside Qt (its X11 platform calls exit when the display goes
    // away): the archives are closed first and the process ends whatever else is stuck.
    db::shutDownEngineAtExit();
    // Qt notices a lost display only when it next touches it; a program busy meanwhile
    // (making the archives) ends from here, a moment later, with the code Qt would give. The
    // watch ends before the application object goes (it is made after it): Qt then closes the
    // connection itself, and the rest of the end (the engine's shutdown) may take longer than
    // that moment on a busy machine without any display being lost.
    const std::unique_ptr<ui::DisplayWatch> sorveglianzaDisplay = ui::watchDisplayConnection([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        db::endProcessNow(1);
    });
    // Asked to end (SIGTERM, Ctrl+C): the windows close as when the user closes them, which
    // saves their place and closes the archives, and the program ends, asking nobody.
    host::onTerminationRequest(&app, [&app] { TerminaSuRichiesta(app); });

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Velmo: servizi clinici e parcelle"));
    parser.addHelpOption();
    QCommandLineOption baseOpt(QStringLiteral("base"),
                               QStringLiteral("Cartella base (archivi e impostazioni)."),
                               QStringLiteral("cartella"));
    QCommandLineOption statoOpt(QStringLiteral("solo-stato"),
                                QStringLiteral("Prepara gli archivi, scrive lo stato ed esce."));
    QCommandLineOption utenteOpt(QStringLiteral("user"), QStringLiteral("Numero dell'utente."),
                                 QStringLiteral("numero"), QStringLiteral("1"));
    QCommandLineOption dittaOpt(
        QStringLiteral("ditta"),
        QStringLiteral("Ditta su cui lavora l'utente da ora in poi: DEMO (o 1), DEMO2 (o 2)."),
        QStringLiteral("ditta"));
    parser.addOption(baseOpt);
    parser.addOption(statoOpt);
    parser.addOption(utenteOpt);
    parser.addOption(dittaOpt);
    parser.addPositionalArgument(
        QStringLiteral("finestra"),
        QStringLiteral("servizi | codici | impostazioni | studi | impagato | cliente CODICE | "
                       "cliente2 CODICE | terapie [CODICE] | professionisti | "
                       "richiami"));
    parser.process(app);
    if (parser.isSet(baseOpt)) {
        const QString base = QDir(parser.value(baseOpt)).absolutePath();
        QDir().mkpath(base);
        qputenv("VELMO_BASE", base.toUtf8());
    }

    StatoArchivi stato = PreparaArchiviDemo(os::baseFolder());
    // The company the user works in, as the host keeps it for him: the library's windows open
    // on it.
    if (parser.isSet(dittaOpt) && stato.errori.isEmpty()) {
        QString errore;
        if (!ScegliDitta(*stato.archivioUtentiAperto, parser.value(utenteOpt).toInt(),
                         parser.value(dittaOpt), &errore)) {
            fprintf(stderr, "velmo: %s\n", qPrintable(errore));
            return 2;
        }
        stato.utenti = ElencoUtenti(*stato.archivioUtentiAperto);
    }
    const QStringList argomenti = parser.positionalArguments();
    if (!argomenti.isEmpty() && !parser.isSet(statoOpt)) {
        if (!stato.errori.isEmpty()) {
            fprintf(stderr, "velmo: %s\n", qPrintable(stato.errori.join(QLatin1Char('\n'))));
            return 1;
        }
        for (const QString& r : stato.rifatti)
            fprintf(stderr, "velmo: %s\n", qPrintable(r));
        for (const QString& b : stato.basiPrecedenti)
            fprintf(stderr, "velmo: %s\n", qPrintable(RigaBasePrecedente(stato, b)));
        for (const QString& r : stato.percorsiRimasti)
            fprintf(stderr, "velmo: %s\n", qPrintable(r));
        return ApriFinestra(app, stato, parser.value(utenteOpt).toInt(), argomenti.first(),
                            argomenti.value(1));
    }

    // The library is loaded by name from the program's folder, as the host always does.
    os::Library libreria(QStringLiteral("Velmo"));
    const bool caricata = libreria.load();

    // An archive is made now, made again (an earlier build's demo archive), or found.
    const auto come = [&stato](bool creato, const QString& percorso) {
        if (!creato)
            return QStringLiteral("presente");
        for (const QString& r : stato.rifatti)
            if (r.startsWith(percorso + QLatin1Char(':')))
                return QStringLiteral("rifatto ora: era di una versione precedente");
        return QStringLiteral("creato ora");
    };
    QStringList righe;
    righe << QStringLiteral("Cartella base: %1").arg(stato.cartellaBase)
          << QStringLiteral("Archivio utenti: %1 (%2)")
                 .arg(stato.archivioUtenti, come(stato.utentiCreato, stato.archivioUtenti))
          << QStringLiteral("Archivio della ditta %1: %2 (%3)")
                 .arg(kDittaDemo, stato.archivioDitta,
                      come(stato.dittaCreata, stato.archivioDitta))
          << QStringLiteral("Archivio contabile della ditta %1: %2 (%3)")
                 .arg(kDittaDemo, stato.archivioContabile,
                      come(stato.contabilitaCreata, stato.archivioContabile))
          << QStringLiteral("Archivio della ditta %1: %2 (%3)")
                 .arg(kDittaDemo2, stato.archivioDitta2,
                      come(stato.ditta2Creata, stato.archivioDitta2))
          << QStringLiteral("Contabilità della ditta %1 (tabelle locali): %2 (%3)")
                 .arg(kDittaDemo2, stato.cartellaContabile2,
                      stato.contabilita2Creata ? QStringLiteral("create ora")
                                               : QStringLiteral("presente"))
          << QStringLiteral("Utenti: %1").arg(stato.utenti.join(QStringLiteral(", ")))
          << QStringLiteral("Libreria: %1")
                 .arg(caricata ? QStringLiteral("caricata")
                               : QStringLiteral("non caricata (%1)").arg(libreria.path()));
    for (const QString& r : stato.rifatti)
        righe << QStringLiteral("Rifatto: %1").arg(r);
    for (const QString& b : stato.basiPrecedenti)
        righe << QStringLiteral("Percorsi: %1").arg(RigaBasePrecedente(stato, b));
    for (const QString& r : stato.percorsiRimasti)
        righe << QStringLiteral("Percorsi: %1").arg(r);
    for (const QString& e : stato.errori)
        righe << QStringLiteral("Errore: %1").arg(e);

    if (parser.isSet(statoOpt)) {
        for (const QString& r : righe)
            printf("%s\n", qPrintable(r));
        return stato.errori.isEmpty() && caricata ? 0 : 1;
    }

    QWidget finestra;
    finestra.setWindowTitle(QStringLiteral("Velmo - stato degli archivi"));
    auto* layout = new QVBoxLayout(&finestra);
    for (const QString& r : righe) {
        auto* l = new QLabel(r);
        l->setTextInteractionFlags(Qt::TextSelectableByMouse);
        layout->addWidget(l);
    }
    finestra.resize(720, 200);
    finestra.show();
    return app.exec();
}
