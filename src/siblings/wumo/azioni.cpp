#include "siblings/wumo/azioni.h"

#include "siblings/wumo/impaginazione.h"

#include "core/errori/guardia.h"

#include "core/errori/errore_utente.h"
#include "core/files/file_csv.h"
#include "core/ui/info_elab_form.h"
#include "platform/os/atomic_file.h"
#include "platform/os/desktop.h"
#include "platform/os/file_read.h"
#include "platform/ui/prompts.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QPageLayout>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProgressBar>
#include <QRegularExpression>
#include <QStandardPaths>

#include <memory>
#include <utility>

namespace wumo {

namespace {

// Prints longer than this show the progress window when the print asks for it.
constexpr int kRigheConProgresso = 300;

QPageLayout LayoutPagina(const Progetto& p)
{
    const QSizeF verticale(std::min(p.pagina.width(), p.pagina.height()),
                           std::max(p.pagina.width(), p.pagina.height()));
    return QPageLayout(QPageSize(verticale, QPageSize::Millimeter),
                       p.orizzontale ? QPageLayout::Landscape : QPageLayout::Portrait,
                       QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
}

void Prepara(QPrinter& printer, const Stampa& s)
{
    printer.setFullPage(true); // the project places everything from the paper's corner
    printer.setPageLayout(LayoutPagina(s.progetto));
    printer.setDocName(s.dati.titolo);
}

// The progress window of a long print, when asked for; it records the user's cancel. It belongs
// to the window the print was asked from (the modal one, when one is up), so that its "Annulla"
// and its keys reach it over that window.
class Progresso
{
public:
    explicit Progresso(const Stampa& s)
    {
        if (!s.progresso || s.dati.NumeroRighe() <= kRigheConProgresso)
            return;
        QWidget* titolare = QApplication::activeModalWidget();
        if (!titolare)
            titolare = QApplication::activeWindow();
        finestra_ = std::make_unique<core::TInfoElabForm>(titolare);
        finestra_->setObjectName(QStringLiteral("AvanzamentoWumo"));
        finestra_->Label1->setText(s.dati.titolo);
        finestra_->Label2->setText(QStringLiteral("Preparazione della stampa..."));
        finestra_->show();
    }

    Impaginatore::Avanzamento Funzione()
    {
        if (!finestra_)
            return {};
        return [this](int fatti, int totale) {
            finestra_->BarraProgresso->setValue(totale > 0 ? fatti * 100 / totale : 0);
            return core::PompaEventi(finestra_.get()) && !finestra_->Annullato;
        };
    }

private:
    std::unique_ptr<core::TInfoElabForm> finestra_;
};

// False when the print was stopped (its "Annulla", its window's close, the program's end). The
// pages are laid out before the job starts, so a stop there sends nothing; a job printed to a
// file and stopped while its pages are painted leaves no file, and one already going to a
// printer is finished rather than sent cut short.
bool StampaSu(QPrinter& printer, const Stampa& s)
{
    Impaginatore imp(s.progetto, s.dati);
    Progresso progresso(s);
    // A printer's chosen range (print dialog, preview) limits the pages.
    const bool intervallo = printer.printRange() == QPrinter::PageRange;
    if (imp.Stampa(printer, intervallo ? printer.fromPage() : 0, intervallo ? printer.toPage() : 0,
                   progresso.Funzione()))
        return true;
    if (printer.outputFormat() == QPrinter::PdfFormat && !printer.outputFileName().isEmpty())
        QFile::remove(printer.outputFileName());
    return false;
}

QString Nativo(const QString& percorso)
{
    return QDir::toNativeSeparators(percorso);
}

} // namespace

void MostraAnteprima(const Stampa& s)
{
    QPrinter printer(QPrinter::HighResolution);
    Prepara(printer, s);
    QPrintPreviewDialog anteprima(&printer, QApplication::activeWindow());
    anteprima.setObjectName(QStringLiteral("AnteprimaWumo"));
    anteprima.setWindowTitle(s.dati.titolo.isEmpty() ? QStringLiteral("Anteprima di stampa")
                                                     : s.dati.titolo);
    auto* vista = anteprima.findChild<QPrintPreviewWidget*>();
    if (!vista)
        throw core::ErroreUtente(QStringLiteral("L'anteprima di stampa non è disponibile."));
    // The pages are painted once, under the progress window, before the preview shows: a print
    // stopped there shows nothing. The preview, as it shows, takes the pages already painted;
    // what it asks later (another page set-up, its print) is painted anew.
    bool dipinte = false;
    bool completa = false;
    bool daControllare = false;
    core::Collega(&anteprima, &QPrintPreviewDialog::paintRequested, &anteprima, [&](QPrinter* p) {
        if (dipinte) {
            dipinte = false;
            daControllare = true;
            return;
        }
        completa = StampaSu(*p, s);
    });
    // Should the preview not have kept them, the pages are painted again rather than missing.
    core::Collega(vista, &QPrintPreviewWidget::previewChanged, &anteprima, [&] {
        if (!std::exchange(daControllare, false) || vista->pageCount() > 0)
            return;
        vista->updatePreview();
    });
    vista->updatePreview();
    if (!completa)
        return;
    dipinte = true;
    anteprima.resize(900, 700);
    anteprima.exec();
}

void StampaSuStampante(const Stampa& s, bool conDialogo)
{
    QPrinter printer(QPrinter::HighResolution);
    if (!conDialogo) {
        const QPrinterInfo predefinita = QPrinterInfo::defaultPrinter();
        if (predefinita.isNull())
            throw core::ErroreUtente(
                QStringLiteral("Nessuna stampante predefinita: impossibile stampare."));
        printer.setPrinterName(predefinita.printerName());
    }
    Prepara(printer, s);
    if (conDialogo) {
        QPrintDialog dialogo(&printer, QApplication::activeWindow());
        dialogo.setObjectName(QStringLiteral("StampaWumo"));
        dialogo.setOption(QAbstractPrintDialog::PrintPageRange, true);
        if (dialogo.exec() != QDialog::Accepted)
            return;
    }
    // A print stopped is one the user cancelled: nothing more is said.
    StampaSu(printer, s);
}

int ScriviPdf(const Stampa& s, const QString& file)
{
    if (file.trimmed().isEmpty())
        throw core::ErroreUtente(QStringLiteral("Non è stato indicato il file PDF da creare."));
    os::AtomicFile uscita(file);
    if (!uscita.open())
        throw core::ErroreUtente(
            QStringLiteral("Impossibile creare il file PDF \"%1\": %2")
                .arg(Nativo(file), core::MotivoErroreFile(file, uscita, false)));
    bool fatto = false;
    int pagine = 0;
    {
        QPdfWriter pdf(&uscita);
        pdf.setPageLayout(LayoutPagina(s.progetto));
        pdf.setTitle(s.dati.titolo);
        pdf.setCreator(QStringLiteral("Velmo"));
        pdf.setResolution(600);
        Impaginatore imp(s.progetto, s.dati);
        Progresso progresso(s);
        fatto = imp.Stampa(pdf, 0, 0, progresso.Funzione());
        pagine = static_cast<int>(imp.Pagine().size());
    }
    if (!fatto) {
        uscita.cancelWriting();
        return 0; // cancelled: no half-made file is left
    }
    if (!uscita.commit())
        throw core::ErroreUtente(
            QStringLiteral("Impossibile creare il file PDF \"%1\": %2")
                .arg(Nativo(file), core::MotivoErroreFile(file, uscita, true)));
    return pagine;
}

void ScriviCsv(const DatiStampa& dati, const QString& file)
{
    core::TFileCSVWrite csv;
    csv.NomeFile = file;
    QStringList colonne;
    for (const Documento& d : dati.documenti)
        for (const QString& c : d.righe.colonne)
            if (!colonne.contains(c, Qt::CaseInsensitive))
                colonne << c;
    try {
        csv.ApriFile(true);
        csv.SvuotaRiga();
        for (int i = 0; i < colonne.size(); ++i)
            csv.ImpostaCampo(i, colonne[i]);
        csv.ScriviRiga();
        for (const Documento& d : dati.documenti) {
            QList<int> indici;
            for (const QString& c : colonne)
                indici << d.righe.Colonna(c);
            for (const QStringList& r : d.righe.righe) {
                csv.SvuotaRiga();
                for (int i = 0; i < colonne.size(); ++i)
                    csv.ImpostaCampo(i, indici[i] >= 0 ? r.value(indici[i]) : QString());
                csv.ScriviRiga();
            }
        }
        csv.ChiudiFile();
    } catch (const core::ErroreUtente& e) {
        // The writer has dropped what it wrote: an earlier export of the same name stays.
        throw core::ErroreUtente(e.messaggio());
    }
}

void ApriProgetto(const QString& progetto)
{
    if (!QFileInfo::exists(progetto))
        throw core::ErroreUtente(
            QStringLiteral("Il progetto di stampa \"%1\" non esiste.").arg(Nativo(progetto)));
    // The desktop's program would wait on a pipe for ever, read a device without end, or open
    // a folder in the file browser as if it were the project.
    if (!os::isRegularFile(progetto))
        throw core::ErroreUtente(QStringLiteral("Impossibile aprire il progetto di stampa \"%1\": "
                                                "non è un file ordinario.")
                                     .arg(Nativo(progetto)));
    if (!os::desktop().openPath(progetto))
        throw core::ErroreUtente(
            QStringLiteral("Impossibile aprire il progetto di stampa \"%1\": nessun "
                           "programma è associato a questo tipo di file.")
                .arg(Nativo(progetto)));
    // The caller may delete the project when the call returns: it waits for the user.
    ui::prompts().information(QStringLiteral("Il progetto di stampa \"%1\" è aperto nel "
                                             "programma associato. Premere OK al termine "
                                             "delle modifiche.")
                                  .arg(Nativo(progetto)));
}

QStringList Indirizzi(const QString& testo)
{
    // Plain addresses only: the mail program takes a "mailto:" text, or anything after a "?",
    // as a message of its own, whose fields may attach any file of this machine.
    static const QRegularExpression semplice(
        QStringLiteral("^[A-Za-z0-9_][A-Za-z0-9._%+'-]*@[A-Za-z0-9](?:[A-Za-z0-9-]*[A-Za-z0-9])?"
                       "(?:\\.[A-Za-z0-9](?:[A-Za-z0-9-]*[A-Za-z0-9])?)+$"));
    QStringList r;
    for (const QString& a : testo.split(QLatin1Char(';'))) {
        const QString indirizzo = a.trimmed();
        if (indirizzo.isEmpty())
            continue;
        if (!semplice.match(indirizzo).hasMatch())
            throw core::ErroreUtente(
                QStringLiteral("L'indirizzo di posta elettronica \"%1\" non è valido: "
                               "indicare solo indirizzi come nome@dominio.it, "
                               "separati da \";\".")
                    .arg(indirizzo));
        r << indirizzo;
    }
    return r;
}

void InviaMail(const Mail& m, const QString& pdf, bool applicativo)
{
    // The mail program reads each attachment whole: a pipe would hold it for ever, a device
    // never end, a folder be no attachment. A job naming one is refused whichever way it goes.
    for (const QString& a : QStringList{pdf} + m.allegati)
        if (!a.isEmpty() && !os::isRegularFile(a))
            throw core::ErroreUtente(
                QStringLiteral("L'allegato \"%1\" non esiste o non è un file ordinario: il "
                               "messaggio non è stato inviato.")
                    .arg(Nativo(a)));
    const QString programma = QStandardPaths::findExecutable(QStringLiteral("xdg-email"));
    if (applicativo && !programma.isEmpty()) {
        QStringList argomenti{QStringLiteral("--utf8")};
        if (!m.oggetto.isEmpty())
            argomenti << QStringLiteral("--subject") << m.oggetto;
        if (!m.corpo.isEmpty())
            argomenti << QStringLiteral("--body") << m.corpo;
        for (const QString& a : QStringList{pdf} + m.allegati)
            if (!a.isEmpty())
                argomenti << QStringLiteral("--attach") << a;
        // An "address" that would read as an option is not one.
        for (const QString& a : m.indirizzi)
            if (!a.startsWith(QLatin1Char('-')))
                argomenti << a;
        if (os::desktop().startProgram(programma, argomenti))
            return;
        throw core::ErroreUtente(
            QStringLiteral("Impossibile avviare il programma di posta elettronica. "
                           "Il documento PDF è stato creato in:\n%1")
                .arg(Nativo(pdf)));
    }
    ui::prompts().information(
        QStringLiteral("Il documento PDF è stato creato in:\n%1\nL'invio diretto per posta "
                       "elettronica non è disponibile: allegare il file al messaggio.")
            .arg(Nativo(pdf)));
}

void Esporta(const Stampa& s, const QString& tipo, const QString& file, bool chiediNome,
             bool mostra)
{
    if (tipo != u"PDF" && tipo != u"CSV")
        throw core::ErroreUtente(
            QStringLiteral("L'esportazione nel formato %1 non è disponibile.").arg(tipo));
    QString nome = file;
    if (chiediNome) {
        nome = ui::prompts().saveFile(QStringLiteral("Esporta"), file,
                                      tipo == u"PDF" ? QStringLiteral("PDF (*.pdf)")
                                                     : QStringLiteral("CSV (*.csv)"));
        if (nome.isEmpty())
            return;
    }
    if (tipo == u"PDF") {
        if (ScriviPdf(s, nome) == 0)
            return; // stopped: there is no file to show
    } else
        ScriviCsv(s.dati, nome);
    if (mostra && QFileInfo::exists(nome))
        os::desktop().openPath(nome);
}

} // namespace wumo
