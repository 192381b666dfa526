// The documents library driven as its callers drive it: loaded by name, each entry called with
// a fee note of the demo accounting archive, its windows worked offscreen.

#include "api/tesk_api.h"
#include "core/context/tabx_form.h"
#include "core/windows/pagina_record.h"
#include "host/archivi_demo.h"
#include "platform/os/library.h"
#include "support/archivi.h"
#include "support/base_librerie.h"
#include "support/pilota_dialoghi.h"
#include "support/strada.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <QTest>

#include <functional>
#include <optional>
#include <utility>

namespace {

class TeskTest : public test::BaseLibrerie
{
protected:
    void SetUp() override
    {
        BaseLibrerie::SetUp();
        const QString file = base.path(QStringLiteral("contabilita.fdb"));
        contabilita =
            test::createArchive(file, host::SchemiArchivio(QStringLiteral("contabilita")) +
                                          host::SchemiArchivio(QStringLiteral("democontabilita")));
        core::TTabXForm ctx(nullptr, 0);
        ctx.SetUserPerNum(1);
        ctx.ScriviParametroMarvito(QStringLiteral("DEMO"), QStringLiteral("Archivio Brelona FB"),
                                   file);
    }

    QString Contabilita(const QString& sql) { return test::scalar(*contabilita, sql); }
    qint64 Parcella(const char* numero)
    {
        return Contabilita(QStringLiteral("SELECT ID FROM FATTURE WHERE NDOCUMENTO='%1'")
                               .arg(QLatin1String(numero)))
            .toLongLong();
    }

    // Calls VelmoEditaFatturaE with `passo` working the editor. Called while an editor is
    // open (another operator's, from his own attachment), it uses the library that editor's
    // call loaded: unloading the library would take the open editor's code away.
    int32_t Edita(qint64 id, const std::function<void(QDialog&)>& passo,
                  test::PilotaDialoghi& pilota)
    {
        std::optional<os::Library> tesk;
        VelmoEditaFatturaEFn edita = editaInCorso_;
        if (!edita) {
            tesk.emplace(QStringLiteral("Tesk"));
            EXPECT_TRUE(tesk->load());
            edita = reinterpret_cast<VelmoEditaFatturaEFn>(tesk->function("VelmoEditaFatturaE"));
            EXPECT_NE(edita, nullptr);
        }
        if (passo)
            pilota.accodaPasso(QStringLiteral("FatturaForm"),
                               [passo](QWidget& w) { passo(static_cast<QDialog&>(w)); });
        const VelmoEditaFatturaEFn prima = std::exchange(editaInCorso_, edita);
        const int32_t esito = edita(1, static_cast<int32_t>(id), "FT", "FT");
        editaInCorso_ = prima;
        return esito;
    }

