/*
 * Lays out the boxes of a stamp template as one grid shared by a read-only view and an editor,
 * plus a separate frame for searching templates. A row reaches the boxes through Mostra and leaves
 * the editor through Valori, which stops at the first box it refuses. In between, entering or
 * picking a service runs a fixed chain of quantity, shares and price, because the price lookup
 * depends on the shares. The boxes hold the state themselves: codes and amounts are read back from
 * their text. The editor's lookups need the context given to Inizializza beforehand.
 */
#include "documents/windows/frame_timb_mul.h"

#include "core/context/tabx_form.h"
#include "core/datasets/data_set.h"
#include "core/lookup/ricerca_qor.h"
#include "core/lookup/richiesta_qor.h"
#include "core/text/importi.h"
#include "core/text/stringhe.h"
#include "core/ui/widget_nominati.h"
#include "core/windows/posto_tastiera.h"
#include "documents/engine/documenti.h"
#include "documents/windows/dati_testo.h"
#include "documents/windows/dati_timb_mul.h"
#include "platform/ui/prompts.h"

#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace documents {

using core::Collega;

namespace {

// Joins a base and a number, so Colonna("QTP", 7) gives "QTP7". The arrays count from 0 and the
// names from 1, hence the n + 1 and k + 1 in the callers. Widget names and column names follow the
// same scheme.
QString Colonna(const char* base, int n)
{
    return QLatin1String(base) + QString::number(n);
}

// Reads trimmed text as a number under a two-decimal rule. The result keeps validity apart from
// the value, which lets Valori refuse bad text while NumeroCasella turns it into 0.
core::TNumeroDigitato Leggi(const QString& testo)
{
    core::TRegoleNumero regole;
    regole.Decimali = 2;
    return core::LeggiNumeroDigitato(testo.trimmed(), regole);
}

} // namespace

// ---- The boxes -------------------------------------------------------------------------------

