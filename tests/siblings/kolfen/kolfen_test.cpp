// The lookup library driven as its callers drive it: loaded by name, called with a request,
// its window worked offscreen against a real archive.

#include "api/kolfen_api.h"
#include "core/archivio/completa_archivio.h"
#include "core/context/tabx_form.h"
#include "core/lookup/copia_incolla.h"
#include "core/lookup/ricerca_qor.h"
#include "core/lookup/richiesta_qor.h"
#include "platform/os/library.h"
#include "platform/ui/geometry.h"
#include "platform/ui/scripted_prompts.h"
#include "support/ambiente.h"
#include "support/archivi.h"
#include "support/base_librerie.h"
#include "support/cartelle_librerie.h"
#include "support/entro_il_limite.h"
#include "support/pilota_dialoghi.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QTableView>
#include <QTcpServer>
#include <QWheelEvent>

#include <functional>
#include <memory>

using namespace core;

namespace {

// Name under which the dialog driver knows the lookup window: steps are queued for it, and the
// list of windows that opened is compared with it.
const QString kFinestra = QStringLiteral("QorRicercheForm");

// The lookup window's step for the dialog driver.
std::function<void(QWidget&)> SullaFinestra(std::function<void(QDialog&)> passo)
{
    // Adapts a step written for a dialog to the driver, which hands over a plain widget. The cast
    // is unchecked, so such a step may be queued only under kFinestra, whose window is a dialog.
    return [passo = std::move(passo)](QWidget& w) { passo(static_cast<QDialog&>(w)); };
}

// The window names each search field "Ricerca" followed by the column name. A missing field is
// recorded with the name asked for.
QLineEdit* Campo(QDialog& d, const char* nome)
{
    auto* c = d.findChild<QLineEdit*>(QStringLiteral("Ricerca") + QLatin1String(nome));
    EXPECT_NE(c, nullptr) << nome;
    return c;
}

QTableView* Griglia(QDialog& d)
{
    return d.findChild<QTableView*>(QStringLiteral("GrigliaQor"));
}

// Reads the rows the model holds at this moment. The window loads a long list in parts, so for
// such a list this is not the whole table.
QStringList Colonna(QDialog& d, int colonna)
{
    QStringList testi;
    const QAbstractItemModel* m = Griglia(d)->model();
    for (int r = 0; r < m->rowCount(); ++r)
        testi << m->index(r, colonna).data().toString();
    return testi;
}

// Works from any column of the current row. With no current row the index is invalid and the
// result is an empty string.
QString Corrente(QDialog& d, int colonna)
{
    return Griglia(d)->currentIndex().siblingAtColumn(colonna).data().toString();
}

// Delivers the press straight to the widget and returns when it has been handled, so the effect
// can be checked on the next line. It needs neither an active window nor the keyboard focus.
void Tasto(QWidget* w, int tasto)
{
    QKeyEvent premuto(QEvent::KeyPress, tasto, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &premuto);
}

// Sends the four events a real double click is made of: press, release, double click, release.
// They go to the viewport, because that is the widget of an item view that receives the mouse.
void DoppioClic(QDialog& d, int riga)
{
    QTableView* g = Griglia(d);
    const QPoint p = g->visualRect(g->model()->index(riga, 0)).center();
    for (auto tipo : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease,
                      QEvent::MouseButtonDblClick, QEvent::MouseButtonRelease}) {
        // A release reports the left button as the cause but no button as still held, as a real
        // one does.
        QMouseEvent e(tipo, p, g->viewport()->mapToGlobal(p), Qt::LeftButton,
                      tipo == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton,
                      Qt::NoModifier);
        QCoreApplication::sendEvent(g->viewport(), &e);
    }
}

QPushButton* Pulsante(QDialog& d, const char* nome)
{
    return d.findChild<QPushButton*>(QLatin1String(nome));
}

// The client lookup as the module's data module asks it, with whatever `altro` adds.
QString
RichiestaClienti(const QString& ritorni = QStringLiteral("<CampoRitorno>CODICE</CampoRitorno>"),
                 const QString& altro = {})
{
    // The request carries two keys. CodiceProgettoForm and SituazioneForm (522, 8) are those under
    // which the window's place is kept, CodiceProgetto and SituazioneQorGrid (522, 9) those of the
    // column widths; the layout tests query both. FocusIniziale names the field that has the focus
    // at first and orders the list.
    return QStringLiteral(
               "<QorForm><NomeTabella>CLIENTI</NomeTabella>"
               "<ParametroArchivio>Archivio Kestrum</ParametroArchivio>"
               "<CodiceProgettoForm>522</CodiceProgettoForm><SituazioneForm>8</SituazioneForm>"
               "<CodiceProgetto>522</CodiceProgetto><SituazioneQorGrid>9</SituazioneQorGrid>"
               "<CampiRic><CampoRic><Nome>CODICE</Nome><Etichetta>&amp;1. Codice</Etichetta>"
               "</CampoRic><CampoRic><Nome>RAGSOC</Nome><Etichetta>&amp;2. Rag. Soc."
               "</Etichetta></CampoRic></CampiRic><FocusIniziale>RAGSOC</FocusIniziale>"
               "<CampiRitorno>") +
           ritorni + QStringLiteral("</CampiRitorno>") + altro + QStringLiteral("</QorForm>");
}

// Asks the window to start on the row where the column has this value. Both texts go into the XML
// as they are, without escaping.
QString Posiziona(const QString& campo, const QString& valore)
{
    return QStringLiteral("<PosizionaCampo><Campo><NomeCampo>%1</NomeCampo>"
                          "<ValoreCampo>%2</ValoreCampo></Campo></PosizionaCampo>")
        .arg(campo, valore);
}

// The service lookup of a professional's price list, with the group's description.
QString RichiestaPrestazioni(const QString& filtro)
{
    // The Decodifica element on the third field adds a column with the group's description, looked
    // up by code in GRPREST. It names an archive parameter of its own, so the description may come
    // from another archive than the services. The filter goes in as ready XML, and an empty one
    // leaves the list unrestricted.
    return QStringLiteral(
               "<QorForm><NomeTabella>PRESTAZ</NomeTabella>"
               "<ParametroArchivio>Archivio Kestrum</ParametroArchivio>"
               "<CodiceProgettoForm>511</CodiceProgettoForm><SituazioneForm>0</SituazioneForm>"
               "<CodiceProgetto>511</CodiceProgetto><SituazioneQorGrid>0</SituazioneQorGrid>"
               "<CampiRic>"
               "<CampoRic><Nome>CODICEPRESTAZIONE</Nome><Etichetta>Codice</Etichetta></CampoRic>"
               "<CampoRic><Nome>DESCRIZIONE1</Nome><Etichetta>Descrizione 1</Etichetta>"
               "</CampoRic>"
               "<CampoRic><Nome>GRUPPOPRESTAZIONE</Nome><Etichetta>Gruppo Prestaz.</Etichetta>"
               "<Decodifica><TabellaCol>GRPREST</TabellaCol>"
               "<ParametroArchivio>Archivio Kestrum</ParametroArchivio>"
               "<CampoCol>CODICEGRUPPO</CampoCol><CampoDec>DESCRIZIONEGRUPPO</CampoDec>"
               "<Etichetta>Descr. Gruppo</Etichetta></Decodifica></CampoRic>"
               "</CampiRic><FocusIniziale>CODICEPRESTAZIONE</FocusIniziale>"
               "<CampiRitorno><CampoRitorno>CODICEPRESTAZIONE</CampoRitorno></CampiRitorno>") +
           filtro + QStringLiteral("</QorForm>");
}

// The base class provides the company's archive, the recorded prompts and the folder; this class
// adds the one way most tests open the window.
class KolfenTest : public test::BaseLibrerie
{
protected:
    // Queues the step, then makes the call, which returns only when the window closes: the step
    // runs while the call is still waiting. Returns the library's answer, and requires that the
    // lookup window opened once and that no message appeared. The user number decides whose
    // company and layout are used.
    QString Cerca(const QString& richiesta, std::function<void(QDialog&)> passo, int utente = 1)
    {
        // Has to exist before the call, since nothing else would close the window once it is open.
        test::PilotaDialoghi pilota;
        pilota.accodaPasso(kFinestra, SullaFinestra(std::move(passo)));
        const QString risposta = ChiamaRicercaQor(utente, 0, richiesta, TAvvisiKolfen::DataModule);
        EXPECT_EQ(pilota.finestre(), QStringList{kFinestra});
        EXPECT_TRUE(pilota.testi().isEmpty()) << pilota.testi().join('|').toStdString();
        return risposta;
    }
};

TEST_F(KolfenTest, TheWindowShowsTheRequestsFieldsWithTheirShortcutsAndFocus)
{
    const QString risposta = Cerca(RichiestaClienti(), [](QDialog& d) {
        QLineEdit* ragsoc = Campo(d, "RAGSOC");
        // Asked of the dialog, not of the application: the dialog remembers which child has its
        // focus even when it is not the active window.
        EXPECT_EQ(d.focusWidget(), ragsoc);
        bool trovata = false;
        for (QLabel* l : d.findChildren<QLabel*>()) {
            if (l->text() == QStringLiteral("&2. Rag. Soc.")) {
                trovata = true;
                // The buddy is what makes the shortcut in the label move the focus to this field.
                EXPECT_EQ(l->buddy(), ragsoc);
            }
        }
        EXPECT_TRUE(trovata);
        const QAbstractItemModel* m = Griglia(d)->model();
        // The headings show the same labels without the ampersand that marks the shortcut.
        EXPECT_EQ(m->headerData(0, Qt::Horizontal).toString(), QStringLiteral("1. Codice"));
        EXPECT_EQ(m->headerData(1, Qt::Horizontal).toString(), QStringLiteral("2. Rag. Soc."));
        // Ordered by the field that has the focus.
        EXPECT_EQ(Colonna(d, 1),
                  (QStringList{QStringLiteral("BIANCHI ANNA"), QStringLiteral("D´ANGELO LUCA"),
                               QStringLiteral("ROSSI MARIO")}));
        d.reject();
    });
    // A rejected window answers with an empty string, and the caller shows no box for it.
    EXPECT_TRUE(risposta.isEmpty());
    EXPECT_TRUE(prompts->shown.isEmpty());
}

