// A clinic user's walk through a patient's quotes on the demo company, at 1366x768: the card's
// command opens the window on the patient, a new quote is made and saved, the search page is
// typed into and its selection kept on the patient, and the window is pictured.

#include "fatture_di_prova.h"

#include "core/datasets/data_set.h"
#include "documents/windows/aperture_documenti.h"
#include "support/figure.h"
#include "support/pilota_dialoghi.h"

#include <QApplication>
#include <QDir>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QStackedWidget>

namespace test {
namespace {

// Keys typed into the widget that has the focus, as the keyboard delivers them.
void Digita(QWidget* w, const QString& testo)
{
    for (const QChar c : testo) {
        QKeyEvent premuto(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &premuto);
        QKeyEvent rilasciato(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &rilasciato);
    }
}

void Tasto(QWidget* w, int tasto)
{
    QKeyEvent premuto(QEvent::KeyPress, tasto, Qt::NoModifier);
    QApplication::sendEvent(w, &premuto);
    QKeyEvent rilasciato(QEvent::KeyRelease, tasto, Qt::NoModifier);
    QApplication::sendEvent(w, &rilasciato);
}

TEST_F(Documenti, StradaIPreventiviDelPazienteDallaScheda)
{
    operatori.emplace_back();
    Operatore& o = operatori.back();
    o.chiamata = core::TChiamata::Avvia(1, &padre);
    ASSERT_TRUE(o.chiamata);
    const QString paziente = QStringLiteral("0000001");
    const int preventivi =
        valore("SELECT COUNT(*) FROM PREFATT WHERE CODICECLIENTE = '0000001'").toInt();
    const QString ultimo = valore("SELECT FIRST 1 ID FROM PREFATT WHERE CODICECLIENTE = "
                                  "'0000001' ORDER BY DATAFATTURA DESC, NFATTURA DESC");

    PilotaDialoghi pilota;
    bool percorsa = false;
    pilota.accodaPasso(QStringLiteral("FattureForm"), [&](QWidget& w) {
        auto& f = static_cast<TFattureForm&>(w);
        f.resize(1366, 768);
        // The patient's quotes, standing on the latest.
        EXPECT_TRUE(f.windowTitle().startsWith(QStringLiteral("Gestione pre")));
        EXPECT_TRUE(f.SelezioneAttiva());
        EXPECT_EQ(f.QueryFatture->NumeroRighe(), preventivi);
        EXPECT_EQ(f.ChiaveGriglia(), ultimo);
        // A new quote: numbered at once, the patient already in it; saved.
        f.FrameFattureEdit1_1->ButtonNuovo->click();
        auto* e = f.FrameFattureEdit2_1;
        EXPECT_EQ(e->EditCodiceCliente->text(), paziente);
        EXPECT_FALSE(e->EditNDocumento->text().isEmpty());
        e->EditCodiceProfessionista->setFocus();
        e->EditCodiceProfessionista->clear();
        Digita(e->EditCodiceProfessionista, QStringLiteral("0002"));
        Tasto(e->EditCodiceProfessionista, Qt::Key_Tab);
        e->EditCodicePrestazione->setFocus();
        Digita(e->EditCodicePrestazione, QStringLiteral("VIS"));
        // The service's text and the stamp are offered; taken.
        prompts.pushAnswer(ui::Answer::Yes);
        e->ButtonMemorizza->click();
        EXPECT_EQ(f.QueryFatture->NumeroRighe(), preventivi + 1);
        EXPECT_EQ(f.FrameFattureEdit1_1->EditCodicePrestazione->text(), QStringLiteral("VIS"));
        // The search page: a number typed and Enter; the patient's criterion stays fixed.
        f.FrameFattureEdit1_1->ButtonRicerche->click();
        auto* r = f.FrameFattureRicerche1;
        EXPECT_FALSE(r->EditCodiceCliente->isEnabled());
        r->EditNumero->setFocus();
        Digita(r->EditNumero, QStringLiteral("00002"));
        Tasto(r->EditNumero, Qt::Key_Return);
        EXPECT_TRUE(f.Selezione().contains(QStringLiteral("UPPER(NFATTURA) LIKE %00002%;")));
        EXPECT_GT(f.QueryFatture->NumeroRighe(), 0);
        r->ButtonAnnullaSel->click();
        EXPECT_TRUE(f.SelezioneAttiva());
        EXPECT_EQ(f.QueryFatture->NumeroRighe(), preventivi + 1);
        r->ButtonRitorna->click();
        EXPECT_EQ(f.Pagina(), 0);
        // Every documented component is there by its name.
        for (const char* nome : {"NotebookFatture",
                                 "NotebookFattureEdit",
                                 "GridFatture",
                                 "PanelSelezione",
                                 "EditSelezione",
                                 "ButtonAnnullaSelez",
                                 "FrameFattureEdit1_1",
                                 "FrameFattureEdit2_1",
                                 "FrameFattureRicerche1",
                                 "PanelFattureGridPagina1",
                                 "PanelFattureGridRicerche",
                                 "ButtonNuovo",
                                 "ButtonNuovoPers",
                                 "ButtonEdit",
                                 "ButtonElimina",
                                 "ButtonRicerche",
                                 "ButtonAggiorna",
                                 "ButtonPreFatture",
                                 "ButtonRitornaVelmo",
                                 "ButtonAttivaSel",
                                 "ButtonAnnullaSel",
                                 "ButtonRitorna"})
            EXPECT_TRUE(f.findChild<QWidget*>(QString::fromLatin1(nome))) << nome;
        f.grab().save(QDir(CartellaUscita()).filePath(QStringLiteral("preventivi.png")));
        percorsa = true;
        f.FrameFattureEdit1_1->ButtonChiudi->click();
    });
    EXPECT_TRUE(documents::ApriPreventiviCliente(nullptr, *o.chiamata->Contesto(), paziente,
                                                 ultimo.toInt()));
    EXPECT_TRUE(percorsa);
    EXPECT_EQ(valore("SELECT COUNT(*) FROM PREFATT WHERE CODICECLIENTE = '0000001'").toInt(),
              preventivi + 1);
    EXPECT_TRUE(prompts.texts(ui::ScriptedPrompts::Shown::Warning).isEmpty())
        << avvisi().join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(prompts.texts(ui::ScriptedPrompts::Shown::Error).isEmpty());
}

} // namespace
} // namespace test