TCaselleTimbro::TCaselleTimbro(QWidget* parent, bool modifica) : TConGuardia<QWidget>(parent)
{
    // With modifica false the same boxes are built read-only and the search and split buttons
    // disabled, so one layout serves both frames.
    const bool ro = !modifica;
    // The grid has no parent until it joins the row layout at the end. Row 0 holds code and title,
    // rows 1 to 3 the professionals, row 4 the headings and rows 5 to 11 the services.
    auto* g = new QGridLayout;
    EditCodice =
        core::Campo(QStringLiteral("EditCodice"), this, {.solaLettura = true, .larghezza = 80});
    EditTitolo = core::Campo(QStringLiteral("EditTitolo"), this, {.solaLettura = ro});
    ButtonTitolo = core::Pulsante(QStringLiteral("Titolo"), QStringLiteral("ButtonTitolo"), this);
    ButtonTitolo->setFocusPolicy(Qt::NoFocus);
    Collega(ButtonTitolo, &QPushButton::clicked, this, [this] { EditTitolo->setFocus(); });
    g->addWidget(new QLabel(QStringLiteral("Codice"), this), 0, 0);
    g->addWidget(EditCodice, 0, 1);
    g->addWidget(ButtonTitolo, 0, 2);
    g->addWidget(EditTitolo, 0, 3, 1, 6);
    for (int k = 0; k < 3; ++k) {
        CheckMedico[k] = new QCheckBox(this);
        CheckMedico[k]->setObjectName(Colonna("CheckMedico", k + 1));
        // The ticks start on, so a service search covers the professionals entered until the user
        // unticks one. They are a filter of the window and not a column: neither Mostra nor Valori
        // touches them.
        CheckMedico[k]->setChecked(true);
        CheckMedico[k]->setVisible(modifica);
        // Adding k to 'A' gives the captions Medico 1 (A), Medico 2 (B) and Medico 3 (C), with the
        // letter as the keyboard shortcut.
        ButtonMedico[k] = core::Pulsante(QStringLiteral("Medico %1 (&%2)")
                                             .arg(k + 1)
                                             .arg(QChar(QLatin1Char('A').unicode() + k)),
                                         Colonna("ButtonMedico", k + 1), this);
        ButtonMedico[k]->setEnabled(modifica);
        EditMedico[k] =
            core::Campo(Colonna("EditMedico", k + 1), this, {.solaLettura = ro, .larghezza = 100});
        StaticMedico[k] = core::Campo(Colonna("StaticMedico", k + 1), this, {.solaLettura = true});
        StaticMedico[k]->setFocusPolicy(Qt::NoFocus);
        CheckTimbro[k] = new QCheckBox(QStringLiteral("T%1").arg(k + 1), this);
        CheckTimbro[k]->setObjectName(Colonna("CheckTimbro", k + 1));
        CheckTimbro[k]->setEnabled(modifica);
        g->addWidget(CheckMedico[k], 1 + k, 0);
        g->addWidget(ButtonMedico[k], 1 + k, 1);
        g->addWidget(EditMedico[k], 1 + k, 2);
        g->addWidget(StaticMedico[k], 1 + k, 3, 1, 5);
        g->addWidget(CheckTimbro[k], 1 + k, 8);
        timer_[k] = new QTimer(this);
        timer_[k]->setSingleShot(true);
        timer_[k]->setInterval(400);
        // The code is read when the timer fires, so the name belongs to the text as it is then.
        // With an empty code or no Nome function the name stays blank, since the change handler
        // has already cleared it.
        Collega(timer_[k], &QTimer::timeout, this, [this, k] {
            const QString codice = EditMedico[k]->text().trimmed();
            if (!codice.isEmpty() && Nome)
                StaticMedico[k]->setText(Nome(codice));
        });
        // textChanged also fires for setText, so loading a row or picking a code refreshes the
        // name too. Clearing at once keeps an old name from standing beside a new code. Calling
        // start() on a running timer begins the wait again, so quick typing costs one lookup.
        Collega(EditMedico[k], &QLineEdit::textChanged, this, [this, k] {
            StaticMedico[k]->clear();
            timer_[k]->start();
        });
    }
    const QStringList titoli{QStringLiteral("Prestazioni"), QStringLiteral("Quantità"),
                             QStringLiteral("% M1"),        QStringLiteral("% M2"),
                             QStringLiteral("% M3"),        QStringLiteral("Prezzo"),
                             QStringLiteral("Iva")};
    // The headings take columns 2 to 8, matching the service rows below: 2 + 0 stands over the
    // service code, 2 + 5 = 7 over the price and 2 + 6 = 8 over the VAT rate. Moving a column
    // means changing both places.
    for (int c = 0; c < titoli.size(); ++c) {
        auto* t = new QLabel(titoli[c], this);
        t->setAlignment(Qt::AlignCenter);
        g->addWidget(t, 4, 2 + c);
    }
    ButtonRipartisci =
        core::Pulsante(QStringLiteral("&/"), QStringLiteral("ButtonRipartisci"), this);
    // This button must not take the focus: ButtonRipartisciClick finds the row from the widget
    // that has the focus when the click arrives. If the click moved the focus here, no row would
    // match.
    ButtonRipartisci->setFocusPolicy(Qt::NoFocus);
    ButtonRipartisci->setEnabled(modifica);
    g->addWidget(ButtonRipartisci, 4, 1);
    for (int n = 0; n < 7; ++n) {
        ButtonPrestazione[n] = core::Pulsante(QStringLiteral("&%1").arg(n + 1),
                                              Colonna("ButtonPrestazione", n + 1), this);
        ButtonPrestazione[n]->setEnabled(modifica);
        EditPrestazione[n] = core::Campo(Colonna("EditPrestazione", n + 1), this,
                                         {.solaLettura = ro, .larghezza = 110});
        EditQtP[n] =
            core::Campo(Colonna("EditQtP", n + 1), this, {.solaLettura = ro, .larghezza = 70});
        // The name gives the row first and the professional second: EditPercP[6][2] is
        // "EditPercP7M3", in line with the column PERCP7M3.
        for (int k = 0; k < 3; ++k)
            EditPercP[n][k] = core::Campo(QStringLiteral("EditPercP%1M%2").arg(n + 1).arg(k + 1),
                                          this, {.solaLettura = ro, .larghezza = 70});
        EditPrezzoP[n] =
            core::Campo(Colonna("EditPrezzoP", n + 1), this, {.solaLettura = ro, .larghezza = 90});
        EditPercIvaP[n] = core::Campo(Colonna("EditPercIvaP", n + 1), this,
                                      {.solaLettura = ro, .larghezza = 60});
        g->addWidget(ButtonPrestazione[n], 5 + n, 1);
        g->addWidget(EditPrestazione[n], 5 + n, 2);
        g->addWidget(EditQtP[n], 5 + n, 3);
        for (int k = 0; k < 3; ++k)
            g->addWidget(EditPercP[n][k], 5 + n, 4 + k);
        g->addWidget(EditPrezzoP[n], 5 + n, 7);
        g->addWidget(EditPercIvaP[n], 5 + n, 8);
        for (QLineEdit* e : {EditQtP[n], EditPercP[n][0], EditPercP[n][1], EditPercP[n][2],
                             EditPrezzoP[n], EditPercIvaP[n]})
            e->setAlignment(Qt::AlignRight);
    }
    // The title, each professional's selection, code and stamp, then the services row by row.
    QWidget* prima = EditTitolo;
    // prima is captured by reference and moves on at each call, so the order of the calls below is
    // the Tab order. A new box has to be added to this chain at its own place.
    const auto segue = [&prima](QWidget* w) {
        QWidget::setTabOrder(prima, w);
        prima = w;
    };
    for (int k = 0; k < 3; ++k) {
        segue(CheckMedico[k]);
        segue(EditMedico[k]);
        segue(CheckTimbro[k]);
    }
    for (int n = 0; n < 7; ++n) {
        segue(EditPrestazione[n]);
        segue(EditQtP[n]);
        for (int k = 0; k < 3; ++k)
            segue(EditPercP[n][k]);
        segue(EditPrezzoP[n]);
        segue(EditPercIvaP[n]);
    }
    // The boxes at their own width, on the left; the frame's buttons at the right edge.
    auto* l = new QHBoxLayout(this);
    // Both derived constructors cast layout() to QHBoxLayout and append their button column after
    // the stretch, so the type of this layout and its order must be kept.
    l->addLayout(g);
    l->addStretch(1);
}