TEST_F(KolfenTest, TypingNarrowsTheListAndTheChosenRowIsTheAnswer)
{
    // The three ways to take a row: Return in the search field, the OK button, a double click on
    // the list.
    enum Scelta { Invio, PulsanteOK, Doppio };
    struct Caso
    {
        const char* campo;
        QString testo;
        Scelta scelta;
        QString atteso;
    };
    // The text need not be the beginning of the value: "3" finds code 0000003 and "MARIO" finds
    // ROSSI MARIO. Lower case finds the names stored in capitals.
    const Caso casi[] = {
        {"RAGSOC", QStringLiteral("bianchi"), Invio, QStringLiteral("0000002")},
        // A typed apostrophe is searched as the stored acute accent.
        {"RAGSOC", QStringLiteral("d'angelo"), PulsanteOK, QStringLiteral("0000003")},
        {"CODICE", QStringLiteral("3"), Doppio, QStringLiteral("0000003")},
        {"RAGSOC", QStringLiteral("MARIO"), Doppio, QStringLiteral("0000001")},
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.testo.toStdString());
        const QString risposta = Cerca(RichiestaClienti(), [&](QDialog& d) {
            QLineEdit* campo = Campo(d, c.campo);
            // For Return and OK the choice follows at once, before the typing pause is over. The
            // search for this text must then be made by the choice itself, or the first row of the
            // full list would be answered.
            campo->setText(c.testo);
            if (c.scelta == Invio)
                Tasto(campo, Qt::Key_Return);
            else if (c.scelta == PulsanteOK)
                Pulsante(d, "OK")->click();
            else {
                // The list narrows by itself once the typing pauses.
                EXPECT_TRUE(test::PilotaDialoghi::Attendi(
                    [&d] { return Griglia(d)->model()->rowCount() == 1; }));
                // Row 0 is the wanted client only now that the wait has seen the list shrink from
                // three rows to one.
                DoppioClic(d, 0);
            }
        });
        EXPECT_EQ(risposta, c.atteso);
    }
    EXPECT_TRUE(prompts->shown.isEmpty());
}

// Text longer than the column is cut as it is typed: the search runs (from the typing timer
// and from a heading click) without an error of the archive, let alone a crash.
TEST_F(KolfenTest, TextLongerThanTheColumnIsCutAndSearched)
{
    const QString risposta = Cerca(RichiestaClienti(), [&](QDialog& d) {
        QLineEdit* codice = Campo(d, "CODICE");
        // The code column holds 20 characters, so 10 of the 30 typed are dropped.
        codice->setText(QString(30, QLatin1Char('1')));
        EXPECT_EQ(codice->text().size(), 20);
        // Emitting the signal stands for a click on the heading and runs the search at once,
        // without waiting for the timer. No code is made of twenty ones, hence no rows.
        emit Griglia(d)->horizontalHeader()->sectionClicked(0);
        EXPECT_EQ(Griglia(d)->model()->rowCount(), 0);
        QLineEdit* nome = Campo(d, "RAGSOC");
        // The code field is emptied first, so that the next search is on the name alone.
        codice->clear();
        // Trailing spaces count towards the length as well: 5 letters and 200 spaces are cut to
        // 120.
        nome->setText(QStringLiteral("ROSSI") + QString(200, QLatin1Char(' ')));
        EXPECT_EQ(nome->text().size(), 120);
        emit Griglia(d)->horizontalHeader()->sectionClicked(1);
        d.reject();
    });
    EXPECT_TRUE(risposta.isEmpty());
    EXPECT_TRUE(prompts->shown.isEmpty()) << prompts->texts().join('|').toStdString();
}

TEST_F(KolfenTest, CancellingAnswersNothing)
{
    for (bool conEsc : {true, false}) {
        const QString risposta = Cerca(RichiestaClienti(), [conEsc](QDialog& d) {
            // A text is typed and a row is selected, so there would be something to answer: the
            // empty result comes from the cancelling, not from the lack of a choice.
            Campo(d, "RAGSOC")->setText(QStringLiteral("ROSSI"));
            Griglia(d)->selectRow(0);
            if (conEsc)
                Tasto(&d, Qt::Key_Escape);
            else
                Pulsante(d, "Annulla")->click();
        });
        EXPECT_TRUE(risposta.isEmpty());
    }
    EXPECT_TRUE(prompts->shown.isEmpty());
}

TEST_F(KolfenTest, TheListStandsOnTheRowOfTheCurrentCode)
{
    struct Caso
    {
        QString valore;
        QString atteso; // without a match the first row stays current
    };
    // The list is ordered by name, so its first row is BIANCHI ANNA, 0000002. That is where an
    // unknown code leaves the window, while the other two codes must move it.
    for (const Caso& c : {Caso{QStringLiteral("0000003"), QStringLiteral("0000003")},
                          Caso{QStringLiteral("0000001"), QStringLiteral("0000001")},
                          Caso{QStringLiteral("9999999"), QStringLiteral("0000002")}}) {
        const QString risposta =
            Cerca(RichiestaClienti(QStringLiteral("<CampoRitorno>CODICE</CampoRitorno>"),
                                   Posiziona(QStringLiteral("CODICE"), c.valore)),
                  [&](QDialog& d) {
                      EXPECT_EQ(Corrente(d, 0), c.atteso);
                      // Return in an empty search field takes the current row and must not start
                      // again from the first one.
                      Tasto(Campo(d, "RAGSOC"), Qt::Key_Return);
                  });
        EXPECT_EQ(risposta, c.atteso);
    }
}

// Opened on a client far down a long list, the window starts its list at him instead of reading
// every client above him; the rows above come when the user goes back past the top, and the
// window still stands where he was.
TEST_F(KolfenTest, AClientFarDownIsReachedWithoutReadingTheClientsAboveHim)
{
    // The names "LUNGO ..." sort between D´ANGELO and ROSSI. Client Z002500 thus has 2 + 2499 =
    // 2501 rows above him.
    principale->executeImmediate(
        "EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= 3000) DO BEGIN "
        "INSERT INTO CLIENTI (CODICE, RAGSOC) VALUES ('Z' || LPAD(:I, 6, '0'), "
        "'LUNGO ' || LPAD(:I, 6, '0')); I = I + 1; END END");
    // Back past the top by the arrow typed in the search field (the row before him becomes the
    // current one) and by the wheel (he stays the current one).
    struct Caso
    {
        const char* indietro;
        // How the user goes back past the top of the part that was loaded.
        std::function<void(QDialog&)> scorri;
        const char* corrente;
    };
    const Caso casi[] = {
        {"Up", [](QDialog& d) { Tasto(Campo(d, "RAGSOC"), Qt::Key_Up); }, "Z002499"},
        {"wheel",
         [](QDialog& d) {
             QWidget* area = Griglia(d)->viewport();
             // An angle of 120 is one notch of the wheel, and a positive one turns it upwards.
             QWheelEvent w(QPointF(10, 10), area->mapToGlobal(QPointF(10, 10)), QPoint(),
                           QPoint(0, 120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
             QCoreApplication::sendEvent(area, &w);
         },
         "Z002500"},
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.indietro);
        const QString risposta =
            Cerca(RichiestaClienti(QStringLiteral("<CampoRitorno>CODICE</CampoRitorno>"),
                                   Posiziona(QStringLiteral("CODICE"), QStringLiteral("Z002500"))),
                  [&](QDialog& d) {
                      EXPECT_EQ(Corrente(d, 0), "Z002500");
                      const int righe = Griglia(d)->model()->rowCount();
                      // Reading the list from its beginning would have loaded at least 2502 rows
                      // to reach him.
                      EXPECT_LT(righe, 2500) << "the clients above him were read";
                      // His row within the part loaded so far. When the rows above are inserted it
                      // must grow by about 2500, which the check below the scroll uses to see that
                      // they came.
                      const int suaRiga = Griglia(d)->currentIndex().row();
                      c.scorri(d);
                      EXPECT_EQ(Corrente(d, 0), c.corrente);
                      EXPECT_GT(Griglia(d)->currentIndex().row(), suaRiga + 2000)
                          << "the rows above were not read";
                      EXPECT_EQ(Colonna(d, 0).first(), "0000002"); // BIANCHI ANNA, the first
                      // The answer must follow the current row through the insertion: the same
                      // client after the wheel, the one before him after the arrow.
                      Tasto(Campo(d, "RAGSOC"), Qt::Key_Return);
                  });
        EXPECT_EQ(risposta, c.corrente);
    }
}

// The filter comes in two forms: Query gives a list of values enclosed in acute accents and parted
// by commas, ValoreContenuto a text to be found within the column. Each case lists the codes
// expected on screen, in order.
TEST_F(KolfenTest, TheFilterRestrictsTheRowsWithBoundValues)
{
    struct Caso
    {
        QString richiesta;
        QStringList codici;
    };
    const Caso casi[] = {
        {RichiestaPrestazioni(QStringLiteral("<Filtro><Query>´0001´</Query>"
                                             "<CampoFiltro>CODICEPROFESSIONISTA</CampoFiltro>"
                                             "</Filtro>")),
         {"DEV", "EST", "IGO", "IMP", "OTT", "PON", "RX", "VIS"}},
        // The second professional's one service comes after the first's of the same code.
        {RichiestaPrestazioni(QStringLiteral("<Filtro><Query>´0001´,´0002´</Query>"
                                             "<CampoFiltro>CODICEPROFESSIONISTA</CampoFiltro>"
                                             "</Filtro>")),
         {"DEV", "EST", "IGO", "IMP", "OTT", "PON", "RX", "VIS", "VIS"}},
        // A value is a value, never SQL.
        {RichiestaPrestazioni(QStringLiteral("<Filtro><Query>´01) OR (1=1´</Query>"
                                             "<CampoFiltro>CODICEPROFESSIONISTA</CampoFiltro>"
                                             "</Filtro>")),
         {}},
        // A list that names no value admits no row: a filter never widens the search.
        {RichiestaPrestazioni(QStringLiteral("<Filtro><Query></Query>"
                                             "<CampoFiltro>CODICEPROFESSIONISTA</CampoFiltro>"
                                             "</Filtro>")),
         {}},
        {QStringLiteral("<QorForm><NomeTabella>PROFESS</NomeTabella>"
                        "<ParametroArchivio>Archivio Kestrum</ParametroArchivio>"
                        "<CampiRic><CampoRic><Nome>CODICE</Nome><Etichetta>Codice</Etichetta>"
                        "</CampoRic></CampiRic><FocusIniziale>CODICE</FocusIniziale>"
                        "<CampiRitorno><CampoRitorno>CODICE</CampoRitorno></CampiRitorno>"
                        "<Filtro><ValoreContenuto>orto</ValoreContenuto>"
                        "<CampoFiltro>SPECIALITA</CampoFiltro></Filtro></QorForm>"),
         {QStringLiteral("0002")}},
        // A value longer than the filter's column matches no row: the others still count,
        // and none reaches the archive to be refused.
        {RichiestaPrestazioni(QStringLiteral("<Filtro><Query>´0001´,´%1´</Query>"
                                             "<CampoFiltro>CODICEPROFESSIONISTA</CampoFiltro>"
                                             "</Filtro>")
                                  .arg(QString(21, QLatin1Char('0')))),
         {"DEV", "EST", "IGO", "IMP", "OTT", "PON", "RX", "VIS"}},
        {RichiestaPrestazioni(QStringLiteral("<Filtro><Query>´%1´</Query>"
                                             "<CampoFiltro>CODICEPROFESSIONISTA</CampoFiltro>"
                                             "</Filtro>")
                                  .arg(QString(21, QLatin1Char('0')))),
         {}},
        {QStringLiteral("<QorForm><NomeTabella>PROFESS</NomeTabella>"
                        "<ParametroArchivio>Archivio Kestrum</ParametroArchivio>"
                        "<CampiRic><CampoRic><Nome>CODICE</Nome><Etichetta>Codice</Etichetta>"
                        "</CampoRic></CampiRic><FocusIniziale>CODICE</FocusIniziale>"
                        "<CampiRitorno><CampoRitorno>CODICE</CampoRitorno></CampiRitorno>"
                        "<Filtro><ValoreContenuto>%1</ValoreContenuto>"
                        "<CampoFiltro>SPECIALITA</CampoFiltro></Filtro></QorForm>")
             .arg(QString(121, QLatin1Char('o'))),
         {}},
        // A value written with a bare "&" is taken for itself.
        {QStringLiteral("<QorForm><NomeTabella>PROFESS</NomeTabella>"
                        "<ParametroArchivio>Archivio Kestrum</ParametroArchivio>"
                        "<CampiRic><CampoRic><Nome>CODICE</Nome><Etichetta>Codice</Etichetta>"
                        "</CampoRic></CampiRic><FocusIniziale>CODICE</FocusIniziale>"
                        "<CampiRitorno><CampoRitorno>CODICE</CampoRitorno></CampiRitorno>"
                        "<Filtro><ValoreContenuto>ORTO & DONZIA</ValoreContenuto>"
                        "<CampoFiltro>SPECIALITA</CampoFiltro></Filtro></QorForm>"),
         {}},
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.richiesta.toStdString());
        const QString risposta = Cerca(c.richiesta, [&](QDialog& d) {
            // Compared before anything is chosen, so both the selection of rows and their order
            // are checked.
            EXPECT_EQ(Colonna(d, 0), c.codici);
            Pulsante(d, "OK")->click();
            // With no rows OK leaves the window open, and without this the call would not return.
            if (d.isVisible()) // an empty list has nothing to choose
                d.reject();
        });
        // OK takes the first row. For an empty list value(0) gives an empty string, which is also
        // the answer of a rejected window.
        EXPECT_EQ(risposta, c.codici.value(0));
    }
}

