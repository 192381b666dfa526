// Multiple-stamp templates and the split of a document among professionals: the template's
// verification, the lines and split rows it gives a body, the checks of a split typed by hand,
// all in hundredths; then on the demo archive the template applied through its window, a
// repeated service and a refused generation that leave the document as it was, "Azzera tutto"
// as one unit, the split window holding the document, and the scratch template under two
// operators.

#include "fatture_di_prova.h"

#include "core/datamodules/data_module_kestrumf.h"
#include "documents/engine/documenti.h"
#include "documents/engine/serie.h"
#include "documents/windows/dati_timb_mul.h"
#include "documents/windows/frame_fatture.h"
#include "documents/windows/frame_fatture_testo.h"
#include "documents/windows/frame_timb_mul.h"
#include "documents/windows/prof_rip_form.h"
#include "documents/windows/timb_mul_form.h"
#include "documents/windows/timbri_testo.h"
#include "platform/db/mem_table.h"
#include "support/pilota_dialoghi.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

namespace test {
namespace {

using documents::TPianoTimbro;
using documents::TRigaRipartizione;
using documents::TServizioTimbro;
using documents::TTestoFatture;
using documents::TTimbroMultiplo;

TServizioTimbro Servizio(const QString& codice, double q1, double q2 = 0, double q3 = 0,
                         double prezzo = 100, double quantita = 1, double iva = 0)
{
    TServizioTimbro s;
    s.prestazione = codice;
    s.quote = {q1, q2, q3};
    s.prezzo = prezzo;
    s.quantita = quantita;
    s.iva = iva;
    return s;
}

TTimbroMultiplo Timbro(const QStringList& medici, const QList<TServizioTimbro>& servizi,
                       std::array<bool, 3> timbri = {true, true, true})
{
    TTimbroMultiplo t;
    t.codice = QStringLiteral("7");
    for (int k = 0; k < medici.size(); ++k)
        t.medici[k] = medici[k];
    t.timbri = timbri;
    for (int n = 0; n < servizi.size(); ++n)
        t.servizi[n] = servizi[n];
    return t;
}

// Price lists of the fixtures: A offers X at 30 %, B at 45 %; both offer Y.
documents::TFontiTimbro Fonti()
{
    documents::TFontiTimbro f;
    f.prestazione = [](const QString& medico, const QString& prestazione) {
        if (prestazione == QLatin1String("Z"))
            return QVariantMap();
        const double perc = medico == QLatin1String("A") ? 30 : 45;
        return QVariantMap{
            {QStringLiteral("PERCENTUALE"), perc},
            {QStringLiteral("DESCRIZIONE1"), prestazione + QStringLiteral(" di ") + medico}};
    };
    f.timbro = [](const QString& medico) {
        return QStringList{QStringLiteral("Dott. ") + medico};
    };
    return f;
}

QStringList Descrizioni(const TPianoTimbro& p)
{
    QStringList r;
    for (const documents::TRigaTesto& x : p.righe)
        r << x.value(QStringLiteral("DESCRIZIONE")).toString();
    return r;
}

TEST(VerificaTimbro, StadiInCentesimi)
{
    const auto tutte = [](const QString&, const QString&) { return true; };
    const documents::TTestataTimbro molti{true, QStringLiteral("STD MOLTI"), QStringLiteral("A"),
                                          QStringLiteral("2")};
    const documents::TTestataTimbro uno{true, QStringLiteral("STD UNO"), QStringLiteral("A"),
                                        QStringLiteral("0")};
    struct Caso
    {
        const char* nome;
        TTimbroMultiplo t;
        documents::TTestataTimbro testata;
        QString atteso; // empty: accepted
    };
    const QString percentuali = QStringLiteral("Attenzione: inserimento percentuali errato");
    const Caso casi[] = {
        {"tre terzi", Timbro({"A", "B", "C"}, {Servizio("X", 33.33, 33.33, 33.33)}), molti, {}},
        {"terzi col centesimo",
         Timbro({"A", "B", "C"}, {Servizio("X", 33.34, 33.33, 33.33)}),
         molti,
         {}},
        {"cinquanta e 49,99", Timbro({"A", "B"}, {Servizio("X", 50, 49.99)}), molti, percentuali},
        {"un centesimo e il resto",
         Timbro({"A", "B", "C"}, {Servizio("X", 0.01, 65.40, 34.59)}),
         molti,
         {}},
        {"nessun medico", Timbro({}, {}), molti, QStringLiteral("Nessun medico inserito")},
        {"medico non principale su STD UNO", Timbro({"B"}, {Servizio("X", 100)}), uno,
         QStringLiteral("Attenzione: il medico (1) inserito deve corrispondere al professionista "
                        "principale della fattura")},
        {"medico non principale su STD MOLTI", Timbro({"B"}, {Servizio("X", 100)}), molti, {}},
        {"quota senza prestazione",
         [] {
             TTimbroMultiplo t = Timbro({"A"}, {});
             t.servizi[2].quote[0] = 100;
             return t;
         }(),
         molti,
         QStringLiteral("Attenzione: le percentuali inserite devono avere un riferimento a medico "
                        "e prestazione")},
        {"quattro aliquote",
         Timbro({"A"}, {Servizio("W", 100, 0, 0, 1, 1, 4), Servizio("X", 100, 0, 0, 1, 1, 10),
                        Servizio("Y", 100, 0, 0, 1, 1, 22), Servizio("Z", 100, 0, 0, 1, 1, 0)}),
         molti, QStringLiteral("Attenzione: troppe aliquote in gioco")},
        {"aliquota 22 senza multi aliquota", Timbro({"A"}, {Servizio("X", 100, 0, 0, 1, 1, 22)}),
         uno,
         QStringLiteral("Attenzione: Errore di compatibilità tra il Tipo Iva del documento e le "
                        "aliquote inserite")},
        {"quantità vuota", Timbro({"A"}, {Servizio("X", 100, 0, 0, 1, 0)}), molti,
         QStringLiteral("Attenzione: ad ogni prestazione inserita bisogna associare una "
                        "quantità")},
        {"stessa prestazione a due medici",
         Timbro({"A", "B"}, {Servizio("X", 100), Servizio("X", 0, 100)}),
         molti,
         {}},
        {"stessa prestazione allo stesso medico",
         Timbro({"A", "B"}, {Servizio("X", 100), Servizio("X", 100)}), molti,
         QStringLiteral("Attenzione: errore di assegnazione percentuali a prestazioni inserite "
                        "piu volte")},
    };
    const auto fuoriQuota = [](int medico, int riga) {
        return QStringLiteral("Attenzione: la percentuale \"% M%1\" (riga %2) deve essere "
                              "compresa fra 0,01 e 100")
            .arg(medico)
            .arg(riga);
    };
    const Caso fuori[] = {
        {"150 e meno 50", Timbro({"A", "B"}, {Servizio("X", 150, -50)}), molti, fuoriQuota(1, 1)},
        {"meno 100 e 200", Timbro({"A", "B"}, {Servizio("X", -100, 200)}), molti,
         fuoriQuota(1, 1)},
        {"mezzo centesimo", Timbro({"A", "B"}, {Servizio("Y", 100), Servizio("X", 99.995, 0.005)}),
         molti, fuoriQuota(2, 2)},
        {"centesimo sopra il tutto", Timbro({"A", "B", "C"}, {Servizio("X", 0, 0, 100.01)}), molti,
         fuoriQuota(3, 1)},
    };
    for (const Caso& c : casi)
        EXPECT_EQ(documents::VerificaTimbro(c.t, c.testata, tutte), c.atteso) << c.nome;
    for (const Caso& c : fuori)
        EXPECT_EQ(documents::VerificaTimbro(c.t, c.testata, tutte), c.atteso) << c.nome;
    // A share whose professional does not offer the service.
    EXPECT_EQ(
        documents::VerificaTimbro(Timbro({"A"}, {Servizio("X", 100)}), molti,
                                  [](const QString&, const QString&) { return false; }),
        QStringLiteral("Attenzione: Prestazione X collegata al professionista A non trovata"));
}

TEST(PianoTimbro, RigheTimbriEPercentuali)
{
    // Without services: a blank line, the heading and every stamp that is on.
    TPianoTimbro p =
        documents::ComponiPianoTimbro(Timbro({"A", "B", "C"}, {}, {true, false, true}), {},
                                      QStringLiteral("STD UNO"), QStringLiteral("0"), Fonti());
    EXPECT_EQ(Descrizioni(p),
              (QStringList{"", "Prestazioni effettuate da: ", "Dott. A", "Dott. C"}));
    EXPECT_TRUE(p.ripartizioni.isEmpty());

    // Slots 1 and 2 to A, slot 3 to B: one stamp of A after slot 2, one of B after slot 3.
    p = documents::ComponiPianoTimbro(
        Timbro({"A", "B"}, {Servizio("X", 100), Servizio("Y", 100), Servizio("Y", 0, 100)}), {},
        QStringLiteral("STD UNO"), QStringLiteral("0"), Fonti());
    EXPECT_EQ(Descrizioni(p),
              (QStringList{"", "X di A", "Y di A", "", "Prestazioni effettuate da: ", "Dott. A",
                           "", "Y di B", "", "Prestazione effettuata da: ", "Dott. B"}));
    EXPECT_TRUE(p.interne);
    ASSERT_EQ(p.ripartizioni.size(), 3);
    EXPECT_EQ(p.ripartizioni[2].nRiga, 8); // the last line of service Y

    // Shared 50 and 50 between percentages of 30 and 45: the line's percentage is 37,5.
    p = documents::ComponiPianoTimbro(Timbro({"A", "B"}, {Servizio("X", 50, 50)}), {},
                                      QStringLiteral("STD UNO"), QStringLiteral("0"), Fonti());
    EXPECT_DOUBLE_EQ(p.righe[1].value(QStringLiteral("PERCENTUALE")).toDouble(), 37.5);
    // A shared service has no stamp of its own: every stamp that is on closes the body.
    EXPECT_EQ(Descrizioni(p).mid(2),
              (QStringList{"", "Prestazioni effettuate da: ", "Dott. A", "Dott. B"}));

    // 100,00 in three thirds: the amounts add up to the line's, the cent left to the last.
    p = documents::ComponiPianoTimbro(
        Timbro({"A", "B", "C"}, {Servizio("X", 33.33, 33.33, 33.33)}), {},
        QStringLiteral("STD UNO"), QStringLiteral("0"), Fonti());
    QList<qint64> centesimi;
    for (const TRigaRipartizione& r : p.ripartizioni)
        centesimi << documents::Centesimi2(r.importo);
    EXPECT_EQ(centesimi, (QList<qint64>{3333, 3333, 3334}));

    // Slots 1 and 3 to A with slot 2 empty: the empty slot closes the first group.
    p = documents::ComponiPianoTimbro(
        Timbro({"A"}, {Servizio("X", 100), TServizioTimbro{}, Servizio("Y", 100)}), {},
        QStringLiteral("STD UNO"), QStringLiteral("0"), Fonti());
    EXPECT_EQ(Descrizioni(p),
              (QStringList{"", "X di A", "", "Prestazione effettuata da: ", "Dott. A", "",
                           "Y di A", "", "Prestazione effettuata da: ", "Dott. A"}));

    // One professional and one service on a document with a service already: split.
    const documents::TRigaTesto esistente{
        {QStringLiteral("CODICEPRESTAZIONE"), QStringLiteral("Y")},
        {QStringLiteral("DESCRIZIONE"), QStringLiteral("Y")}};
    p = documents::ComponiPianoTimbro(Timbro({"A"}, {Servizio("X", 100)}), {esistente},
                                      QStringLiteral("STD UNO"), QStringLiteral("0"), Fonti());
    EXPECT_TRUE(p.interne);
    EXPECT_EQ(Descrizioni(p).mid(0, 2), (QStringList{"Y", "X di A"})); // no blank after a service
    p = documents::ComponiPianoTimbro(Timbro({"A"}, {Servizio("X", 100)}), {},
                                      QStringLiteral("STD UNO"), QStringLiteral("0"), Fonti());
    EXPECT_FALSE(p.interne);
}

TEST(PianoTimbro, LaRigaELeSueInterneFannoLoStessoImporto)
{
    struct Caso
    {
        const char* nome;
        TServizioTimbro servizio;
        const char* riga; // quantity, unit price, amount of the line
        QList<qint64> interne;
    };
    const Caso casi[] = {
        {"99,99 e 0,01", Servizio("X", 99.99, 0.01), "1|100|100", {10000}},
        {"0,01 0,01 e 99,98", Servizio("X", 0.01, 0.01, 99.98), "1|100|100", {10000}},
        {"quantità 1,5", Servizio("X", 50, 50, 0, 100, 1.5), "2|100|200", {10000, 10000}},
        {"quantità 2,5", Servizio("X", 100, 0, 0, 100, 2.5), "2|100|200", {20000}},
        {"prezzo 12,345 per due",
         Servizio("X", 50, 50, 0, 12.345, 2),
         "2|12.34|24.68",
         {1234, 1234}},
        {"un centesimo a metà", Servizio("X", 50, 50, 0, 0.01), "1|0.01|0.01", {0, 1}},
        {"tre terzi di 10", Servizio("X", 33.33, 33.33, 33.33, 10), "1|10|10", {333, 333, 334}},
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.nome);
        const TPianoTimbro p = documents::ComponiPianoTimbro(Timbro({"A", "B", "C"}, {c.servizio}),
                                                             {}, QStringLiteral("STD MOLTI"),
                                                             QStringLiteral("0"), Fonti());
        ASSERT_GE(p.righe.size(), 2);
        const documents::TRigaTesto& r = p.righe[1];
        EXPECT_EQ(QStringList({r.value(QStringLiteral("QUANTITA")).toString(),
                               r.value(QStringLiteral("PREZZOUNITARIO")).toString(),
                               r.value(QStringLiteral("IMPORTO")).toString()})
                      .join('|'),
                  QLatin1String(c.riga));
        QList<qint64> interne;
        for (const TRigaRipartizione& x : p.ripartizioni)
            interne << documents::Centesimi2(x.importo);
        EXPECT_EQ(interne, c.interne);
    }
}

TEST(ControlloValidita, SuddivisioneInCentesimi)
{
    const auto riga = [](const char* medico, const char* prestazione, double importo) {
        TRigaRipartizione r;
        r.professionista = QLatin1String(medico);
        r.prestazione = QLatin1String(prestazione);
        r.importo = importo;
        return r;
    };
    const documents::TTestataRipartizione cento{QStringLiteral("A"), QStringLiteral("ROSSI"), 100};
    struct Caso
    {
        const char* nome;
        QList<TRigaRipartizione> righe;
        int avvisi;
        QString primo;
    };
    const Caso casi[] = {
        {"tre terzi col centesimo",
         {riga("A", "X", 33.33), riga("B", "X", 33.33), riga("C", "X", 33.34)},
         0,
         {}},
        {"tre terzi senza centesimo",
         {riga("A", "X", 33.33), riga("B", "X", 33.33), riga("C", "X", 33.33)},
         0,
         {}},
        {"due centesimi in meno",
         {riga("A", "X", 50), riga("B", "X", 49.98)},
         1,
         QStringLiteral("Attenzione:\nIl totale importi non è stato ripartito correttamente.\n"
                        "Per poter continuare, è necessario correggere gli importi da "
                        "ripartire")},
        {"principale assente",
         {riga("B", "X", 60), riga("C", "X", 40)},
         1,
         QStringLiteral("Attenzione: il professionista inserito nella fattura principale:\nA "
                        "ROSSI\nnon compare nella ripartizione dell'importo della fattura.\nPer "
                        "poter continuare, è necessario inserirlo.")},
        {"due righe senza prestazione",
         {riga("A", "", 50), riga("B", "", 50)},
         2,
         QStringLiteral("Attenzione: Ogni riga deve avere un professionista ed una prestazione da "
                        "ripartire")},
        {"stessa prestazione due volte",
         {riga("A", "X", 50), riga("A", "X", 50)},
         1,
         QStringLiteral("Attenzione: uno stesso medico non può avere ripartita più volte la "
                        "stessa prestazione")},
        {"stesso medico due prestazioni", {riga("A", "X", 50), riga("A", "Y", 50)}, 0, {}},
    };
    for (const Caso& c : casi) {
        const QStringList a = documents::ControlloValidita(c.righe, cento);
        EXPECT_EQ(a.size(), c.avvisi) << c.nome;
        if (!a.isEmpty()) {
            EXPECT_EQ(a.first(), c.primo) << c.nome;
        }
    }
}

class Timbri : public Documenti
{
protected:
    TTestoFatture& testo(int serie, const QString& id)
    {
        TFattureForm& f = apri(serie);
        EXPECT_TRUE(f.Posiziona(id));
        f.TestoFatture->VaiAlTesto();
        return *f.TestoFatture;
    }
    TFattureForm& finestra() { return *operatori.back().finestra; }
    QString stato(const QString& id)
    {
        return valore(
            QStringLiteral("SELECT TIPOFATT || '/' || TOTALEIMPORTI || '/' || "
                           "(SELECT COUNT(*) FROM PRERIGH WHERE IDFATTURA=P.ID) || '/' || "
                           "(SELECT COUNT(*) FROM PREFATT I WHERE I.DATAFATTURA="
                           "P.DATAFATTURA AND I.NFATTURA STARTING WITH P.NFATTURA || "
                           "'INT') FROM PREFATT P WHERE ID=%1")
                .arg(id));
    }
    // Template 1 of the demo ("Otturazione e visita ortodontica") chosen in its window.
    void scegliTimbro1(PilotaDialoghi& pilota)
    {
        pilota.accodaPasso(QStringLiteral("TimbMulForm"), [](QWidget& w) {
            auto& t = static_cast<documents::TTimbMulForm&>(w);
            ASSERT_TRUE(t.Posiziona(QStringLiteral("1")));
            t.FrameTimbMulEdit1_1->ButtonRitorna->click();
        });
    }
};

TEST_F(Timbri, TimbroSuPreventivoAzzeratoFaLeInterne)
{
    const QString id = this->id(QStringLiteral("PREFATT"), QStringLiteral("00002"));
    EXPECT_EQ(stato(id), QStringLiteral("STD MOLTI/150.00/2/2"));
    TTestoFatture& t = testo(1, id);
    prompts.pushAnswer(ui::Answer::Yes);
    t.FrameFattureTestoButton1->ButtonAzzera->click();
    EXPECT_EQ(prompts.texts().value(0),
              QStringLiteral("Eliminare tutte le righe e le eventuali interne collegate?"));
    EXPECT_EQ(stato(id), QStringLiteral("STD UNO/0.00/0/0"));

    PilotaDialoghi pilota;
    scegliTimbro1(pilota);
    t.FrameFattureTestoButton1->ButtonTimbro->click();
    EXPECT_EQ(pilota.passiRimasti(), 0);
    EXPECT_EQ(stato(id),
              QStringLiteral("STD MOLTI/150.00/%1/2").arg(t.Pagina->TableLista.NumeroRighe()));
    // One internal document per professional, adding up to the document.
    EXPECT_EQ(valore(QStringLiteral("SELECT LIST(NFATTURA || ':' || CODICEPROFESSIONISTA || ':' "
                                    "|| TOTALEIMPORTI, ' ') FROM (SELECT * FROM PREFATT WHERE "
                                    "NFATTURA STARTING WITH '00002INT' ORDER BY ID)")),
              QStringLiteral("00002INT01:0001:90.00 00002INT02:0002:60.00"));
    EXPECT_TRUE(t.FrameFattureTestoEdit1->SoloRigheDescrittive());
    // The page says why quantity and service are closed.
    const QString perche = QStringLiteral(
        "Documento ripartito fra professionisti: si possono aggiungere solo righe descrittive. "
        "Per cambiare le prestazioni azzerare prima il testo con \"Azzera tutto\"");
    EXPECT_FALSE(t.FrameFattureTestoEdit1->EditQuantita->isEnabled());
    EXPECT_EQ(t.FrameFattureTestoEdit1->EditQuantita->toolTip(), perche);
    EXPECT_EQ(t.FrameFattureTestoEdit1->LabelSolaLettura->text(), perche);
    EXPECT_TRUE(prompts.texts(ui::ScriptedPrompts::Shown::Error).isEmpty())
        << prompts.texts().join('|').toStdString();
}

TEST_F(Timbri, PrestazioneRipetutaEGenerazioneRifiutataLascianoIlDocumento)
{
    // The quote already gives the visit to 0002; the template gives it to him again.
    const QString id = this->id(QStringLiteral("PREFATT"), QStringLiteral("00001"));
    const QString prima = stato(id);
    TTestoFatture& t = testo(1, id);
    PilotaDialoghi pilota;
    scegliTimbro1(pilota);
    t.FrameFattureTestoButton1->ButtonTimbro->click();
    // Nothing written, and the user is told which pair to mend.
    EXPECT_EQ(prompts.texts(ui::ScriptedPrompts::Shown::Error),
              QStringList{"Problemi con l'aggiornamento automatico delle fatture interne\n"
                          "Il professionista 0002 NERI PAOLO ha la prestazione VIS sia nella "
                          "ripartizione del documento sia nel timbro: correggere il timbro o la "
                          "ripartizione"});
    EXPECT_EQ(stato(id), prima);
    EXPECT_EQ(t.Pagina->TableLista.NumeroRighe(), 1);
    EXPECT_TRUE(t.Pagina->Bloccata());

    // The internal documents cannot be written: the body goes back to its one line.
    esegui(QStringLiteral("CREATE EXCEPTION INTERNE_RIFIUTATE 'interne rifiutate';\n"
                          "SET TERM ^ ;\n"
                          "CREATE TRIGGER RIFIUTA_INTERNE FOR PREFATT BEFORE INSERT AS BEGIN "
                          "IF (NEW.TIPOFATT = 'INT UNO') THEN EXCEPTION INTERNE_RIFIUTATE; END^\n"
                          "SET TERM ; ^\n"));
    core::TDataModuleKestrumF& dm = *finestra().DataModuleKestrumF();
    const TTimbroMultiplo altro = Timbro({"0001"}, {Servizio("OTT", 100, 0, 0, 90)});
    EXPECT_FALSE(documents::ApplicaTimbro(dm, documents::PreFatt(), id, altro, false));
    EXPECT_EQ(stato(id), prima);
    EXPECT_EQ(
        valore(QStringLiteral("SELECT LIST(DESCRIZIONE) FROM PRERIGH WHERE IDFATTURA=") + id),
        QStringLiteral("Visita ortodontica"));
}

TEST_F(Timbri, AzzeraTuttoRifiutatoNonToccaNulla)
{
    const QString id = this->id(QStringLiteral("PREFATT"), QStringLiteral("00002"));
    esegui(QStringLiteral("CREATE EXCEPTION TESTATA_RIFIUTATA 'testata rifiutata';\n"
                          "SET TERM ^ ;\n"
                          "CREATE TRIGGER RIFIUTA_TESTATA FOR PREFATT BEFORE UPDATE AS BEGIN "
                          "IF (NEW.TIPOFATT = 'STD UNO' AND OLD.TIPOFATT = 'STD MOLTI') THEN "
                          "EXCEPTION TESTATA_RIFIUTATA; END^\n"
                          "SET TERM ; ^\n"));
    TTestoFatture& t = testo(1, id);
    prompts.pushAnswer(ui::Answer::Yes);
    t.FrameFattureTestoButton1->ButtonAzzera->click();
    EXPECT_EQ(prompts.texts(ui::ScriptedPrompts::Shown::Error),
              QStringList{"Errore interno durante il settaggio della fattura principale"});
    EXPECT_EQ(stato(id), QStringLiteral("STD MOLTI/150.00/2/2"));
    EXPECT_EQ(t.Pagina->TableLista.NumeroRighe(), 2);
    EXPECT_TRUE(t.Pagina->Bloccata());
}

TEST_F(Timbri, RipartizioneTieneIlDocumentoERifiutaIContabilizzati)
{
    const QString id = this->id(QStringLiteral("PREFATT"), QStringLiteral("00002"));
    TFattureForm& f = apri(1);
    ASSERT_TRUE(f.Posiziona(id));
    core::TDataModuleKestrumF& dm = *f.DataModuleKestrumF();
    std::unique_ptr<documents::TProfRipForm> w(
        documents::TProfRipForm::CreaConDataModule(&f, &dm, id, 1));
    ASSERT_TRUE(w);
    w->show();
    EXPECT_EQ(w->TabProfRip->NumeroRighe(), 2);
    EXPECT_EQ(w->StaticTotRip->text(), QStringLiteral("150,00"));
    EXPECT_EQ(w->StaticTotImporti->text(), QStringLiteral("150,00"));
    // Another operator cannot take the document meanwhile.
    TFattureForm& altro = apri(1);
    EXPECT_FALSE(documents::CheckLock(
        documents::PreFatt(), *altro.DataModuleKestrumF()->TransactionLockFatture(), id, true));
    // A share typed gives the amount of the total: 25 % of 150 is 37,50.
    w->TabProfRip->VaiARiga(1);
    w->EditPerc->setText(QStringLiteral("25"));
    w->EditPercExit();
    EXPECT_EQ(w->EditImporto->text(), QStringLiteral("37,5"));
    EXPECT_EQ(w->StaticTotRip->text(), QStringLiteral("127,50"));
    w->ButtonOk->click();
    EXPECT_TRUE(w->isVisible());
    w->reject();
    w.reset();
    EXPECT_TRUE(documents::CheckLock(
        documents::PreFatt(), *altro.DataModuleKestrumF()->TransactionLockFatture(), id, true));
    documents::CheckLock(documents::PreFatt(),
                         *altro.DataModuleKestrumF()->TransactionLockFatture(), QString(), false);

    esegui(QStringLiteral("UPDATE PREFATT SET PUNTEGGIO='1' WHERE ID=") + id + ';');
    prompts.clear();
    EXPECT_EQ(documents::TProfRipForm::CreaConDataModule(&f, &dm, id, 1), nullptr);
    EXPECT_EQ(prompts.texts().size(), 1);
    // An internal document is refused by the command itself.
    ASSERT_TRUE(f.Posiziona(this->id(QStringLiteral("PREFATT"), QStringLiteral("00002INT01"))));
    prompts.clear();
    documents::Ripartizioni(f);
    EXPECT_TRUE(prompts.texts().value(0).startsWith(QStringLiteral("OPERAZIONE IMPOSSIBILE:")));
}

// The split window's close gives the document back whatever becomes of what it keeps of
// itself: with its place and its list's look refused by the archive, the close shows nothing,
// the window goes, and another operator takes the document at once.
TEST_F(Timbri, LaRipartizioneRestituisceIlDocumentoAncheSeNonConservaLaPosizione)
{
    const QString id = this->id(QStringLiteral("PREFATT"), QStringLiteral("00002"));
    TFattureForm& f = apri(1);
    ASSERT_TRUE(f.Posiziona(id));
    std::unique_ptr<documents::TProfRipForm> w(
        documents::TProfRipForm::CreaConDataModule(&f, f.DataModuleKestrumF(), id, 1));
    ASSERT_TRUE(w);
    w->show();
    esegui(QStringLiteral("CREATE EXCEPTION POSTO_RIFIUTATO 'posto rifiutato';\n"
                          "SET TERM ^ ;\n"
                          "CREATE TRIGGER RIFIUTA_POSTO FOR STOPOS1 BEFORE INSERT OR UPDATE AS "
                          "BEGIN EXCEPTION POSTO_RIFIUTATO; END^\n"
                          "CREATE TRIGGER RIFIUTA_ASPETTO FOR STOASP1 BEFORE INSERT OR UPDATE OR "
                          "DELETE AS BEGIN EXCEPTION POSTO_RIFIUTATO; END^\n"
                          "SET TERM ; ^\n"));
    prompts.clear();
    w->close();
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(avvisi(), QStringList{});
    core::TDataModuleKestrumF& altro = *apri(1).DataModuleKestrumF();
    EXPECT_TRUE(
        documents::CheckLock(documents::PreFatt(), *altro.TransactionLockFatture(), id, true));
    documents::CheckLock(documents::PreFatt(), *altro.TransactionLockFatture(), QString(), false);
}

TEST_F(Timbri, LeInterneDellaRipartizioneFannoIlTotaleColCentesimoAllUltima)
{
    const QString id = this->id(QStringLiteral("PREFATT"), QStringLiteral("00002"));
    esegui(QStringLiteral("UPDATE PREFATT SET TOTALEIMPORTI=100 WHERE ID=") + id + ';');
    TFattureForm& f = apri(1);
    ASSERT_TRUE(f.Posiziona(id));
    core::TDataModuleKestrumF& dm = *f.DataModuleKestrumF();
    struct Caso
    {
        const char* nome;
        const char* quote[2];
        const char* totaleMostrato;
        const char* interne;
    };
    const Caso casi[] = {
        {"un centesimo in meno", {"33,33", "66,66"}, "99,99", "33.33 66.67"},
        {"un centesimo in piu", {"33,34", "66,67"}, "100,01", "33.34 66.66"},
        {"esatta", {"50", "50"}, "100,00", "50.00 50.00"},
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.nome);
        std::unique_ptr<documents::TProfRipForm> w(
            documents::TProfRipForm::CreaConDataModule(&f, &dm, id, 1));
        ASSERT_TRUE(w);
        w->show();
        ASSERT_EQ(w->TabProfRip->NumeroRighe(), 2);
        for (int r = 0; r < 2; ++r) {
            w->TabProfRip->VaiARiga(r);
            w->EditPerc->setText(QLatin1String(c.quote[r]));
            w->EditPercExit();
        }
        EXPECT_EQ(w->StaticTotRip->text(), QLatin1String(c.totaleMostrato));
        prompts.clear();
        prompts.pushAnswer(ui::Answer::Yes); // "Aggiorno le fatture interne…?"
        w->ButtonOk->click();
        EXPECT_FALSE(w->isVisible()) << prompts.texts().join('|').toStdString();
        EXPECT_EQ(valore(QStringLiteral("SELECT LIST(TOTALEIMPORTI, ' ') FROM (SELECT * FROM "
                                        "PREFATT WHERE NFATTURA STARTING WITH '00002INT' "
                                        "ORDER BY NFATTURA)")),
                  QLatin1String(c.interne));
    }
}

