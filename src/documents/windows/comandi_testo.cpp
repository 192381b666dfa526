/*
 * Works out net costs, discounted prices and percentage discounts for the body lines of a
 * document, and writes services, phrases, practitioner stamps and linked services into those
 * lines. The arithmetic sits in free functions that take plain numbers or maps; two small dialogs
 * wrap part of it for typed values, and the row editor's commands carry the results into the
 * table. Methods that write several rows in one go post pending edits where needed, switch
 * postaAttiva_ off while they move and write, then restore it and refresh the shown row. The
 * percentage discount works on the whole body: it saves pending changes, groups the amounts by VAT
 * rate, appends the discount lines and saves again.
 */
#include "documents/windows/comandi_testo.h"

#include "core/context/tabx_form.h"
#include "core/datamodules/data_module_kestrumf.h"
#include "core/lookup/ricerca_qor.h"
#include "core/lookup/richiesta_qor.h"
#include "core/print/campi_profess.h"
#include "core/text/importi.h"
#include "core/text/layout_testo.h"
#include "core/text/stringhe.h"
#include "core/ui/campo_testo.h"
#include "core/ui/icona_finestra.h"
#include "core/ui/tastiera.h"
#include "documents/engine/documenti.h"
#include "documents/engine/serie.h"
#include "documents/windows/dati_testo.h"
#include "documents/windows/frame_fatture_testo.h"
#include "platform/ui/prompts.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QLineEdit>
#include <QMap>
#include <QPushButton>