// Boxes are filled by column name, and a key that is absent counts as NULL. An empty map therefore
// blanks the whole template.
void TCaselleTimbro::Mostra(const QVariantMap& riga)
{
    const auto testo = [&](const QString& c) {
        const QVariant v = riga.value(c);
        if (v.isNull() || !v.isValid())
            return QString();
        if (v.typeId() == QMetaType::QString)
            return v.toString().trimmed();
        return TFrameTimbMulEdit2::TestoNumero(v.toDouble());
    };
    EditCodice->setText(testo(QStringLiteral("CODICE")));
    EditTitolo->setText(riga.value(QStringLiteral("TITOLO")).toString());
    for (int k = 0; k < 3; ++k) {
        EditMedico[k]->setText(testo(Colonna("MEDICO", k + 1)));
        // Comparing text accepts the flag both as the number 1 and as the string "1". Other
        // values, NULL included, leave the box unticked.
        CheckTimbro[k]->setChecked(testo(Colonna("TIMBRO", k + 1)) == QLatin1String("1"));
    }
    for (int n = 0; n < 7; ++n) {
        EditPrestazione[n]->setText(testo(Colonna("PRESTAZIONE", n + 1)));
        EditQtP[n]->setText(testo(Colonna("QTP", n + 1)));
        for (int k = 0; k < 3; ++k)
            EditPercP[n][k]->setText(testo(QStringLiteral("PERCP%1M%2").arg(n + 1).arg(k + 1)));
        EditPrezzoP[n]->setText(testo(Colonna("PREZZOP", n + 1)));
        EditPercIvaP[n]->setText(testo(Colonna("PERCIVAP", n + 1)));
    }
}

// ---- The view frame --------------------------------------------------------------------------

TFrameTimbMulEdit1::TFrameTimbMulEdit1(QWidget* parent) : TCaselleTimbro(parent, false)
{
    setObjectName(QStringLiteral("FrameTimbMulEdit1_1"));
    auto* b = new QVBoxLayout;
    ButtonNuovo = core::Pulsante(QStringLiteral("&Nuovo"), QStringLiteral("ButtonNuovo"), this);
    ButtonEdit = core::Pulsante(QStringLiteral("Edit &X"), QStringLiteral("ButtonEdit"), this);
    ButtonElimina =
        core::Pulsante(QStringLiteral("&Elimina"), QStringLiteral("ButtonElimina"), this);
    ButtonRicerche =
        core::Pulsante(QStringLiteral("Ricerc&he"), QStringLiteral("ButtonRicerche"), this);
    ButtonVerifica =
        core::Pulsante(QStringLiteral("&Verifica"), QStringLiteral("ButtonVerifica"), this);
    ButtonRitorna =
        core::Pulsante(QStringLiteral("&Ritorna"), QStringLiteral("ButtonRitorna"), this);
    ButtonChiudi = core::Pulsante(QStringLiteral("Ch&iudi"), QStringLiteral("ButtonChiudi"), this);
    for (QPushButton* p : {ButtonNuovo, ButtonEdit, ButtonElimina, ButtonRicerche, ButtonVerifica,
                           ButtonRitorna, ButtonChiudi})
        b->addWidget(p);
    b->addStretch(1);
    static_cast<QHBoxLayout*>(layout())->addLayout(b);
}

