#pragma once

// The road on the demo archives, as `make run` leaves them: the fixture that prepares them, opens
// the library's windows through its entries as the host does, and reads the archives back; and
// the small conversions the road's checks need (money and dates as the windows show them).

#include "api/velmo_api.h"
#include "avvio/servizi.h"
#include "core/datamodules/chiamata.h"
#include "host/archivi_demo.h"
#include "host/traduzioni.h"
#include "platform/os/library.h"
#include "platform/os/paths.h"
#include "support/archivi.h"
#include "support/installazione_demo.h"
#include "support/pilota_dialoghi.h"
#include "support/strada.h"

#include <QApplication>
#include <QDate>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QPointer>
#include <QPrintDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPushButton>
#include <QTableView>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace test {

// Money as the windows show it: "1.700,00".
inline QString Soldi(qint64 centesimi)
{
    return QLocale(QLocale::Italian).toString(static_cast<double>(centesimi) / 100.0, 'f', 2);
}

// Money shown by a window, in cents.
inline qint64 Centesimi(const QString& testo)
{
    QString t = testo.trimmed();
    t.remove(QLatin1Char('.')).replace(QLatin1Char(','), QLatin1Char('.'));
    return qRound64(t.toDouble() * 100.0);
}

// A day as the user types it into a date field: day, month and year, digits only (the field
// puts the slashes in).
inline QString Digitato(const QDate& giorno)
{
    return giorno.toString(QStringLiteral("ddMMyyyy"));
}

// A day as a date field shows it.
inline QString Mostrato(const QDate& giorno)
{
    return giorno.toString(QStringLiteral("dd/MM/yyyy"));
}

// A day as the archives' SQL writes it.
inline QString InSql(const QDate& giorno)
{
    return QStringLiteral("DATE '%1'").arg(giorno.toString(Qt::ISODate));
}

// The condition on a date the library wrote as its today, at some moment from `dal` (the day
// read before the step that wrote it) to now: whatever the clock crossed in between.
inline QString DaAdOggi(const QDate& dal)
{
    return QStringLiteral("BETWEEN %1 AND CURRENT_DATE").arg(InSql(dal));
}

// The print library's preview, as the user looks at it: whether it showed a page goes into
// `vista`, and its picture is `foto`; then it is closed.
inline void GuardaAnteprima(PilotaDialoghi& scatole, bool& vista, const QString& foto)
{
    scatole.accodaPasso("AnteprimaWumo", [&vista, foto](QWidget& a) {
        auto* pagine = a.findChild<QPrintPreviewWidget*>();
        vista = pagine && pagine->pageCount() >= 1;
        Fotografa(a, foto);
        static_cast<QDialog&>(a).reject();
    });
}

// The print library's print dialog, the user choosing the PDF file `pdf` as the printer;
// `stampata`, when given, tells that the dialog came.
inline void StampaInPdf(PilotaDialoghi& scatole, const QString& pdf, bool* stampata = nullptr)
{
    scatole.accodaPasso("StampaWumo", [pdf, stampata](QWidget& d) {
        QPrinter* p = static_cast<QPrintDialog&>(d).printer();
        p->setOutputFormat(QPrinter::PdfFormat);
        p->setOutputFileName(pdf);
        if (stampata)
            *stampata = true;
        static_cast<QDialog&>(d).done(QDialog::Accepted);
    });
}

class StradaDemo : public ::testing::Test
{
protected:
    void SetUp() override
    {
        stato = test::PreparaDemo(os::baseFolder());
        ASSERT_TRUE(stato.errori.isEmpty()) << stato.errori.join('\n').toStdString();
        ASSERT_TRUE(libreria.load()) << libreria.path().toStdString();
        // Qt's own texts in Italian, loaded as the host program loads them.
        ASSERT_TRUE(host::CaricaTraduzioniQt(*QCoreApplication::instance()))
            << "Qt's Italian translations are not installed";
        principale = test::attachArchive(stato.archivioDitta);
        contabilita = test::attachArchive(stato.archivioContabile);
        giornoDemo = test::InstallazioneDelProgramma().Giorno();
    }
    void TearDown() override
    {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible())
                w->close();
        test::Pausa(100);
    }

    QString Principale(const QString& sql) { return test::scalar(*principale, sql); }
    QString Contabilita(const QString& sql) { return test::scalar(*contabilita, sql); }

    // A window the host opens without waiting, through the entry `entrata`, with a new row of
    // its window table as the host makes it; the window the library showed, made active. The
    // library writes the window's handle into the host's row.
    QWidget* ApriDalHost(const char* entrata, const QString& nomeFinestra)
    {
        db::Database& utenti = *stato.archivioUtentiAperto;
        const int id =
            test::scalar(utenti, "SELECT COALESCE(MAX(IDFINESTRA), 0) + 1 FROM BRELOLOGFUNZ")
                .toInt();
        utenti.executeImmediate(QStringLiteral("INSERT INTO BRELOLOGFUNZ (IDFINESTRA, "
                                               "HANDLEFINESTRA) VALUES (%1, 0)")
                                    .arg(id));
        auto apri = reinterpret_cast<VelmoEntrataFinestraFn>(libreria.function(entrata));
        EXPECT_NE(apri, nullptr) << entrata;
        if (!apri)
            return nullptr;
        const QWidgetList prima = QApplication::topLevelWidgets();
        EXPECT_EQ(apri(1, id), 0);
        QWidget* finestra = test::FinestraNuova(prima, nomeFinestra);
        if (!finestra)
            return nullptr;
        EXPECT_NE(test::scalar(utenti, QStringLiteral("SELECT HANDLEFINESTRA FROM BRELOLOGFUNZ "
                                                      "WHERE IDFINESTRA=%1")
                                           .arg(id)),
                  "0");
        Attiva(*finestra);
        return finestra;
    }

    // The user's own close: the window goes, and with it everything its entry made.
    void Chiudi(QWidget* finestra, QAbstractButton* pulsante)
    {
        QPointer<QWidget> f(finestra);
        Premi(pulsante);
        EXPECT_TRUE(test::PilotaDialoghi::Attendi([&] { return f.isNull() || !f->isVisible(); }))
            << "the window stayed open";
        EXPECT_TRUE(test::PilotaDialoghi::Attendi([&] { return f.isNull(); }))
            << "the window was not freed";
    }

    // The windows the host opens in its own process (the professionals, the recalls): the
    // call on the demo company as the host starts it, over the library's services and formats.
    std::unique_ptr<core::TChiamata> ChiamataDelHost()
    {
        avvio::PreparaServizi();
        return core::TChiamata::Avvia(1, &padre);
    }

    // A window the test made, shown on the screen of the road and made active.
    void Mostra(QWidget& finestra)
    {
        finestra.resize(1366, 768);
        finestra.show();
        Attiva(finestra);
    }

    test::BaseFolder base;
    host::StatoArchivi stato;
    // The demo's "today", the day its dates count from: the day its installation was made,
    // which the clock has left when the process runs past midnight. The road's checks on the
    // demo's dates compare with it, and the days the road types are it, never the clock's.
    QDate giornoDemo;
    os::Library libreria{QStringLiteral("Velmo")};
    std::unique_ptr<db::Database> principale, contabilita;
    QObject padre;
};