    std::unique_ptr<db::Database> contabilita;

private:
    VelmoEditaFatturaEFn editaInCorso_ = nullptr;
};

template <class T> T* Figlio(QWidget& w, const char* nome)
{
    T* c = w.findChild<T*>(QLatin1String(nome));
    EXPECT_NE(c, nullptr) << nome;
    return c;
}

void Cella(QTableWidget* g, int r, int c, const QString& testo)
{
    if (!g->item(r, c))
        g->setItem(r, c, new QTableWidgetItem);
    g->item(r, c)->setText(testo);
}

// Types each text where the focus is and leaves it with Tab, as a user fills a row's cells.
void DigitaETab(const QStringList& testi)
{
    for (const QString& testo : testi) {
        QWidget* fuoco = QApplication::focusWidget();
        ASSERT_NE(fuoco, nullptr) << "no focus for " << testo.toStdString();
        QTest::keyClicks(fuoco, testo);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
}

TEST_F(TeskTest, TheEditorRecomputesTheTotalsAndSavesTheRows)
{
    const qint64 id = Parcella("00003");
    test::PilotaDialoghi pilota;
    const int32_t esito = Edita(
        id,
        [](QDialog& d) {
            EXPECT_TRUE(Figlio<QLabel>(d, "LabelNumero")->text().startsWith("00003"));
            auto* g = Figlio<QTableWidget>(d, "GridRighe");
            ASSERT_EQ(g->rowCount(), 1);
            EXPECT_EQ(g->item(0, 3)->text(), QStringLiteral("800,00"));
            Cella(g, 0, 2, QStringLiteral("700"));
            Figlio<QPushButton>(d, "ButtonNuovaRiga")->click();
            Cella(g, 1, 0, QStringLiteral("Visita di controllo"));
            Cella(g, 1, 1, QStringLiteral("2"));
            Cella(g, 1, 2, QStringLiteral("50"));
            EXPECT_EQ(g->item(1, 3)->text(), QStringLiteral("100,00"));
            EXPECT_EQ(Figlio<QLabel>(d, "LabelTotale")->text(),
                      QStringLiteral("Totale documento: 802,00"));
            Figlio<QPushButton>(d, "ButtonMemorizza")->click();
        },
        pilota);
    EXPECT_EQ(esito, 0);
    EXPECT_TRUE(pilota.testi().isEmpty()) << pilota.testi().join('|').toStdString();
    const QString f = QStringLiteral("FROM FATTURE WHERE ID=%1").arg(id);
    EXPECT_EQ(Contabilita("SELECT TOTALEIMPONIBILE " + f), QStringLiteral("800.00"));
    EXPECT_EQ(Contabilita("SELECT TOTALEDOCUMENTO " + f), QStringLiteral("802.00"));
    const QString r = QStringLiteral("FROM RIGHE WHERE CODICEFATTURA=%1 AND NRIGA=2").arg(id);
    EXPECT_EQ(Contabilita("SELECT DESCRIZIONE || '|' || QUANTITA || '|' || IMPORTO || '|' || "
                          "CODIVA " +
                          r),
              QStringLiteral("Visita di controllo|2.00|100.00|15"));
}

// "Nuova riga" pressed while the focus is in the header's date, with the mouse or from the
// keyboard: what is typed next (text, Tab, quantity, Tab, price, Tab) fills the new row, and
// the header's date, payment and stamp keep their values.
TEST_F(TeskTest, ANewRowTakesWhatIsTypedNext)
{
    const std::pair<const char*, void (*)(QAbstractButton*)> modi[] = {
        {"with the mouse", &test::Premi}, {"from the keyboard", &test::PremiDaTastiera}};
    const qint64 id = Parcella("00003");
    for (const auto& [modo, premi] : modi) {
        SCOPED_TRACE(modo);
        test::PilotaDialoghi pilota;
        Edita(
            id,
            [premi = premi](QDialog& d) {
                auto* g = Figlio<QTableWidget>(d, "GridRighe");
                ASSERT_EQ(g->rowCount(), 1);
                QList<QLineEdit*> testata;
                QStringList prima;
                for (const char* nome : {"EditData", "EditPagamento", "EditBollo"}) {
                    testata << Figlio<QLineEdit>(d, nome);
                    prima << testata.back()->text();
                }
                test::Digita(*testata[0], QString(), false);
                premi(Figlio<QPushButton>(d, "ButtonNuovaRiga"));
                ASSERT_EQ(g->rowCount(), 2);
                DigitaETab({QStringLiteral("Visita di controllo"), QStringLiteral("2"),
                            QStringLiteral("50")});
                EXPECT_EQ(test::TestoRiga(g, 1),
                          QStringLiteral("Visita di controllo|2|50|100,00"));
                QStringList dopo;
                for (QLineEdit* e : testata)
                    dopo << e->text();
                EXPECT_EQ(dopo, prima);
                d.reject();
            },
            pilota);
        EXPECT_EQ(pilota.passiRimasti(), 0);
    }
}

// A point typed into a row's quantity or price, or into the stamp, is the decimal comma, as in
// every amount box of the system: the fee note is saved with the amounts meant.
TEST_F(TeskTest, APointTypedIntoAnAmountIsTheDecimalComma)
{
    const qint64 id = Parcella("00003");
    test::PilotaDialoghi pilota;
    Edita(
        id,
        [](QDialog& d) {
            auto* g = Figlio<QTableWidget>(d, "GridRighe");
            test::Digita(*Figlio<QLineEdit>(d, "EditBollo"), QStringLiteral("2.5"));
            test::Premi(Figlio<QPushButton>(d, "ButtonNuovaRiga"));
            ASSERT_EQ(g->rowCount(), 2);
            DigitaETab({QStringLiteral("Visita di controllo"), QStringLiteral("1.5"),
                        QStringLiteral("10.5")});
            EXPECT_EQ(test::TestoRiga(g, 1), QStringLiteral("Visita di controllo|1,5|10,5|15,75"));
            Figlio<QPushButton>(d, "ButtonMemorizza")->click();
        },
        pilota);
    EXPECT_TRUE(pilota.testi().isEmpty()) << pilota.testi().join('|').toStdString();
    EXPECT_EQ(Contabilita(QStringLiteral("SELECT ARTICOLO15A || '|' || TOTALEDOCUMENTO FROM "
                                         "FATTURE WHERE ID=%1")
                              .arg(id)),
              QStringLiteral("2.50|818.25"));
    EXPECT_EQ(Contabilita(QStringLiteral("SELECT QUANTITA || '|' || PREZZOUNITARIO || '|' || "
                                         "IMPORTO FROM RIGHE WHERE CODICEFATTURA=%1 AND NRIGA=2")
                              .arg(id)),
              QStringLiteral("1.50|10.50|15.75"));
}

TEST_F(TeskTest, AWrongAmountKeepsTheEditorOpenAndWritesNothing)
{
    const qint64 id = Parcella("00003");
    test::PilotaDialoghi pilota;
    Edita(
        id,
        [](QDialog& d) {
            auto* g = Figlio<QTableWidget>(d, "GridRighe");
            Cella(g, 0, 2, QStringLiteral("1.234,50"));
            Figlio<QPushButton>(d, "ButtonMemorizza")->click();
            EXPECT_TRUE(d.isVisible());
            Figlio<QPushButton>(d, "ButtonChiudi")->click();
        },
        pilota);
    ASSERT_EQ(pilota.testi().size(), 1);
    EXPECT_TRUE(
        pilota.testi()[0].startsWith(QStringLiteral("Attenzione: riga 1, prezzo non valido")));
    EXPECT_EQ(
        Contabilita(
            QStringLiteral("SELECT PREZZOUNITARIO FROM RIGHE WHERE CODICEFATTURA=%1").arg(id)),
        QStringLiteral("800.00"));
}

TEST_F(TeskTest, DeletingTheFeeNoteTakesItsRowsWithIt)
{
    const qint64 id = Parcella("00002");
    test::PilotaDialoghi pilota;
    pilota.accodaRisposta(QMessageBox::Yes);
    EXPECT_EQ(
        Edita(
            id, [](QDialog& d) { Figlio<QPushButton>(d, "ButtonElimina")->click(); }, pilota),
        0);
    EXPECT_EQ(pilota.testi(),
              QStringList{QStringLiteral("Confermare l'eliminazione della parcella n° 00002?")});
    EXPECT_EQ(Contabilita(QStringLiteral("SELECT COUNT(*) FROM FATTURE WHERE ID=%1").arg(id)),
              QStringLiteral("0"));
    EXPECT_EQ(
        Contabilita(QStringLiteral("SELECT COUNT(*) FROM RIGHE WHERE CODICEFATTURA=%1").arg(id)),
        QStringLiteral("0"));

    // Gone: the editor says so and does not open.
    test::PilotaDialoghi secondo;
    EXPECT_NE(Edita(id, {}, secondo), 0);
    EXPECT_EQ(secondo.testi(),
              QStringList{QStringLiteral("Attenzione: la parcella con ID %1 non è presente in "
                                         "archivio")
                              .arg(id)});
}

TEST_F(TeskTest, AFeeNoteAnotherEditorHoldsOpensReadOnly)
{
    const qint64 id = Parcella("00003");
    db::Transaction altro(*contabilita, db::TransactionOptions::lock());
    altro.start();
    db::Query q(*contabilita, altro);
    q.setSql(QStringLiteral("UPDATE FATTURE SET ID=ID WHERE ID=%1").arg(id));
    q.execute();
    test::PilotaDialoghi pilota;
    Edita(
        id,
        [](QDialog& d) {
            EXPECT_FALSE(Figlio<QLabel>(d, "LabelStato")->isHidden());
            EXPECT_FALSE(Figlio<QPushButton>(d, "ButtonMemorizza")->isEnabled());
            EXPECT_FALSE(Figlio<QPushButton>(d, "ButtonElimina")->isEnabled());
            d.reject();
        },
        pilota);
    altro.rollback();
}

// A save the archive refuses lets the fee note's lock go while its message waits. Another
// operator who takes the fee note then and saves his date and payment, or changes one of its
// rows alone, keeps what he saved: after OK the editor finds the fee note changed, says the edit
// is over with the lost-lock message and shows his values, read only, and its next "Memorizza"
// writes nothing. One who only opens the fee note and leaves it, or nobody, changes nothing: the
// edit goes on under the lock and its corrected save is written. An amount too large to count
// is refused with the lock held: while its message waits no other operator or editor takes the
// fee note, and the edit goes on under the same lock.
TEST_F(TeskTest, ASaveRefusedWhileAnotherOperatorSavesNeverOverwritesHim)
{
    contabilita->executeImmediate("CREATE EXCEPTION PARCELLA_RIFIUTATA 'parcella rifiutata'");
    contabilita->executeImmediate("CREATE TRIGGER RIFIUTA_PARCELLA FOR FATTURE BEFORE UPDATE AS "
                                  "BEGIN IF (NEW.PAGAMENTO = 99) THEN EXCEPTION "
                                  "PARCELLA_RIFIUTATA; END");
    enum class Rifiuto { Archivio, Importo };
    // Editore: another call of the editor on the fee note, closed as it opens.
    enum class Altro { Nessuno, Apre, Editore, Salva, CambiaRiga };
    const QString acconto = QStringLiteral("Acconto sulle prestazioni del piano di cura.");
    const QString sua = QStringLiteral("Riga cambiata da un altro operatore");
    struct Caso
    {
        const char* nome;
        Rifiuto rifiuto;
        Altro altro;
        const char* data; // DATADOCUMENTO at the end
        int pagamento;    // PAGAMENTO at the end
        QString riga;     // the first row's DESCRIZIONE at the end
        bool perso;       // the edit ended
        bool respinto;    // the other operator found the fee note held (his editor read only)
    };
    const Caso casi[] = {
        {"refused by the archive, nobody comes in", Rifiuto::Archivio, Altro::Nessuno,
         "2026-03-15", 7, acconto, false, false},
        {"refused by the archive, another operator only opens it", Rifiuto::Archivio, Altro::Apre,
         "2026-03-15", 7, acconto, false, false},
        {"refused by the archive, another editor opens it and leaves it", Rifiuto::Archivio,
         Altro::Editore, "2026-03-15", 7, acconto, false, false},
        {"refused by the archive, another operator saves it", Rifiuto::Archivio, Altro::Salva,
         "2026-04-20", 5, acconto, true, false},
        {"refused by the archive, another operator changes one row", Rifiuto::Archivio,
         Altro::CambiaRiga, "2026-01-10", 1, sua, true, false},
        {"an amount too large, nobody comes in", Rifiuto::Importo, Altro::Nessuno, "2026-03-15", 7,
         acconto, false, false},
        {"an amount too large, another editor opens it read only", Rifiuto::Importo,
         Altro::Editore, "2026-03-15", 7, acconto, false, true},
        {"an amount too large, another operator cannot save it", Rifiuto::Importo, Altro::Salva,
         "2026-03-15", 7, acconto, false, true},
        {"an amount too large, another operator cannot change one row", Rifiuto::Importo,
         Altro::CambiaRiga, "2026-03-15", 7, acconto, false, true},
    };
    const qint64 id = Parcella("00003");
    const QString fattura = QStringLiteral(" FROM FATTURE WHERE ID=%1").arg(id);
    const QString primaRiga =
        QStringLiteral(" FROM RIGHE WHERE CODICEFATTURA=%1 AND NRIGA=1").arg(id);
    // Whether the editor holds the fee note: another editor's lock is refused.
    const auto riservata = [&] {
        db::Transaction t(*contabilita, db::TransactionOptions::lock());
        t.start();
        db::Query q(*contabilita, t);
        q.setSql(QStringLiteral("UPDATE FATTURE SET ID=ID WHERE ID=%1").arg(id));
        try {
            q.execute();
        } catch (const db::Error& e) {
            return e.isLockConflict();
        }
        return false;
    };
    // The newest transaction of another attachment: the editor's lock while it holds one.
    const auto bloccoDellEditore = [&] {
        return Contabilita(QStringLiteral("SELECT MAX(MON$TRANSACTION_ID) FROM MON$TRANSACTIONS "
                                          "WHERE MON$ATTACHMENT_ID<>CURRENT_CONNECTION"));
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.nome);
        contabilita->executeImmediate(
            QStringLiteral(
                "UPDATE FATTURE SET DATADOCUMENTO='2026-01-10', PAGAMENTO=1 WHERE ID=%1")
                .arg(id));
        contabilita->executeImmediate(
            QStringLiteral("UPDATE RIGHE SET DESCRIZIONE='%1', QUANTITA=1, PREZZOUNITARIO=800")
                .arg(acconto) +
            primaRiga.mid(primaRiga.indexOf(QLatin1String(" WHERE"))));
        test::PilotaDialoghi pilota;
        // The other operator, from his own attachment, while this one's message waits: whether
        // he found the fee note held.
        const auto altro = [&] {
            if (c.altro == Altro::Nessuno)
                return false;
            if (c.altro == Altro::Editore) {
                bool solaLettura = false;
                Edita(
                    id,
                    [&](QDialog& d) {
                        solaLettura = !Figlio<QLabel>(d, "LabelStato")->isHidden() &&
                                      !Figlio<QPushButton>(d, "ButtonMemorizza")->isEnabled();
                        d.reject();
                    },
                    pilota);
                return solaLettura;
            }
            db::Transaction t(*contabilita, db::TransactionOptions::lock());
            t.start();
            db::Query q(*contabilita, t);
            q.setSql(QStringLiteral("UPDATE FATTURE SET ID=ID WHERE ID=%1").arg(id));
            try {
                q.execute();
            } catch (const db::Error& e) {
                if (e.isLockConflict())
                    return true;
                throw;
            }
            if (c.altro == Altro::Apre) {
                t.rollback();
                return false;
            }
            if (c.altro == Altro::Salva)
                q.setSql(QStringLiteral("UPDATE FATTURE SET DATADOCUMENTO='2026-04-20', "
                                        "PAGAMENTO=5 WHERE ID=%1")
                             .arg(id));
            else
                q.setSql(QStringLiteral("UPDATE RIGHE SET DESCRIZIONE='%1'").arg(sua) +
                         primaRiga.mid(primaRiga.indexOf(QLatin1String(" WHERE"))));
            q.execute();
            t.commit();
            return false;
        };
        QString rifiuto;
        bool respinto = false;
        Edita(
            id,
            [&](QDialog& d) {
                pilota.accodaPasso(QStringLiteral("QMessageBox"), [&](QWidget& w) {
                    auto& box = static_cast<QMessageBox&>(w);
                    rifiuto = box.text();
                    try {
                        respinto = altro();
                    } catch (const db::Error& e) {
                        ADD_FAILURE() << qPrintable(e.text());
                    }
                    box.button(QMessageBox::Ok)->click();
                });
                auto* g = Figlio<QTableWidget>(d, "GridRighe");
                Figlio<QLineEdit>(d, "EditData")->setText(QStringLiteral("15/03/2026"));
                if (c.rifiuto == Rifiuto::Archivio) {
                    Figlio<QLineEdit>(d, "EditPagamento")->setText(QStringLiteral("99"));
                } else {
                    // Each within its 13 digits, their product beyond them: no amount shown.
                    Figlio<QLineEdit>(d, "EditPagamento")->setText(QStringLiteral("7"));
                    Cella(g, 0, 1, QStringLiteral("9999999999999"));
                    Cella(g, 0, 2, QStringLiteral("9999999999999"));
                    EXPECT_EQ(g->item(0, 3)->text(), QString());
                    EXPECT_EQ(Figlio<QLabel>(d, "LabelTotale")->text(),
                              QStringLiteral("Totale documento: troppo grande"));
                }
                const QString blocco = bloccoDellEditore();
                Figlio<QPushButton>(d, "ButtonMemorizza")->click();
                ASSERT_TRUE(d.isVisible());
                EXPECT_EQ(Figlio<QPushButton>(d, "ButtonMemorizza")->isEnabled(), !c.perso);
                EXPECT_EQ(riservata(), !c.perso);
                // Still editing: an amount was refused under the lock the edit took, while the
                // archive's refusal let that one go and another was taken.
                if (!c.perso) {
                    EXPECT_EQ(bloccoDellEditore() == blocco, c.rifiuto == Rifiuto::Importo);
                } else {
                    // Shown as the other operator left it.
                    EXPECT_EQ(Figlio<QLineEdit>(d, "EditData")->text(),
                              c.altro == Altro::Salva ? "20/04/2026" : "10/01/2026");
                    EXPECT_EQ(g->item(0, 0)->text(), c.riga);
                }
                Figlio<QLineEdit>(d, "EditData")->setText(QStringLiteral("15/03/2026"));
                Figlio<QLineEdit>(d, "EditPagamento")->setText(QStringLiteral("7"));
                Cella(g, 0, 1, QStringLiteral("1"));
                Cella(g, 0, 2, QStringLiteral("800"));
                Figlio<QPushButton>(d, "ButtonMemorizza")->click();
                if (d.isVisible())
                    Figlio<QPushButton>(d, "ButtonChiudi")->click();
            },
            pilota);
        EXPECT_EQ(pilota.passiRimasti(), 0);
        EXPECT_EQ(respinto, c.respinto);
        if (c.rifiuto == Rifiuto::Archivio)
            EXPECT_TRUE(rifiuto.startsWith("Errore durante il salvataggio della parcella:"))
                << qPrintable(rifiuto);
        else
            EXPECT_EQ(rifiuto, QStringLiteral("Attenzione: riga 1, importo non valido: quantità "
                                              "per prezzo è troppo grande: sono ammesse al "
                                              "massimo 13 cifre prima della virgola."));
        EXPECT_EQ(Contabilita("SELECT DATADOCUMENTO" + fattura), c.data);
        EXPECT_EQ(Contabilita("SELECT PAGAMENTO" + fattura), QString::number(c.pagamento));
        EXPECT_EQ(Contabilita("SELECT DESCRIZIONE || '|' || QUANTITA || '|' || PREZZOUNITARIO" +
                              primaRiga),
                  c.riga + QStringLiteral("|1.00|800.00"));
        EXPECT_EQ(pilota.testi(), c.perso
                                      ? QStringList{core::TPaginaRecord::MessaggioBloccoPerso()}
                                      : QStringList{});
    }
}

// A row's amount, the rows' sum and the document's total hold 13 digits before the comma: up
// to 9.999.999.999.999,99 they are shown and saved; one cent more is shown as too large and
// refused by "Memorizza" with nothing written, the edit going on.
TEST_F(TeskTest, AmountsFitUpToThirteenDigitsBeforeTheCommaAndNotOneCentMore)
{
    struct Caso
    {
        const char* nome;
        const char* quantita;        // the first row's
        const char* prezzo;          // the first row's
        const char* prezzoNuovaRiga; // a second row's price, none when empty
        const char* bollo;
        const char* importo;    // the first row's amount as shown
        const char* imponibile; // as shown after "Imponibile: "
        const char* totale;     // as shown after "Totale documento: "
        const char* messaggio;  // the refusal; none when saved
        const char* salvato;    // imponibile, total, rows and their sum as written when saved
    };
    const char* const imponibileTroppo =
        "Attenzione: l'imponibile è troppo grande: sono ammesse al massimo 13 cifre prima della "
        "virgola.";
    const char* const totaleTroppo =
        "Attenzione: il totale documento è troppo grande: sono ammesse al massimo 13 cifre "
        "prima della virgola.";
    const char* const massimo = "9.999.999.999.999,99";
    const char* const troppo = "troppo grande";
    const Caso casi[] = {
        {"the rows' sum one cent beyond", "", "9999999999999,99", "0,01", "", "9999999999999,99",
         troppo, troppo, imponibileTroppo, nullptr},
        {"the sum and the stamp one cent beyond", "", "9999999999999,99", "", "0,01",
         "9999999999999,99", massimo, troppo, totaleTroppo, nullptr},
        {"a row's quantity times price one cent beyond", "2", "5000000000000", "", "", "", troppo,
         troppo,
         "Attenzione: riga 1, importo non valido: quantità per prezzo è troppo grande: sono "
         "ammesse al massimo 13 cifre prima della virgola.",
         nullptr},
        {"a row at the bound", "", "9999999999999,99", "", "", "9999999999999,99", massimo,
         massimo, nullptr, "9999999999999.99|9999999999999.99|1|9999999999999.99"},
        {"the rows' sum at the bound", "", "9999999999999,98", "0,01", "", "9999999999999,98",
         massimo, massimo, nullptr, "9999999999999.99|9999999999999.99|2|9999999999999.99"},
        {"the sum and the stamp at the bound", "", "9999999999999,98", "", "0,01",
         "9999999999999,98", "9.999.999.999.999,98", massimo, nullptr,
         "9999999999999.98|9999999999999.99|1|9999999999999.98"},
    };
    const qint64 id = Parcella("00003");
    const auto scritta = [&] {
        return Contabilita(QStringLiteral("SELECT TOTALEIMPONIBILE || '|' || TOTALEDOCUMENTO || "
                                          "'|' || COUNT(*) || '|' || SUM(R.IMPORTO) FROM FATTURE "
                                          "F JOIN RIGHE R ON R.CODICEFATTURA=F.ID WHERE F.ID=%1 "
                                          "GROUP BY TOTALEIMPONIBILE, TOTALEDOCUMENTO")
                               .arg(id));
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.nome);
        // One row, as the fee note had before a case saved two.
        contabilita->executeImmediate(
            QStringLiteral("DELETE FROM RIGHE WHERE CODICEFATTURA=%1 AND NRIGA>1").arg(id));
        const QString prima = scritta();
        test::PilotaDialoghi pilota;
        Edita(
            id,
            [&](QDialog& d) {
                auto* g = Figlio<QTableWidget>(d, "GridRighe");
                ASSERT_EQ(g->rowCount(), 1);
                Cella(g, 0, 1, QLatin1String(c.quantita));
                Cella(g, 0, 2, QLatin1String(c.prezzo));
                if (*c.prezzoNuovaRiga) {
                    Figlio<QPushButton>(d, "ButtonNuovaRiga")->click();
                    Cella(g, 1, 2, QLatin1String(c.prezzoNuovaRiga));
                }
                Figlio<QLineEdit>(d, "EditBollo")->setText(QLatin1String(c.bollo));
                EXPECT_EQ(g->item(0, 3)->text(), QLatin1String(c.importo));
                EXPECT_EQ(Figlio<QLabel>(d, "LabelImponibile")->text(),
                          QStringLiteral("Imponibile: ") + QLatin1String(c.imponibile));
                EXPECT_EQ(Figlio<QLabel>(d, "LabelTotale")->text(),
                          QStringLiteral("Totale documento: ") + QLatin1String(c.totale));
                Figlio<QPushButton>(d, "ButtonMemorizza")->click();
                EXPECT_EQ(d.isVisible(), c.messaggio != nullptr);
                if (d.isVisible()) {
                    EXPECT_TRUE(Figlio<QPushButton>(d, "ButtonMemorizza")->isEnabled());
                    Figlio<QPushButton>(d, "ButtonChiudi")->click();
                }
            },
            pilota);
        EXPECT_EQ(pilota.testi(),
                  c.messaggio ? QStringList{QString::fromUtf8(c.messaggio)} : QStringList{});
        EXPECT_EQ(scritta(), c.salvato ? QString::fromUtf8(c.salvato) : prima);
    }
}

