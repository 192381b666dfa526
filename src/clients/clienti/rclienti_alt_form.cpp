/*
 * Lets the user search a client list on IBDatabase1, alone or next to a second list on
 * IBDatabase2, and pick the side and row to return. Every search or reset goes through Riapri,
 * which reopens a query; the query's signals then refresh the detail panel under its grid. The
 * dynamic property "Tag" on the two panels is the shared record of which side is active:
 * AttivaLato writes it, and ButtonRitornaClick and the caller read it through AttivoCorrenti and
 * AttivoAlternativi. The search mode lives in the context, not in the form, so
 * SettaggioInterfaccia must run after each change of it.
 */
#include "clients/clienti/rclienti_alt_form.h"

#include "clients/clienti/dati_clienti.h"

#include "core/context/tabx_form.h"
#include "core/datamodules/data_module_kestrumf.h"
#include "core/datasets/data_set.h"
#include "core/grid/qor_grid.h"
#include "core/text/stringhe.h"
#include "core/text/testo_valore.h"
#include "core/ui/campo_testo.h"
#include "core/ui/icona_finestra.h"
#include "core/ui/widget_nominati.h"
#include "platform/os/paths.h"
#include "platform/ui/prompts.h"

#include <QEvent>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace clients {

namespace {

const QString kModalita = QStringLiteral("ModalitaRicercaClienti");

// The columns an information panel shows, with their captions.
const std::pair<const char*, const char*> kDecodifica[] = {{"TELAB", "Telefono:"},
                                                           {"RAGSOC", "Rag. Soc.:"},
                                                           {"DATANASCITA", "Data nascita:"},
                                                           {"INDIRIZZO", "Indirizzo:"},
                                                           {"CITTA", "Città:"}};

// Each value label takes its column's name as object name, which is how MostraDecodifica finds it
// again. Both panels therefore hold labels with the same names, and a lookup has to start from the
// panel, not from the form. The automatic background fill lets the Window colour set by AttivaLato
// be painted.
QWidget* PannelloDecodifica(QWidget* parent, const char* nome)
{
    auto* p = new QWidget(parent);
    p->setObjectName(QLatin1String(nome));
    p->setAutoFillBackground(true);
    auto* l = new QFormLayout(p);
    for (const auto& [colonna, etichetta] : kDecodifica) {
        auto* valore = new QLabel(p);
        valore->setObjectName(QLatin1String(colonna));
        valore->setStyleSheet(QStringLiteral("color: navy"));
        if (QLatin1String(colonna) == QLatin1String("DATANASCITA"))
            valore->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        l->addRow(QString::fromUtf8(etichetta), valore);
    }
    // Not active until AttivaLato says otherwise; the property is always 0 or 1.
    p->setProperty("Tag", 0);
    return p;
}

// Empty for a closed query, an empty one or one without a current row, so callers can test the
// result alone instead of the query's state.
QString Codice(core::TDataSetQuery* q)
{
    if (!q->Aperto() || q->Vuoto() || q->RigaCorrente() < 0)
        return {};
    return q->Valore(QStringLiteral("CODICE")).toString();
}

} // namespace