TEST_F(Timbri, TimbroZeroSceltoNonCambiaSeUnAltroLoSvuota)
{
    esegui(QStringLiteral("INSERT INTO TIMBMUL (CODICE, TITOLO) VALUES (0, "
                          "'Temporaneo personalizzato');"));
    const QString id = this->id(QStringLiteral("PREFATT"), QStringLiteral("00001"));
    TFattureForm& a = apri(1);
    std::unique_ptr<documents::TTimbMulForm> w(
        documents::TTimbMulForm::CreaConDataModule(nullptr, a.Uso(), id, 1));
    w->show();
    // Template 0 heads the list: it is being edited, with the document's professional.
    ASSERT_EQ(w->Modalita(), core::TModalitaRecord::Editazione);
    documents::TFrameTimbMulEdit2* e = w->FrameTimbMulEdit2_1;
    EXPECT_EQ(e->EditMedico[0]->text(), QStringLiteral("0002"));
    EXPECT_EQ(e->EditTitolo->text(), QStringLiteral("Temporaneo personalizzato"));
    e->EditPrestazione[0]->setText(QStringLiteral("VIS"));
    e->EditQtP[0]->setText(QStringLiteral("1"));
    e->EditPercP[0][0]->setText(QStringLiteral("100"));
    e->EditPrezzoP[0]->setText(QStringLiteral("60"));
    e->CheckTimbro[0]->setChecked(true);
    e->ButtonMemorizza->click();
    ASSERT_EQ(w->Modalita(), core::TModalitaRecord::Consultazione)
        << prompts.texts().join('|').toStdString();

    // Another operator opens the window: template 0 is emptied in the archive.
    TFattureForm& b = apri(1);
    std::unique_ptr<documents::TTimbMulForm> w2(
        documents::TTimbMulForm::CreaConDataModule(nullptr, b.Uso(), id, 1));
    EXPECT_EQ(valore("SELECT COALESCE(PRESTAZIONE1, '-') FROM TIMBMUL WHERE CODICE=0"),
              QStringLiteral("-"));
    w2->FrameTimbMulEdit2_1->ButtonAnnulla->click();
    w2.reset();

    // What the first operator returns is the template he saw and verified.
    ASSERT_TRUE(w->Posiziona(QStringLiteral("0")));
    w->FrameTimbMulEdit1_1->ButtonRitorna->click();
    ASSERT_EQ(w->RisultatoModale, documents::TTimbMulForm::TRisultato::Ok)
        << prompts.texts().join('|').toStdString();
    ASSERT_TRUE(w->Scelto());
    EXPECT_EQ(w->Scelto()->servizi[0].prestazione, QStringLiteral("VIS"));
    EXPECT_EQ(w->Scelto()->medici[0], QStringLiteral("0002"));
}