TEST_F(KolfenTest, ACodeColumnShowsItsDescription)
{
    const QString risposta =
        Cerca(RichiestaPrestazioni(
                  QStringLiteral("<Filtro><Query>´0001´</Query>"
                                 "<CampoFiltro>CODICEPROFESSIONISTA</CampoFiltro></Filtro>")),
              [](QDialog& d) {
                  const QAbstractItemModel* m = Griglia(d)->model();
                  // Three fields were requested; the description of the group is the fourth
                  // column, after all of them.
                  ASSERT_EQ(m->columnCount(), 4);
                  EXPECT_EQ(m->headerData(3, Qt::Horizontal).toString(),
                            QStringLiteral("Descr. Gruppo"));
                  EXPECT_EQ(Colonna(d, 3),
                            (QStringList{"Conservativa", "Conservativa", "Igiene", "Protesi",
                                         "Conservativa", "Protesi", "Visite e radiografie",
                                         "Visite e radiografie"}));
                  // The fifth service of the list is OTT. Its code is answered although the row
                  // also shows a column that comes from another table.
                  Griglia(d)->selectRow(4);
                  Pulsante(d, "OK")->click();
              });
    EXPECT_EQ(risposta, QStringLiteral("OTT"));
}

// The values follow the order of the return fields, which need not be among the columns shown. A
// missing birth date still leaves its separator, as in "0000002;MILANO;", so the caller can split
// the answer by position.
TEST_F(KolfenTest, SeveralReturnFieldsAreJoinedBySemicolons)
{
    struct Caso
    {
        QString codice;
        QString atteso;
    };
    for (const Caso& c :
         {Caso{QStringLiteral("0000001"), QStringLiteral("0000001;ROMA;10/12/1985")},
          Caso{QStringLiteral("0000002"), QStringLiteral("0000002;MILANO;")}}) {
        const QString risposta =
            Cerca(RichiestaClienti(QStringLiteral("<CampoRitorno>CODICE</CampoRitorno>"
                                                  "<CampoRitorno>CITTA</CampoRitorno>"
                                                  "<CampoRitorno>DATANASCITA</CampoRitorno>"),
                                   Posiziona(QStringLiteral("CODICE"), c.codice)),
                  [](QDialog& d) { Pulsante(d, "OK")->click(); });
        EXPECT_EQ(risposta, c.atteso);
    }
}

TEST_F(KolfenTest, NamesTheArchiveDoesNotHaveAreRefusedWithoutAWindow)
{
    const QString campiRic = QStringLiteral(
        "<CampiRic><CampoRic><Nome>%1</Nome><Etichetta>Codice</Etichetta></CampoRic></CampiRic>");
    // Builds a small request around the three names. They are inserted as they are, so a name with
    // SQL in it reaches the library unchanged.
    auto richiesta = [&](const QString& tabella, const QString& campo, const QString& ritorno,
                         const QString& altro = {}) {
        return QStringLiteral("<QorForm><NomeTabella>%1</NomeTabella>"
                              "<ParametroArchivio>Archivio Kestrum</ParametroArchivio>")
                   .arg(tabella) +
               campiRic.arg(campo) +
               QStringLiteral("<CampiRitorno><CampoRitorno>%1</CampoRitorno></CampiRitorno>")
                   .arg(ritorno) +
               altro + QStringLiteral("</QorForm>");
    };
    // Starts from a request that works and replaces one description element at a time. The opening
    // bracket at the end of each pattern makes it match the whole old value.
    auto decodifica = [](const QString& tabella, const QString& chiave, const QString& mostra) {
        return RichiestaPrestazioni({})
            .replace(QStringLiteral("<TabellaCol>GRPREST<"), "<TabellaCol>" + tabella + "<")
            .replace(QStringLiteral("<CampoCol>CODICEGRUPPO<"), "<CampoCol>" + chiave + "<")
            .replace(QStringLiteral("<CampoDec>DESCRIZIONEGRUPPO<"), "<CampoDec>" + mostra + "<");
    };
    const QString c = QStringLiteral("CODICE");
    // Table, search field, return field, filter column and position column are each given a name
    // that is not one, or that the archive does not have. Names cannot be bound like values, so
    // they have to be checked before they enter a statement.
    const QString casi[] = {
        richiesta(QStringLiteral("CLIENTI;DELETE FROM CLIENTI"), c, c),
        richiesta(QStringLiteral("CLIENTI T"), c, c),
        richiesta(QStringLiteral("NONESISTE"), c, c),
        richiesta(QStringLiteral("CLIENTI"), QStringLiteral("CODICE||'x'"), c),
        richiesta(QStringLiteral("CLIENTI"), QStringLiteral("NONESISTE"), c),
        richiesta(QStringLiteral("CLIENTI"), c, QStringLiteral("CODICE FROM CLIENTI--")),
        richiesta(QStringLiteral("CLIENTI"), c, c,
                  QStringLiteral("<Filtro><Query>´1´</Query><CampoFiltro>1=1 OR CODICE"
                                 "</CampoFiltro></Filtro>")),
        richiesta(QStringLiteral("CLIENTI"), c, c, Posiziona(QStringLiteral("X Y"), c)),
        // A request that is not one.
        QStringLiteral("<QorForm><NomeTabella>CLIENTI</NomeTabella>"),
        richiesta(QStringLiteral("CLIENTI"), c, c,
                  QStringLiteral("<Filtro><Query>´1´</Query>"
                                 "</Filtro>")),
        // The engine's own tables describe the archive and its users.
        richiesta(QStringLiteral("RDB$RELATIONS"), QStringLiteral("RDB$RELATION_NAME"),
                  QStringLiteral("RDB$RELATION_NAME")),
        richiesta(QStringLiteral("MON$ATTACHMENTS"), QStringLiteral("MON$USER"),
                  QStringLiteral("MON$USER")),
        // The description of a code column names its table and columns too.
        decodifica(QStringLiteral("GRPREST;DELETE FROM CLIENTI"), QStringLiteral("CODICEGRUPPO"),
                   QStringLiteral("DESCRIZIONEGRUPPO")),
        decodifica(QStringLiteral("GRPREST"), QStringLiteral("CODICEGRUPPO OR 1=1"),
                   QStringLiteral("DESCRIZIONEGRUPPO")),
        decodifica(QStringLiteral("GRPREST"), QStringLiteral("CODICEGRUPPO"),
                   QStringLiteral("DESCRIZIONEGRUPPO FROM CLIENTI--")),
        decodifica(QStringLiteral("SEC$USERS"), QStringLiteral("SEC$USER_NAME"),
                   QStringLiteral("SEC$USER_NAME")),
    };
    for (const QString& r : casi) {
        SCOPED_TRACE(r.toStdString());
        prompts->clear();
        // No step is queued: the driver is here to report a window that should not have opened.
        test::PilotaDialoghi guardia;
        EXPECT_TRUE(ChiamaRicercaQor(1, 0, r, TAvvisiKolfen::DataModule).isEmpty());
        EXPECT_TRUE(guardia.finestre().isEmpty());
        // One box for each refusal. The prompts are cleared at the start of each case, or the
        // texts of earlier cases would add up.
        ASSERT_EQ(prompts->texts().size(), 1);
        EXPECT_TRUE(prompts->texts(ui::ScriptedPrompts::Shown::Error)
                        .value(0)
                        .startsWith(QStringLiteral("Errore nell'accesso alla DLL Kolfen")))
            << prompts->texts().join('|').toStdString();
    }
    // The three clients are still there, so none of the DELETE texts was executed.
    EXPECT_EQ(test::scalar(*principale, QStringLiteral("SELECT COUNT(*) FROM CLIENTI")),
              QStringLiteral("3"));
}