// This overload hides the base one, hence the qualified call. When the query is past its last row
// an empty map is passed, so the boxes go blank instead of keeping the previous template.
void TFrameTimbMulEdit1::Mostra(const core::TDataSet& q)
{
    TCaselleTimbro::Mostra(q.Fine() ? QVariantMap() : q.RigaComeMappa());
}

// The list repeats the one in the constructor: a button added to the column must be added here
// too, or it will not follow the others.
void TFrameTimbMulEdit1::AbilitaControlli(bool abilita)
{
    for (QPushButton* p : {ButtonNuovo, ButtonEdit, ButtonElimina, ButtonRicerche, ButtonVerifica,
                           ButtonRitorna, ButtonChiudi})
        p->setEnabled(abilita);
}

// ---- The edit frame --------------------------------------------------------------------------

TFrameTimbMulEdit2::TFrameTimbMulEdit2(QWidget* parent) : TCaselleTimbro(parent, true)
{
    setObjectName(QStringLiteral("FrameTimbMulEdit2_1"));
    auto* b = new QVBoxLayout;
    ButtonMemorizza =
        core::Pulsante(QStringLiteral("&Memorizza"), QStringLiteral("ButtonMemorizza"), this);
    ButtonAnnulla =
        core::Pulsante(QStringLiteral("&Annulla"), QStringLiteral("ButtonAnnulla"), this);
    b->addWidget(ButtonMemorizza);
    b->addWidget(ButtonAnnulla);
    b->addStretch(1);
    static_cast<QHBoxLayout*>(layout())->addLayout(b);

    for (int k = 0; k < 3; ++k) {
        Collega(ButtonMedico[k], &QPushButton::clicked, this, [this, k] { ButtonMedicoClick(k); });
        // editingFinished arrives on Enter or when the box loses the focus. An unknown code brings
        // a warning here but stays in the box to be corrected; Valori repeats the check at save
        // time and refuses it.
        Collega(EditMedico[k], &QLineEdit::editingFinished, this, [this, k] {
            const QString codice = EditMedico[k]->text().trimmed();
            if (codice.isEmpty() || !ctx_ || VerificaEsistenzaProfess(*ctx_, codice))
                return;
            core::AvvisoSulCampo(
                EditMedico[k],
                QStringLiteral("Attenzione: impostato un codice professionista inesistente"));
        });
    }
    for (int n = 0; n < 7; ++n) {
        Collega(ButtonPrestazione[n], &QPushButton::clicked, this,
                [this, n] { RicercaPrestazione(n); });
        // An empty code passes without a check, so an unused row can be left freely. A known
        // service also gets its missing quantity, share and price at this point.
        Collega(EditPrestazione[n], &QLineEdit::editingFinished, this, [this, n] {
            if (!EditPrestazione[n]->text().trimmed().isEmpty())
                VerificaPrestazioneStd(n);
        });
    }
    Collega(ButtonRipartisci, &QPushButton::clicked, this,
            &TFrameTimbMulEdit2::ButtonRipartisciClick);
}

QString TFrameTimbMulEdit2::TestoNumero(double valore)
{
    return core::FormattaNumero(valore, QStringLiteral("0.#########"));
}

// Suits calculations where a blank share counts as none. Code that must tell a typed 0 from
// unreadable text calls Leggi itself, as Valori does.
double TFrameTimbMulEdit2::NumeroCasella(const QLineEdit* e)
{
    const core::TNumeroDigitato n = Leggi(e->text());
    return n.Valido ? n.Valore : 0.0;
}

// The loop reaches every line edit under the frame, the code box included, so the new code has to
// be written after it. The ticks beside the professionals stay as the user left them.
void TFrameTimbMulEdit2::SettaPerInserimento(const QString& codice)
{
    for (QLineEdit* e : findChildren<QLineEdit*>())
        e->clear();
    for (QCheckBox* c : CheckTimbro)
        c->setChecked(false);
    EditCodice->setText(codice);
}

void TFrameTimbMulEdit2::SettaPerEditazione(const QVariantMap& riga)
{
    TCaselleTimbro::Mostra(riga);
}