// The data module must not be null, since the context is taken from it at once. Widgets and
// queries are all created before the signals are connected, because the handlers use them without
// null checks.
TRClientiAltForm::TRClientiAltForm(QWidget* owner, core::TDataModuleKestrumF* dataModule)
    : TConGuardia<QDialog>(owner), dm_(dataModule), ctx_(dataModule->Contesto())
{
    setObjectName(QStringLiteral("RClientiAltForm"));
    core::ImpostaIconaKestrum(this);
    setWindowTitle(QStringLiteral("Ricerche Clienti con alternativi - Ditta: ") + ctx_->Ditta);

    auto* l = new QVBoxLayout(this);
    auto* comandi = new QHBoxLayout;
    ButtonRitorna =
        core::Disposto(comandi, core::Pulsante(QStringLiteral("&Ritorna"), "ButtonRitorna", this));
    ButtonModalitaRicerca =
        core::Disposto(comandi, core::Pulsante(QString(), "ButtonModalitaRicerca", this));
    ButtonModalitaRicerca->setStyleSheet(QStringLiteral("color: teal"));
    ButtonChiudi =
        core::Disposto(comandi, core::Pulsante(QStringLiteral("Ch&iudi"), "ButtonChiudi", this));
    comandi->addStretch();
    l->addLayout(comandi);

    PanelNominativo = new QWidget(this);
    PanelNominativo->setObjectName(QStringLiteral("PanelNominativo"));
    auto* ln = new QHBoxLayout(PanelNominativo);
    ln->addWidget(new QLabel(
        QStringLiteral("Inserire il nominativo di un paziente per ricercarlo"), PanelNominativo));
    EditNominativo = new core::TCampoTesto(PanelNominativo);
    EditNominativo->setObjectName(QStringLiteral("EditNominativo"));
    ln->addWidget(EditNominativo);
    l->addWidget(PanelNominativo);

    PanelFiltro = new QWidget(this);
    PanelFiltro->setObjectName(QStringLiteral("PanelFiltro"));
    auto* lf = new QHBoxLayout(PanelFiltro);
    ButtonCodice = core::Disposto(
        lf, core::Pulsante(QStringLiteral("&1.Codice  "), "ButtonCodice", PanelFiltro));
    // A small yellow marker next to its button. ButtonCodiceClick and ButtonRagSocClick each show
    // their own marker and hide the other, so at most one of the two is visible.
    PanelCodice = new QWidget(PanelFiltro);
    PanelCodice->setObjectName(QStringLiteral("PanelCodice"));
    PanelCodice->setStyleSheet(QStringLiteral("background: yellow"));
    PanelCodice->setFixedSize(8, 8);
    lf->addWidget(PanelCodice);
    StaticCodice = new core::TCampoTesto(PanelFiltro);
    StaticCodice->setObjectName(QStringLiteral("StaticCodice"));
    StaticCodice->setReadOnly(true);
    lf->addWidget(StaticCodice);
    ButtonRagSoc = core::Disposto(
        lf, core::Pulsante(QStringLiteral("&2.Rag.Soc."), "ButtonRagSoc", PanelFiltro));
    PanelRagSoc = new QWidget(PanelFiltro);
    PanelRagSoc->setObjectName(QStringLiteral("PanelRagSoc"));
    PanelRagSoc->setStyleSheet(QStringLiteral("background: yellow"));
    PanelRagSoc->setFixedSize(8, 8);
    lf->addWidget(PanelRagSoc);
    StaticRagSoc = new core::TCampoTesto(PanelFiltro);
    StaticRagSoc->setObjectName(QStringLiteral("StaticRagSoc"));
    StaticRagSoc->setReadOnly(true);
    lf->addWidget(StaticRagSoc, 1);
    PanelFiltro->hide();
    PanelCodice->hide();
    PanelRagSoc->hide();
    l->addWidget(PanelFiltro);

    // The heading of a list can be set through TABX; the built-in text is used when the value is
    // empty.
    const auto titolo = [this](const char* nome, const QString& base) {
        const QString t = ctx_->ValoreTabX(QLatin1String(nome), false);
        return t.isEmpty() ? base : t;
    };
    auto* liste = new QHBoxLayout;
    auto* sinistra = new QVBoxLayout;
    auto* destra = new QVBoxLayout;
    LabelCorrenti = new QLabel(titolo("TitoloCliCorr", QStringLiteral("Correnti")), this);
    LabelCorrenti->setObjectName(QStringLiteral("LabelCorrenti"));
    LabelAlternativi = new QLabel(titolo("TitoloCliAlt", QStringLiteral("Alternativi")), this);
    LabelAlternativi->setObjectName(QStringLiteral("LabelAlternativi"));

    // Rows are read as the grids show them, never the whole archive at opening.
    QueryCliCorr = new core::TDataSetQuery(ctx_->IBDatabase1);
    // The form owns both queries through the Qt parent, so the destructor only has to close them,
    // not delete them.
    QueryCliCorr->setParent(this);
    QueryCliCorr->setObjectName(QStringLiteral("QueryCliCorr"));
    QueryCliAlt = new core::TDataSetQuery(ctx_->IBDatabase2);
    QueryCliAlt->setParent(this);
    QueryCliAlt->setObjectName(QStringLiteral("QueryCliAlt"));
    GridCliCorr = new core::TQorGrid(this);
    GridCliCorr->setObjectName(QStringLiteral("GridCliCorr"));
    GridCliAlt = new core::TQorGrid(this);
    GridCliAlt->setObjectName(QStringLiteral("GridCliAlt"));
    GridCliCorr->ImpostaAspettoPredefinito(AspettoListaClienti());
    GridCliAlt->ImpostaAspettoPredefinito(AspettoListaClienti());
    PanelDecodificaCorrenti = PannelloDecodifica(this, "PanelDecodificaCorrenti");
    PanelDecodificaAlternativi = PannelloDecodifica(this, "PanelDecodificaAlternativi");
    sinistra->addWidget(LabelCorrenti);
    sinistra->addWidget(GridCliCorr, 1);
    sinistra->addWidget(PanelDecodificaCorrenti);
    destra->addWidget(LabelAlternativi);
    destra->addWidget(GridCliAlt, 1);
    destra->addWidget(PanelDecodificaAlternativi);
    liste->addLayout(sinistra, 1);
    liste->addLayout(destra, 1);
    l->addLayout(liste, 1);
    resize(1000, 600);

    // Delays the search until typing pauses: EditNominativoChange restarts the 400 ms on every
    // edit, and both archives are queried once. Keys at 0, 150 and 300 ms give a single search at
    // about 700 ms.
    TimerRicerca.setSingleShot(true);
    TimerRicerca.setInterval(400);
    core::Collega(&TimerRicerca, &QTimer::timeout, this, &TRClientiAltForm::TimerRicercaTimer);
    // textEdited fires for the user's typing only, so setting the text from code would start no
    // search.
    core::Collega(EditNominativo, &QLineEdit::textEdited, this,
                  &TRClientiAltForm::EditNominativoChange);
    core::Collega(ButtonRitorna, &QPushButton::clicked, this,
                  &TRClientiAltForm::ButtonRitornaClick);
    core::Collega(ButtonChiudi, &QPushButton::clicked, this, &TRClientiAltForm::ButtonChiudiClick);
    core::Collega(ButtonModalitaRicerca, &QPushButton::clicked, this,
                  &TRClientiAltForm::ButtonModalitaRicercaClick);
    core::Collega(ButtonCodice, &QPushButton::clicked, this, &TRClientiAltForm::ButtonCodiceClick);
    core::Collega(ButtonRagSoc, &QPushButton::clicked, this, &TRClientiAltForm::ButtonRagSocClick);
    // Ties a query to its panel for both kinds of change: another current row, or other rows in
    // the list. It is called before the first AzzeraFiltri below, so signals raised by that
    // opening already reach the panels.
    const auto segui = [this](core::TDataSetQuery* q, QWidget* pannello) {
        const auto mostra = [this, q, pannello] {
            MostraDecodifica(pannello, q);
            // The two read-only fields sit in PanelFiltro, which is shown only when the current
            // archive is searched alone, so the alternative list must not write to them.
            if (q == QueryCliCorr) {
                StaticCodice->setText(Codice(q));
                StaticRagSoc->setText(q->Aperto() && !q->Vuoto() && q->RigaCorrente() >= 0
                                          ? q->Valore(QStringLiteral("RAGSOC")).toString()
                                          : QString());
            }
        };
        core::Collega(q, &core::TDataSet::CorrenteCambiata, this, mostra);
        core::Collega(q, &core::TDataSet::RigheCambiate, this, mostra);
    };
    segui(QueryCliCorr, PanelDecodificaCorrenti);
    segui(QueryCliAlt, PanelDecodificaAlternativi);
    GridCliCorr->installEventFilter(this);
    GridCliAlt->installEventFilter(this);

    AzzeraFiltri();
    GridCliCorr->SetSorgenteDati(QueryCliCorr);
    GridCliAlt->SetSorgenteDati(QueryCliAlt);
    // Comes last because it shows, hides and recolours widgets from all the blocks above,
    // according to the stored mode.
    SettaggioInterfaccia();
}