// A description read from another archive of the company: when that archive is not there the
// request is refused, and no empty archive takes its place.
TEST_F(KolfenTest, AMissingDescriptionArchiveIsNotCreated)
{
    TTabXForm ctx(nullptr, 0);
    ctx.SetUserPerNum(1);
    const QString manca = base.path(QStringLiteral("contab/contab.fdb"));
    // The folder exists and only the file is missing, so an attempt to create the archive would
    // succeed and be noticed at the end.
    QDir().mkpath(base.path(QStringLiteral("contab")));
    // Stored for company DEMO, which is the company of user 1, the user of the call below.
    ctx.ScriviParametroMarvito(QStringLiteral("DEMO"), QStringLiteral("Archivio Brelona FB"),
                               manca);
    QString r = RichiestaPrestazioni({});
    // The pattern begins at the Decodifica element, so the services themselves are still read from
    // the main archive and only the description points to the missing one.
    r.replace(QStringLiteral("<Decodifica><TabellaCol>GRPREST</TabellaCol>"
                             "<ParametroArchivio>Archivio Kestrum</ParametroArchivio>"),
              QStringLiteral("<Decodifica><TabellaCol>GRPREST</TabellaCol>"
                             "<ParametroArchivio>Archivio Brelona FB</ParametroArchivio>"));
    test::PilotaDialoghi guardia;
    EXPECT_TRUE(ChiamaRicercaQor(1, 0, r, TAvvisiKolfen::DataModule).isEmpty());
    EXPECT_FALSE(guardia.finestre().contains(kFinestra))
        << guardia.finestre().join('|').toStdString();
    EXPECT_FALSE(QFile::exists(manca));
}

TEST_F(KolfenTest, TheWindowKeepsItsPlaceAndColumnWidthsPerUser)
{
    const QString richiesta = RichiestaClienti();
    // A place and a width unlike the defaults, so that finding them again cannot be chance.
    const ui::WindowRect posto{60, 40, 700, 500};
    EXPECT_TRUE(Cerca(richiesta, [&](QDialog& d) {
                    ui::setWindowRect(&d, posto);
                    Griglia(d)->setColumnWidth(1, 222);
                    d.reject();
                }).isEmpty());
    // 522 and 8 are the window codes of the request, not the 9 of its list. 700 is the width given
    // in posto.
    EXPECT_EQ(test::scalar(*principale,
                           QStringLiteral("SELECT DIMX FROM STOPOS1 WHERE CODICEUTENTE=1 AND "
                                          "CODICESITUAZIONE=8 AND CODICEPROGETTO=522")),
              QStringLiteral("700"));
    // The same request and the same user: both the place, read from one table, and the column
    // width, read from another, have to return.
    Cerca(richiesta, [&](QDialog& d) {
        EXPECT_EQ(ui::windowRect(&d), posto);
        EXPECT_EQ(Griglia(d)->columnWidth(1), 222);
        d.reject();
    });
    // Another situation code starts from the defaults.
    QString altra = richiesta;
    // Changes only the code of the list; the window codes stay as they were, so the column width
    // is what has to start over.
    altra.replace(QStringLiteral("<SituazioneQorGrid>9<"),
                  QStringLiteral("<SituazioneQorGrid>4<"));
    Cerca(altra, [&](QDialog& d) {
        EXPECT_NE(Griglia(d)->columnWidth(1), 222);
        d.reject();
    });
    // So does another user.
    {
        // User 2's company is pointed to the same archive file. The stored layout is then within
        // reach, and only the user number keeps it apart.
        TTabXForm ctx(nullptr, 0);
        ctx.SetUserPerNum(2);
        ctx.ScriviParametroMarvito(QStringLiteral("ALTRA"), QStringLiteral("Archivio Kestrum"),
                                   base.path(QStringLiteral("archivio.fdb")));
    }
    Cerca(
        richiesta,
        [&](QDialog& d) {
            EXPECT_NE(ui::windowRect(&d), posto);
            EXPECT_NE(Griglia(d)->columnWidth(1), 222);
            d.reject();
        },
        2);
}

TEST_F(KolfenTest, AnArchiveWithoutThePositionsTableStillAnswers)
{
    // The window's place can now be neither read nor written. The lookup has to work without it
    // and without telling the user.
    principale->executeImmediate(QStringLiteral("DROP TABLE STOPOS1"));
    const QString risposta = Cerca(RichiestaClienti(), [](QDialog& d) {
        Campo(d, "CODICE")->setText(QStringLiteral("1"));
        Pulsante(d, "OK")->click();
    });
    EXPECT_EQ(risposta, QStringLiteral("0000001"));
    EXPECT_TRUE(prompts->shown.isEmpty());
}

TEST_F(KolfenTest, AUserWithoutTheArchiveParameterGetsNoWindow)
{
    test::PilotaDialoghi guardia;
    // User 2's company has no archive set.
    EXPECT_TRUE(ChiamaRicercaQor(2, 0, RichiestaClienti(), TAvvisiKolfen::DataModule).isEmpty());
    // Told once, why, in the caller's boxes: the library shows nothing of its own.
    EXPECT_TRUE(guardia.finestre().isEmpty()) << guardia.testi().join('|').toStdString();
    // The text names the parameter, so the user knows which setting of the company to fill in.
    EXPECT_EQ(prompts->texts(ui::ScriptedPrompts::Shown::Error),
              QStringList{QStringLiteral("Impossibile aprire l'archivio indicato in \"Archivio "
                                         "Kestrum\": l'archivio non è impostato per la ditta.")});
    // Counts the boxes of every kind: the error above is the only one.
    EXPECT_EQ(prompts->shown.size(), 1);
}

// The payment terms of an accounting archive of the accounting program's own making: its TABX
// has another shape, and the lookup neither reads nor writes it. The window's column widths
// are kept in the main archive, as the main archive's lookups keep theirs.
TEST_F(KolfenTest, ALookupOnTheAccountingArchiveKeepsItsLayoutInTheMainArchive)
{
    const QString file = base.path(QStringLiteral("contabilita.fdb"));
    const std::unique_ptr<db::Database> contabilita =
        test::createArchive(file, SchemiArchivio(QStringLiteral("contabilita")) +
                                      SchemiArchivio(QStringLiteral("democontabilita")));
    {
        // Points the company's accounting parameter to the new archive, which the payment terms
        // request reads.
        TTabXForm ctx(nullptr, 0);
        ctx.SetUserPerNum(1);
        ctx.ScriviParametroMarvito(QStringLiteral("DEMO"), QStringLiteral("Archivio Brelona FB"),
                                   file);
    }
    // Carries the very name the library gives to this lookup's layout. A search by name in the
    // wrong archive would find this row and then use it or overwrite it.
    contabilita->executeImmediate(
        QStringLiteral("INSERT INTO TABX (CODICE, NOME, TESTO, UTENTE) VALUES (900, "
                       "'LayoutQorGrid_PAGAMENT', 'del programma di contabilità', 1)"));
    // Puts the whole table into one text for a before and after comparison. COALESCE is needed
    // because joining with a NULL gives NULL, and LIST leaves out NULLs: such a row could change
    // unnoticed.
    const QString tabx = QStringLiteral("SELECT LIST(CODICE || ':' || COALESCE(NOME, '') || ':' "
                                        "|| COALESCE(TESTO, '') || ':' || COALESCE(UTENTE, -1), "
                                        "'|') FROM (SELECT * FROM TABX ORDER BY CODICE)");
    const QString tabxPrima = test::scalar(*contabilita, tabx);
    // The three numbers are the project, the window code 18 and the list code 19, as the queries
    // below show; "2" is the current code, on which the window has to stand.
    const QString richiesta = RichiestaPagamenti({522, 18, 19}, QStringLiteral("2")).Testo();
    EXPECT_EQ(Cerca(richiesta,
                    [](QDialog& d) {
                        EXPECT_EQ(Colonna(d, 1),
                                  (QStringList{"Rimessa diretta", "Bonifico bancario 30 gg",
                                               "Carta di credito"}));
                        EXPECT_EQ(Corrente(d, 0), QStringLiteral("2"));
                        // The width to be kept. It is stored when the window closes, here with a
                        // choice and not with a rejection.
                        Griglia(d)->setColumnWidth(1, 233);
                        Pulsante(d, "OK")->click();
                    }),
              QStringLiteral("2"));
    // Opening again finds the width, though the archive being searched holds none of it.
    Cerca(richiesta, [](QDialog& d) {
        EXPECT_EQ(Griglia(d)->columnWidth(1), 233);
        d.reject();
    });
    EXPECT_TRUE(prompts->shown.isEmpty()) << prompts->texts().join('|').toStdString();
    // The layout row is in the main archive under list code 19, and the window's place, checked
    // next, under window code 18.
    EXPECT_EQ(test::scalar(*principale,
                           QStringLiteral("SELECT COUNT(*) FROM TABX WHERE NOME='LayoutQorGrid_"
                                          "PAGAMENT' AND CODPROGETTO='522' AND "
                                          "CODSITUAZIONE='19' AND UTENTE=1")),
              QStringLiteral("1"));
    EXPECT_EQ(test::scalar(*principale,
                           QStringLiteral("SELECT COUNT(*) FROM STOPOS1 WHERE CODICEUTENTE=1 AND "
                                          "CODICESITUAZIONE=18 AND CODICEPROGETTO=522")),
              QStringLiteral("1"));
    // Identical to the text taken before the first lookup: no row was added, changed or removed.
    EXPECT_EQ(test::scalar(*contabilita, tabx), tabxPrima);
}