// Covers the save, cancel and search buttons. The text boxes, the ticks and the split button keep
// their own state.
void TFrameTimbMulEdit2::AbilitaControlli(bool abilita)
{
    ButtonMemorizza->setEnabled(abilita);
    ButtonAnnulla->setEnabled(abilita);
    for (QPushButton* b : ButtonMedico)
        b->setEnabled(abilita);
    for (QPushButton* b : ButtonPrestazione)
        b->setEnabled(abilita);
}

// The text already in the box goes into the search request. The focus returns to the box whatever
// the outcome, and an empty result keeps the old code. Setting a different code fires textChanged,
// which brings up the new name.
void TFrameTimbMulEdit2::ButtonMedicoClick(int k)
{
    if (!ctx_)
        return;
    const core::TRichiestaQor r = core::RichiestaProfessionisti(
        {511, 61, 62}, core::ConAccentoAcuto(EditMedico[k]->text().trimmed()));
    const QString codice =
        core::ChiamaRicercaQor(ctx_->GetNumUser(), static_cast<quintptr>(window()->winId()),
                               r.Testo(), core::TAvvisiKolfen::Silenzioso);
    EditMedico[k]->setFocus();
    if (!codice.isEmpty())
        EditMedico[k]->setText(codice);
}

// Returns true when a service was chosen and its row completed; without a context, without
// professionals or with no choice made it returns false and the row stays as it was.
bool TFrameTimbMulEdit2::RicercaPrestazione(int n)
{
    if (!ctx_)
        return false;
    QStringList filtro;
    bool alcuno = false;
    for (int k = 0; k < 3; ++k) {
        // alcuno counts the codes entered, filtro those also ticked. With codes in boxes 1 and 2
        // and just the second ticked, filtro holds the second; with both unticked it is empty, yet
        // alcuno is true and the search still runs.
        const QString codice = EditMedico[k]->text().trimmed();
        alcuno = alcuno || !codice.isEmpty();
        if (!codice.isEmpty() && CheckMedico[k]->isChecked())
            filtro << codice;
    }
    if (!alcuno) {
        ui::prompts().warning(QStringLiteral("E' necessario selezionare almeno un medico"));
        return false;
    }
    // The ticked professionals' price lists, or every list when none is ticked.
    core::TRichiestaQor r = core::RichiestaPrestazioni(
        {511, 33, 34}, filtro.value(0),
        core::ConAccentoAcuto(EditPrestazione[n]->text().trimmed()), false);
    // The request was built with a single code, the first ticked one or an empty string when there
    // is none. Its filter is therefore dropped when nothing is ticked, or replaced by the full
    // list of ticked codes.
    if (filtro.isEmpty())
        r.Filtro.reset();
    else {
        QStringList elenco;
        for (const QString& c : filtro)
            elenco << core::ConAccentoAcuto(c);
        r.Filtro = core::TFiltroRicerca::Uguale(QStringLiteral("CODICEPROFESSIONISTA"), elenco);
    }
    const QString codice =
        core::ChiamaRicercaQor(ctx_->GetNumUser(), static_cast<quintptr>(window()->winId()),
                               r.Testo(), core::TAvvisiKolfen::Silenzioso);
    EditPrestazione[n]->setFocus();
    if (codice.isEmpty())
        return false;
    // setText does not emit editingFinished, so the row's defaults are requested directly
    // afterwards.
    EditPrestazione[n]->setText(codice);
    AgganciaPrestazione(n);
    return true;
}

// Returns whether the service exists. The caller is expected to have ruled out an empty code, as
// the editingFinished handler does.
bool TFrameTimbMulEdit2::VerificaPrestazioneStd(int n)
{
    if (!ctx_)
        return false;
    if (EsistePrestazioneStd(*ctx_, EditPrestazione[n]->text().trimmed())) {
        AgganciaPrestazione(n);
        return true;
    }
    // The unknown code is removed before the warning. Leaving the box afterwards does not repeat
    // the check, because the handler skips empty text.
    EditPrestazione[n]->clear();
    core::AvvisoSulCampo(EditPrestazione[n],
                         QStringLiteral("Attenzione: impostato codice prestazione inesistente"));
    return false;
}

// A quantity that is blank, unreadable or zero becomes 1, while 2.5 stays. Shares come before the
// price because EstraiDatiPrestazione consults the lists of professionals with a share. Non-zero
// entries are kept at all three steps, so running this again does not overwrite what the user
// typed.
void TFrameTimbMulEdit2::AgganciaPrestazione(int n)
{
    const core::TNumeroDigitato q = Leggi(EditQtP[n]->text());
    if (!q.Valido || Centesimi2(q.Valore) == 0)
        EditQtP[n]->setText(QStringLiteral("1"));
    AssegnaRipartizione(n);
    AgganciaPrezzo(n);
}