namespace documents {

using core::Collega;

namespace {

// Rounds to two decimals. The sums are done in long double and narrowed here, after rounding, so
// intermediate steps keep their extra digits.
double R(long double v)
{
    return static_cast<double>(core::ArrotondaValore(2, v));
}

// A number typed in a dialog ("12,5", or "12.5" typed with the point): false when none.
bool Leggi(const QString& testo, double& valore)
{
    // A point is read as a decimal comma, so "12.5" and "12,5" give the same value; a point
    // therefore cannot serve as a thousands separator.
    const core::TNumeroDigitato n = core::LeggiNumeroDigitato(
        QString(testo).replace(QLatin1Char('.'), QLatin1Char(',')).trimmed());
    // The output is set even on failure, to 0, so a caller that ignores the result does not go on
    // with an old value.
    valore = n.Valido ? n.Valore : 0.0;
    return n.Valido;
}

// Empty or unreadable text counts as 0 and cannot be told from a typed 0. Where the difference
// matters, call Leggi, as the Ok handlers of the dialogs do.
double LeggiOZero(const QString& testo)
{
    double v = 0;
    Leggi(testo, v);
    return v;
}

// A null or invalid field counts as 0, which lets purely descriptive rows take part in the sums
// without special handling.
double Numero(const QVariant& v)
{
    return v.isNull() || !v.isValid() ? 0.0 : v.toDouble();
}

} // namespace

// Takes the percentage off the base: 80 at 25 gives 80 - 20 = 60.
double CostoNetto(double base, double percentuale)
{
    return R(static_cast<long double>(base) - static_cast<long double>(base) / 100 * percentuale);
}

// The inverse of CostoNetto: base 80 and net 60 give 100 - 75 = 25. A net above the base gives a
// negative percentage (80 and 100 give -25). With a zero base there is nothing to divide by: the
// result is false and percentuale keeps the caller's value.
bool PercentualeDaCosto(double base, double netto, double& percentuale)
{
    if (core::ImportoNullo(base))
        return false;
    percentuale = R(100 - static_cast<long double>(netto) / base * 100);
    return true;
}

// A unit price of 50 with a 10 percent discount gives 50 - 5 = 45, rounded to cents.
double PrezzoScontato(double prezzo, double percentuale)
{
    return R(static_cast<long double>(prezzo) -
             static_cast<long double>(prezzo) * percentuale / 100);
}

// Returns one negative line for each VAT group whose total is not zero. With multiAliquota, a 10
// percent discount on 100 at VAT 22 and 50 at VAT 10 gives -5 at 10 and -10 at 22. The percentage
// of a line is the average of its rows weighted by amount: 100 at 20 and 300 at 40 give (20 + 120)
// * 100 / 400 = 35.
QList<TRigaSconto> CalcolaSconto(const QList<TRigaImporto>& righe, double valore,
                                 bool multiAliquota)
{
    // The amounts (and the percentages weighted by them) by VAT rate in cents: a single-rate
    // document is one group.
    struct Gruppo
    {
        long double totale = 0, pesato = 0;
    };
    QMap<qint64, Gruppo> gruppi;
    long double totale = 0;
    for (const TRigaImporto& r : righe) {
        // The whole-number key keeps equal rates in one group without comparing doubles, and the
        // sorted map puts the lines out by rising rate. Without multiAliquota the key is 0, so the
        // rate returned is 0 too and means nothing to the caller.
        const qint64 chiave = multiAliquota ? core::Centesimi(r.aliquota) : 0;
        gruppi[chiave].totale += r.importo;
        gruppi[chiave].pesato += static_cast<long double>(r.percentuale) * r.importo / 100;
        totale += r.importo;
    }
    QList<TRigaSconto> sconti;
    // The test is on the grand total, so groups that cancel out (100 at one rate, -100 at another)
    // give no lines either. The caller reads the empty list as "nothing to discount".
    if (core::ImportoNullo(totale))
        return sconti;
    for (auto it = gruppi.cbegin(); it != gruppi.cend(); ++it) {
        const Gruppo& g = it.value();
        // Skipping an empty group also keeps the weighted average below from dividing by zero.
        if (core::ImportoNullo(g.totale))
            continue;
        TRigaSconto s;
        s.percentuale = R(g.pesato * 100 / g.totale);
        // Rounding is per group, so the lines may differ by a cent from a discount on the grand
        // total: 10 percent of two groups of 10.04 gives 1.00 + 1.00, while 10 percent of 20.08
        // rounds to 2.01.
        s.importo = -R(static_cast<long double>(valore) * (g.totale / 100));
        s.aliquota = static_cast<double>(it.key()) / 100.0;
        sconti << s;
    }
    return sconti;
}

// Builds the stamp of a practitioner as text lines of at most 50 characters, in a fixed order:
// name, speciality, registrations, a blank line, address, further contacts. The fields starting
// with T are the switches that decide whether the matching datum is printed.
QStringList RigheTimbroProfess(const QVariantMap& p)
{
    // A missing or null switch converts to 0 and so counts as off.
    const auto flag = [&](const char* nome) {
        return p.value(QLatin1String(nome)).toDouble() > 0;
    };
    const auto dato = [&](const char* nome) {
        return p.value(QLatin1String(nome)).toString().trimmed();
    };
    QStringList righe;
    // The name in two parts of at most 32 characters, wrapped at blanks.
    QString prima, seconda;
    const QString nome = dato("RAGSOC");
    // The first call returns how far it got in the name, and the second goes on from there.
    // Whatever is left after two parts is not printed.
    const int usati = core::SpezzaRigaTesto(nome, prima, 0, 32);
    core::SpezzaRigaTesto(nome, seconda, usati, 32);
    // The title keeps its trailing blank because its length also indents the second part of the
    // name: after "Dott. " that part starts six columns in, under the first.
    const QString titolo = flag("TTITOLO") ? dato("TITOLO") + QLatin1Char(' ') : QString();
    QString riga = titolo;
    // With the name switched on but empty, the title is dropped as well; with the name switched
    // off, the title stands on its own line.
    if (flag("TRAGSOC"))
        riga = prima.isEmpty() ? QString() : riga + prima;
    if (!riga.isEmpty())
        righe << riga;
    if (flag("TRAGSOC") && !seconda.isEmpty())
        righe << QString(titolo.size(), QLatin1Char(' ')) + seconda;
    if (flag("TSPECIALITA"))
        righe << dato("SPECIALITA").left(50);
    if (flag("TISCROM"))
        righe << QStringLiteral("Iscrizione all´Ordine dei Medici N°: ") + dato("ISCROM");
    // The codes are written as stored: a shorter one is never read past its end.
    const QString pi = dato("PI");
    // Up to 11 characters, each followed by a blank: 12 for the label plus 22 stay well within the
    // 50 of a line.
    if (flag("TPI") && !pi.isEmpty()) {
        QString t = QStringLiteral("Partita IVA ");
        for (const QChar c : pi.left(11))
            t += c + QLatin1Char(' ');
        righe << t;
    }
    const QString cf = dato("CF");
    if (flag("TCF") && !cf.isEmpty()) {
        QString t = QStringLiteral("Cod. Fisc. ");
        // Blanks after positions 2, 5 and 10 split a full code into groups of 3, 3, 5 and 5. The
        // check on the next position keeps a short code from ending in a blank.
        for (int i = 0; i < cf.size() && i < 16; ++i) {
            t += cf.at(i);
            if ((i == 2 || i == 5 || i == 10) && i + 1 < cf.size())
                t += QLatin1Char(' ');
        }
        righe << t;
    }
    // Added whatever the switches say, so the returned list is not empty even for a practitioner
    // with everything switched off.
    righe << QString();
    if (flag("TINDIRIZZO"))
        righe << dato("INDIRIZZO");
    QString localita;
    if (flag("TCAP"))
        localita = dato("CAP") + QLatin1Char(' ');
    if (flag("TCITTA"))
        localita += dato("CITTA");
    if (flag("TPROVINCIA"))
        localita += QStringLiteral(" (") + dato("PROVINCIA") + QLatin1Char(')');
    if (!localita.isEmpty())
        righe << localita;
    // Table entries without a label are skipped here; the others print label and value when their
    // switch is on.
    for (const core::TCampoProfess& t : core::kCampiProfess)
        if (t.etichetta && flag(t.spunta))
            righe << QString::fromUtf8(t.etichetta) + dato(t.nome);
    // The last cut covers the lines not limited above, such as the address; 50 is also the length
    // to which descriptions are cut when written to a row.
    for (QString& r : righe)
        r = r.left(50);
    return righe;
}

// ---------------------------------------------------------------------------------------------
// Net-cost dialog

TCostiNetForm* TCostiNetForm::CreaConPrezzo(QWidget* owner, double percentuale, double prezzo)
{
    return new TCostiNetForm(owner, percentuale, prezzo);
}

// The net cost is not passed in but derived from price and percentage, so the two fields agree
// when the dialog opens. The price stays fixed in prezzo_ for the life of the dialog.
TCostiNetForm::TCostiNetForm(QWidget* owner, double percentuale, double prezzo)
    : TConGuardia<QDialog>(owner), prezzo_(prezzo)
{
    setObjectName(QStringLiteral("CostiNetForm"));
    setWindowTitle(QStringLiteral("Costi netti"));
    // Customised hints with the title alone leave out the close button, so the dialog is meant to
    // be left through its own buttons.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    core::ImpostaIconaKestrum(this);
    auto* g = new QGridLayout(this);
    ButtonPercentuale = new QPushButton(QStringLiteral("Percentuale"), this);
    ButtonPercentuale->setObjectName(QStringLiteral("ButtonPercentuale"));
    ButtonCostoNetto = new QPushButton(QStringLiteral("Costo netto"), this);
    ButtonCostoNetto->setObjectName(QStringLiteral("ButtonCostoNetto"));
    EditPercentuale = new core::TCampoTesto(this);
    EditPercentuale->setObjectName(QStringLiteral("EditPercentuale"));
    EditCostoNetto = new core::TCampoTesto(this);
    EditCostoNetto->setObjectName(QStringLiteral("EditCostoNetto"));
    g->addWidget(ButtonPercentuale, 0, 0);
    g->addWidget(EditPercentuale, 0, 1);
    g->addWidget(ButtonCostoNetto, 1, 0);
    g->addWidget(EditCostoNetto, 1, 1);
    ButtonOk = new QPushButton(QStringLiteral("Ok"), this);
    ButtonOk->setObjectName(QStringLiteral("ButtonOk"));
    ButtonCancel = new QPushButton(QStringLiteral("Cancel"), this);
    ButtonCancel->setObjectName(QStringLiteral("ButtonCancel"));
    g->addWidget(ButtonOk, 2, 0);
    g->addWidget(ButtonCancel, 2, 1);
    ButtonOk->setDefault(true);
    core::VirgolaDecimale(EditPercentuale);
    core::VirgolaDecimale(EditCostoNetto);
    EditPercentuale->setText(TestoNumeroRiga(percentuale));
    EditCostoNetto->setText(TestoNumeroRiga(CostoNetto(prezzo, percentuale)));
    Collega(ButtonPercentuale, &QPushButton::clicked, this,
            [this] { EditPercentuale->setFocus(); });
    Collega(ButtonCostoNetto, &QPushButton::clicked, this, [this] { EditCostoNetto->setFocus(); });
    // textEdited is emitted for typing and not for setText, so filling one field from the other
    // does not start the opposite handler; aggiorna_ guards the same rule a second time.
    Collega(EditPercentuale, &QLineEdit::textEdited, this, &TCostiNetForm::EditPercentualeChange);
    Collega(EditCostoNetto, &QLineEdit::textEdited, this, &TCostiNetForm::EditCostoNettoChange);
    Collega(ButtonOk, &QPushButton::clicked, this, &TCostiNetForm::ButtonOkClick);
    Collega(ButtonCancel, &QPushButton::clicked, this, [this] { reject(); });
    adjustSize();
    setFixedSize(sizeHint());
}

// With a price of 80, typing 25 shows 60. Text that is empty or not yet a number counts as 0 while
// typing, so the net shows the full price; the complaint about bad text waits for Ok.
void TCostiNetForm::EditPercentualeChange()
{
    // Only the field the user types in drives the other.
    if (aggiorna_)
        return;
    aggiorna_ = true;
    EditCostoNetto->setText(
        TestoNumeroRiga(CostoNetto(prezzo_, LeggiOZero(EditPercentuale->text()))));
    aggiorna_ = false;
}

// With a price of 80, typing 60 shows 25, and an emptied net counts as 0 and shows 100. When the
// price is zero no percentage can be derived, so the field is cleared rather than left with an old
// figure.
void TCostiNetForm::EditCostoNettoChange()
{
    if (aggiorna_)
        return;
    aggiorna_ = true;
    double perc = 0;
    if (PercentualeDaCosto(prezzo_, LeggiOZero(EditCostoNetto->text()), perc))
        EditPercentuale->setText(TestoNumeroRiga(perc));
    else
        EditPercentuale->clear();
    aggiorna_ = false;
}

// Empty fields pass; text that is not a number is refused with a message and the dialog stays
// open, since accept() is not reached. This check is what lets Percentuale() read the field
// without an error result.
void TCostiNetForm::ButtonOkClick()
{
    double v = 0;
    if (!EditPercentuale->text().trimmed().isEmpty() && !Leggi(EditPercentuale->text(), v)) {
        ui::prompts().warning(
            QStringLiteral("Attenzione: impostare un valore numerico valido per la percentuale"));
        return;
    }
    if (!EditCostoNetto->text().trimmed().isEmpty() && !Leggi(EditCostoNetto->text(), v)) {
        ui::prompts().warning(
            QStringLiteral("Attenzione: impostare un valore numerico valido per il costo netto"));
        return;
    }
    accept();
}

// Read it after the dialog has been accepted. An empty field gives 0 and the value is as typed,
// not rounded; the caller rounds it.
double TCostiNetForm::Percentuale() const
{
    return LeggiOZero(EditPercentuale->text());
}

// ---------------------------------------------------------------------------------------------
// Discounted-price dialog

TInsSconForm* TInsSconForm::CreaConPrezzo(QWidget* owner, double prezzo)
{
    return new TInsSconForm(owner, prezzo);
}

// Unlike the net-cost dialog, the calculation goes one way, from price and percentage to the
// discounted price, which may also be typed directly.
TInsSconForm::TInsSconForm(QWidget* owner, double prezzo) : TConGuardia<QDialog>(owner)
{
    setObjectName(QStringLiteral("InsSconForm"));
    setWindowTitle(QStringLiteral("Prezzo unitario scontato"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    core::ImpostaIconaKestrum(this);
    auto* g = new QGridLayout(this);
    // Builds one row of the grid, a button that moves the focus to its field. The click handler
    // captures the field pointer by value because it outlives this lambda and its local variables.
    const auto riga = [&](const char* nomeB, const QString& testo, const char* nomeE, int r) {
        auto* b = new QPushButton(testo, this);
        b->setObjectName(QLatin1String(nomeB));
        auto* e = new core::TCampoTesto(this);
        e->setObjectName(QLatin1String(nomeE));
        core::VirgolaDecimale(e);
        g->addWidget(b, r, 0);
        g->addWidget(e, r, 1);
        Collega(b, &QPushButton::clicked, this, [e] { e->setFocus(); });
        return e;
    };
    EditPrezzoCorrente =
        riga("ButtonPrezzoCorrente", QStringLiteral("Prezzo corrente"), "EditPrezzoCorrente", 0);
    EditPercSconto = riga("ButtonPercSconto", QStringLiteral("% Sconto"), "EditPercSconto", 1);
    EditImportoScontato = riga("ButtonImportoScontato", QStringLiteral("Importo scontato"),
                               "EditImportoScontato", 2);
    ButtonOk = new QPushButton(QStringLiteral("Ok"), this);
    ButtonOk->setObjectName(QStringLiteral("ButtonOk"));
    ButtonCancel = new QPushButton(QStringLiteral("Cancel"), this);
    ButtonCancel->setObjectName(QStringLiteral("ButtonCancel"));
    g->addWidget(ButtonOk, 3, 0);
    g->addWidget(ButtonCancel, 3, 1);
    ButtonOk->setDefault(true);
    EditPrezzoCorrente->setText(TestoNumeroRiga(prezzo));
    // editingFinished comes on Return or when the focus leaves, so the price is worked out from a
    // finished percentage and not at each key. No signal of EditPrezzoCorrente is wired: a changed
    // current price takes effect when the percentage is next finished.
    Collega(EditPercSconto, &QLineEdit::editingFinished, this, &TInsSconForm::EditPercScontoExit);
    Collega(ButtonOk, &QPushButton::clicked, this, &TInsSconForm::ButtonOkClick);
    Collega(ButtonCancel, &QPushButton::clicked, this, [this] { reject(); });
    adjustSize();
}

// With 50 and 10 it writes 45. If either source is empty the discounted price is left alone, which
// preserves an amount typed by hand.
void TInsSconForm::EditPercScontoExit()
{
    if (EditPrezzoCorrente->text().trimmed().isEmpty() ||
        EditPercSconto->text().trimmed().isEmpty())
        return;
    EditImportoScontato->setText(TestoNumeroRiga(PrezzoScontato(
        LeggiOZero(EditPrezzoCorrente->text()), LeggiOZero(EditPercSconto->text()))));
}

// Stops at the first field with unreadable text and names it in the message. Empty fields are
// accepted; the caller takes an empty discounted price as "change nothing".
void TInsSconForm::ButtonOkClick()
{
    const std::pair<QLineEdit*, const char*> campi[] = {
        {EditPrezzoCorrente, "il prezzo corrente"},
        {EditPercSconto, "la percentuale sconto"},
        {EditImportoScontato, "l'importo scontato"}};
    for (const auto& [e, nome] : campi) {
        double v = 0;
        if (!e->text().trimmed().isEmpty() && !Leggi(e->text(), v)) {
            ui::prompts().warning(
                QStringLiteral("Attenzione: impostare un valore numerico valido per ") +
                QString::fromUtf8(nome));
            return;
        }
    }
    accept();
}

// ---------------------------------------------------------------------------------------------
// The line commands of the body page's row editor

bool TFrameFattureTestoEdit::RigaDaModificare()
{
    // The common gate of the row commands. A missing table or a read-only body ends the command
    // silently; an empty body gets a message. Pending edits are posted before the rows are
    // counted.
    if (!tab_ || solaLettura_)
        return false;
    tab_->PostaModifiche();
    if (tab_->NumeroRighe() == 0) {
        ui::prompts().warning(QStringLiteral("Inserire prima una riga"));
        return false;
    }
    return true;
}

void TFrameFattureTestoEdit::ButtonCodicePrestazioneClick()
{
    if (!RigaDaModificare())
        return;
    // The practitioner is needed both by the search and by the price-list reading that follows, so
    // the command stops here without one.
    if (professionista_.isEmpty()) {
        ui::prompts().warning(
            QStringLiteral("E' necessario specificare prima il professionista nella testata"));
        return;
    }
    core::TRichiestaQor r = core::RichiestaPrestazioni(
        {511, 33, 34}, professionista_,
        tab_->Valore(QStringLiteral("CodicePrestazione")).toString(), true, true);
    // The label is changed by position, so the size is checked first in case the request has fewer
    // fields.
    if (r.CampiRic.size() > 3)
        r.CampiRic[3].Etichetta = QStringLiteral("Gruppo Prestazione");
    const QString codice =
        core::ChiamaRicercaQor(ctx_->GetNumUser(), static_cast<quintptr>(window()->winId()),
                               r.Testo(), core::TAvvisiKolfen::DataModule);
    if (codice.isEmpty())
        return;
    RiportaPrestazione(codice);
    EditQuantita->setFocus();
}

// Fills the current row from the practitioner's price list with quantity 1 and computes its
// amount. It repeats the checks on table, rows and read-only state because it can be called
// without passing through the button.
void TFrameFattureTestoEdit::RiportaPrestazione(const QString& codice)
{
    if (!tab_ || tab_->NumeroRighe() == 0 || solaLettura_)
        return;
    const QVariantMap p = LeggiPrestazioneListino(*ctx_, professionista_, codice);
    // The former state is saved and put back instead of being set to true, so a caller that has
    // already suspended posting keeps it suspended. Between the two there must be no early return.
    const bool era = postaAttiva_;
    postaAttiva_ = false;
    Scrivi(QStringLiteral("CodicePrestazione"), codice);
    Scrivi(QStringLiteral("Quantita"), 1.0);
    Scrivi(QStringLiteral("Descrizione"),
           p.value(QStringLiteral("DESCRIZIONE1")).toString().left(50));
    Scrivi(QStringLiteral("PrezzoUnitario"), p.value(QStringLiteral("PREZZOUNITARIO")));
    Scrivi(QStringLiteral("Percentuale"), p.value(QStringLiteral("PERCENTUALE")));
    if (basic_)
        Scrivi(QStringLiteral("CodiceGruppo"), p.value(QStringLiteral("GRUPPOPRESTAZIONE")));
    postaAttiva_ = era;
    CalcolaImportoRiga();
    const QString seconda = p.value(QStringLiteral("DESCRIZIONE2")).toString();
    if (!seconda.isEmpty()) {
        // The second description goes on a row of its own right below the service. On the last row
        // it is appended; otherwise the editor steps forward and inserts before that row: from row
        // 2 of 5 it moves to 3 and the new row becomes 3.
        const bool ultima = tab_->RigaCorrente() >= tab_->NumeroRighe() - 1;
        if (!ultima)
            Avanti();
        RigaDescrittiva(seconda.left(50), ultima);
    }
    MostraRiga();
}

void TFrameFattureTestoEdit::ButtonPercentualeClick()
{
    if (!RigaDaModificare())
        return;
    const QString codice = tab_->Valore(QStringLiteral("CodicePrestazione")).toString().trimmed();
    if (codice.isEmpty()) {
        ui::prompts().information(QStringLiteral("Impostare la prestazione"));
        return;
    }
    const double attuale = Numero(tab_->Valore(QStringLiteral("Percentuale")));
    // Decides how the percentage is asked. A service found among the standard ones, when
    // PrezziFissi is not "1", gets a plain prompt; the others get the dialog that ties the
    // percentage to a net cost on the row's unit price.
    const bool standard = ctx_->ValoreTabX(QStringLiteral("PrezziFissi")) != QLatin1String("1") &&
                          !LeggiPrestazioneStandard(*ctx_, codice).isEmpty();
    double percentuale = 0;
    if (standard) {
        QString testo = TestoNumeroRiga(attuale);
        if (!ui::prompts().input(QStringLiteral("Impostazione percentuale"),
                                 QStringLiteral("Inserire la percentuale"), testo))
            return;
        if (!Leggi(testo, percentuale)) {
            ui::prompts().warning(QStringLiteral(
                "Attenzione: impostare un valore numerico valido per la percentuale"));
            return;
        }
    } else {
        // The dialog has this frame as parent, but the unique_ptr deletes it on return, so closed
        // dialogs do not pile up until the frame goes.
        std::unique_ptr<TCostiNetForm> f(TCostiNetForm::CreaConPrezzo(
            this, attuale, Numero(tab_->Valore(QStringLiteral("PrezzoUnitario")))));
        if (f->exec() != QDialog::Accepted)
            return;
        // An emptied percentage (a price of 0 leaves none) is no percentage: 0.
        percentuale = f->Percentuale();
    }
    // Both ways of asking meet here, so the percentage is rounded to two decimals whichever was
    // used.
    Scrivi(QStringLiteral("Percentuale"), R(percentuale));
    MostraRiga();
}

// Takes just the discounted price from the dialog: the current price and percentage typed there
// are not stored in the row.
void TFrameFattureTestoEdit::ButtonPrezzoUnitarioClick()
{
    if (!RigaDaModificare())
        return;
    std::unique_ptr<TInsSconForm> f(
        TInsSconForm::CreaConPrezzo(this, Numero(tab_->Valore(QStringLiteral("PrezzoUnitario")))));
    if (f->exec() != QDialog::Accepted || f->EditImportoScontato->text().trimmed().isEmpty())
        return;
    Scrivi(QStringLiteral("PrezzoUnitario"), R(LeggiOZero(f->EditImportoScontato->text())));
    // The old amount is cleared after the new price is written and before the recalculation, so
    // the amount belonging to the former price does not linger.
    Scrivi(QStringLiteral("Importo"), 0.0);
    CalcolaImportoRiga(true);
    MostraRiga();
}

// On the last row this does nothing; callers that need a row after it must append one.
void TFrameFattureTestoEdit::Avanti()
{
    if (tab_->RigaCorrente() < tab_->NumeroRighe() - 1)
        tab_->VaiARiga(tab_->RigaCorrente() + 1);
}

// Appends a row or inserts one before the current row, then writes the description alone. The
// write relies on the new row being the current one.
void TFrameFattureTestoEdit::RigaDescrittiva(const QString& descrizione, bool aggiungi)
{
    if (aggiungi)
        NuovaRiga();
    else
        InserimentoRiga();
    Scrivi(QStringLiteral("Descrizione"), descrizione.left(50));
}

// Splits a stored phrase into rows, either appended or inserted from the current row on. When
// inserting, the step forward before each piece keeps them in order: from row 1 of 4, the first
// piece becomes row 2 and the second row 3.
void TFrameFattureTestoEdit::RiportaFrase(const QString& codice, bool aggiungi)
{
    if (!tab_ || solaLettura_)
        return;
    QStringList pezzi;
    core::TDataModuleKestrumF::SuddividiInRigheTesto(LeggiTestoFrase(*ctx_, codice), pezzi);
    tab_->PostaModifiche();
    const bool era = postaAttiva_;
    postaAttiva_ = false;
    for (const QString& p : pezzi) {
        if (!aggiungi)
            Avanti();
        RigaDescrittiva(p, aggiungi);
    }
    postaAttiva_ = era;
    MostraRiga();
}

// Appends the stamp lines at the end of the body, including the blank one that separates name and
// address. A practitioner who is not found leaves the body untouched.
void TFrameFattureTestoEdit::AggiungiTimbroProfess(const QString& codice)
{
    if (!tab_ || solaLettura_)
        return;
    const QVariantMap p = LeggiProfessionistaTimbro(*ctx_, codice);
    if (p.isEmpty())
        return;
    tab_->PostaModifiche();
    const bool era = postaAttiva_;
    postaAttiva_ = false;
    for (const QString& r : RigheTimbroProfess(p))
        RigaDescrittiva(r, true);
    postaAttiva_ = era;
    MostraRiga();
}

// Adds, for services that have a linked one, the row of that linked service with its price. False
// means the check did not run: no table, read-only body, option off, document not found or a
// number containing "INT". True means the scan was made, even if it added nothing.
bool TFrameFattureTestoEdit::CheckPrestazioniCollegate(const QString& id)
{
    if (!tab_ || solaLettura_ ||
        ctx_->ValoreTabX(QStringLiteral("AbGestPrestColl")) != QLatin1String("1"))
        return false;
    const TTestataTesto t = LeggiTestataTesto(*ctx_, *serie_, id);
    if (!t.trovata || t.numero.contains(QStringLiteral("INT")))
        return false;
    const QString p = t.professionista;
    tab_->PostaModifiche();
    // Reads a row by index without moving the current row, so looking ahead does not disturb the
    // editor.
    const auto testo = [this](int r, const char* campo) {
        return tab_->ValoreIn(r, tab_->IndiceCampo(QLatin1String(campo))).toString().trimmed();
    };
    // A quantity of 0 still reads as "0", so such a row is not blank; the field has to be null or
    // empty.
    const auto vuota = [&](int r) {
        return testo(r, "CodicePrestazione").isEmpty() && testo(r, "Descrizione").isEmpty() &&
               testo(r, "Quantita").isEmpty();
    };
    // The whole body is scanned, whichever line is current; the row editor is not posted
    // while the scan moves.
    const bool era = postaAttiva_;
    postaAttiva_ = false;
    // The row count is read again on each pass because the body grows during the scan.
    for (int r = 0; r < tab_->NumeroRighe(); ++r) {
        const QString s = testo(r, "CodicePrestazione");
        if (s.isEmpty())
            continue;
        const QVariantMap c = LeggiPrestazioneCollegata(*ctx_, p, s);
        if (c.isEmpty())
            continue;
        const QString l = c.value(QStringLiteral("CODICEPRESTCOLLEGATA")).toString().trimmed();
        QString x = c.value(QStringLiteral("TESTOALTERNATIVO")).toString();
        const double perc = Numero(c.value(QStringLiteral("PERCENTUALE")));
        const double u =
            Numero(tab_->ValoreIn(r, tab_->IndiceCampo(QStringLiteral("PrezzoUnitario"))));
        const double q = Numero(tab_->ValoreIn(r, tab_->IndiceCampo(QStringLiteral("Quantita"))));
        // Already there: a blank line, then the linked service.
        if (r + 2 < tab_->NumeroRighe() && vuota(r + 1) &&
            testo(r + 2, "CodicePrestazione") == l) {
            // Together with the loop's own step this resumes after the linked row: service at 4,
            // linked at 6, next row 7. The linked service is therefore not searched for links of
            // its own.
            r += 2;
            continue;
        }
        int dove; // the row of the linked line
        tab_->VaiARiga(r);
        if (r + 1 >= tab_->NumeroRighe()) {
            // Blank, linked, blank at the end.
            NuovaRiga();
            // With the service on row 4, the last, the new rows are 5, 6 and 7 and the linked
            // service takes the middle one.
            NuovaRiga();
            NuovaRiga();
            dove = r + 2;
        } else if (vuota(r + 1)) {
            // Two lines before the one after the blank: the existing blank stays above the
            // linked line, a new blank below it. A blank that ends the body has the two lines
            // inserted before it: the linked line right below the service, two blanks after.
            const bool finale = r + 2 >= tab_->NumeroRighe();
            // With the service on row 4, a blank on 5 and more rows after it, the two insertions
            // become 6 and 7: 6 takes the linked service, 7 stays blank and the old row 6 moves to
            // 8.
            tab_->VaiARiga(finale ? r + 1 : r + 2);
            InserimentoRiga();
            InserimentoRiga();
            dove = finale ? r + 1 : r + 2;
        } else {
            // No blank follows, so three rows go in: for a service on row 4 they are 5, 6 and 7,
            // with the linked service on 6 between two blanks.
            tab_->VaiARiga(r + 1);
            InserimentoRiga();
            InserimentoRiga();
            InserimentoRiga();
            dove = r + 2;
        }
        const QVariantMap std = LeggiPrestazioneStandard(*ctx_, l);
        // The text stored with the link comes first; the standard description is the fallback.
        if (x.isEmpty())
            x = std.value(QStringLiteral("DESCRIZIONEPRESTAZIONE")).toString();
        // The pair "\r\n" is replaced before the single characters, otherwise it would leave two
        // blanks instead of one.
        x.replace(QStringLiteral("\r\n"), QStringLiteral(" "))
            .replace(QLatin1Char('\r'), QLatin1Char(' '))
            .replace(QLatin1Char('\n'), QLatin1Char(' '));
        QStringList pezzi;
        core::TDataModuleKestrumF::SuddividiInRigheTesto(x, pezzi);
        // Guarantees at least one piece, because first() below needs a non-empty list.
        if (pezzi.isEmpty())
            pezzi << QString();
        // A percentage above 0.01 prices the linked service from the main one: 25 percent of 80
        // gives 20, and quantity 3 makes an amount of 60. Otherwise the base price of the standard
        // service applies.
        const double prezzo = perc > 0.01 ? R(static_cast<long double>(u) * perc / 100)
                                          : Numero(std.value(QStringLiteral("PREZZOBASE")));
        const double importo = R(static_cast<long double>(prezzo) * q);
        tab_->VaiARiga(dove);
        Scrivi(QStringLiteral("CodicePrestazione"), l);
        Scrivi(QStringLiteral("Quantita"), q);
        Scrivi(QStringLiteral("PrezzoUnitario"), prezzo);
        Scrivi(QStringLiteral("Importo"), importo);
        Scrivi(QStringLiteral("Descrizione"), pezzi.first().left(50));
        // Further pieces of the text go on rows of their own, inserted right under the linked
        // service so that the blank row is pushed down: with three pieces from row 6 they fill 6,
        // 7 and 8.
        for (int k = 1; k < pezzi.size(); ++k) {
            tab_->VaiARiga(dove + k);
            if (dove + k < tab_->NumeroRighe())
                InserimentoRiga();
            else
                NuovaRiga();
            Scrivi(QStringLiteral("Descrizione"), pezzi.at(k).left(50));
        }
        ui::prompts().warning(QStringLiteral("Attenzione: alla prestazione ") + s +
                              QStringLiteral(" risulta collegata la prestazione ") + l +
                              QStringLiteral(" che comporta un ulteriore adddebito di ") +
                              TestoNumeroRiga(importo) + QStringLiteral(" euro."));
        // Moves the scan to the last row just written, so the loop goes on with the row after the
        // inserted text.
        r = dove + static_cast<int>(pezzi.size()) - 1;
    }
    postaAttiva_ = era;
    MostraRiga();
    return true;
}

// Adds a discount on the whole body as new lines at its end. Earlier discount lines are part of
// the sum: after 10 percent off 100, a second 10 percent is taken on 90 and gives -9.
void TTestoFatture::InserisciScontoPercentuale()
{
    core::TTabellaLista& t = Pagina->TableLista;
    TFrameFattureTestoEdit* f = FrameFattureTestoEdit1;
    if (Pagina->SolaLettura()) {
        ui::prompts().warning(
            QStringLiteral("Testo in sola lettura: impossibile inserire lo sconto"));
        return;
    }
    t.PostaModifiche();
    const QString id = Id();
    if (Pagina->Flag.Modificata) {
        const bool salvato = f->SalvaTesto(id);
        // Riblocca stands first in the test so that it runs even when the save has failed; the
        // command goes on only if both succeeded.
        if (!Pagina->Riblocca() || !salvato)
            return;
    }
    if (t.NumeroRighe() == 0) {
        ui::prompts().warning(QStringLiteral("Nessuna riga presente"));
        return;
    }
    double valore = 0;
    QString testo;
    // Asks again, from an empty field, until the text is a number; cancelling leaves the command
    // with no line added.
    for (;;) {
        testo.clear();
        if (!ui::prompts().input(QStringLiteral("Inserisci sconto percentuale"),
                                 QStringLiteral("Impostare un valore:"), testo))
            return;
        const core::TNumeroDigitato n = core::LeggiNumeroDigitato(
            QString(testo).replace(QLatin1Char('.'), QLatin1Char(',')).trimmed());
        if (n.Valido) {
            valore = n.Valore;
            break;
        }
        ui::prompts().warning(QStringLiteral("Attenzione: inserire una percentuale valida"));
    }
    QList<TRigaImporto> righe;
    for (int r = 0; r < t.NumeroRighe(); ++r) {
        const auto v = [&](const char* c) {
            const QVariant x = t.ValoreIn(r, t.IndiceCampo(QLatin1String(c)));
            return x.isNull() || !x.isValid() ? 0.0 : x.toDouble();
        };
        // The values are read by index, so the current row stays where it is, and null fields
        // count as 0.
        righe << TRigaImporto{v("Importo"), v("Percentuale"), v("AliquotaIva")};
    }
    const QList<TRigaSconto> sconti = CalcolaSconto(righe, valore, f->MultiAliquota());
    if (sconti.isEmpty()) {
        ui::prompts().warning(QStringLiteral("Attenzione: il totale degli importi del documento è "
                                             "zero, non c'è nulla da scontare"));
        return;
    }
    // A blank row sets the discount apart from the services. It is added after the last check, so
    // a refused or cancelled command leaves no stray row.
    f->NuovaRiga();
    t.ProteggiSolaLettura(false);
    for (const TRigaSconto& s : sconti) {
        f->NuovaRiga();
        // The protection is lifted once the new row exists and put back when its fields are
        // filled, which confines the unprotected writes to the discount line.
        t.ProteggiSolaLettura(false);
        t.Imposta(QStringLiteral("Quantita"), 1.0);
        t.Imposta(QStringLiteral("CodicePrestazione"), QStringLiteral("Sconto"));
        // The description shows the percentage as typed: "12.5" gives "Sconto 12.5%", not a
        // reformatted number.
        t.Imposta(QStringLiteral("Descrizione"),
                  QStringLiteral("Sconto ") + testo.trimmed() + QStringLiteral("%"));
        t.Imposta(QStringLiteral("PrezzoUnitario"), s.importo);
        t.Imposta(QStringLiteral("Importo"), s.importo);
        t.Imposta(QStringLiteral("Percentuale"), s.percentuale);
        // In a single-rate document CalcolaSconto returns 0 as rate, so writing it would put a
        // false rate on the line.
        if (f->MultiAliquota())
            t.Imposta(QStringLiteral("AliquotaIva"), s.aliquota);
        t.ProteggiSolaLettura(true);
    }
    t.ProteggiSolaLettura(true);
    f->SalvaTesto(id);
    Pagina->Riblocca();
}

} // namespace documents