// The same user closing the same lookup on two workstations, the second opened and closed
// while the first is open: the layout of the last close is kept, in one row, and nobody reads
// a box; two rows an earlier double insert left become one.
TEST_F(KolfenTest, TwoWorkstationsClosingTheSameLookupKeepTheLastLayoutOnce)
{
    const QString richiesta = RichiestaClienti();
    // Selects the layout row of this user and list. It begins at FROM so that it can finish both
    // the reading below and the INSERT that makes the second row.
    const QString chiave = QStringLiteral("FROM TABX WHERE NOME='LayoutQorGrid_CLIENTI' AND "
                                          "CODPROGETTO='522' AND CODSITUAZIONE='9' AND UTENTE=1");
    struct Caso
    {
        const char* prima;
        QString aggiungi; // what the archive gets before the two closes
        int altra;        // the width the other workstation closes with
        int ultima;       // and this one, closing last
    };
    // The cases build on each other and must stay in this order: the first creates the row, the
    // second updates it, the third doubles it before closing.
    const Caso casi[] = {
        {"no row yet", {}, 150, 260},
        {"the row kept", {}, 170, 280},
        {"two rows",
         QStringLiteral("INSERT INTO TABX (CODICE, CODPROGETTO, CODSITUAZIONE, TIPO, NOME, "
                        "MEMO, UTENTE) SELECT GEN_ID(CODICETABXCOUNTER, 1), CODPROGETTO, "
                        "CODSITUAZIONE, TIPO, NOME, 'CODICE=40;RAGSOC=40', UTENTE ") +
             chiave,
         190, 300},
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.prima);
        if (!c.aggiungi.isEmpty())
            principale->executeImmediate(c.aggiungi);
        // The step of the first window. It opens the same lookup again from inside, as a second
        // workstation would, waits until that one is closed, and only then closes with its own
        // width.
        const auto questa = [&](QDialog& d) {
            // Nothing read before the window showed stays held as a snapshot while it is open.
            EXPECT_EQ(test::scalar(*principale,
                                   QStringLiteral("SELECT COUNT(*) FROM MON$TRANSACTIONS WHERE "
                                                  "MON$ATTACHMENT_ID <> CURRENT_CONNECTION AND "
                                                  "MON$ISOLATION_MODE < 2")),
                      QStringLiteral("0"));
            // Returns when the inner window has been closed by the other step, so its layout is
            // already stored when the outer one closes.
            EXPECT_TRUE(ChiamaRicercaQor(1, 0, richiesta, TAvvisiKolfen::DataModule).isEmpty());
            Griglia(d)->setColumnWidth(1, c.ultima);
            d.reject();
        };
        const auto altra = [&](QDialog& d) {
            Griglia(d)->setColumnWidth(1, c.altra);
            d.reject();
        };
        test::PilotaDialoghi pilota;
        // Steps are taken in the order the windows appear: the outer window gets the first, the
        // one opened from within it the second.
        pilota.accodaPasso(kFinestra, SullaFinestra(questa));
        pilota.accodaPasso(kFinestra, SullaFinestra(altra));
        EXPECT_TRUE(ChiamaRicercaQor(1, 0, richiesta, TAvvisiKolfen::DataModule).isEmpty());
        EXPECT_EQ(pilota.passiRimasti(), 0);
        EXPECT_TRUE(pilota.testi().isEmpty()) << pilota.testi().join('|').toStdString();
        EXPECT_TRUE(prompts->shown.isEmpty()) << prompts->texts().join('|').toStdString();
        // LIST joins the MEMO of all matching rows. Cutting at the first semicolon leaves
        // "RAGSOC=260" for a single row; with two rows the text would go on with the second, so
        // this equality checks the number of rows as well as the last width.
        EXPECT_EQ(test::scalar(*principale, QStringLiteral("SELECT LIST(MEMO, '|') ") + chiave)
                      .section(QLatin1Char(';'), 1),
                  QStringLiteral("RAGSOC=%1").arg(c.ultima));
    }
    // The last close of the last row is the layout the next opening finds.
    Cerca(richiesta, [ultima = std::end(casi)[-1].ultima](QDialog& d) {
        EXPECT_EQ(Griglia(d)->columnWidth(1), ultima);
        d.reject();
    });
}

// Another program holds the user's layout row of the lookup (an update not yet committed):
// the close does not wait for it. The window closes at once, without a box, the layout is not
// kept this time and the log says so; once the row is free, the next close keeps its own.
TEST_F(KolfenTest, ALayoutRowAnotherProgramHoldsIsNotWaitedFor)
{
    const QString richiesta = RichiestaClienti();
    const QString memo = QStringLiteral("SELECT LIST(MEMO, '|') FROM TABX WHERE NOME="
                                        "'LayoutQorGrid_CLIENTI' AND CODPROGETTO='522' AND "
                                        "CODSITUAZIONE='9' AND UTENTE=1");
    // Opens the lookup, gives the name column this width and closes it, which is when the layout
    // is stored.
    const auto chiudeCon = [&](int larghezza) {
        Cerca(richiesta, [larghezza](QDialog& d) {
            Griglia(d)->setColumnWidth(1, larghezza);
            d.reject();
        });
    };
    // Creates the row that will be held; without it there would be nothing to wait for.
    chiudeCon(210);
    const QString prima = test::scalar(*principale, memo);
    ASSERT_TRUE(prima.contains(QStringLiteral("RAGSOC=210"))) << prima.toStdString();
    const QString log = base.path(QStringLiteral("user/Errori.log"));
    // Removed so that what is found in the log afterwards was written by the closes that follow.
    QFile::remove(log);

    const std::unique_ptr<db::Database> altro =
        test::attachArchive(base.path(QStringLiteral("archivio.fdb")));
    // A separate attachment with an open transaction plays the other program. It must stay open
    // during the close, and its update is never committed.
    db::Transaction tiene(*altro, db::TransactionOptions::lock());
    db::Query q(*altro, tiene);
    q.setSql(QStringLiteral("UPDATE TABX SET MEMO='altrui' WHERE NOME='LayoutQorGrid_CLIENTI'"));
    q.execute();
    // Makes sure the row really is held; an update that matched nothing would let the close
    // succeed for the wrong reason.
    ASSERT_EQ(q.rowsAffected(), 1);
    // A close that waited for the row would never end, because the holder lets go only further
    // down. The limit turns that into a failure with a name.
    test::EntroIlLimiteDi(std::chrono::seconds(30), "a lookup's close with its layout row held",
                          [&] { chiudeCon(260); });
    // The holder is still at work, so the close ended by giving up and not because the row had
    // become free.
    EXPECT_TRUE(tiene.active());
    // Neither the 260 of the close nor the text of the holder is visible: the committed row is
    // still the first one.
    EXPECT_EQ(test::scalar(*principale, memo), prima);
    EXPECT_TRUE(prompts->shown.isEmpty()) << prompts->texts().join('|').toStdString();
    QFile registro(log);
    ASSERT_TRUE(registro.open(QIODevice::ReadOnly));
    EXPECT_TRUE(registro.readAll().contains(
        "Disposizione della ricerca LayoutQorGrid_CLIENTI non conservata"));

    // Frees the row and drops the holder's text, so the next close can store its width.
    tiene.rollback();
    chiudeCon(270);
    EXPECT_TRUE(test::scalar(*principale, memo).contains(QStringLiteral("RAGSOC=270")));
}

// A main archive whose TABX is another program's, of another shape: the lookup answers and
// keeps its window's place, and neither reads nor writes that table, nor fails trying.
TEST_F(KolfenTest, AMainArchiveWithAnotherProgramsSettingsTableLeavesItAlone)
{
    // The new table has the same name and some of the same columns, and a row with the name of the
    // client lookup's layout, but none of the columns for project, situation and MEMO that the
    // layout needs.
    db::runScript(*principale,
                  "DROP TABLE TABX;"
                  "CREATE TABLE TABX (CODICE INTEGER NOT NULL PRIMARY KEY, NOME VARCHAR(64), "
                  "TESTO VARCHAR(255), UTENTE SMALLINT);"
                  "INSERT INTO TABX VALUES (1, 'LayoutQorGrid_CLIENTI', 'suo', 1);");
    const QString tabx = QStringLiteral("SELECT LIST(CODICE || ':' || NOME || ':' || TESTO || "
                                        "':' || UTENTE, '|') FROM TABX");
    const QString log = base.path(QStringLiteral("user/Errori.log"));
    QFile::remove(log);
    // Twice, so that the closing of the first window is followed by an opening that looks for a
    // stored layout, and both meet the other program's table.
    for (int larghezza : {240, 250}) {
        EXPECT_EQ(Cerca(RichiestaClienti(),
                        [&](QDialog& d) {
                            Griglia(d)->setColumnWidth(1, larghezza);
                            Tasto(Campo(d, "RAGSOC"), Qt::Key_Return);
                        }),
                  QStringLiteral("0000002"));
    }
    EXPECT_TRUE(prompts->shown.isEmpty()) << prompts->texts().join('|').toStdString();
    EXPECT_EQ(test::scalar(*principale, tabx), QStringLiteral("1:LayoutQorGrid_CLIENTI:suo:1"));
    QFile registro(log);
    // A log that was not created counts as empty.
    const QByteArray registrato =
        registro.open(QIODevice::ReadOnly) ? registro.readAll() : QByteArray();
    // Unlike a row held by another program, this is not a failure to be logged: the table is
    // simply left alone.
    EXPECT_TRUE(registrato.isEmpty()) << registrato.toStdString();
    EXPECT_EQ(test::scalar(*principale,
                           QStringLiteral("SELECT COUNT(*) FROM STOPOS1 WHERE CODICEUTENTE=1 AND "
                                          "CODICESITUAZIONE=8 AND CODICEPROGETTO=522")),
              QStringLiteral("1"));
}