TRClientiAltForm::~TRClientiAltForm()
{
    GridCliCorr->Scollega();
    GridCliAlt->Scollega();
    // The lists close before the panels that show their rows are gone.
    for (core::TDataSetQuery* q : {QueryCliCorr, QueryCliAlt}) {
        // Connections are cut before Chiudi, so that a change signal raised by closing cannot run
        // the refresh code on a form that is being destroyed.
        q->disconnect(this);
        q->Chiudi();
    }
}

// Asked of the context on each call and not kept in a member, so DueArchivi follows a value just
// written by ButtonModalitaRicercaClick.
QString TRClientiAltForm::ModalitaRicerca() const
{
    return ctx_->ValoreTabX(kModalita, false);
}

// Reads the mark and not the panel's visibility: with one archive the panel is hidden, yet the
// current side still counts as active.
bool TRClientiAltForm::AttivoCorrenti() const
{
    return PanelDecodificaCorrenti->property("Tag").toInt() == 1;
}

bool TRClientiAltForm::AttivoAlternativi() const
{
    return PanelDecodificaAlternativi->property("Tag").toInt() == 1;
}

QString TRClientiAltForm::CodiceCorrente() const
{
    return Codice(QueryCliCorr);
}

QString TRClientiAltForm::CodiceAlternativo() const
{
    return Codice(QueryCliAlt);
}