// A single non-zero share is enough to leave the row alone. Otherwise the first ticked
// professional whose price list has the service gets 100: with the first unticked and the service
// in the lists of the second and third, the second gets it. If no list has it, the shares stay as
// they are. The context must be set.
void TFrameTimbMulEdit2::AssegnaRipartizione(int n)
{
    for (QLineEdit* e : EditPercP[n])
        if (Centesimi2(NumeroCasella(e)) != 0)
            return;
    const QString prestazione = EditPrestazione[n]->text().trimmed();
    for (int k = 0; k < 3; ++k) {
        const QString medico = EditMedico[k]->text().trimmed();
        if (medico.isEmpty() || !CheckMedico[k]->isChecked())
            continue;
        if (!LeggiPrestazioneListino(*ctx_, medico, prestazione).isEmpty()) {
            EditPercP[n][k]->setText(QStringLiteral("100"));
            return;
        }
    }
}

// Shares are compared in hundredths, so 100 percent is 10000. A full share settles the price from
// that professional's list alone; a split row compares the lists of those who have a share.
std::optional<double> TFrameTimbMulEdit2::EstraiDatiPrestazione(int n)
{
    const QString prestazione = EditPrestazione[n]->text().trimmed();
    std::array<std::optional<double>, 3> prezzi;
    const auto prezzo = [&](int k) -> std::optional<double> {
        const QVariantMap r =
            LeggiPrestazioneListino(*ctx_, EditMedico[k]->text().trimmed(), prestazione);
        if (r.isEmpty())
            return std::nullopt;
        return r.value(QStringLiteral("PREZZOUNITARIO")).toDouble();
    };
    bool intera = false;
    double risultato = 0;
    // A full share gives an answer even if its list lacks the service, since risultato then stays
    // 0. Should several shares be 100, the last one with a listed price wins.
    for (int k = 0; k < 3; ++k)
        if (Centesimi2(NumeroCasella(EditPercP[n][k])) == 10000) {
            intera = true;
            if (const auto p = prezzo(k))
                risultato = *p;
        }
    if (intera)
        return risultato;
    // An entry stays empty both for a professional without a share and for one whose list lacks
    // the service. The comparison below skips either kind.
    for (int k = 0; k < 3; ++k)
        if (Centesimi2(NumeroCasella(EditPercP[n][k])) != 0)
            prezzi[k] = prezzo(k);
    std::optional<double> riferimento;
    bool discordi = false;
    // Prices are measured against the first one found, with a tolerance of one hundredth. 45.00
    // and 45.01 agree and give 45.00; 45.00 and 45.02 are 4500 and 4502, two apart, so the user is
    // asked.
    for (const auto& p : prezzi) {
        if (!p)
            continue;
        if (!riferimento)
            riferimento = p;
        else if (std::abs(Centesimi2(*p) - Centesimi2(*riferimento)) > 1)
            discordi = true;
    }
    if (!discordi)
        return riferimento;
    // The price lists disagree: the user says the price, or leaves the box as it is.
    QString testo;
    // The question comes back until the text reads as a number or the user cancels.
    for (;;) {
        if (!ui::prompts().input(QStringLiteral("Assegna prezzo prestazione"),
                                 QStringLiteral("Inserisci il prezzo della prestaz.:"), testo))
            return std::nullopt;
        const core::TNumeroDigitato v = Leggi(testo);
        if (v.Valido)
            return v.Valore;
    }
}

// A non-zero price already in the box is kept and no list is read. A blank, unreadable or zero one
// is looked up, and 0 is written when the lookup gives no price.
void TFrameTimbMulEdit2::AgganciaPrezzo(int n)
{
    const core::TNumeroDigitato p = Leggi(EditPrezzoP[n]->text());
    if (p.Valido && Centesimi2(p.Valore) != 0)
        return;
    const std::optional<double> prezzo = EstraiDatiPrestazione(n);
    EditPrezzoP[n]->setText(TestoNumero(prezzo.value_or(0)));
}

// The row is the one whose box has the focus. The VAT box is not among those compared, so with the
// focus there, or outside the service rows, nothing happens.
void TFrameTimbMulEdit2::ButtonRipartisciClick()
{
    QWidget* f = QApplication::focusWidget();
    for (int n = 0; n < 7; ++n)
        for (QLineEdit* e : {EditPrestazione[n], EditQtP[n], EditPercP[n][0], EditPercP[n][1],
                             EditPercP[n][2], EditPrezzoP[n]})
            if (e == f) {
                RipartisciPercentuali(n);
                return;
            }
}