// The archive fails while the lookup reads its rows, before the window opens: the caller tells
// the archive's own words, not a failure of the library, once, and no window is left.
TEST_F(KolfenTest, AnArchiveFailingDuringTheLookupIsToldInItsOwnWords)
{
    // A row far down that the archive refuses to read: the list's first screen reads well, the
    // walk to the current row reaches it.
    principale->executeImmediate(
        QStringLiteral("CREATE EXCEPTION E_RIGA_ILLEGGIBILE 'La riga 55 non si lascia leggere'"));
    // The function fails for the value 55 and no other, which places the failure at a known row.
    principale->executeImmediate(
        QStringLiteral("CREATE FUNCTION LEGGI_RIGA (N INTEGER) RETURNS INTEGER AS BEGIN IF "
                       "(N = 55) THEN EXCEPTION E_RIGA_ILLEGGIBILE; RETURN N; END"));
    // The column is computed when it is read, so the table can be filled without trouble and the
    // error comes only when row 55 is fetched.
    principale->executeImmediate(QStringLiteral(
        "CREATE TABLE ELENCO (N INTEGER NOT NULL PRIMARY KEY, V COMPUTED BY (LEGGI_RIGA(N)))"));
    principale->executeImmediate(
        QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= 60) DO BEGIN "
                       "INSERT INTO ELENCO (N) VALUES (:I); I = I + 1; END END"));
    // The position asked for is 58. To reach it the lookup has to read past row 55 before its
    // window can open.
    const QString richiesta = QStringLiteral(
        "<QorForm><NomeTabella>ELENCO</NomeTabella>"
        "<ParametroArchivio>Archivio Kestrum</ParametroArchivio>"
        "<CampiRic><CampoRic><Nome>N</Nome><Etichetta>N</Etichetta></CampoRic>"
        "<CampoRic><Nome>V</Nome><Etichetta>V</Etichetta></CampoRic></CampiRic>"
        "<FocusIniziale>N</FocusIniziale>"
        "<CampiRitorno><CampoRitorno>N</CampoRitorno></CampiRitorno>"
        "<PosizionaCampo><Campo><NomeCampo>N</NomeCampo><ValoreCampo>58</ValoreCampo></Campo>"
        "</PosizionaCampo></QorForm>");
    test::PilotaDialoghi guardia;
    EXPECT_TRUE(ChiamaRicercaQor(1, 0, richiesta, TAvvisiKolfen::DataModule).isEmpty());
    EXPECT_TRUE(guardia.finestre().isEmpty()) << guardia.finestre().join('|').toStdString();
    EXPECT_TRUE(guardia.testi().isEmpty()) << guardia.testi().join('|').toStdString();
    // The sentence holds the text of the exception itself, so the user learns which row is at
    // fault and is not told that the library failed.
    EXPECT_EQ(prompts->texts(ui::ScriptedPrompts::Shown::Error),
              QStringList{QStringLiteral(
                  "L'archivio ha rifiutato l'operazione: La riga 55 non si lascia leggere")});
    EXPECT_EQ(prompts->shown.size(), 1) << prompts->texts().join('|').toStdString();
}

// An archive the lookup cannot open, the accounting archive or the main one: the user reads
// why, once, in the caller's boxes (the library shows none of its own and asks for no server),
// and nothing is created in its place.
TEST_F(KolfenTest, AnArchiveThatCannotBeOpenedIsToldOnceAndNotCreated)
{
    QDir().mkpath(base.path(QStringLiteral("contab")));
    QDir().mkpath(base.path(QStringLiteral("altrove")));
    const QString manca = base.path(QStringLiteral("contab/contabilita.fdb"));
    const QString principaleManca = base.path(QStringLiteral("altrove/archivio.fdb"));
    // This file exists but is filled with one repeated letter, so it can be opened and is no
    // archive.
    const QString guasto = base.path(QStringLiteral("contab/guasto.fdb"));
    {
        QFile f(guasto);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_EQ(f.write(QByteArray(8192, 'x')), 8192);
    }
    // An archive another program holds: the embedded engine gives a file to one program at a
    // time. The holder holds it once it answers a statement.
    const QString tenuto = base.path(QStringLiteral("contab/tenuto.fdb"));
    // Detached at once, because another program is about to open the same file.
    test::createArchive(tenuto)->detach();
    test::AltroProgramma altro(tenuto);
    ASSERT_TRUE(altro.tiene()) << altro.uscita();
    // A port where no server listens.
    QTcpServer porta;
    ASSERT_TRUE(porta.listen(QHostAddress::LocalHost));
    // Composed while the socket is still listening, since afterwards it no longer reports a port.
    // Closing it then leaves a port number that was just free and that nobody answers.
    const QString nessunServer = QStringLiteral("localhost/%1:").arg(porta.serverPort()) + manca;
    porta.close();
    // A server that answers and finds no archive where it is told to look (the test's own
    // folder is closed to the server's user: it would answer that it may not look).
    QString perche;
    // One of the cases needs a running database server, so its absence is reported here with the
    // reason.
    ASSERT_TRUE(test::serverAvailable(&perche)) << perche.toStdString();
    const QString sulServer = QStringLiteral("localhost:/velmo-nessuna-cartella/contabilita.fdb");

    const QString brelona = QStringLiteral("Archivio Brelona FB");
    const QString kestrum = QStringLiteral("Archivio Kestrum");
    struct Caso
    {
        QString parametro;
        QString percorso;
        QString motivo;
        bool seguito = false; // the reason goes on with the connect routine's advice
    };
    // The beginning shared by all the messages: it names the parameter, and each case adds the
    // path, if there is one, and the reason.
    const auto inizio = [](const QString& parametro) {
        return QStringLiteral("Impossibile aprire l'archivio indicato in \"%1\"").arg(parametro);
    };
    // The main archive has to be the last case: its parameter is overwritten with a path that does
    // not exist and is not put back.
    const Caso casi[] = {
        {brelona, manca, inizio(brelona) + " (" + manca + "): l'archivio non è stato trovato."},
        {brelona, guasto,
         inizio(brelona) + " (" + guasto +
             "): l'archivio non è raggiungibile o non è un archivio valido."},
        {brelona, QString(), inizio(brelona) + ": l'archivio non è impostato per la ditta."},
        // Named through a server that does not answer: unreachable, not missing.
        {brelona, nessunServer,
         inizio(brelona) + " (" + nessunServer +
             "): l'archivio non è raggiungibile o non è un archivio valido."},
        {brelona, sulServer,
         inizio(brelona) + " (" + sulServer + "): l'archivio non è stato trovato."},
        {brelona, tenuto,
         inizio(brelona) + " (" + tenuto + "):\nAttenzione: l'archivio " + tenuto +
             " è in uso da parte di un altro programma (isql-fb).\n",
         true},
        // Nor is the main archive made anew by a lookup.
        {kestrum, principaleManca,
         inizio(kestrum) + " (" + principaleManca + "): l'archivio non è stato trovato."},
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.percorso.toStdString());
        {
            // Written anew for every case, so each lookup meets exactly the path of its case.
            TTabXForm ctx(nullptr, 0);
            ctx.SetUserPerNum(1);
            ctx.ScriviParametroMarvito(QStringLiteral("DEMO"), c.parametro, c.percorso);
        }
        prompts->clear();
        test::PilotaDialoghi guardia;
        // The request has to read the archive under test: the clients are in the main one, the
        // payment terms in the accounting one.
        const QString richiesta = c.parametro == kestrum
                                      ? RichiestaClienti()
                                      : RichiestaPagamenti({522, 18, 19}, {}).Testo();
        EXPECT_TRUE(ChiamaRicercaQor(1, 0, richiesta, TAvvisiKolfen::DataModule).isEmpty());
        EXPECT_TRUE(guardia.finestre().isEmpty()) << guardia.testi().join('|').toStdString();
        const QStringList errori = prompts->texts(ui::ScriptedPrompts::Shown::Error);
        // For the archive in use only the beginning is fixed, because further advice follows it;
        // the number of boxes is checked in either case.
        if (c.seguito)
            EXPECT_TRUE(errori.size() == 1 && errori[0].startsWith(c.motivo))
                << errori.join('|').toStdString();
        else
            EXPECT_EQ(errori, QStringList{c.motivo});
        EXPECT_EQ(prompts->shown.size(), 1) << prompts->texts().join('|').toStdString();
    }
    // Ends the other program, which held its archive through all the cases.
    EXPECT_TRUE(altro.Termina());
    EXPECT_FALSE(QFile::exists(manca));
    EXPECT_FALSE(QFile::exists(principaleManca));
    EXPECT_FALSE(QFileInfo::exists(base.path(QStringLiteral("contab/dati.ini"))));
    QFile f(guasto);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The damaged file still has its bytes: it was neither repaired nor replaced by a new archive.
    EXPECT_EQ(f.readAll(), QByteArray(8192, 'x'));
}