// Focus entering a grid makes its side the active one. The event is only observed here and then
// passed on to the base class, so the grid still handles it.
bool TRClientiAltForm::FiltroEventi(QObject* o, QEvent* e)
{
    if (e->type() == QEvent::FocusIn) {
        if (o == GridCliCorr)
            GridCliCorrEnter();
        else if (o == GridCliAlt)
            GridCliAltEnter();
    }
    return TConGuardia<QDialog>::FiltroEventi(o, e);
}

// Old parameters are dropped before the new statement is set, so no text from an earlier search
// stays bound. TESTO is bound only when the text is not empty; callers pass the same condition to
// SqlClientiPer, which keeps statement and parameter in step.
void TRClientiAltForm::Riapri(core::TDataSetQuery* q, const QStringList& sql, const QString& testo)
{
    q->Chiudi();
    q->SvuotaParametri();
    q->SQL = sql;
    if (!testo.isEmpty())
        q->ImpostaParametro(QStringLiteral("TESTO"), testo);
    q->Apri();
}

void TRClientiAltForm::AzzeraFiltri()
{
    const QStringList tutti = SqlClientiPer(QStringLiteral("CODICE"), false);
    Riapri(QueryCliCorr, tutti);
    Riapri(QueryCliAlt, tutti);
}

// Sets both sides in one go, so exactly one panel has Tag 1 afterwards. With two archives,
// AttivaLato(false) gives the alternative panel Tag 1, yellow and visible, and the current one Tag
// 0 and hidden. With one archive both panels stay hidden, whichever is marked.
void TRClientiAltForm::AttivaLato(bool correnti)
{
    const auto segna = [](QWidget* p, bool attivo, bool visibile) {
        p->setProperty("Tag", attivo ? 1 : 0);
        QPalette colori = p->palette();
        colori.setColor(QPalette::Window,
                        attivo ? QColor(Qt::yellow) : QPalette().color(QPalette::Button));
        p->setPalette(colori);
        p->setVisible(visibile);
    };
    const bool due = DueArchivi();
    segna(PanelDecodificaCorrenti, correnti, due && correnti);
    segna(PanelDecodificaAlternativi, !correnti, due && !correnti);
}

// Brings the widgets in line with the stored mode and puts both lists back on the unfiltered
// statement. The mode button's caption names the mode a click leads to, not the one in use.
void TRClientiAltForm::SettaggioInterfaccia()
{
    AzzeraFiltri();
    if (DueArchivi()) {
        ButtonModalitaRicerca->setText(QStringLiteral("Ric. Sing."));
        PanelNominativo->show();
        PanelFiltro->hide();
        GridCliAlt->show();
        LabelAlternativi->show();
        AttivaLato(true);
    } else {
        ButtonModalitaRicerca->setText(QStringLiteral("Ric. Mult."));
        PanelNominativo->hide();
        PanelFiltro->show();
        GridCliAlt->hide();
        LabelAlternativi->hide();
        // Going back to one archive must also move the active mark, or ButtonRitornaClick would
        // still return a row from the list that is now hidden.
        AttivaLato(true);
    }
    AzzeraFiltri();
}

