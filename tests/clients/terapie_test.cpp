// The therapy plan window on the demo company: the plans of a client, their rows edited on
// the list page, the numbering of plans and rows, the plan's lock held while the rows are
// written, plans linked to invoices, and two operators on one plan.

#include "clients/clienti/clienti_form.h"
#include "clients/clienti/frame_clienti_pagina1.h"
#include "clients/terapie/dati_terapie.h"
#include "clients/terapie/frame_terapie.h"
#include "clients/terapie/frame_terapie_liste_edit.h"
#include "clients/terapie/sel_data2_form.h"
#include "clients/terapie/terapie_form.h"
#include "core/datamodules/chiamata.h"
#include "core/text/importi.h"
#include "core/ui/edit_data.h"
#include "platform/db/script.h"
#include "platform/ui/scripted_prompts.h"
#include "support/ditta.h"
#include "support/pilota_dialoghi.h"
#include "terapie_di_prova.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTableView>

#include <gtest/gtest.h>

#include <optional>
#include <tuple>

using clients::TTerapieForm;

namespace {

using test::kInUso;
using test::Tasto;
using test::Terapie;

TEST_F(Terapie, TheListGridNeitherAddsNorDropsRowsByItsOwnKeys)
{
    TTerapieForm& f = apri();
    posiziona(f, QStringLiteral("1"));
    f.VaiAllaListaTerapie();
    ASSERT_EQ(f.Pagina(), 2);
    ASSERT_EQ(f.TableLista().NumeroRighe(), 5);
    QTableView* g = f.TerapieListe->GridListe;
    g->setFocus();
    f.TableLista().VaiARiga(4);
    Tasto(g, Qt::Key_Insert);
    Tasto(g, Qt::Key_Down);
    Tasto(g, Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_FALSE(f.TableLista().Aggiungi());
    EXPECT_FALSE(f.TableLista().Elimina());
    EXPECT_EQ(f.TableLista().NumeroRighe(), 5);
    EXPECT_FALSE(f.TerapieListe->Flag.Modificata);
    // The buttons do.
    f.FrameTerapieListeButton1->ButtonNuova->click();
    EXPECT_EQ(f.TableLista().NumeroRighe(), 6);
    EXPECT_TRUE(f.TerapieListe->Flag.Modificata);
}

// The rows' grid reads as the row editor is captioned: the numbers whole, the amount as money
// (and typed over as the editor reads it), the diary's card hidden.
TEST_F(Terapie, TheListGridShowsCaptionsAndMoneyAsTheClinicReadsThem)
{
    TTerapieForm& f = apri();
    posiziona(f, QStringLiteral("1"));
    f.VaiAllaListaTerapie();
    ASSERT_EQ(f.Pagina(), 2);
    QTableView* g = f.TerapieListe->GridListe;
    QAbstractItemModel* m = g->model();
    const auto campo = [&f](const char* nome) {
        return f.TableLista().IndiceCampo(QLatin1String(nome));
    };
    const std::pair<const char*, const char*> titoli[] = {{"NumeroRiga", "N."},
                                                          {"Data", "Data"},
                                                          {"DescrPers", "Descrizione Prestazione"},
                                                          {"ImportoPers", "Importo Pers."}};
    for (const auto& [nome, titolo] : titoli) {
        const int c = campo(nome);
        EXPECT_FALSE(g->isColumnHidden(c)) << nome;
        EXPECT_EQ(m->headerData(c, Qt::Horizontal).toString(), QString::fromUtf8(titolo));
        EXPECT_GT(g->columnWidth(c), g->horizontalHeader()->fontMetrics().horizontalAdvance(
                                         QString::fromUtf8(titolo)))
            << nome;
    }
    EXPECT_TRUE(g->isColumnHidden(campo("Age_IDScheda")));
    const int importo = campo("ImportoPers");
    ASSERT_TRUE(f.TableLista().Imposta(0, QStringLiteral("ImportoPers"), 1234.5));
    EXPECT_EQ(m->index(0, importo).data().toString(), "1.234,50");
    EXPECT_EQ(m->index(0, importo).data(Qt::EditRole).toString(), "1234,50");
    EXPECT_EQ(m->headerData(importo, Qt::Horizontal, Qt::TextAlignmentRole).toInt() &
                  Qt::AlignHorizontal_Mask,
              Qt::AlignRight);
}

// "Importo Pers." reads an amount as every amount box does, in the row editor's field and in the
// grid's cell alike: a typed point is the decimal comma; a thousands point, or more than two
// decimals, is refused with its warning and the row keeps its amount. A text column ("Note")
// keeps a point as typed.
struct CasoImporto
{
    const char* digitato;
    std::optional<double> valore; // none: refused
    bool testo = false;           // typed into "Note", kept as typed
};

const CasoImporto kImporti[] = {
    {"10.5", 10.5}, {"7.25", 7.25},    {"10,5", 10.5},          {"1234", 1234},
    {"-2.5", -2.5}, {"0.05", 0.05},    {"1.234,50", {}},        {"1.2.3", {}},
    {"7.255", {}},  {"10.5 euro", {}}, {"v.le Roma", {}, true},
};

// Each letter of `testo` as the keyboard types it, to the widget with the focus or, before the
// first, to `primo`.
void Digita(QWidget* primo, const QString& testo)
{
    for (const QChar c : testo) {
        QWidget* w = primo ? primo : QApplication::focusWidget();
        primo = nullptr;
        QKeyEvent premuto(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &premuto);
        QKeyEvent rilasciato(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &rilasciato);
    }
}

TEST_F(Terapie, TheAmountTakesATypedPointAsTheCommaInTheFieldAndInTheCell)
{
    TTerapieForm& f = apri();
    posiziona(f, QStringLiteral("1"));
    f.VaiAllaListaTerapie();
    ASSERT_EQ(f.Pagina(), 2);
    QApplication::setActiveWindow(&f);
    core::TTabellaLista& t = f.TableLista();
    clients::TFrameTerapieListeEdit* l = f.FrameTerapieListeEdit1;
    QTableView* g = f.TerapieListe->GridListe;
    const auto importo = [&t] {
        return t.ValoreIn(0, t.IndiceCampo(QStringLiteral("ImportoPers")));
    };
    for (const bool nellaCella : {false, true})
        for (const CasoImporto& c : kImporti) {
            const std::string nome = std::string(nellaCella ? "cella " : "campo ") + c.digitato;
            const QString colonna =
                c.testo ? QStringLiteral("Note") : QStringLiteral("ImportoPers");
            QLineEdit* campo = c.testo ? l->EditNote : l->EditImportoPers;
            const QModelIndex cella = g->model()->index(0, t.IndiceCampo(colonna));
            t.VaiARiga(0);
            ASSERT_TRUE(t.Imposta(0, QStringLiteral("ImportoPers"), 99.0));
            ASSERT_TRUE(t.Imposta(0, QStringLiteral("Note"), QString()));
            prompts->clear();
            if (nellaCella) {
                // Typed over the current cell, and Enter.
                g->setFocus();
                g->setCurrentIndex(cella);
                Digita(g, QString::fromUtf8(c.digitato));
                QWidget* editor = g->indexWidget(cella);
                ASSERT_NE(editor, nullptr) << nome << ": no editor opened";
                Tasto(editor, Qt::Key_Return);
                // The editor closed, and the keyboard is back on the grid, refused or not.
                ASSERT_TRUE(test::PilotaDialoghi::Attendi([&] {
                    return !g->indexWidget(cella) && QApplication::focusWidget() == g;
                })) << nome;
            } else {
                campo->setFocus();
                campo->selectAll();
                Digita(campo, QString::fromUtf8(c.digitato));
                Tasto(campo, Qt::Key_Return);
            }
            if (c.testo) {
                EXPECT_TRUE(avvisi().isEmpty())
                    << nome << ": " << avvisi().join(" | ").toStdString();
                EXPECT_EQ(t.ValoreIn(0, t.IndiceCampo(colonna)).toString(),
                          QString::fromUtf8(c.digitato))
                    << nome;
            } else if (c.valore) {
                EXPECT_TRUE(avvisi().isEmpty())
                    << nome << ": " << avvisi().join(" | ").toStdString();
                EXPECT_TRUE(core::StessiCentesimi(importo().toDouble(), *c.valore))
                    << nome << ": " << importo().toString().toStdString();
            } else {
                EXPECT_EQ(avvisi().size(), 1) << nome;
                EXPECT_TRUE(core::StessiCentesimi(importo().toDouble(), 99)) << nome;
                EXPECT_EQ(l->EditImportoPers->text(), "99,00") << nome;
            }
        }
}

// A refused amount in the cell, behind the real warning box, leaves the keyboard on the cell to
// type it again once the window is active again (as the window manager makes it after the box),
// on the same row and column, whether the cell was left with Enter, with Tab or with Ctrl+Tab
// (which leaves the list only with a text it takes).
TEST_F(Terapie, ARefusedAmountInTheCellKeepsTheKeyboardOnTheCell)
{
    TTerapieForm& f = apri();
    posiziona(f, QStringLiteral("1"));
    f.VaiAllaListaTerapie();
    ASSERT_EQ(f.Pagina(), 2);
    core::TTabellaLista& t = f.TableLista();
    QTableView* g = f.TerapieListe->GridListe;
    ui::Prompts* scriptati = ui::Prompts::install(nullptr);
    const auto ripristina = qScopeGuard([scriptati] { ui::Prompts::install(scriptati); });
    test::PilotaDialoghi pilota;
    const int importo = t.IndiceCampo(QStringLiteral("ImportoPers"));
    const QModelIndex cella = g->model()->index(1, importo);
    const QVariant prima = t.ValoreIn(1, importo);
    const std::tuple<const char*, int, Qt::KeyboardModifiers> casi[] = {
        {"1.234,50", Qt::Key_Return, Qt::NoModifier},
        {"abc", Qt::Key_Return, Qt::NoModifier},
        {"7.255", Qt::Key_Tab, Qt::NoModifier},
        {"7.255", Qt::Key_Tab, Qt::ControlModifier}};
    for (const auto& [digitato, uscita, modificatori] : casi) {
        QApplication::setActiveWindow(&f);
        g->setFocus();
        g->setCurrentIndex(cella);
        Digita(g, QString::fromUtf8(digitato));
        QWidget* editor = g->indexWidget(cella);
        ASSERT_NE(editor, nullptr) << digitato << ": no editor opened";
        ASSERT_EQ(QApplication::focusWidget(), editor) << digitato;
        const qsizetype avvisi = pilota.testi().size();
        Tasto(editor, uscita, modificatori);
        ASSERT_TRUE(test::PilotaDialoghi::Attendi([&] {
            return pilota.testi().size() > avvisi && !g->indexWidget(cella);
        })) << digitato;
        QApplication::setActiveWindow(&f);
        EXPECT_TRUE(
            test::PilotaDialoghi::Attendi([g] { return QApplication::focusWidget() == g; }, 2000))
            << digitato << ": the keyboard is on "
            << (QApplication::focusWidget()
                    ? QApplication::focusWidget()->objectName().toStdString()
                    : std::string("nothing"));
        EXPECT_EQ(g->currentIndex(), cella) << digitato;
    }
    EXPECT_EQ(t.ValoreIn(1, importo), prima);
}

// New, insert and delete row, and the numbers they leave (row number : note).
struct CasoNumerazione
{
    const char* nome;
    QList<int> righe;
    int corrente;   // index of the current row
    int operazione; // 0 new, 1 insert, 2 delete
    QStringList attese;
    int numeroCorrente; // the current row's number afterwards
};

void PrintTo(const CasoNumerazione& c, std::ostream* os)
{
    *os << c.nome;
}

class Numerazione : public Terapie, public ::testing::WithParamInterface<CasoNumerazione>
{
};

TEST_P(Numerazione, RowsAreNumberedFromOneWithoutGapsOrRepeats)
{
    const CasoNumerazione& c = GetParam();
    const QString id = piano(500, c.righe);
    TTerapieForm& f = apri();
    posiziona(f, id);
    f.VaiAllaListaTerapie();
    ASSERT_EQ(f.TableLista().NumeroRighe(), c.righe.size());
    if (!c.righe.isEmpty())
        f.TableLista().VaiARiga(c.corrente);
    core::TFrameListeButton* b = f.FrameTerapieListeButton1;
    if (c.operazione == 2)
        prompts->pushAnswer(ui::Answer::Yes);
    (c.operazione == 0   ? b->ButtonNuova
     : c.operazione == 1 ? b->ButtonInserisci
                         : b->ButtonElimina)
        ->click();
    EXPECT_EQ(numeriLista(f), c.attese);
    EXPECT_EQ(f.TableLista().Valore(QStringLiteral("NumeroRiga")).toInt(), c.numeroCorrente);
    // Saved as shown.
    ASSERT_TRUE(f.MemorizzazioneLista()) << avvisi().join(QLatin1Char('\n')).toStdString();
    QStringList salvate;
    for (const QString& r : c.attese)
        salvate << r.section(QLatin1Char(':'), 0, 0);
    EXPECT_EQ(colonna(QStringLiteral("SELECT NUMERORIGA FROM RIGHTER WHERE IDTERAPIA = 500 "
                                     "ORDER BY NUMERORIGA")),
              salvate);
}

INSTANTIATE_TEST_SUITE_P(
    Terapie, Numerazione,
    ::testing::Values(
        CasoNumerazione{"NuovaSuListaVuota", {}, 0, 0, {"1:"}, 1},
        CasoNumerazione{
            "NuovaDopoIlNumeroPiuAlto", {1, 2, 5}, 0, 0, {"1:R1", "2:R2", "5:R5", "6:"}, 6},
        CasoNumerazione{"InserisciSuListaVuota", {}, 0, 1, {"1:"}, 1},
        CasoNumerazione{"InserisciSpostaLeSeguenti",
                        {1, 2, 3, 4, 5},
                        2,
                        1,
                        {"1:R1", "2:R2", "3:", "4:R3", "5:R4", "6:R5"},
                        3},
        CasoNumerazione{
            "EliminaAbbassaLeSeguenti", {1, 2, 3, 4}, 1, 2, {"1:R1", "2:R3", "3:R4"}, 2}),
    [](const auto& i) { return std::string(i.param.nome); });

TEST_F(Terapie, DuplicateCopiesTheRowToTheTypedDateWithoutItsNumberOrDiarySlot)
{
    TTerapieForm& f = apri();
    posiziona(f, QStringLiteral("1"));
    f.VaiAllaListaTerapie();
    core::TTabellaLista& t = f.TableLista();
    t.VaiARiga(0);
    ASSERT_FALSE(t.Valore(QStringLiteral("Age_IDScheda")).isNull());
    QPushButton* duplica = f.FrameTerapieListeButton1->ButtonDuplica;
    prompts->pushInput(QStringLiteral(""));
    duplica->click();
    prompts->pushInput(QStringLiteral("31/02/2030"));
    duplica->click();
    EXPECT_EQ(prompts->texts(ui::ScriptedPrompts::Shown::Warning),
              (QStringList{"Per la duplicazione è necessario specificare una data",
                           "Data indicata non valida"}));
    EXPECT_EQ(t.NumeroRighe(), 5);
    prompts->pushInput(QStringLiteral("15/03/2030"));
    duplica->click();
    ASSERT_EQ(t.NumeroRighe(), 6);
    EXPECT_EQ(t.Valore(QStringLiteral("NumeroRiga")).toInt(), 6);
    EXPECT_EQ(t.Valore(QStringLiteral("Data")).toDate(), QDate(2030, 3, 15));
    EXPECT_EQ(t.Valore(QStringLiteral("Professionista")).toString(), "A03");
    EXPECT_EQ(t.Valore(QStringLiteral("Ora")).toString(), t.ValoreIn(0, 2).toString());
    EXPECT_TRUE(t.Valore(QStringLiteral("Age_IDScheda")).isNull());
    EXPECT_TRUE(t.Valore(QStringLiteral("Age_Ora")).isNull());
}

// The rows are written while the plan stays held, and a diary slot the list did not change is
// written as the archive holds it at the save.
TEST_F(Terapie, SaveKeepsThePlanHeldAndTheDiarySlotsWrittenMeanwhile)
{
    TTerapieForm& f = apri();
    posiziona(f, QStringLiteral("1"));
    f.VaiAllaListaTerapie();
    ASSERT_TRUE(f.TerapieListe->Bloccata());
    // Meanwhile the plan's lock is let go (as while the diary is booked) and row 4 is booked
    // into a slot by another workstation; then the plan is held again.
    core::TDataModuleKestrumF* dm = f.DataModuleKestrumF();
    ASSERT_TRUE(dm->CheckLockTerapie(QString(), false));
    esegui(QStringLiteral("UPDATE RIGHTER SET AGE_IDSCHEDA = 77, AGE_ORA = '10:30', "
                          "AGE_CODICESTANZA = '3' WHERE IDTERAPIA = 1 AND NUMERORIGA = 4;"));
    ASSERT_TRUE(dm->CheckLockTerapie(QStringLiteral("1"), true));
    // The user changes the first row's note and the third row's time, and saves.
    core::TTabellaLista& t = f.TableLista();
    t.VaiARiga(0);
    f.FrameTerapieListeEdit1->EditNote->setText(QStringLiteral("Dell'anca"));
    t.VaiARiga(2);
    f.FrameTerapieListeEdit1->EditOra->setText(QStringLiteral("9.30"));
    f.FrameTerapieListeButton1->ButtonMemorizza->click();
    ASSERT_TRUE(avvisi().isEmpty()) << avvisi().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(valore("SELECT NOTE FROM RIGHTER WHERE IDTERAPIA = 1 AND NUMERORIGA = 1"),
              QStringLiteral("Dell´anca"));
    EXPECT_EQ(valore("SELECT ORA FROM RIGHTER WHERE IDTERAPIA = 1 AND NUMERORIGA = 3"), "09:30");
    EXPECT_EQ(valore("SELECT AGE_IDSCHEDA || ' ' || AGE_ORA || ' ' || AGE_CODICESTANZA "
                     "FROM RIGHTER WHERE IDTERAPIA = 1 AND NUMERORIGA = 4"),
              "77 10:30 3");
    // Still held: another operator finds the list in use.
    EXPECT_TRUE(f.TerapieListe->Bloccata());
    TTerapieForm& altro = apri();
    EXPECT_FALSE(altro.DataModuleKestrumF()->CheckLockTerapie(QStringLiteral("1"), true));
    EXPECT_EQ(avvisi().last(), kInUso);
}

// The window closed with a row's note typed and never left, in its field or in its cell: the
// window's refusal sees the change, and the window stays open, the note in the row.
TEST_F(Terapie, ACloseWithANoteTypedAndNotLeftIsRefused)
{
    for (const bool nellaCella : {false, true}) {
        SCOPED_TRACE(nellaCella ? "nella cella" : "nel campo");
        TTerapieForm& f = apri();
        posiziona(f, QStringLiteral("1"));
        f.VaiAllaListaTerapie();
        ASSERT_EQ(f.Pagina(), 2);
        ASSERT_TRUE(f.TerapieListe->Bloccata());
        QApplication::setActiveWindow(&f);
        core::TTabellaLista& t = f.TableLista();
        t.VaiARiga(0);
        QTableView* g = f.TerapieListe->GridListe;
        const QModelIndex cella = g->model()->index(0, t.IndiceCampo(QStringLiteral("Note")));
        if (nellaCella) {
            g->setFocus();
            g->setCurrentIndex(cella);
            Digita(g, QStringLiteral("Controllo"));
            ASSERT_NE(g->indexWidget(cella), nullptr) << "no editor opened";
        } else {
            QLineEdit* note = f.FrameTerapieListeEdit1->EditNote;
            note->setFocus();
            note->selectAll();
            Digita(note, QStringLiteral("Controllo"));
        }
        prompts->clear();
        EXPECT_FALSE(f.close());
        EXPECT_TRUE(f.isVisible());
        EXPECT_EQ(avvisi(), QStringList{QStringLiteral("Memorizzare o annullare le modifiche in "
                                                       "corso prima di chiudere la finestra")});
        EXPECT_EQ(t.ValoreIn(0, t.IndiceCampo(QStringLiteral("Note"))).toString(), "Controllo");
        // Taken back, the window closes and lets the plan go.
        prompts->pushAnswer(ui::Answer::Yes);
        f.FrameTerapieListeButton1->ButtonAnnulla->click();
        EXPECT_TRUE(f.close());
    }
}

TEST_F(Terapie, AFailedSaveLeavesTheListEditableOnlyUnderItsLock)
{
    TTerapieForm& f = apri();
    posiziona(f, QStringLiteral("1"));
    f.VaiAllaListaTerapie();
    // Another program is adding row 6 to the plan, outside the lock that holds rows 1 to 5.
    db::Transaction altro(*archivio, db::TransactionOptions::main());
    altro.start();
    db::Query q(*archivio, altro);
    q.setSql(QStringLiteral("INSERT INTO RIGHTER (IDTERAPIA, NUMERORIGA, NOTE) "
                            "VALUES (1, 6, 'Altrove')"));
    q.execute();
    f.FrameTerapieListeButton1->ButtonNuova->click();
    f.FrameTerapieListeEdit1->EditNote->setText(QStringLiteral("Nuova"));
    EXPECT_FALSE(f.MemorizzazioneLista());
    EXPECT_EQ(avvisi(), QStringList{"Errore interno durante il salvataggio del testo"});
    // Nothing of the save stays; the list keeps its change and its lock.
    EXPECT_EQ(colonna("SELECT NUMERORIGA || NOTE FROM RIGHTER WHERE IDTERAPIA = 1 "
                      "AND NOTE IS NOT NULL ORDER BY NUMERORIGA"),
              QStringList{"4Con elastici"});
    EXPECT_TRUE(f.TerapieListe->Flag.Modificata);
    EXPECT_TRUE(f.TerapieListe->Bloccata());
    EXPECT_FALSE(f.TerapieListe->SolaLettura());
    EXPECT_TRUE(f.FrameTerapieListeButton1->ButtonMemorizza->isEnabled());
    TTerapieForm& secondo = apri();
    EXPECT_FALSE(secondo.DataModuleKestrumF()->CheckLockTerapie(QStringLiteral("1"), true));
    // "Chiudi" with the unsaved change tries the save again, and stays on the list when it
    // fails.
    f.FrameTerapieListeButton1->ButtonChiudi->click();
    EXPECT_EQ(f.Pagina(), 2);
    altro.rollback();
}

TEST_F(Terapie, TwoOperatorsOnOnePlansList)
{
    TTerapieForm& primo = apri();
    posiziona(primo, QStringLiteral("1"));
    primo.VaiAllaListaTerapie();
    ASSERT_FALSE(primo.TerapieListe->SolaLettura());

    TTerapieForm& secondo = apri();
    posiziona(secondo, QStringLiteral("1"));
    secondo.VaiAllaListaTerapie();
    EXPECT_EQ(avvisi(), QStringList{kInUso});
    ASSERT_EQ(secondo.Pagina(), 2);
    EXPECT_TRUE(secondo.TerapieListe->SolaLettura());
    EXPECT_EQ(secondo.FrameTerapieListeEdit1->LabelSolaLettura->text(),
              "LISTA OCCUPATA DA UN ALTRO UTENTE");
    EXPECT_EQ(secondo.TableLista().NumeroRighe(), 5);
    for (QPushButton* b : secondo.FrameTerapieListeButton1->findChildren<QPushButton*>())
        EXPECT_EQ(b->isEnabled(), b == secondo.FrameTerapieListeButton1->ButtonChiudi)
            << b->objectName().toStdString();
    EXPECT_FALSE(secondo.FrameTerapieListeEdit1->EditNote->isEnabled());
    EXPECT_FALSE(
        secondo.TerapieListe->SourceLista->flags(secondo.TerapieListe->SourceLista->index(0, 8)) &
        Qt::ItemIsEditable);

    // The first closes his list: the plan is free for the second's next opening.
    primo.FrameTerapieListeButton1->ButtonChiudi->click();
    EXPECT_EQ(primo.Pagina(), 0);
    secondo.FrameTerapieListeButton1->ButtonChiudi->click();
    secondo.VaiAllaListaTerapie();
    EXPECT_FALSE(secondo.TerapieListe->SolaLettura());
    EXPECT_TRUE(secondo.FrameTerapieListeEdit1->LabelSolaLettura->text().isEmpty());
    EXPECT_TRUE(secondo.FrameTerapieListeButton1->ButtonNuova->isEnabled());
}

TEST_F(Terapie, APlanLinkedToAnInvoiceIsReadOnlyAndIsNeverDeleted)
{
    const QString vuoto = piano(600, {});
    esegui(QStringLiteral(
        "INSERT INTO FATTURE (ID, PIANOTERAPIE, TOTALEFATTURA) VALUES (900, 1, 120);"
        "INSERT INTO FATTURE (ID, PIANOTERAPIE, TOTALEFATTURA) VALUES (901, 600, 80);"));
    {
        // With plans not linked to invoices the plan is edited as any other.
        TTerapieForm& f = apri();
        posiziona(f, QStringLiteral("1"));
        f.FrameTerapieEdit1_1ButtonEditClick();
        EXPECT_EQ(f.Modalita(), core::TModalitaRecord::Editazione);
        f.FrameTerapieEdit2_1ButtonAnnullaClick();
    }
    impostazione(QStringLiteral("CollegamentoFtTerapie"), QStringLiteral("1"));
    TTerapieForm& f = apri();
    posiziona(f, QStringLiteral("1"));
    EXPECT_TRUE(f.CheckCollegamentoFt());
    f.FrameTerapieEdit1_1ButtonEditClick();
    EXPECT_EQ(f.Modalita(), core::TModalitaRecord::Consultazione);
    f.VaiAllaListaTerapie();
    EXPECT_TRUE(f.TerapieListe->SolaLettura());
    EXPECT_EQ(f.FrameTerapieListeEdit1->LabelSolaLettura->text(),
              "PIANO TERAPIA COLLEGATO A FATTURA");
    EXPECT_FALSE(f.FrameTerapieListeButton1->ButtonNuova->isEnabled());
    prompts->clear();
    f.Sintesifisioterapia1Click();
    EXPECT_EQ(avvisi(), QStringList{"Testo in sola lettura"});
    f.FrameTerapieListeButton1->ButtonChiudi->click();
    // The invoiced total shows beside the plan's.
    f.FrameTerapieEdit1_1->TimerIDTimer();
    EXPECT_EQ(f.FrameTerapieEdit1_1->EditTotaleFatturato->text(), "120,00");

    // Neither a plan with rows nor an empty plan an invoice points to is deleted.
    prompts->clear();
    f.FrameTerapieEdit1_1ButtonEliminaClick();
    posiziona(f, vuoto);
    f.FrameTerapieEdit1_1ButtonEliminaClick();
    EXPECT_EQ(avvisi(), (QStringList{"La terapia selezionata contiene una lista",
                                     "Il piano terapia selezionato è collegato ad una fattura: "
                                     "per eliminarlo è necessario effettuare prima la "
                                     "dissociazione (da gestione fatture)"}));
    EXPECT_EQ(valore("SELECT COUNT(*) FROM TERAPIE WHERE ID IN (1, 600)"), "2");
    // An empty plan no invoice points to goes.
    esegui(QStringLiteral("DELETE FROM FATTURE WHERE ID = 901;"));
    prompts->pushAnswer(ui::Answer::Yes);
    f.FrameTerapieEdit1_1ButtonEliminaClick();
    EXPECT_EQ(valore("SELECT COUNT(*) FROM TERAPIE WHERE ID = 600"), "0");
}

TEST_F(Terapie, PlanTotalCountsAnUnpricedRowAsZero)
{
    // Row 1 its own amount, row 2 the physiotherapist's price of TEC (40), row 3 a service her
    // price list lacks, row 4 a professional of no price list.
    piano(700, {});
    esegui(QStringLiteral(
        "INSERT INTO RIGHTER (IDTERAPIA, NUMERORIGA, PROFESSIONISTA, PRESTAZIONE, IMPORTOPERS) "
        "VALUES (700, 1, 'A03', 'TEC', 12.5);"
        "INSERT INTO RIGHTER (IDTERAPIA, NUMERORIGA, PROFESSIONISTA, PRESTAZIONE) "
        "VALUES (700, 2, 'A03', 'TEC');"
        "INSERT INTO RIGHTER (IDTERAPIA, NUMERORIGA, PROFESSIONISTA, PRESTAZIONE) "
        "VALUES (700, 3, 'A03', 'XXX');"
        "INSERT INTO RIGHTER (IDTERAPIA, NUMERORIGA, PROFESSIONISTA, PRESTAZIONE) "
        "VALUES (700, 4, 'ZZZ', 'TEC');"));
    piano(701, {});
    TTerapieForm& f = apri();
    for (const auto& [id, totale] : {std::pair{"700", "52,50"}, std::pair{"701", "0,00"}}) {
        posiziona(f, QLatin1String(id));
        f.FrameTerapieEdit1_1->TimerIDTimer();
        EXPECT_EQ(f.FrameTerapieEdit1_1->EditTotale->text(), totale) << id;
    }
}

TEST_F(Terapie, PlanNumbersAreNeverGivenTwiceUnderTwoOperators)
{
    // Another operator is writing plan number 00002 and has not committed it yet.
    db::Transaction altro(*archivio, db::TransactionOptions::main());
    altro.start();
    db::Query q(*archivio, altro);
    q.setSql(QStringLiteral("INSERT INTO TERAPIE (ID, DATA, NUMERO) VALUES (900, CURRENT_DATE, "
                            "'00002')"));
    q.execute();

    TTerapieForm& f = apri();
    f.FrameTerapieEdit1_1ButtonNuovoClick();
    ASSERT_EQ(f.Modalita(), core::TModalitaRecord::Inserimento)
        << avvisi().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(f.FrameTerapieEdit2_1->EditNumero->text(), "00003");
    altro.commit();
    f.FrameTerapieEdit2_1ButtonAnnullaClick();
    EXPECT_EQ(valore("SELECT COUNT(*) FROM TERAPIE"), "2");
}

// A user makes a plan for a client, adds rows and saves.
TEST_F(Terapie, AUserMakesAPlanAddsRowsAndSaves)
{
    TTerapieForm& f = apri(QStringLiteral("0000001"));
    EXPECT_EQ(f.QueryTerapie->NumeroRighe(), 0);
    f.FrameTerapieEdit1_1->ButtonNuovo->click();
    clients::TFrameTerapieEdit2* e = f.FrameTerapieEdit2_1;
    ASSERT_EQ(f.Modalita(), core::TModalitaRecord::Inserimento);
    EXPECT_EQ(e->EditNumero->text(), "00002");
    EXPECT_TRUE(e->EditCliente->text().isEmpty());

    // The checks, in their order.
    e->ButtonMemorizza->click();
    e->EditCliente->setText(QStringLiteral("9999999"));
    e->ButtonMemorizza->click();
    e->EditCliente->setText(QStringLiteral("0000001"));
    e->EditDataInizio->setText(QStringLiteral("31/02/2030"));
    e->ButtonMemorizza->click();
    EXPECT_EQ(avvisi(), (QStringList{"Attenzione: è necessario specificare un cliente",
                                     "Attenzione: il cliente inserito è inesistente",
                                     "Impostare una data valida per \"Data inizio\""}));
    EXPECT_TRUE(e->EditDataInizio->text().isEmpty());
    prompts->clear();

    e->EditTitolo->setText(QStringLiteral("Riabilitazione dell'anca"));
    e->EditDataInizio->setText(QStringLiteral("01/03/2030"));
    e->EditDataFine->setText(QStringLiteral("31/03/2030"));
    e->ComboStatus->setCurrentIndex(1);
    e->CheckSoloEseguito->setChecked(true);
    // Saved, and the list opens on it.
    e->ButtonListaTerapie->click();
    ASSERT_TRUE(avvisi().isEmpty()) << avvisi().join(QLatin1Char('\n')).toStdString();
    ASSERT_EQ(f.Pagina(), 2);
    const QString id = f.TerapieListe->Chiave();
    EXPECT_EQ(valore("SELECT NUMERO || ' ' || CLIENTE || ' ' || TITOLO || ' ' || STATUS || ' ' "
                     "|| SOLOESEGUITO || ' ' || DATAINIZIALE FROM TERAPIE WHERE ID = " +
                     id),
              "00002 0000001 Riabilitazione dell´anca 1 1 2030-03-01");
    EXPECT_EQ(f.FrameTerapieListeEdit1->EditNumeroTerapia->text(), "00002");
    EXPECT_EQ(f.FrameTerapieListeEdit1->EditRagSoc->text(), "ROSSI MARIO");

    clients::TFrameTerapieListeEdit* l = f.FrameTerapieListeEdit1;
    for (const char* nota : {"Prima", "Seconda"}) {
        f.FrameTerapieListeButton1->ButtonNuova->click();
        l->EditData->setText(QStringLiteral("02/03/2030"));
        l->EditOra->setText(QStringLiteral("9:00"));
        l->EditProfessionista->setText(QStringLiteral("A03"));
        l->EditCodicePrestazione->setText(QStringLiteral("TEC"));
        l->EditNote->setText(QLatin1String(nota));
        l->EditImportoPers->setText(QStringLiteral("12,5"));
    }
    l->TimerProfessionistaTimer();
    l->TimerPrestazioneTimer();
    EXPECT_EQ(l->EditDescrProfessionista->text(), "Dott.ssa Bruni - fisioterapia");
    EXPECT_EQ(l->EditDescrizione1->text(), "Tecarterapia");
    // "Chiudi" saves what changed and goes back to the plans.
    f.FrameTerapieListeButton1->ButtonChiudi->click();
    ASSERT_TRUE(avvisi().isEmpty()) << avvisi().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(f.Pagina(), 0);
    EXPECT_EQ(colonna("SELECT NUMERORIGA || ' ' || DATA || ' ' || ORA || ' ' || PROFESSIONISTA || "
                      "' ' || PRESTAZIONE || ' ' || NOTE || ' ' || IMPORTOPERS || ' ' || PRESTFIS "
                      "FROM RIGHTER WHERE IDTERAPIA = " +
                      id + " ORDER BY NUMERORIGA"),
              (QStringList{"1 2030-03-02 09:00 A03 TEC Prima 12.50 0",
                           "2 2030-03-02 09:00 A03 TEC Seconda 12.50 0"}));
    // The plan's lock went with the list.
    EXPECT_TRUE(f.DataModuleKestrumF()->CheckLockTerapie(id, true));
    f.DataModuleKestrumF()->CheckLockTerapie(QString(), false);
    EXPECT_EQ(f.ChiaveGriglia(), id);
}

// The generation of rows from the diary needs the plan's treatment cycle and the user's
// consent.
TEST_F(Terapie, GenerationAsksForTheCycleDatesFirst)
{
    piano(500, {});
    piano(501, {});
    piano(502, {});
    esegui(QStringLiteral("UPDATE TERAPIE SET DATAINIZIALE = CURRENT_DATE WHERE ID > 500;"
                          "UPDATE TERAPIE SET DATAFINALE = CURRENT_DATE WHERE ID = 502;"));
    TTerapieForm& f = apri();
    for (const char* id : {"500", "501", "502"}) {
        posiziona(f, QLatin1String(id));
        f.VaiAllaListaTerapie();
        f.FrameTerapieListeEdit1->ButtonGeneraVisite->click();
        f.FrameTerapieListeButton1->ButtonChiudi->click();
    }
    EXPECT_EQ(avvisi(),
              (QStringList{"Per effettuare la generazione automatica delle altre visite è "
                           "necessario specificare una data iniziale",
                           "Per effettuare la generazione automatica delle altre visite è "
                           "necessario specificare una data finale",
                           "Effettuare la generazione automatica delle altre visite?"}));
    EXPECT_EQ(valore("SELECT COUNT(*) FROM RIGHTER WHERE IDTERAPIA >= 500"), "0");
}

// From the client register, "Tera&pie": the plans of the register's client; the user makes
// one, adds a row and saves.
TEST_F(Terapie, TheClientRegisterOpensThePlansOfItsClient)
{
    auto chiamata = core::TChiamata::Avvia(1, &padre);
    ASSERT_TRUE(chiamata);
    std::unique_ptr<clients::TClientiForm> registro(
        clients::TClientiForm::CreaConParametri(nullptr, chiamata->CellaContesto()));
    registro->show();
    ASSERT_TRUE(registro->Posiziona(QStringLiteral("0000003")));
    test::PilotaDialoghi pilota;
    bool vista = false;
    pilota.accodaPasso(QStringLiteral("TerapieForm"), [&](QWidget& w) {
        vista = true;
        auto& f = static_cast<TTerapieForm&>(w);
        f.QueryTerapie->LeggiTutte();
        EXPECT_EQ(f.QueryTerapie->NumeroRighe(), 1);
        EXPECT_TRUE(f.Ristretta());
        f.FrameTerapieEdit1_1->ButtonNuovo->click();
        f.FrameTerapieEdit2_1->EditCliente->setText(QStringLiteral("0000003"));
        f.FrameTerapieEdit2_1->ButtonListaTerapie->click();
        ASSERT_EQ(f.Pagina(), 2);
        f.FrameTerapieListeButton1->ButtonNuova->click();
        f.FrameTerapieListeEdit1->EditNote->setText(QStringLiteral("Controllo"));
        f.FrameTerapieListeButton1->ButtonChiudi->click();
        f.QueryTerapie->LeggiTutte();
        EXPECT_EQ(f.QueryTerapie->NumeroRighe(), 2);
        f.close();
    });
    registro->FrameClientiPagina1Edit1_1->ButtonTerapie->click();
    EXPECT_TRUE(vista);
    EXPECT_TRUE(pilota.testi().isEmpty()) << pilota.testi().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(valore("SELECT COUNT(*) FROM TERAPIE T JOIN RIGHTER R ON R.IDTERAPIA = T.ID "
                     "WHERE T.CLIENTE = '0000003' AND R.NOTE = 'Controllo'"),
              "1");
    registro.reset();
}

TEST_F(Terapie, SearchByNumberFindsItAnywhereAndIgnoresAnIdThatIsNoNumber)
{
    piano(800, {});
    piano(801, {});
    TTerapieForm& f = apri();
    clients::TFrameTerapieRicerche* r = f.FrameTerapieRicerche1;
    f.FrameTerapieEdit1_1->ButtonRicerche->click();
    r->EditNumero->setText(QStringLiteral("80"));
    r->EditID->setText(QStringLiteral("8x"));
    Tasto(r->EditNumero, Qt::Key_Return);
    f.QueryTerapie->LeggiTutte();
    EXPECT_EQ(f.QueryTerapie->NumeroRighe(), 2);
    EXPECT_EQ(f.Selezione(), "UPPER(NUMERO) LIKE %80%;");
    r->EditID->setText(QStringLiteral("801"));
    r->ButtonAttivaSel->click();
    f.QueryTerapie->LeggiTutte();
    EXPECT_EQ(f.QueryTerapie->NumeroRighe(), 1);
    EXPECT_EQ(f.Selezione(), "UPPER(NUMERO) LIKE %80%;ID=801;");
}

TEST(SelData2Form, PlusOneMovesTheEndDateWhateverTheStart)
{
    clients::TSelData2Form d;
    d.EditGiornoInizio->setDate(QDate(2030, 3, 10));
    d.EditGiornoFine->setDate(QDate(2030, 3, 1));
    d.ButtonPiu1->click();
    EXPECT_EQ(d.EditGiornoFine->date(), QDate(2030, 3, 2));
    EXPECT_EQ(d.windowTitle(), "Seleziona range date");
}

} // namespace