TEST_F(KolfenTest, TheEntryAnswersWithinTheCallersCapacity)
{
    os::Library lib(QStringLiteral("Kolfen"));
    ASSERT_TRUE(lib.load());
    auto fn = reinterpret_cast<ShowQorRicercheFormYFn>(lib.function("ShowQorRicercheFormY"));
    ASSERT_NE(fn, nullptr);
    // Two return fields make an answer longer than the buffer below: the code alone has seven
    // characters.
    const QByteArray richiesta =
        RichiestaClienti(QStringLiteral("<CampoRitorno>CODICE</CampoRitorno>"
                                        "<CampoRitorno>RAGSOC</CampoRitorno>"),
                         Posiziona(QStringLiteral("CODICE"), QStringLiteral("0000001")))
            .toUtf8();
    char16_t risposta[6];
    // Filled with a visible letter, so that a missing terminator cannot be hidden by memory that
    // was zero already.
    std::fill(std::begin(risposta), std::end(risposta), u'x');
    {
        test::PilotaDialoghi pilota;
        pilota.accodaPasso(kFinestra,
                           SullaFinestra([](QDialog& d) { Pulsante(d, "OK")->click(); }));
        // The capacity of 6 counts the terminator. The answer is cut to five characters and the
        // call still reports success with 0.
        EXPECT_EQ(fn(1, 0, richiesta.constData(), risposta, 6), 0);
        EXPECT_EQ(pilota.passiRimasti(), 0);
    }
    // Reading stops at the terminator, so this also proves that one was written within the six
    // places.
    EXPECT_EQ(QString::fromUtf16(risposta), QStringLiteral("00000"));

    // A refused request answers non-zero and empty.
    std::fill(std::begin(risposta), std::end(risposta), u'x');
    // The buffer is full of letters again: the library has to empty it even when it refuses the
    // request.
    EXPECT_NE(fn(1, 0, "<QorForm><NomeTabella>1X</NomeTabella></QorForm>", risposta, 6), 0);
    EXPECT_EQ(risposta[0], u'\0');
    // A null request is answered with an error code as well.
    EXPECT_NE(fn(1, 0, nullptr, risposta, 6), 0);
}

// The request is UTF-8 in the other tests. Here it is sent as single bytes, and the accent in the
// value has to be recognised all the same for the position to be found.
TEST_F(KolfenTest, ARequestInTheWindowsCodePageIsRead)
{
    os::Library lib(QStringLiteral("Kolfen"));
    ASSERT_TRUE(lib.load());
    auto fn = reinterpret_cast<ShowQorRicercheFormYFn>(lib.function("ShowQorRicercheFormY"));
    ASSERT_NE(fn, nullptr);
    // The acute accent as the single byte 0xB4, not UTF-8.
    const QByteArray richiesta =
        RichiestaClienti(QStringLiteral("<CampoRitorno>CODICE</CampoRitorno>"),
                         Posiziona(QStringLiteral("RAGSOC"), QStringLiteral("D´ANGELO LUCA")))
            .toLatin1();
    char16_t risposta[16] = {};
    test::PilotaDialoghi pilota;
    pilota.accodaPasso(kFinestra, SullaFinestra([](QDialog& d) { Pulsante(d, "OK")->click(); }));
    EXPECT_EQ(fn(1, 0, richiesta.constData(), risposta, 16), 0);
    EXPECT_EQ(pilota.passiRimasti(), 0);
    // The accent was read correctly: with any other character the name would match no row, and the
    // window would have stayed on the first client, 0000002.
    EXPECT_EQ(QString::fromUtf16(risposta), QStringLiteral("0000003"));
}

// The library's clipboard on a record of its own: the paste makes a new record with its detail
// rows, without the values another record must not share (a unique column), and all or nothing.
TEST_F(KolfenTest, APasteLeavesTheUniqueFieldsEmptyAndCopiesTheRest)
{
    // The generator stands at 10, so the first pasted record gets key 11. CODICE is unique, which
    // makes a plain copy of the record impossible.
    db::runScript(*principale,
                  "CREATE TABLE SCHEDE (ID BIGINT NOT NULL PRIMARY KEY, CODICE VARCHAR(10), "
                  "NOTE VARCHAR(20), CONSTRAINT UQ_SCHEDE UNIQUE (CODICE));"
                  "CREATE TABLE SCHEDERIGHE (IDSCHEDA BIGINT NOT NULL, N INTEGER NOT NULL, "
                  "T VARCHAR(10), PRIMARY KEY (IDSCHEDA, N));"
                  "CREATE GENERATOR GEN_SCHEDE;"
                  "SET GENERATOR GEN_SCHEDE TO 10;"
                  "INSERT INTO SCHEDE VALUES (1, 'A1', 'prima');"
                  "INSERT INTO SCHEDERIGHE VALUES (1, 1, 'uno');"
                  "INSERT INTO SCHEDERIGHE VALUES (1, 2, 'due');");
    // The copy request names the table, the key of the record to take and, for each detail table,
    // which of its columns points to which column of the master.
    auto copia = NewCopia();
    copia.Root().SetTabellaMaster("SCHEDE");
    copia.Root().ChiavePrimaria().Add().SetNome("ID");
    copia.Root().ChiavePrimaria().Item(0).SetValore("1");
    TXMLTabellaDettagliType dettagli = copia.Root().TabelleDettagli().Add();
    dettagli.SetNome("SCHEDERIGHE");
    // Links IDSCHEDA of the rows to ID of the record. Through this link the copy finds the rows,
    // and the paste gives them the key of the new record.
    TXMLCampoCollegamentoType link = dettagli.CampiCollegamento().Add();
    link.SetTabMaster("ID");
    link.SetTabDettagli("IDSCHEDA");
    ASSERT_TRUE(ChiamaCopiaE2(1, copia.Testo())) << prompts->texts().join('|').toStdString();
    // Pastes what was last copied and returns the key of the new record, or 0 if the paste was
    // refused. The flag decides whether CODICE is declared as a column not to be carried over.
    auto incolla = [](bool conUnivoci) {
        auto doc = NewIncolla();
        doc.Root().SetTabellaMasterI("SCHEDE");
        doc.Root().SetGeneratoreI("GEN_SCHEDE");
        if (conUnivoci)
            doc.Root().CampiUnivoci().Add("CODICE");
        qint64 chiave = 0;
        return ChiamaIncollaE2(1, doc.Testo(), chiave) ? chiave : 0;
    };
    // Gives each row as its values joined by colons, with "-" for a NULL, so that a column left
    // empty differs from one holding an empty text.
    auto righe = [&](const char* sql) {
        QStringList r;
        db::Transaction t(*principale, db::TransactionOptions::main());
        db::Query q(*principale, t);
        q.setSql(QString::fromUtf8(sql));
        for (q.open(); !q.eof(); q.next()) {
            QStringList campi;
            for (int i = 0; i < q.fieldCount(); ++i)
                campi << (q.field(i).isNull() ? QStringLiteral("-") : q.field(i).asString());
            r << campi.join(QLatin1Char(':'));
        }
        q.close();
        t.commit();
        return r;
    };

    EXPECT_EQ(incolla(true), 11) << prompts->texts().join('|').toStdString();
    EXPECT_EQ(righe("SELECT ID, CODICE, NOTE FROM SCHEDE ORDER BY ID"),
              QStringList({"1:A1:prima", "11:-:prima"}));
    // The two rows appear again under key 11 and the ones of record 1 are untouched.
    EXPECT_EQ(righe("SELECT IDSCHEDA, N, T FROM SCHEDERIGHE ORDER BY IDSCHEDA, N"),
              QStringList({"1:1:uno", "1:2:due", "11:1:uno", "11:2:due"}));

    // Kept, the unique value is refused by the archive, and nothing of the paste stays.
    prompts->clear();
    // This time CODICE is not declared, so the paste tries to store a second 'A1'.
    EXPECT_EQ(incolla(false), 0);
    EXPECT_TRUE(prompts->texts().value(0).startsWith("Errore nell'accesso alla DLL Kolfen"))
        << prompts->texts().join('|').toStdString();
    // Still two records and four rows, as after the first paste: the refusal left neither a record
    // nor detail rows behind.
    EXPECT_EQ(righe("SELECT COUNT(*) FROM SCHEDE"), QStringList{"2"});
    EXPECT_EQ(righe("SELECT COUNT(*) FROM SCHEDERIGHE"), QStringList{"4"});
}