TEST_F(TeskTest, TheHoldersListStandsOnTheGivenFeeNoteAndOpensItInTheEditor)
{
    const qint64 id = Parcella("00002");
    os::Library tesk(QStringLiteral("Tesk"));
    ASSERT_TRUE(tesk.load());
    auto consulta =
        reinterpret_cast<VelmoConsultaClienteEFn>(tesk.function("VelmoConsultaClienteE"));
    ASSERT_NE(consulta, nullptr);

    test::PilotaDialoghi pilota;
    pilota.accodaPasso(QStringLiteral("ConsultaClienteForm"), [&](QWidget& w) {
        auto* g = Figlio<QTableView>(w, "GridParcelle");
        ASSERT_EQ(g->model()->rowCount(), 3);
        EXPECT_EQ(g->currentIndex().siblingAtColumn(1).data().toString(), QStringLiteral("00002"));
        Figlio<QPushButton>(w, "ButtonApri")->click();
        static_cast<QDialog&>(w).accept();
    });
    pilota.accodaPasso(QStringLiteral("FatturaForm"), [](QWidget& w) {
        EXPECT_TRUE(Figlio<QLabel>(w, "LabelNumero")->text().startsWith("00002"));
        Figlio<QPushButton>(w, "ButtonChiudi")->click();
    });
    EXPECT_EQ(consulta(1, static_cast<int32_t>(id), "FT", "FT", "0000001"), 0);
    EXPECT_EQ(pilota.passiRimasti(), 0);

    // Another line of the holder has no fee notes.
    test::PilotaDialoghi vuota;
    vuota.accodaPasso(QStringLiteral("ConsultaClienteForm"), [](QWidget& w) {
        EXPECT_EQ(Figlio<QTableView>(w, "GridParcelle")->model()->rowCount(), 0);
        static_cast<QDialog&>(w).accept();
    });
    EXPECT_EQ(consulta(1, 0, "F2", "FT", "0000001"), 0);
}

} // namespace