TEST_F(Timbri, MemorizzaControllaNumeriEMedici)
{
    const QString id = this->id(QStringLiteral("PREFATT"), QStringLiteral("00001"));
    TFattureForm& a = apri(1);
    std::unique_ptr<documents::TTimbMulForm> w(
        documents::TTimbMulForm::CreaConDataModule(nullptr, a.Uso(), id, 1));
    w->show();
    w->FrameTimbMulEdit1_1->ButtonNuovo->click();
    ASSERT_EQ(w->Modalita(), core::TModalitaRecord::Inserimento);
    documents::TFrameTimbMulEdit2* e = w->FrameTimbMulEdit2_1;
    const QString codice = e->EditCodice->text();
    e->EditTitolo->setText(QStringLiteral("L'igiene"));
    e->EditMedico[0]->setText(QStringLiteral("9999"));
    e->ButtonMemorizza->click();
    EXPECT_EQ(prompts.texts().value(0),
              QStringLiteral("Attenzione: specificare un Medico 1 esistente"));
    e->EditMedico[0]->setText(QStringLiteral("0001"));
    e->EditQtP[0]->setText(QStringLiteral("12.5"));
    e->ButtonMemorizza->click();
    EXPECT_EQ(prompts.texts().value(1),
              QStringLiteral("Specificare un valore numerico valido per \"Quantità\" (riga 1)"));
    // Choosing a service the professional offers proposes quantity, share and price.
    e->EditPrestazione[0]->setText(QStringLiteral("OTT"));
    e->AgganciaPrestazione(0);
    EXPECT_EQ(e->EditQtP[0]->text(), QStringLiteral("1"));
    EXPECT_EQ(e->EditPercP[0][0]->text(), QStringLiteral("100"));
    EXPECT_EQ(e->EditPrezzoP[0]->text(), QStringLiteral("90"));
    e->EditQtP[0]->setText(QStringLiteral("12,5"));
    e->ButtonMemorizza->click();
    ASSERT_EQ(w->Modalita(), core::TModalitaRecord::Consultazione)
        << prompts.texts().join('|').toStdString();
    EXPECT_EQ(valore(QStringLiteral("SELECT TITOLO || '/' || QTP1 || '/' || PERCP1M1 || '/' || "
                                    "COALESCE(PRESTAZIONE2, '-') FROM TIMBMUL WHERE CODICE=") +
                     codice),
              QStringLiteral("L´igiene/12.50/100.00/-"));
    // Cancelling a new template takes its row away.
    w->FrameTimbMulEdit1_1->ButtonNuovo->click();
    const QString nuovo = w->FrameTimbMulEdit2_1->EditCodice->text();
    w->FrameTimbMulEdit2_1->ButtonAnnulla->click();
    EXPECT_EQ(valore(QStringLiteral("SELECT COUNT(*) FROM TIMBMUL WHERE CODICE=") + nuovo),
              QStringLiteral("0"));
}

} // namespace
} // namespace test