void TRClientiAltForm::ButtonModalitaRicercaClick()
{
    // The new value is stored first, because SettaggioInterfaccia reads it back through
    // DueArchivi. Any value but "M" counts as single, so from an unset mode the first click stores
    // "M".
    ctx_->SettaValoreTabX(kModalita, DueArchivi() ? QStringLiteral("S") : QStringLiteral("M"));
    SettaggioInterfaccia();
}

void TRClientiAltForm::GridCliCorrEnter()
{
    if (DueArchivi())
        AttivaLato(true);
}

// Needs no mode check: the grid is hidden when one archive is searched, and Qt gives no keyboard
// focus to a hidden widget.
void TRClientiAltForm::GridCliAltEnter()
{
    AttivaLato(false);
}

void TRClientiAltForm::EditNominativoChange()
{
    TimerRicerca.stop();
    TimerRicerca.start();
}

// Runs one statement with the same text on both archives, so the two lists stay comparable. Text
// that is only blanks is trimmed to nothing and brings back the unfiltered lists.
void TRClientiAltForm::TimerRicercaTimer()
{
    TimerRicerca.stop();
    // Letters in any case, anywhere in the name, as the services card searches.
    const QString testo = core::ConAccentoAcuto(EditNominativo->text().trimmed());
    const QStringList sql = SqlClientiPer(QStringLiteral("RAGSOC"), !testo.isEmpty());
    Riapri(QueryCliCorr, sql, testo);
    Riapri(QueryCliAlt, sql, testo);
}

// The prompt starts from the current row's code and returns the typed text in the same variable.
// If it returns false, list and markers stay as they are; an empty answer removes the filter. Only
// the current list is reopened, as this button belongs to the single-archive panel.
void TRClientiAltForm::ButtonCodiceClick()
{
    QString testo = CodiceCorrente();
    if (!ui::prompts().input(QStringLiteral("RICERCA PER CODICE"),
                             QStringLiteral("Inserisci il codice cliente:"), testo))
        return;
    testo = core::ConAccentoAcuto(testo.trimmed());
    const QStringList sql = SqlClientiPer(QStringLiteral("CODICE"), !testo.isEmpty());
    Riapri(QueryCliCorr, sql, testo);
    PanelCodice->show();
    PanelRagSoc->hide();
}

void TRClientiAltForm::ButtonRagSocClick()
{
    QString testo =
        QueryCliCorr->Aperto() && !QueryCliCorr->Vuoto() && QueryCliCorr->RigaCorrente() >= 0
            ? QueryCliCorr->Valore(QStringLiteral("RAGSOC")).toString()
            : QString();
    if (!ui::prompts().input(QStringLiteral("RICERCA PER RAG.SOCIALE"),
                             QStringLiteral("Inserisci la ragione sociale:"), testo))
        return;
    testo = core::ConAccentoAcuto(testo.trimmed());
    const QStringList sql = SqlClientiPer(QStringLiteral("RAGSOC"), !testo.isEmpty());
    Riapri(QueryCliCorr, sql, testo);
    PanelRagSoc->show();
    PanelCodice->hide();
}

// A choice from the alternative archive needs a current row and the data module's consent;
// otherwise the dialog stays open on the same row. The current side is accepted without checks, so
// the caller may find CodiceCorrente empty.
void TRClientiAltForm::ButtonRitornaClick()
{
    if (AttivoAlternativi()) {
        const QString codice = CodiceAlternativo();
        if (codice.isEmpty())
            return;
        if (!dm_->VerificaRibaltabilitaPazienteDaDittaAlt(codice))
            return;
    }
    accept();
}

// Without a current row, or when the query lacks a column, the label is cleared, so no value of an
// earlier client remains. The labels are used without a null check because PannelloDecodifica
// builds them from the same kDecodifica table.
void TRClientiAltForm::MostraDecodifica(QWidget* pannello, core::TDataSetQuery* q)
{
    const bool riga = q->Aperto() && !q->Vuoto() && q->RigaCorrente() >= 0;
    for (const auto& [colonna, etichetta] : kDecodifica) {
        Q_UNUSED(etichetta);
        auto* valore = pannello->findChild<QLabel*>(QLatin1String(colonna));
        const int campo = riga ? q->IndiceCampo(QLatin1String(colonna)) : -1;
        valore->setText(campo < 0 ? QString() : core::TestoValore(q->Valore(campo)));
    }
}

} // namespace clients