// The card's patient picked as a user does: `cerca` typed in its search field, then the row
// `nome` chosen once the list shows it. False when the list never shows it.
inline bool ScegliPaziente(QWidget& scheda, const QString& cerca, const QString& nome)
{
    Digita(*Trova<QLineEdit>(scheda, "Principale_Clienti_EditRicerca"), cerca, false);
    auto* pazienti = Trova<QTableView>(scheda, "Principale_Clienti_Grid");
    if (!test::PilotaDialoghi::Attendi([&] { return test::RigaCon(pazienti, {nome}) >= 0; }))
        return false;
    test::ScegliRiga(pazienti, test::RigaCon(pazienti, {nome}));
    return true;
}

// The card opened on the demo and ROSSI MARIO picked from its patient list by typing his name.
inline QWidget* SuRossi(QWidget& scheda)
{
    Digita(*Trova<QLineEdit>(scheda, "Principale_Clienti_EditRicerca"), "ROSSI", false);
    auto* pazienti = Trova<QTableView>(scheda, "Principale_Clienti_Grid");
    auto* codice = Trova<QLineEdit>(scheda, "Principale_Clienti_EditCodice");
    EXPECT_TRUE(test::PilotaDialoghi::Attendi([&] {
        return test::RigaCon(pazienti, {"ROSSI MARIO"}) >= 0;
    })) << test::Righe(pazienti).join('\n').toStdString();
    test::ScegliRiga(pazienti, test::RigaCon(pazienti, {"ROSSI MARIO"}));
    EXPECT_TRUE(test::PilotaDialoghi::Attendi([&] { return codice->text() == "0000001"; }))
        << codice->text().toStdString();
    test::Pausa(300); // the panels of the patient
    return &scheda;
}

// From the card on ROSSI MARIO of DEMO2: his register's second page edited, the payment-terms
// lookup opened from it and worked by `sullaScelta`, the edited page then read by `sullEdit`.
// The edit is dropped (nothing changes in the accounting tables) and the register closed.
inline void SceltaPagamentiDaRossi(PilotaDialoghi& scatole, QWidget& scheda,
                                   std::function<void(QWidget&)> sullaScelta,
                                   std::function<void(QWidget&)> sullEdit = {})
{
    scatole.accodaPasso("ClientiForm", [&scatole, sullaScelta, sullEdit](QWidget& registro) {
        Attiva(registro);
        Premi(Trova<QPushButton>(*Trova<QWidget>(registro, "FrameClientiPagina1Edit1_1"),
                                 "ButtonPagina2"));
        auto* vista = Trova<QWidget>(registro, "FrameClientiPagina2Edit1_1");
        ASSERT_TRUE(vista && vista->isVisible());
        Premi(Trova<QPushButton>(*vista, "ButtonEdita"));
        auto* edit = Trova<QWidget>(registro, "FrameClientiPagina2Edit2_1");
        ASSERT_TRUE(edit && edit->isVisible());
        scatole.accodaPasso("RPagamenForm", sullaScelta);
        Premi(Trova<QPushButton>(*edit, "ButtonPagamento"));
        if (sullEdit)
            sullEdit(*edit);
        scatole.accodaRisposta(QMessageBox::Yes);
        Premi(Trova<QPushButton>(*edit, "ButtonAnnulla"));
        registro.close();
    });
    Premi(Trova<QPushButton>(scheda, "Principale_Clienti_ButtonEdita"));
}

} // namespace test