// One share at 100 with the others at 0 is what AssegnaRipartizione proposes, so a plain
// confirmation is enough. A split such as 50 and 50 gets the stronger question, because its
// percentages are about to be replaced.
void TFrameTimbMulEdit2::RipartisciPercentuali(int n)
{
    std::array<qint64, 3> q{};
    for (int k = 0; k < 3; ++k)
        q[k] = Centesimi2(NumeroCasella(EditPercP[n][k]));
    const bool intera = (q == std::array<qint64, 3>{10000, 0, 0}) ||
                        (q == std::array<qint64, 3>{0, 10000, 0}) ||
                        (q == std::array<qint64, 3>{0, 0, 10000});
    if (!ui::prompts().yesNo(intera ? QStringLiteral("Confermare ripartizione percentuale?")
                                    : QStringLiteral("Attenzione: ripartizione già presente. "
                                                     "Riassegnare le percentuali?")))
        return;
    AssegnaPercentuali(n);
}

// Counts the codes entered, ticked or not. Codes in boxes 1 and 3 give c = 2, hence 50, blank and
// 50; three codes give 33.33 each, 99.99 together. The price comes last because its lookup reads
// the new shares, and it changes only if it was missing or zero.
void TFrameTimbMulEdit2::AssegnaPercentuali(int n)
{
    int c = 0;
    for (QLineEdit* e : EditMedico)
        c += e->text().trimmed().isEmpty() ? 0 : 1;
    const double quota = c == 1 ? 100 : c == 2 ? 50 : c == 3 ? 33.33 : 0;
    for (int k = 0; k < 3; ++k) {
        if (EditMedico[k]->text().trimmed().isEmpty())
            EditPercP[n][k]->clear();
        else
            EditPercP[n][k]->setText(TestoNumero(quota));
    }
    AgganciaPrezzo(n);
}

// The first failed check returns at once and leaves valori partly filled, so the map is meant for
// use after true. The template's own code is not put in it.
bool TFrameTimbMulEdit2::Valori(QVariantMap& valori)
{
    valori.clear();
    valori.insert(QStringLiteral("TITOLO"), EditTitolo->text());
    for (int k = 0; k < 3; ++k) {
        const QString codice = core::ConAccentoAcuto(EditMedico[k]->text().trimmed());
        // Without a context a code cannot be confirmed, so a non-empty one is refused just like an
        // unknown one. An empty box is accepted.
        if (!codice.isEmpty() && !(ctx_ && VerificaEsistenzaProfess(*ctx_, codice))) {
            core::AvvisoSulCampo(
                EditMedico[k],
                QStringLiteral("Attenzione: specificare un Medico %1 esistente").arg(k + 1));
            EditMedico[k]->clear();
            return false;
        }
        valori.insert(Colonna("MEDICO", k + 1), codice);
        valori.insert(Colonna("TIMBRO", k + 1), CheckTimbro[k]->isChecked() ? 1 : 0);
    }
    // These labels are matched by index with the boxes in caselle below, so both lists must keep
    // the same order for a warning to name the right column.
    const QStringList etichette{QStringLiteral("Quantità"), QStringLiteral("% M1"),
                                QStringLiteral("% M2"),     QStringLiteral("% M3"),
                                QStringLiteral("Prezzo"),   QStringLiteral("Iva")};
    for (int n = 0; n < 7; ++n) {
        valori.insert(Colonna("PRESTAZIONE", n + 1), EditPrestazione[n]->text().trimmed());
        const std::array<std::pair<QLineEdit*, QString>, 6> caselle{
            {{EditQtP[n], Colonna("QTP", n + 1)},
             {EditPercP[n][0], QStringLiteral("PERCP%1M1").arg(n + 1)},
             {EditPercP[n][1], QStringLiteral("PERCP%1M2").arg(n + 1)},
             {EditPercP[n][2], QStringLiteral("PERCP%1M3").arg(n + 1)},
             {EditPrezzoP[n], Colonna("PREZZOP", n + 1)},
             {EditPercIvaP[n], Colonna("PERCIVAP", n + 1)}}};
        for (int i = 0; i < 6; ++i) {
            QLineEdit* e = caselle[i].first;
            const QString testo = e->text().trimmed();
            // A blank box is kept apart from a typed 0: stored as NULL, it comes back blank
            // through Mostra, while 0 comes back as 0.
            if (testo.isEmpty()) {
                valori.insert(caselle[i].second, QVariant());
                continue;
            }
            const core::TNumeroDigitato v = Leggi(testo);
            if (!v.Valido) {
                core::AvvisoSulCampo(e, QStringLiteral("Specificare un valore numerico valido per "
                                                       "\"%1\" (riga %2)")
                                            .arg(etichette[i])
                                            .arg(n + 1));
                e->clear();
                return false;
            }
            valori.insert(caselle[i].second, v.Valore);
        }
    }
    return true;
}

