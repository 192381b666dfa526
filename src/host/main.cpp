// velmo: the stand-in host program. It prepares a company's archives on first use, loads the
// library by name and keeps the window in which the library's windows will live.
#include "archivi_demo.h"

#include "platform/os/percorsi.h"
#include "platform/ui/qt_prompts.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QLabel>
#include <QLibrary>
#include <QVBoxLayout>
#include <QWidget>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Velmo"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Velmo: servizi clinici e parcelle"));
    parser.addHelpOption();
    QCommandLineOption baseOpt(QStringLiteral("base"),
                               QStringLiteral("Cartella base (archivi e impostazioni)."),
                               QStringLiteral("cartella"));
    QCommandLineOption statoOpt(QStringLiteral("solo-stato"),
                                QStringLiteral("Prepara gli archivi, scrive lo stato ed esce."));
    parser.addOption(baseOpt);
    parser.addOption(statoOpt);
    parser.process(app);
    if (parser.isSet(baseOpt)) {
        const QString base = QDir(parser.value(baseOpt)).absolutePath();
        QDir().mkpath(base);
        qputenv("VELMO_BASE", base.toUtf8());
    }

    const StatoArchivi stato = PreparaArchiviDemo(os::baseFolder());

    // The library is loaded by name from the program's folder, as the host always does.
    QLibrary libreria(QCoreApplication::applicationDirPath() + QStringLiteral("/libvelmo.so"));
    const bool caricata = libreria.load();

    QStringList righe;
    righe << QStringLiteral("Cartella base: %1").arg(stato.cartellaBase)
          << QStringLiteral("Archivio utenti: %1 (%2)")
                 .arg(stato.archivioUtenti,
                      stato.utentiCreato ? QStringLiteral("creato ora")
                                         : QStringLiteral("presente"))
          << QStringLiteral("Archivio della ditta %1: %2 (%3)")
                 .arg(kDittaDemo, stato.archivioDitta,
                      stato.dittaCreata ? QStringLiteral("creato ora")
                                        : QStringLiteral("presente"))
          << QStringLiteral("Utenti: %1").arg(stato.utenti.join(QStringLiteral(", ")))
          << QStringLiteral("Libreria: %1")
                 .arg(caricata ? QStringLiteral("caricata")
                               : QStringLiteral("non caricata (%1)").arg(libreria.errorString()));
    for (const QString& e : stato.errori)
        righe << QStringLiteral("Errore: %1").arg(e);
    if (caricata)
        libreria.unload();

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