// Hours, binary decimals and stamps go through the paste as what they are: the copy writes
// them so that they read back the same (a tiny amount the engine writes with an exponent
// included), and a value that is no value of its field, typed for the paste or changed in the
// clipboard file, is refused by name before anything is written ("25:99" was stored as a
// time of no hour).
TEST_F(KolfenTest, APasteTakesHoursAndNumbersOnlyAsWhatTheyAre)
{
    // One column for each kind of value that can lose something as text: an hour with thousandths,
    // a very small binary number, a date with its hour.
    db::runScript(*principale, "CREATE TABLE TURNI (ID BIGINT NOT NULL PRIMARY KEY, ORA TIME, "
                               "QUOTA DOUBLE PRECISION, DALLE TIMESTAMP);"
                               "CREATE GENERATOR GEN_TURNI;"
                               "SET GENERATOR GEN_TURNI TO 10;"
                               "INSERT INTO TURNI VALUES (1, '09:30:15.250', 0.00001, "
                               "'2024-03-05 18:45:10.500');");
    auto copia = NewCopia();
    copia.Root().SetTabellaMaster("TURNI");
    copia.Root().ChiavePrimaria().Add().SetNome("ID");
    copia.Root().ChiavePrimaria().Item(0).SetValore("1");
    ASSERT_TRUE(ChiamaCopiaE2(1, copia.Testo())) << prompts->texts().join('|').toStdString();
    // Without arguments it pastes the copied values as they are. With a field and a value it asks
    // for that constant in place of the copied one. Returns the new key, or 0 when refused.
    const auto incolla = [](const char* campo = nullptr, const char* valore = nullptr) {
        auto doc = NewIncolla();
        doc.Root().SetTabellaMasterI("TURNI");
        doc.Root().SetGeneratoreI("GEN_TURNI");
        if (campo) {
            TXMLCampoPersIType c = doc.Root().CampiPersI().Add();
            c.SetCampoI(QString::fromUtf8(campo));
            c.SetRiportoI(QStringLiteral("Costante=") + QString::fromUtf8(valore));
        }
        qint64 chiave = 0;
        return ChiamaIncollaE2(1, doc.Testo(), chiave) ? chiave : 0;
    };
    // Writes the number with 17 significant digits, enough to tell any two binary values apart: a
    // paste that changed the last bit would show.
    const auto righe = [&] {
        QStringList r;
        db::Transaction t(*principale, db::TransactionOptions::main());
        db::Query q(*principale, t);
        q.setSql(QStringLiteral("SELECT ID, ORA, QUOTA, DALLE FROM TURNI ORDER BY ID"));
        for (q.open(); !q.eof(); q.next())
            r << QStringLiteral("%1 %2 %3 %4")
                     .arg(q.field(0).asString(),
                          q.field(1).asTime().toString(QStringLiteral("HH:mm:ss.zzz")))
                     .arg(q.field(2).asDouble(), 0, 'g', 17)
                     .arg(q.field(3).asDateTime().toString(Qt::ISODateWithMs));
        q.close();
        t.commit();
        return r;
    };
    // 0.00001 has no exact binary form, and this is how it looks with 17 digits.
    const QString riga = QStringLiteral("09:30:15.250 1.0000000000000001e-05 "
                                        "2024-03-05T18:45:10.500");

    EXPECT_EQ(incolla(), 11) << prompts->texts().join('|').toStdString();
    // An hour typed without a leading zero and without seconds is good, and is stored as
    // 07:05:00.000. The other columns still come from the copy.
    EXPECT_EQ(incolla("ORA", "7:05"), 12) << prompts->texts().join('|').toStdString();
    EXPECT_EQ(righe(), QStringList({"1 " + riga, "11 " + riga,
                                    "12 07:05:00.000 1.0000000000000001e-05 "
                                    "2024-03-05T18:45:10.500"}));

    // "1e10" would be a valid number for the column, yet typed by a user it is refused like "nan":
    // an exponent is not accepted here.
    const std::pair<const char*, const char*> digitati[] = {
        {"ORA", "25:99"}, {"ORA", "mezzogiorno"}, {"QUOTA", "nan"}, {"QUOTA", "1e10"}};
    for (const auto& [campo, valore] : digitati) {
        prompts->clear();
        EXPECT_EQ(incolla(campo, valore), 0) << campo << " " << valore;
        // The message names both the value and the column, and is the only box.
        EXPECT_EQ(prompts->texts(),
                  QStringList{QStringLiteral("Errore nell'accesso alla DLL Kolfen\nValore "
                                             "\"%1\" non valido per il campo %2")
                                  .arg(QString::fromUtf8(valore), QString::fromUtf8(campo))});
    }

    // The copy's own values, changed in the clipboard file.
    QFile file(base.path(QStringLiteral("user/AppuntiKolfen_1.xml")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Kept unchanged, as the starting point of every alteration and to restore the file at the
    // end.
    const QByteArray copiato = file.readAll();
    file.close();
    // The brackets on both sides make each pattern the whole content of an element. The second
    // also shows that the copy writes the small number in plain decimals and not with an exponent.
    const std::pair<const char*, const char*> cambiati[] = {
        {">09:30:15.250<", ">25:99:00.000<"},
        {">0.00001<", ">inf<"},
        {">2024-03-05 18:45:10.500<", ">2024-02-30 18:45:10.500<"}};
    for (const auto& [prima, dopo] : cambiati) {
        // If the text were missing, the replacement would do nothing and the paste would rightly
        // succeed; the count makes the reason clear.
        ASSERT_EQ(copiato.count(prima), 1) << prima << "\n" << copiato.toStdString();
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // Works on a temporary copy of the bytes, so each case alters one value only.
        file.write(QByteArray(copiato).replace(prima, dopo));
        file.close();
        prompts->clear();
        EXPECT_EQ(incolla(), 0) << dopo;
        EXPECT_TRUE(prompts->texts().value(0).contains(QStringLiteral("non valido per il campo")))
            << prompts->texts().join('|').toStdString();
    }
    // The record of the start and the two good pastes: none of the refused ones left a row.
    EXPECT_EQ(righe().size(), 3);

    // A stamp typed as the user writes a day, with or without its hour (the documents' paste
    // gives today's date so), is taken: it was refused, the message naming that date. What is
    // no day is refused naming the value typed.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The last altered file is still in place, so the original is written back before pasting
    // again.
    file.write(copiato);
    file.close();
    const std::pair<const char*, const char*> giorni[] = {
        {"14/12/2026", "2026-12-14 00:00"}, {"05/03/2024 18:45", "2024-03-05 18:45"}};
    for (const auto& [digitato, memorizzato] : giorni) {
        prompts->clear();
        const qint64 chiave = incolla("DALLE", digitato);
        // Only a positive key is required. Which number it is does not matter here, since the row
        // is then read by that key.
        ASSERT_GT(chiave, 0) << digitato << " " << prompts->texts().join('|').toStdString();
        // The first 16 characters go as far as the minutes. A day typed without an hour is stored
        // as its midnight.
        EXPECT_EQ(test::scalar(*principale,
                               QStringLiteral("SELECT CAST(DALLE AS VARCHAR(24)) FROM TURNI WHERE "
                                              "ID=%1")
                                   .arg(chiave))
                      .left(16),
                  QString::fromUtf8(memorizzato))
            << digitato;
    }
    // A word, a day February does not have, and an hour past the end of the day: each is refused
    // with the value as it was typed.
    for (const char* valore : {"domani", "31/02/2024", "05/03/2024 25:00"}) {
        prompts->clear();
        EXPECT_EQ(incolla("DALLE", valore), 0) << valore;
        EXPECT_EQ(prompts->texts(),
                  QStringList{QStringLiteral("Errore nell'accesso alla DLL Kolfen\nValore "
                                             "\"%1\" non valido per il campo DALLE")
                                  .arg(QString::fromUtf8(valore))});
    }
}

// No archive is prepared: a library that cannot be loaded has to be reported before any archive is
// needed.
TEST(KolfenLoader, AMissingLibraryOrEntryIsReported)
{
    // Provides two folders, one without the library and one where the file is present but lacks
    // the function the loader looks for.
    const test::CartelleSenzaLibreria cartelle(QStringLiteral("libkolfen.so"),
                                               QStringLiteral("libvelmo.so"));
    ASSERT_TRUE(cartelle.pronte());
    using Kind = ui::ScriptedPrompts::Shown;
    struct Caso
    {
        QString cartella;
        TAvvisiKolfen avvisi;
        Kind::Kind tipo;
        QStringList messaggi;
    };
    const QString vuota_ = cartelle.senzaLibreria();
    const QString altra_ = cartelle.senzaFunzioni();
    const Caso casi[] = {
        {vuota_,
         TAvvisiKolfen::DataModule,
         Kind::Warning,
         {QStringLiteral("Attenzione: file \"Kolfen.dll\" mancante")}},
        {altra_,
         TAvvisiKolfen::DataModule,
         Kind::Warning,
         {QStringLiteral("Attenzione: funzione \"ShowQorRicercheFormY\" non trovata nel file "
                         "\"Kolfen.dll\"")}},
        // The municipality search says it with error boxes of its own.
        {vuota_,
         TAvvisiKolfen::Comuni,
         Kind::Error,
         {QStringLiteral("Non trovato file \"Kolfen.dll\"")}},
        {altra_,
         TAvvisiKolfen::Comuni,
         Kind::Error,
         {QStringLiteral("Non trovata funzione \"ShowQorRicercheFormY\" all'interno del fiel "
                         "\"Kolfen.dll\"")}},
        {vuota_, TAvvisiKolfen::Silenzioso, Kind::Error, {}},
        {altra_, TAvvisiKolfen::Silenzioso, Kind::Error, {}},
    };
    // New prompts for every case, so that each list of messages starts empty.
    for (const Caso& c : casi) {
        ui::ScopedPrompts prompts;
        {
            // The variable points the loader to the folder of the case, and lives only for the
            // block around the call.
            test::VariabileAmbiente librerie("VELMO_LIB_DIR", c.cartella.toUtf8());
            EXPECT_TRUE(ChiamaRicercaQor(1, 0, RichiestaClienti(), c.avvisi).isEmpty());
        }
        EXPECT_EQ(prompts->texts(), c.messaggi);
        // The same list as for all kinds together, so every message shown was of the expected
        // kind. For the silent callers both lists are empty.
        EXPECT_EQ(prompts->texts(c.tipo), c.messaggi);
    }

    // The municipality search says the same in error boxes of its own wording; the silent
    // callers say nothing.
    struct CasoAvvisi
    {
        TAvvisiKolfen avvisi;
        QString cartella;
        QStringList errori;
    };
    for (const CasoAvvisi& c : {
             CasoAvvisi{TAvvisiKolfen::Comuni,
                        vuota_,
                        {QStringLiteral("Non trovato file \"Kolfen.dll\"")}},
             CasoAvvisi{TAvvisiKolfen::Comuni,
                        altra_,
                        {QStringLiteral("Non trovata funzione \"ShowQorRicercheFormY\" "
                                        "all'interno del fiel \"Kolfen.dll\"")}},
             CasoAvvisi{TAvvisiKolfen::Silenzioso, vuota_, {}},
             CasoAvvisi{TAvvisiKolfen::Silenzioso, altra_, {}},
         }) {
        ui::ScopedPrompts prompts;
        {
            test::VariabileAmbiente librerie("VELMO_LIB_DIR", c.cartella.toUtf8());
            // A municipality request this time, in place of the client one used above: the wording
            // depends on the caller's kind and not on what is searched.
            EXPECT_TRUE(ChiamaRicercaQor(
                            1, 0, RichiestaComuni({511, 50, 51}, "Roma", "RM").Testo(), c.avvisi)
                            .isEmpty());
        }
        EXPECT_EQ(prompts->texts(ui::ScriptedPrompts::Shown::Error), c.errori);
        // Neither of these two kinds of caller may use the warning box, which belongs to the data
        // module's wording.
        EXPECT_TRUE(prompts->texts(ui::ScriptedPrompts::Shown::Warning).isEmpty());
    }
}

} // namespace