// ---- The search frame ------------------------------------------------------------------------

TFrameTimbMulRicerche::TFrameTimbMulRicerche(QWidget* parent) : TConGuardia<QWidget>(parent)
{
    setObjectName(QStringLiteral("FrameTimbMulRicerche1"));
    auto* g = new QGridLayout(this);
    EditCodice = core::Campo(QStringLiteral("EditCodice"), this);
    EditTitolo = core::Campo(QStringLiteral("EditTitolo"), this);
    // The first row of boxes takes the search criteria; this read-only pair shows the current
    // record.
    EditCodice2 = core::Campo(QStringLiteral("EditCodice2"), this, {.solaLettura = true});
    EditTitolo2 = core::Campo(QStringLiteral("EditTitolo2"), this, {.solaLettura = true});
    QPushButton* codice =
        core::Pulsante(QStringLiteral("Codice"), QStringLiteral("ButtonCodice"), this);
    QPushButton* titolo =
        core::Pulsante(QStringLiteral("Titolo"), QStringLiteral("ButtonTitolo"), this);
    Collega(codice, &QPushButton::clicked, this, [this] { EditCodice->setFocus(); });
    Collega(titolo, &QPushButton::clicked, this, [this] { EditTitolo->setFocus(); });
    g->addWidget(codice, 0, 0);
    g->addWidget(EditCodice, 0, 1);
    g->addWidget(titolo, 0, 2);
    g->addWidget(EditTitolo, 0, 3);
    g->addWidget(EditCodice2, 1, 1);
    g->addWidget(EditTitolo2, 1, 3);
    auto* b = new QVBoxLayout;
    ButtonAttivaSel =
        core::Pulsante(QStringLiteral("Attiva &Selez."), QStringLiteral("ButtonAttivaSel"), this);
    ButtonAnnullaSel = core::Pulsante(QStringLiteral("&Annulla Selez."),
                                      QStringLiteral("ButtonAnnullaSel"), this);
    ButtonRitorna =
        core::Pulsante(QStringLiteral("&Ritorna"), QStringLiteral("ButtonRitorna"), this);
    ButtonChiudi = core::Pulsante(QStringLiteral("Ch&iudi"), QStringLiteral("ButtonChiudi"), this);
    for (QPushButton* p : {ButtonAttivaSel, ButtonAnnullaSel, ButtonRitorna, ButtonChiudi})
        b->addWidget(p);
    g->addLayout(b, 0, 4, 2, 1);
    // Enter goes through the button's click(), so it has no effect while the button is disabled.
    for (QLineEdit* e : {EditCodice, EditTitolo})
        Collega(e, &QLineEdit::returnPressed, this, [this] { ButtonAttivaSel->click(); });
}

// Past the last row the map is empty and both boxes go blank.
void TFrameTimbMulRicerche::Mostra(const core::TDataSet& q)
{
    const QVariantMap r = q.Fine() ? QVariantMap() : q.RigaComeMappa();
    EditCodice2->setText(r.value(QStringLiteral("CODICE")).toString());
    EditTitolo2->setText(r.value(QStringLiteral("TITOLO")).toString());
}

// Clears the typed criteria; the boxes showing the current record are left alone.
void TFrameTimbMulRicerche::AnnullaCriteriDiRicerca()
{
    EditCodice->clear();
    EditTitolo->clear();
}

// Both criteria are trimmed first, so a box holding just spaces counts as empty. The conditions,
// their values and the summary are passed on to one helper call, which keeps them in step.
void TFrameTimbMulRicerche::AggiungiSQLCriteriDiRicerca(QStringList& sql,
                                                        QHash<QString, QVariant>& valori,
                                                        QString& sommario)
{
    AggiungiCriteriTimbMul(EditCodice->text().trimmed(), EditTitolo->text().trimmed(), sql, valori,
                           sommario);
}

} // namespace documents
