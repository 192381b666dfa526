/*
 * Runs the window that browses, searches and edits the PROFAPP records and, on a separate page,
 * the PROFCOL links from one professional to others, each under a colour. The frames build widgets
 * and copy values in and out; the window connects them to the data object, the data module and the
 * record cycle of its base class. The selected row flows from the main query through
 * MostraCorrente into the frames, and edits return through ValoriDaMemorizzare. CodiceCorrente
 * names the professional whose links are shown, so it must be set before the link query is
 * reopened. Names behind typed codes are looked up by short timers.
 */
#include "professionals/prof_app_form.h"

#include "core/datasets/data_set.h"
#include "core/errori/errore_utente.h"
#include "core/errori/guardia.h"
#include "core/grid/delegato_sfondo.h"
#include "core/grid/qor_grid.h"
#include "core/lookup/ricerca_qor.h"
#include "core/lookup/richiesta_qor.h"
#include "core/text/stringhe.h"
#include "core/ui/icona_finestra.h"
#include "core/ui/tastiera.h"
#include "core/ui/widget_nominati.h"
#include "core/windows/pagina_record.h"
#include "core/windows/posto_tastiera.h"
#include "platform/db/db.h"
#include "platform/os/paths.h"
#include "platform/ui/colors.h"
#include "platform/ui/prompts.h"
#include "professionals/colori_form.h"
#include "professionals/componenti_professionisti.h"
#include "professionals/dati_prof_app.h"
#include "professionals/profess_form.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

using core::Collega;
using core::TModalitaRecord;

namespace professionals {

namespace {

constexpr int kLunghezzaDescrizioneDigitata = 30;
// Used both by the search field and by the check on a new code. The warning in ChiaveNuova spells
// the number 10 out, so the two have to change together.
constexpr int kLunghezzaCodice = 10;
// Milliseconds between the last change of a code and the lookup of its name.
constexpr int kAttesaDecodifica = 400;

const QString kCodiceUsato = QStringLiteral("Attenzione: il codice inserito è già in uso");
const QString kTabellaVuota = QStringLiteral("La tabella è vuota");
const QString kProfessInesistente =
    QStringLiteral("Attenzione: impostato un codice professionista collegato inesistente");

// The parent owns the timer. It is single shot, and each start() begins the wait again, so typing
// five characters quickly costs one lookup instead of five. The code that needs the result
// connects the timeout.
QTimer* Timer(QObject* padre)
{
    auto* t = new QTimer(padre);
    t->setSingleShot(true);
    t->setInterval(kAttesaDecodifica);
    return t;
}

using core::Testo;

// A whole number typed (empty is none); false when the text is not one.
bool NumeroIntero(const QString& testo, QVariant& valore)
{
    const QString t = testo.trimmed();
    if (t.isEmpty()) {
        // A null value, not 0, so a field left empty can be stored as having no value.
        valore = QVariant();
        return true;
    }
    bool ok = false;
    // toInt refuses decimals and numbers outside the int range: " 15 " gives 15, while "12,5" and
    // "3000000000" fail. A minus sign is accepted. On failure the caller's value is left as it
    // was.
    const int n = t.toInt(&ok);
    if (!ok)
        return false;
    valore = n;
    return true;
}

// Creates the four read-only fields of the linked professional and puts them in two grid rows,
// riga and riga + 1, over columns 0 to 3. Both editing frames call it with row 4, so rows 4 and 5
// must stay free there.
void CampiProfessionistaIn(QWidget* padre, QGridLayout* g, int riga, TCampiProfessionista& c)
{
    c.EditTitolo = core::Campo("EditTitolo", padre, {.solaLettura = true});
    c.EditRagSoc = core::Campo("EditRagSoc", padre, {.solaLettura = true});
    c.EditIscrom = core::Campo("EditIscrom", padre, {.solaLettura = true});
    c.EditSpecialita = core::Campo("EditSpecialita", padre, {.solaLettura = true});
    g->addWidget(new QLabel(QStringLiteral("Titolo"), padre), riga, 0);
    g->addWidget(c.EditTitolo, riga, 1);
    g->addWidget(new QLabel(QStringLiteral("Rag. Soc."), padre), riga, 2);
    g->addWidget(c.EditRagSoc, riga, 3);
    g->addWidget(new QLabel(QStringLiteral("Iscr. albo"), padre), riga + 1, 0);
    g->addWidget(c.EditIscrom, riga + 1, 1);
    g->addWidget(new QLabel(QStringLiteral("Specialità"), padre), riga + 1, 2);
    g->addWidget(c.EditSpecialita, riga + 1, 3);
}

} // namespace

// A key that is not in the map yields an invalid QVariant, so the empty map of a failed lookup
// goes through the same four lines as a found record.
void TCampiProfessionista::Mostra(const QVariantMap& p)
{
    EditTitolo->setText(Testo(p.value(QStringLiteral("TITOLO"))));
    EditRagSoc->setText(Testo(p.value(QStringLiteral("RAGSOC"))));
    EditIscrom->setText(Testo(p.value(QStringLiteral("ISCROM"))));
    EditSpecialita->setText(Testo(p.value(QStringLiteral("SPECIALITA"))));
}

// ---------------------------------------------------------------------------------------------
// Frames

TFrameProfAppEdit1::TFrameProfAppEdit1(QWidget* parent) : core::TConGuardia<QWidget>(parent)
{
    setObjectName(QStringLiteral("FrameProfAppEdit1"));
    auto* l = new QVBoxLayout(this);
    auto* comandi = new QHBoxLayout;
    ButtonRicerche = core::Pulsante(QStringLiteral("&Ricerche"), "ButtonRicerche", this);
    ButtonNuovo = core::Pulsante(QStringLiteral("&Nuovo"), "ButtonNuovo", this);
    ButtonElimina = core::Pulsante(QStringLiteral("&Elimina"), "ButtonElimina", this);
    ButtonEdit = core::Pulsante(QStringLiteral("Edit &X"), "ButtonEdit", this);
    ButtonChiudi = core::Pulsante(QStringLiteral("Ch&iudi"), "ButtonChiudi", this);
    // This button has an icon and no caption, so the tooltip is its only text.
    ButtonRefresh = core::Pulsante(QString(), "ButtonRefresh", this);
    ButtonRefresh->setIcon(style()->standardIcon(QStyle::SP_BrowserReload));
    ButtonRefresh->setToolTip(QStringLiteral("Aggiorna"));
    ButtonProfCollegati =
        core::Pulsante(QStringLiteral("Prof. Collegati"), "ButtonProfCollegati", this);
    ButtonEditaProfPoliamb = core::Pulsante(QStringLiteral("Edita prof. poliambulatori"),
                                            "ButtonEditaProfPoliamb", this);
    for (QPushButton* b :
         {ButtonRicerche, ButtonNuovo, ButtonElimina, ButtonEdit, ButtonProfCollegati,
          ButtonEditaProfPoliamb, ButtonRefresh, ButtonChiudi})
        comandi->addWidget(b);
    comandi->addStretch(1);
    l->addLayout(comandi);
    auto* g = new QGridLayout;
    ButtonCodice = core::Pulsante(QStringLiteral("&Codice"), "ButtonCodice", this);
    EditCodice = core::Campo("EditCodice", this, {.solaLettura = true});
    EditDescrizione = core::Campo("EditDescrizione", this, {.solaLettura = true});
    EditTempo = core::Campo("EditTempo", this, {.solaLettura = true});
    EditClassificazione = core::Campo("EditClassificazione", this, {.solaLettura = true});
    CheckBoxFisioterapia = new QCheckBox(QStringLiteral("Fisioterapista"), this);
    CheckBoxFisioterapia->setObjectName(QStringLiteral("CheckBoxFisioterapia"));
    // The box is for display: it ignores the mouse and cannot take the focus, but is not disabled,
    // so it keeps its normal look. Setting it from code still works.
    CheckBoxFisioterapia->setAttribute(Qt::WA_TransparentForMouseEvents);
    CheckBoxFisioterapia->setFocusPolicy(Qt::NoFocus);
    EditCodiceCollegamento = core::Campo("EditCodiceCollegamento", this, {.solaLettura = true});
    g->addWidget(ButtonCodice, 0, 0);
    g->addWidget(EditCodice, 0, 1);
    g->addWidget(new QLabel(QStringLiteral("Descrizione"), this), 0, 2);
    g->addWidget(EditDescrizione, 0, 3);
    g->addWidget(new QLabel(QStringLiteral("Tempo"), this), 1, 0);
    g->addWidget(EditTempo, 1, 1);
    g->addWidget(new QLabel(QStringLiteral("Classificazione"), this), 1, 2);
    g->addWidget(EditClassificazione, 1, 3);
    g->addWidget(CheckBoxFisioterapia, 2, 1);
    g->addWidget(new QLabel(QStringLiteral("Codice collegamento prof.poliambulatori"), this), 3, 0,
                 1, 2);
    g->addWidget(EditCodiceCollegamento, 3, 2);
    CampiProfessionistaIn(this, g, 4, Professionista);
    g->setColumnStretch(3, 1);
    l->addLayout(g);
    // The timeout is connected by the window, which holds the data object needed for the lookup;
    // this frame just starts the timer.
    TimerProfessionista = Timer(this);
}

void TFrameProfAppEdit1::AbilitaControlli(bool abilita)
{
    for (QPushButton* b :
         {ButtonNuovo, ButtonEdit, ButtonElimina, ButtonRicerche, ButtonProfCollegati,
          ButtonChiudi, ButtonCodice, ButtonRefresh, ButtonEditaProfPoliamb})
        b->setEnabled(abilita);
}

// Used when the window is opened from a register professional. Nothing in this class shows the two
// buttons again, so they stay hidden as long as the frame lives; AbilitaControlli still switches
// them, but enabling does not make a button visible.
void TFrameProfAppEdit1::ApriDaProfess()
{
    ButtonEditaProfPoliamb->hide();
    ButtonRefresh->hide();
}

// Shows a row of the main query, or blanks for an empty map. The linked professional's data is not
// part of the row: it comes later, when the timer fires.
void TFrameProfAppEdit1::Mostra(const QVariantMap& riga)
{
    EditCodice->setText(Testo(riga.value(QStringLiteral("CODICE"))));
    EditDescrizione->setText(Testo(riga.value(QStringLiteral("DESCRIZIONE"))));
    EditTempo->setText(Testo(riga.value(QStringLiteral("TEMPO"))));
    EditClassificazione->setText(Testo(riga.value(QStringLiteral("CLASSIFICAZIONE"))));
    CheckBoxFisioterapia->setChecked(Testo(riga.value(QStringLiteral("FISIOTERAPIA"))) == "1");
    const QString collegamento = Testo(riga.value(QStringLiteral("CODICECOLLEGAMENTO")));
    // Must run before the new code is written to the field, because the field's text is the old
    // code it compares with. Going from one row linked to "A1" to another linked to "A1" keeps the
    // names on screen and makes no query; an empty code always clears them.
    if (collegamento != EditCodiceCollegamento->text() || collegamento.isEmpty()) {
        // Emptied at once, so that the previous professional's name does not stand beside the new
        // code during the wait.
        Professionista.Svuota();
        TimerProfessionista->start();
    }
    EditCodiceCollegamento->setText(collegamento);
}

TFrameProfAppEdit2::TFrameProfAppEdit2(QWidget* parent) : core::TConGuardia<QWidget>(parent)
{
    setObjectName(QStringLiteral("FrameProfAppEdit2"));
    auto* l = new QVBoxLayout(this);
    // The helper sets the two button members passed to it; AbilitaControlli relies on them.
    l->addLayout(ComandiMemorizzaAnnulla(this, ButtonMemorizza, ButtonAnnulla));
    auto* g = new QGridLayout;
    EditCodice = core::Campo("EditCodice", this, {.solaLettura = true});
    EditDescrizione = core::Campo("EditDescrizione", this);
    EditTempo = core::Campo("EditTempo", this);
    ComboClassificazione = new QComboBox(this);
    ComboClassificazione->setObjectName(QStringLiteral("ComboClassificazione"));
    CheckBoxFisioterapia = new QCheckBox(QStringLiteral("Fisioterapista"), this);
    CheckBoxFisioterapia->setObjectName(QStringLiteral("CheckBoxFisioterapia"));
    EditCodiceCollegamento = core::Campo("EditCodiceCollegamento", this);
    auto* bDescrizione =
        core::Didascalia(QStringLiteral("Descrizione"), "ButtonDescrizione", this);
    auto* bTempo = core::Didascalia(QStringLiteral("Tempo"), "ButtonTempo", this);
    auto* bClassificazione =
        core::Didascalia(QStringLiteral("Classificazione"), "ButtonClassificazione", this);
    // Unlike the captions above, which move the focus to their field, this button opens a search,
    // which the window connects.
    ButtonCodiceCollegamento =
        core::Pulsante(QStringLiteral("C&odice collegamento prof.poliambulatori"),
                       "ButtonCodiceCollegamento", this);
    g->addWidget(new QLabel(QStringLiteral("Codice"), this), 0, 0);
    g->addWidget(EditCodice, 0, 1);
    g->addWidget(bDescrizione, 0, 2);
    g->addWidget(EditDescrizione, 0, 3);
    g->addWidget(bTempo, 1, 0);
    g->addWidget(EditTempo, 1, 1);
    g->addWidget(bClassificazione, 1, 2);
    g->addWidget(ComboClassificazione, 1, 3);
    g->addWidget(CheckBoxFisioterapia, 2, 1);
    g->addWidget(ButtonCodiceCollegamento, 3, 0, 1, 2);
    g->addWidget(EditCodiceCollegamento, 3, 2);
    CampiProfessionistaIn(this, g, 4, Professionista);
    g->setColumnStretch(3, 1);
    l->addLayout(g);
    TimerProfessionista = Timer(this);
    Collega(bDescrizione, &QPushButton::clicked, this, [this] { EditDescrizione->setFocus(); });
    Collega(bTempo, &QPushButton::clicked, this, [this] { EditTempo->setFocus(); });
    Collega(bClassificazione, &QPushButton::clicked, this,
            [this] { ComboClassificazione->setFocus(); });
    // Thirty characters typed at most; a longer name proposed from the register stays whole.
    Collega(EditDescrizione, &QLineEdit::textEdited, this, [this](const QString& t) {
        if (t.size() > kLunghezzaDescrizioneDigitata && t.size() > descrizionePrecedente_.size()) {
            EditDescrizione->setText(descrizionePrecedente_);
            return;
        }
        descrizionePrecedente_ = t;
    });
    Collega(EditDescrizione, &QLineEdit::textChanged, this,
            [this](const QString& t) { descrizionePrecedente_ = t; });
    // textChanged also comes for text set by code, so loading a record or accepting a search
    // result starts the name lookup just as typing does.
    Collega(EditCodiceCollegamento, &QLineEdit::textChanged, this, [this] {
        Professionista.Svuota();
        TimerProfessionista->start();
    });
}

// The empty entry comes first, so index 0 means no classification. SettaPerInserimento and
// SettaPerEditazione both count on that position.
void TFrameProfAppEdit2::Inizializza(const QStringList& classificazioni)
{
    ComboClassificazione->clear();
    ComboClassificazione->addItem(QString());
    ComboClassificazione->addItems(classificazioni);
}

void TFrameProfAppEdit2::AbilitaControlli(bool abilita)
{
    ButtonMemorizza->setEnabled(abilita);
    ButtonAnnulla->setEnabled(abilita);
}

// Prepares the frame for a new record under the given code. Every field is reset, since the frame
// is reused and still holds the values of the last record edited.
void TFrameProfAppEdit2::SettaPerInserimento(const QString& codice)
{
    EditCodice->setText(codice);
    EditDescrizione->clear();
    EditTempo->clear();
    ComboClassificazione->setCurrentIndex(0);
    CheckBoxFisioterapia->setChecked(false);
    EditCodiceCollegamento->clear();
    // Needed besides the clear() above, which emits no textChanged when the code was already empty
    // and then would not clear the names.
    Professionista.Svuota();
}

void TFrameProfAppEdit2::SettaPerEditazione(const QVariantMap& riga)
{
    EditCodice->setText(Testo(riga.value(QStringLiteral("CODICE"))));
    EditDescrizione->setText(Testo(riga.value(QStringLiteral("DESCRIZIONE"))));
    EditTempo->setText(Testo(riga.value(QStringLiteral("TEMPO"))));
    const QString classificazione = Testo(riga.value(QStringLiteral("CLASSIFICAZIONE")));
    // A classification no longer in the list shows none, and is stored as none.
    const int i = classificazione.isEmpty() ? 0 : ComboClassificazione->findText(classificazione);
    ComboClassificazione->setCurrentIndex(i < 0 ? 0 : i);
    CheckBoxFisioterapia->setChecked(Testo(riga.value(QStringLiteral("FISIOTERAPIA"))) == "1");
    // Writing the code is what triggers the lookup of the linked professional. If the field
    // already holds the same code no signal comes, and the names already shown or awaited for it
    // remain.
    EditCodiceCollegamento->setText(Testo(riga.value(QStringLiteral("CODICECOLLEGAMENTO"))));
}

TFrameProfAppRicerche::TFrameProfAppRicerche(QWidget* parent) : core::TConGuardia<QWidget>(parent)
{
    setObjectName(QStringLiteral("FrameProfAppRicerche"));
    auto* l = new QGridLayout(this);
    ButtonAttivaSelez =
        core::Pulsante(QStringLiteral("Attiva &Selez."), "ButtonAttivaSelez", this);
    ButtonAnnullaSelez =
        core::Pulsante(QStringLiteral("&Annulla Selez."), "ButtonAnnullaSelez", this);
    ButtonRitorna = core::Pulsante(QStringLiteral("&Ritorna"), "ButtonRitorna", this);
    ButtonChiudi = core::Pulsante(QStringLiteral("Ch&iudi"), "ButtonChiudi", this);
    auto* comandi = new QHBoxLayout;
    for (QPushButton* b : {ButtonAttivaSelez, ButtonAnnullaSelez, ButtonRitorna, ButtonChiudi})
        comandi->addWidget(b);
    comandi->addStretch(1);
    l->addLayout(comandi, 0, 0, 1, 4);
    EditCodice = core::Campo("EditCodice", this);
    EditCodice->setMaxLength(kLunghezzaCodice);
    EditDescrizione = core::Campo("EditDescrizione", this);
    EditCodiceCorrente = core::Campo("EditCodiceCorrente", this, {.solaLettura = true});
    EditDescrizioneCorrente = core::Campo("EditDescrizioneCorrente", this, {.solaLettura = true});
    l->addWidget(new QLabel(QStringLiteral("Codice"), this), 1, 0);
    l->addWidget(EditCodice, 1, 1);
    l->addWidget(EditCodiceCorrente, 1, 2);
    l->addWidget(new QLabel(QStringLiteral("Descrizione"), this), 2, 0);
    l->addWidget(EditDescrizione, 2, 1);
    l->addWidget(EditDescrizioneCorrente, 2, 2);
    l->setColumnStretch(3, 1);
    // Routes the events of the two criteria fields to FiltroEventi. The read-only fields of the
    // current row are not watched.
    EditCodice->installEventFilter(this);
    EditDescrizione->installEventFilter(this);
}

// Handles the events of both criteria fields in the same way, whichever sent them, by passing them
// on together with the button that starts the search. The returned value tells Qt whether the
// event stops here or goes on to the field.
bool TFrameProfAppRicerche::FiltroEventi(QObject* o, QEvent* e)
{
    Q_UNUSED(o);
    return core::InvioPremePulsante(e, ButtonAttivaSelez);
}

void TFrameProfAppRicerche::AbilitaControlli(bool abilita)
{
    for (QPushButton* b : {ButtonAttivaSelez, ButtonAnnullaSelez, ButtonRitorna, ButtonChiudi})
        b->setEnabled(abilita);
}

// The frame supplies just pairs of column and typed text. The SQL lines, the values to bind and
// the readable summary are the caller's objects, extended by the shared helper; a new criterion
// means one more pair here and one more clear() in AnnullaCriteriDiRicerca.
void TFrameProfAppRicerche::AggiungiSQLCriteriDiRicerca(QStringList& sql,
                                                        QHash<QString, QVariant>& valori,
                                                        QString& sommario) const
{
    AggiungiCriteriContiene({{QStringLiteral("CODICE"), EditCodice->text()},
                             {QStringLiteral("DESCRIZIONE"), EditDescrizione->text()}},
                            sql, valori, sommario);
}

// Clears the criteria only. The two fields of the current row follow the grid through
// MostraCorrente and must not be emptied here.
void TFrameProfAppRicerche::AnnullaCriteriDiRicerca()
{
    EditCodice->clear();
    EditDescrizione->clear();
}

// Shows one link read-only. There is a button for a new link and for deletion but none for
// editing, because a link is changed by deleting it and entering another.
TFrameProfColEdit1::TFrameProfColEdit1(QWidget* parent) : core::TConGuardia<QWidget>(parent)
{
    setObjectName(QStringLiteral("FrameProfColEdit1"));
    auto* l = new QGridLayout(this);
    ButtonNuovo = core::Pulsante(QStringLiteral("&Nuovo"), "ButtonNuovo", this);
    ButtonElimina = core::Pulsante(QStringLiteral("&Elimina"), "ButtonElimina", this);
    ButtonAzzera = core::Pulsante(QStringLiteral("&Azzera"), "ButtonAzzera", this);
    ButtonChiudi = core::Pulsante(QStringLiteral("Ch&iudi"), "ButtonChiudi", this);
    auto* comandi = new QHBoxLayout;
    for (QPushButton* b : {ButtonNuovo, ButtonElimina, ButtonAzzera, ButtonChiudi})
        comandi->addWidget(b);
    comandi->addStretch(1);
    l->addLayout(comandi, 0, 0, 1, 4);
    EditCodiceProf = core::Campo("EditCodiceProf", this, {.solaLettura = true});
    EditDescrizioneProf = core::Campo("EditDescrizioneProf", this, {.solaLettura = true});
    EditColore = core::Campo("EditColore", this, {.solaLettura = true});
    EditCodiceProfColl = core::Campo("EditCodiceProfColl", this, {.solaLettura = true});
    EditDescrizioneProfColl = core::Campo("EditDescrizioneProfColl", this, {.solaLettura = true});
    EditTempoOffset = core::Campo("EditTempoOffset", this, {.solaLettura = true});
    // The window paints this field in the link's colour through its palette, so the field fills
    // its own background.
    EditColore->setAutoFillBackground(true);
    l->addWidget(new QLabel(QStringLiteral("Professionista:"), this), 1, 0);
    l->addWidget(EditCodiceProf, 1, 1);
    l->addWidget(EditDescrizioneProf, 1, 2, 1, 2);
    l->addWidget(new QLabel(QStringLiteral("Colore"), this), 2, 0);
    l->addWidget(EditColore, 2, 1);
    l->addWidget(new QLabel(QStringLiteral("Prof. Collegato"), this), 3, 0);
    l->addWidget(EditCodiceProfColl, 3, 1);
    l->addWidget(EditDescrizioneProfColl, 3, 2, 1, 2);
    l->addWidget(new QLabel(QStringLiteral("Tempo offset"), this), 4, 0);
    l->addWidget(EditTempoOffset, 4, 1);
    l->setColumnStretch(3, 1);
}

void TFrameProfColEdit1::AbilitaControlli(bool abilita)
{
    for (QPushButton* b : {ButtonNuovo, ButtonElimina, ButtonAzzera, ButtonChiudi})
        b->setEnabled(abilita);
}

TFrameProfColEdit2::TFrameProfColEdit2(QWidget* parent) : core::TConGuardia<QWidget>(parent)
{
    setObjectName(QStringLiteral("FrameProfColEdit2"));
    auto* l = new QGridLayout(this);
    l->addLayout(ComandiMemorizzaAnnulla(this, ButtonMemorizza, ButtonAnnulla), 0, 0, 1, 4);
    EditCodiceProf = core::Campo("EditCodiceProf", this, {.solaLettura = true});
    EditDescrizioneProf = core::Campo("EditDescrizioneProf", this, {.solaLettura = true});
    EditColore = core::Campo("EditColore", this);
    EditColore->setAutoFillBackground(true);
    EditCodiceProfColl = core::Campo("EditCodiceProfColl", this);
    EditDescrizioneProfColl = core::Campo("EditDescrizioneProfColl", this, {.solaLettura = true});
    EditTempoOffset = core::Campo("EditTempoOffset", this);
    ButtonColore = core::Pulsante(QStringLiteral("&Colore"), "ButtonColore", this);
    ButtonProfCollegato =
        core::Pulsante(QStringLiteral("&Prof. Collegato"), "ButtonProfCollegato", this);
    ButtonTempoOffset =
        core::Didascalia(QStringLiteral("Tempo offset"), "ButtonTempoOffset", this);
    l->addWidget(new QLabel(QStringLiteral("Professionista:"), this), 1, 0);
    l->addWidget(EditCodiceProf, 1, 1);
    l->addWidget(EditDescrizioneProf, 1, 2, 1, 2);
    l->addWidget(ButtonColore, 2, 0);
    l->addWidget(EditColore, 2, 1);
    l->addWidget(ButtonProfCollegato, 3, 0);
    l->addWidget(EditCodiceProfColl, 3, 1);
    l->addWidget(EditDescrizioneProfColl, 3, 2, 1, 2);
    l->addWidget(ButtonTempoOffset, 4, 0);
    l->addWidget(EditTempoOffset, 4, 1);
    l->setColumnStretch(3, 1);
    TimerDescrizione = Timer(this);
    Collega(ButtonTempoOffset, &QPushButton::clicked, this,
            [this] { EditTempoOffset->setFocus(); });
    // The old description goes as soon as the code changes, and the new one arrives when the timer
    // fires. The timeout is connected in CostruisciProfCol, where the data object can be reached.
    Collega(EditCodiceProfColl, &QLineEdit::textChanged, this, [this] {
        EditDescrizioneProfColl->clear();
        TimerDescrizione->start();
    });
}

void TFrameProfColEdit2::AbilitaControlli(bool abilita)
{
    ButtonMemorizza->setEnabled(abilita);
    ButtonAnnulla->setEnabled(abilita);
}

// The main professional's code and description are left alone: ImpostaProfPrincipale writes them
// when the page opens, and they hold for every link entered there.
void TFrameProfColEdit2::SettaPerInserimento()
{
    EditColore->clear();
    EditCodiceProfColl->clear();
    EditDescrizioneProfColl->clear();
    EditTempoOffset->clear();
}

// ---------------------------------------------------------------------------------------------
// The window

TProfAppForm* TProfAppForm::CreaConDataModule(QWidget* owner,
                                              const core::TUsoDataModuleKestrumF* prestatore)
{
    auto uso = std::make_unique<core::TUsoDataModuleKestrumF>(prestatore);
    // Read before the call below, since the order in which arguments are evaluated is not fixed:
    // inside the call, the pointer could already have been moved away when it is used.
    core::TCellaContesto* cella = uso->CellaContesto();
    return new TProfAppForm(owner, cella, std::move(uso));
}

TProfAppForm::TProfAppForm(QWidget* owner, core::TCellaContesto* cella,
                           std::unique_ptr<core::TUsoDataModuleKestrumF> uso)
    : TFinestraRecordFrame(owner, cella, kCodiceProgetto, kSituazioneFinestra),
      uso_(std::move(uso))
{
    setObjectName(QStringLiteral("ProfAppForm"));
    setWindowFlag(Qt::Window, true);
    // Called from the constructor, so virtual functions reached from here run in this class's
    // version, not in that of a class derived from it.
    Inizializzazione();
}

TProfAppForm::~TProfAppForm()
{
    // The link list goes while the frames that show it are still there.
    if (QueryProfCol) {
        // Disconnected first, so that closing the query cannot call MostraProfCol on a window
        // being destroyed. The BeforeClose handler is not a signal and still runs: it may save the
        // grid's layout, which is why the grid is detached after this and not before. The pointers
        // are tested because Inizializzazione can return before creating them.
        QObject::disconnect(QueryProfCol, nullptr, this, nullptr);
        QueryProfCol->Chiudi();
    }
    // The grids let go of their data sets here, before the base classes delete the child objects,
    // so neither depends on the order of that deletion.
    if (GridProfCol)
        GridProfCol->Scollega();
    if (Griglia())
        Griglia()->Scollega();
}

// Builds the whole window in a fixed order: data object, frames, callbacks, link page, then the
// record engine, and last the signals of the main query. The steps use what the earlier ones
// created.
void TProfAppForm::Inizializzazione()
{
    core::TTabXForm* ctx = Contesto();
    core::TDataModuleKestrumF* dm = DataModuleKestrumF();
    // Without a context or data module nothing is built: no data object, no frames, no query.
    // Methods that use those members need this point to have been passed.
    if (!ctx || !dm)
        return;
    // Created before the frames, because the list of classifications is read from it a few lines
    // below.
    dati_ = std::make_unique<TDatiProfApp>(*ctx);
    setWindowTitle(QStringLiteral("Gestione professionisti - Utente: ") + ctx->GetNomeUser() +
                   QStringLiteral(" - Ditta: ") + ctx->Ditta);
    Messaggi.Occupato.clear();
    Messaggi.ErroreAnnulla =
        QStringLiteral("Errore interno: cancellare manualmente il record con CODICE ");

    FrameProfAppEdit1 = new TFrameProfAppEdit1(this);
    FrameProfAppEdit2 = new TFrameProfAppEdit2(this);
    FrameProfAppRicerche = new TFrameProfAppRicerche(this);
    FrameProfAppEdit2->Inizializza(dati_->Classificazioni());
    MontaFrame(FrameProfAppEdit1, FrameProfAppEdit2, FrameProfAppRicerche);
    // The callbacks go by position: new, edit, delete, store, cancel. The link page uses the same
    // order and leaves the second one empty.
    PaginaRecord()->Collega({[this] { Nuovo(); },
                             [this] {
                                 // Editing starts from the row under the grid cursor, so the
                                 // current code is taken from there.
                                 CodiceCorrente = ChiaveGriglia();
                                 Edita();
                             },
                             [this] { Elimina(); },
                             [this] {
                                 // Storing takes the key the record engine is working on, not the
                                 // grid row, which need not be the record being entered.
                                 CodiceCorrente = Motore()->ChiaveCorrente;
                                 Memorizzazione();
                             },
                             [this] { Annulla(); }});
    TFrameProfAppEdit1* v = FrameProfAppEdit1;
    Collega(v->ButtonRicerche, &QPushButton::clicked, this, [this] { Ricerche(); });
    Collega(v->ButtonChiudi, &QPushButton::clicked, this, [this] { close(); });
    Collega(v->ButtonRefresh, &QPushButton::clicked, this, [this] { Aggiorna(); });
    Collega(v->ButtonProfCollegati, &QPushButton::clicked, this, [this] { VaiAProfCollegati(); });
    Collega(v->ButtonEditaProfPoliamb, &QPushButton::clicked, this,
            &TProfAppForm::EditaProfPoliamb);
    // Moves the grid to the CODICE column and starts its search there. The position is looked up
    // by name at each click, so it does not depend on the order of the columns; the click does
    // nothing when there is no grid or no such field.
    Collega(v->ButtonCodice, &QPushButton::clicked, this, [this] {
        core::TQorGrid* g = Griglia();
        const int c =
            QueryPrincipale() ? QueryPrincipale()->IndiceCampo(QStringLiteral("CODICE")) : -1;
        if (!g || c < 0)
            return;
        g->setFocus();
        g->SelezionaColonna(c);
        g->RicercaSuCampoCorrente();
    });
    // The code is read when the timer fires, not when it was started. Running quickly through ten
    // rows therefore costs one lookup, for the row where the user stopped.
    Collega(v->TimerProfessionista, &QTimer::timeout, this, [this] {
        FrameProfAppEdit1->Professionista.Mostra(
            dati_->Professionista(FrameProfAppEdit1->EditCodiceCollegamento->text()));
    });
    TFrameProfAppEdit2* e = FrameProfAppEdit2;
    Collega(e->TimerProfessionista, &QTimer::timeout, this, [this] {
        FrameProfAppEdit2->Professionista.Mostra(
            dati_->Professionista(FrameProfAppEdit2->EditCodiceCollegamento->text()));
    });
    // Warns, without refusing anything, when the link code entered does not exist. Consultation
    // mode, an empty code and a read-only field are passed over.
    Collega(e->EditCodiceCollegamento, &QLineEdit::editingFinished, this, [this] {
        const QString codice = FrameProfAppEdit2->EditCodiceCollegamento->text();
        if (Modalita() != TModalitaRecord::Consultazione && !codice.isEmpty() &&
            !FrameProfAppEdit2->EditCodiceCollegamento->isReadOnly() &&
            dati_->Professionista(core::ConAccentoAcuto(codice)).isEmpty() &&
            FrameProfAppEdit2->EditCodiceCollegamento->property("avvisato").toString() != codice) {
            // Remembers the code before showing the warning. editingFinished comes both for Enter
            // and for loss of focus, and the warning itself can move the focus, so setting this
            // afterwards could show the same message twice. Only the last code warned about is
            // kept.
            FrameProfAppEdit2->EditCodiceCollegamento->setProperty("avvisato", codice);
            core::AvvisoSulCampo(FrameProfAppEdit2->EditCodiceCollegamento, kProfessInesistente);
        }
    });
    Collega(e->ButtonCodiceCollegamento, &QPushButton::clicked, this, [this] {
        const QString scelto =
            Cerca(QStringLiteral("PROFESS"), FrameProfAppEdit2->EditCodiceCollegamento->text());
        FrameProfAppEdit2->EditCodiceCollegamento->setFocus();
        // An empty result means nothing was chosen, and the typed code stays. Otherwise setText
        // starts the lookup of the names through textChanged.
        if (!scelto.isEmpty())
            FrameProfAppEdit2->EditCodiceCollegamento->setText(scelto);
    });
    TFrameProfAppRicerche* r = FrameProfAppRicerche;
    Collega(r->ButtonAttivaSelez, &QPushButton::clicked, this, [this] { AttivaSel(); });
    Collega(r->ButtonAnnullaSelez, &QPushButton::clicked, this, [this] { AnnullaSel(); });
    // The code under the grid cursor is taken before leaving the search page, so the window goes
    // back with the row the user had reached.
    Collega(r->ButtonRitorna, &QPushButton::clicked, this, [this] {
        CodiceCorrente = ChiaveGriglia();
        Ritorna();
    });
    Collega(r->ButtonChiudi, &QPushButton::clicked, this, [this] { ChiudiRicerche(); });
    CostruisciProfCol();

    resize(1000, 640);
    // Starts the record engine on the PROFAPP table with CODICE as its key. The lock function
    // keeps the plain data module pointer, so the module has to stay alive as long as a record can
    // be locked or released.
    Avvia(
        QStringLiteral("PROFAPP"), QStringLiteral("CODICE"),
        [dm](const QString& codice, bool blocca) { return dm->CheckLockProfApp(codice, blocca); },
        kSituazioneGriglia, QStringLiteral("PROFAPP"));
    // For each column: field name, heading and width. These are the defaults for the grid's
    // appearance.
    if (core::TQorGrid* g = Griglia())
        g->ImpostaAspettoPredefinito(
            {{QStringLiteral("CODICE"), QStringLiteral("Codice"), 10},
             {QStringLiteral("DESCRIZIONE"), QStringLiteral("Descrizione"), 30},
             {QStringLiteral("TEMPO"), QStringLiteral("Tempo"), 6},
             {QStringLiteral("CLASSIFICAZIONE"), QStringLiteral("Classificazione"), 20},
             {QStringLiteral("FISIOTERAPIA"), QStringLiteral("Fisioterapista"), 4},
             {QStringLiteral("CODICECOLLEGAMENTO"),
              QStringLiteral("Codice collegamento prof.poliambulatori"), 10}});
    if (QueryPrincipale()) {
        Collega(QueryPrincipale(), &core::TDataSet::CorrenteCambiata, this,
                &TProfAppForm::MostraCorrente);
        Collega(QueryPrincipale(), &core::TDataSet::RigheCambiate, this,
                &TProfAppForm::MostraCorrente);
        // The signals are connected after the query was started, so a change of row that happened
        // before is not seen. This call shows the row that is already current.
        MostraCorrente();
    }
    TFinestraModulo::Inizializzazione();
    core::ImpostaIconaKestrum(this);
}

// Builds the page of the links: two frames, a query and its grid. The caller has already checked
// the context, which is used here without a test. The query stays closed until RiapriProfCol gives
// it the SQL for one professional.
void TProfAppForm::CostruisciProfCol()
{
    core::TTabXForm* ctx = Contesto();
    auto* pagina = new QWidget(this);
    pagina->setObjectName(QStringLiteral("PaginaProfCol"));
    auto* l = new QVBoxLayout(pagina);
    PaginaProfCol = new core::TPaginaRecord(pagina, QStringLiteral("NotebookProfCol"));
    FrameProfColEdit1 = new TFrameProfColEdit1(pagina);
    FrameProfColEdit2 = new TFrameProfColEdit2(pagina);
    PaginaProfCol->Monta(FrameProfColEdit1, FrameProfColEdit2);
    l->addWidget(PaginaProfCol->Notebook());
    QueryProfCol = new core::TDataSetQuery(ctx->IBDatabase1);
    // The query belongs to the window and not to the page, while the grid that reads it belongs to
    // the page.
    QueryProfCol->setParent(this);
    GridProfCol = new core::TQorGrid(pagina);
    GridProfCol->setObjectName(QStringLiteral("GridProfCol"));
    GridProfCol->CodiceProgetto = kCodiceProgetto;
    GridProfCol->setSituazione(kSituazioneGrigliaProfCol);
    GridProfCol->Utente = ctx->GetNumUser();
    GridProfCol->NomeTabella = QStringLiteral("PROFCOL");
    GridProfCol->TabellaPiccola = true;
    GridProfCol->DirectoryBin = ctx->GetV(QStringLiteral("BinDir"));
    GridProfCol->DirectoryLavoro = ctx->GetV(QStringLiteral("TabTempDir"));
    GridProfCol->Ditta = ctx->Ditta;
    GridProfCol->SetSorgenteDati(QueryProfCol);
    GridProfCol->ImpostaAspettoPredefinito(
        {{QStringLiteral("COLORE"), QStringLiteral("Colore"), 6},
         {QStringLiteral("CODICEPROFCOLL"), QStringLiteral("Prof. Collegato"), 12},
         {QStringLiteral("TEMPOOFFSET"), QStringLiteral("Tempo offset"), 8}});
    // Colours the cells of the COLORE column alone; for the others an invalid QColor is returned.
    // The column is found by name at each call, so it may be moved. A code without a valid colour
    // gets the window's normal background.
    GridProfCol->setItemDelegate(
        new core::TDelegatoSfondo(GridProfCol, [this](int riga, int colonna) {
            const int c = QueryProfCol->IndiceCampo(QStringLiteral("COLORE"));
            if (colonna != c || c < 0)
                return QColor();
            const QColor colore = ColoreDiCodice(Testo(QueryProfCol->ValoreIn(riga, c)));
            return colore.isValid() ? colore : palette().color(QPalette::Base);
        }));
    l->addWidget(GridProfCol, 1);
    PaginaProfCol->Bloccati << GridProfCol;
    // Keeps the layout the user has given the grid each time the query closes. RiapriProfCol
    // closes and then loads the layout again, so without this a reload after an insertion or a
    // deletion would lose the changed columns.
    QueryProfCol->BeforeClose.Aggiungi([this](core::TDataSet&) {
        if (QueryProfCol->Aperto() && !GridProfCol->SospendiSalvaAspetto)
            GridProfCol->SalvaAspetto();
    });
    MontaLista(pagina);

    PaginaProfCol->AbilitaVista = [this](bool a) { FrameProfColEdit1->AbilitaControlli(a); };
    PaginaProfCol->AbilitaEdit = [this](bool a) { FrameProfColEdit2->AbilitaControlli(a); };
    // A new colour row starts on its colour.
    PaginaProfCol->CampoIniziale = [this] { return FrameProfColEdit2->EditColore; };
    // The second callback, for editing, is empty: a link can be added or deleted but not changed.
    PaginaProfCol->Collega({[this] { NuovoProfCol(); },
                            {},
                            [this] { EliminaProfCol(); },
                            [this] { MemorizzazioneProfCol(); },
                            [this] { AnnullaProfCol(); }});
    Collega(FrameProfColEdit1->ButtonAzzera, &QPushButton::clicked, this,
            &TProfAppForm::AzzeraProfCol);
    Collega(FrameProfColEdit1->ButtonChiudi, &QPushButton::clicked, this,
            &TProfAppForm::ChiudiProfCol);
    Collega(FrameProfColEdit2->ButtonColore, &QPushButton::clicked, this,
            &TProfAppForm::SceltaColore);
    // Searches PROFAPP, since a link joins two professionals of this same table; the search in the
    // other frame goes to PROFESS.
    Collega(FrameProfColEdit2->ButtonProfCollegato, &QPushButton::clicked, this, [this] {
        const QString scelto =
            Cerca(QStringLiteral("PROFAPP"), FrameProfColEdit2->EditCodiceProfColl->text());
        FrameProfColEdit2->EditCodiceProfColl->setFocus();
        if (!scelto.isEmpty())
            FrameProfColEdit2->EditCodiceProfColl->setText(scelto);
    });
    // Follows typing as well as the colour chooser, so the field shows its colour as soon as the
    // text is a known code.
    Collega(FrameProfColEdit2->EditColore, &QLineEdit::textChanged, this,
            [this] { DipingiColore(FrameProfColEdit2->EditColore); });
    // The code is converted in the same way as when the link is stored, so the description shown
    // belongs to the code that will be written.
    Collega(FrameProfColEdit2->TimerDescrizione, &QTimer::timeout, this, [this] {
        FrameProfColEdit2->EditDescrizioneProfColl->setText(dati_->DescrizioneProfApp(
            core::ConAccentoAcuto(FrameProfColEdit2->EditCodiceProfColl->text())));
    });
    Collega(QueryProfCol, &core::TDataSet::CorrenteCambiata, this, &TProfAppForm::MostraProfCol);
    Collega(QueryProfCol, &core::TDataSet::RigheCambiate, this, &TProfAppForm::MostraProfCol);
    // Both frames start disabled. VaiAProfCollegati sets the page's mode when it opens it, and
    // that decides which one can be used.
    FrameProfColEdit1->AbilitaControlli(false);
    FrameProfColEdit2->AbilitaControlli(false);
}

QString TProfAppForm::Cerca(const QString& tabella, const QString& attuale)
{
    // When a Ricerca function is set it replaces the search window entirely, with the same
    // arguments and the same meaning of the result.
    if (Ricerca)
        return Ricerca(tabella, attuale);
    core::TRichiestaQor r;
    r.NomeTabella = tabella;
    r.CodiceProgettoForm = r.CodiceProgetto = kCodiceProgetto;
    // Two layouts exist: PROFESS shows RAGSOC, and any other table name gets the one with
    // DESCRIZIONE. A third table without that column would need its own branch.
    if (tabella == QLatin1String("PROFESS")) {
        r.SituazioneForm = 61;
        r.SituazioneQorGrid = 62;
        r.Campo(QStringLiteral("CODICE"), QStringLiteral("Codice"))
            .Campo(QStringLiteral("RAGSOC"), QStringLiteral("Rag. Soc."));
        r.FocusIniziale = QStringLiteral("RAGSOC");
    } else {
        r.SituazioneForm = 25;
        r.SituazioneQorGrid = 26;
        r.Campo(QStringLiteral("CODICE"), QStringLiteral("Codice"))
            .Campo(QStringLiteral("DESCRIZIONE"), QStringLiteral("Descrizione"));
        r.FocusIniziale = QStringLiteral("CODICE");
    }
    // Only the code comes back. The callers write it to their field and let the timer fetch the
    // name.
    r.CampiRitorno = QStringList{QStringLiteral("CODICE")};
    // The search opens on the code now in the field, converted to the accent form used for codes
    // elsewhere in this window.
    r.PosizionaSu(QStringLiteral("CODICE"), core::ConAccentoAcuto(attuale));
    return core::ChiamaRicercaQor(Contesto()->GetNumUser(), winId(), r.Testo(),
                                  core::TAvvisiKolfen::DataModule);
}

// Runs when the current row changes and when the rows change, so it is called often; the costlier
// lookup of the linked name is left to the first frame's timer. With no query it passes an empty
// map, which blanks the fields.
void TProfAppForm::MostraCorrente()
{
    const QVariantMap riga =
        QueryPrincipale() ? QueryPrincipale()->RigaComeMappa() : QVariantMap();
    FrameProfAppEdit1->Mostra(riga);
    FrameProfAppRicerche->EditCodiceCorrente->setText(Testo(riga.value(QStringLiteral("CODICE"))));
    FrameProfAppRicerche->EditDescrizioneCorrente->setText(
        Testo(riga.value(QStringLiteral("DESCRIZIONE"))));
}

QColor TProfAppForm::ColoreDiCodice(const QString& codice) const
{
    // An empty code gives an invalid QColor without asking the data module. Callers must test
    // isValid and choose their own fallback.
    if (codice.isEmpty())
        return {};
    return ui::colorFromWindows(DataModuleKestrumF()->OttieniColore(codice));
}

void TProfAppForm::DipingiColore(QLineEdit* e)
{
    QPalette p = e->palette();
    QColor c = e->text().isEmpty() ? QColor() : ColoreDiCodice(e->text());
    // The fallback comes from the window's palette, not from the field's: the field's own base
    // colour may be the one painted for an earlier code.
    if (!c.isValid())
        c = palette().color(QPalette::Base);
    p.setColor(QPalette::Base, c);
    // Lightness runs from 0 to 255, and text turns white below 110. Navy (0, 0, 128) has lightness
    // 64 and gets white text; yellow (255, 255, 0) has 127 and gets black.
    p.setColor(QPalette::Text, c.lightness() < 110 ? Qt::white : Qt::black);
    e->setPalette(p);
}

// ---------------------------------------------------------------------------------------------
// Opening on a register professional

void TProfAppForm::ApriDaProfess(const QString& codiceProfess)
{
    // Opens the window for one professional of the register. If a profile is already linked, the
    // window goes to it; otherwise, after a confirmation, a new record is started and filled in.
    // The two buttons are hidden in both cases, even if the user then declines.
    FrameProfAppEdit1->ApriDaProfess();
    const QString profilo = dati_->ProfAppDiProfessionista(codiceProfess);
    if (!profilo.isEmpty()) {
        Posiziona(profilo);
        return;
    }
    if (!ui::prompts().yesNo(
            QStringLiteral("Vuoi creare il profilo agenda per il professionista?")))
        return;
    Nuovo();
    // Nuovo may end without a new record, for instance when no code is given. Filling the fields
    // then would write over a frame that is not in insertion.
    if (Modalita() != TModalitaRecord::Inserimento)
        return;
    FrameProfAppEdit2->EditCodiceCollegamento->setText(codiceProfess);
    // setText does not emit textEdited, so the limit on typed characters does not cut a long name
    // proposed here.
    FrameProfAppEdit2->EditDescrizione->setText(
        Testo(dati_->Professionista(codiceProfess).value(QStringLiteral("RAGSOC"))));
}

// ---------------------------------------------------------------------------------------------
// The record cycle

QString TProfAppForm::ChiaveNuova()
{
    // Emptied first, so every refusal below leaves no current code behind. An empty result means
    // that there is no key; a code is returned only after all checks, and is then also the current
    // one.
    CodiceCorrente.clear();
    QString codice;
    // False means that the user cancelled, which needs no message; confirming an empty text is
    // answered with a warning just below.
    if (!ui::prompts().input(QStringLiteral("Inserimento codice professionista"),
                             QStringLiteral("Inserisci codice"), codice))
        return {};
    if (codice.isEmpty()) {
        ui::prompts().warning(QStringLiteral("Specificare un codice"));
        return {};
    }
    if (codice.size() > kLunghezzaCodice) {
        ui::prompts().warning(QStringLiteral("Inserire un codice di al massimo 10 caratteri"));
        return {};
    }
    // An early check, to refuse before any data is typed. Another user can still take the code
    // before the record is written; SpiegaErrore then gives the same message.
    if (DataModuleKestrumF()->VerificaEsistenzaProfApp(codice)) {
        ui::prompts().warning(kCodiceUsato);
        return {};
    }
    CodiceCorrente = codice;
    return codice;
}

// Puts the engine's occupied key error into words for the user. The decision rests on the engine's
// state and not on the error text, which can vary; an empty result means this window has nothing
// of its own to say.
QString TProfAppForm::SpiegaErrore(const QString& errore)
{
    Q_UNUSED(errore);
    if (Motore()->ErroreChiaveOccupata())
        return kCodiceUsato;
    return {};
}

void TProfAppForm::SettaPerEditazione(const QVariantMap& riga)
{
    FrameProfAppEdit2->SettaPerEditazione(riga);
}

// Collects the fields into column values, converting empty texts to null. A false result stops the
// saving and leaves the user on the field at fault. The key is not among the values.
bool TProfAppForm::ValoriDaMemorizzare(QVariantMap& valori)
{
    TFrameProfAppEdit2* e = FrameProfAppEdit2;
    QVariant tempo;
    if (!NumeroIntero(e->EditTempo->text(), tempo)) {
        core::AvvisoSulCampo(
            e->EditTempo,
            QStringLiteral("Attenzione: impostare un valore numerico valido per \"Tempo\""));
        return false;
    }
    const QString collegamento = core::ConAccentoAcuto(e->EditCodiceCollegamento->text());
    // This check warns and goes on, so a link to a code that does not exist is still stored. A
    // wrong "Tempo" is the one thing that stops the saving here.
    if (!collegamento.isEmpty() && !DataModuleKestrumF()->VerificaEsistenzaProfess(collegamento)) {
        core::AvvisoSulCampo(e->EditCodiceCollegamento, kProfessInesistente);
    }
    const QString descrizione = e->EditDescrizione->text();
    valori.insert(QStringLiteral("DESCRIZIONE"),
                  descrizione.isEmpty() ? QVariant()
                                        : QVariant(core::ConAccentoAcuto(descrizione)));
    valori.insert(QStringLiteral("TEMPO"), tempo);
    const QString classificazione = e->ComboClassificazione->currentText();
    valori.insert(QStringLiteral("CLASSIFICAZIONE"),
                  classificazione.isEmpty() ? QVariant() : QVariant(classificazione));
    // Stored as the texts "1" and "0"; both frames tick the box only when they read back "1".
    valori.insert(QStringLiteral("FISIOTERAPIA"), e->CheckBoxFisioterapia->isChecked()
                                                      ? QStringLiteral("1")
                                                      : QStringLiteral("0"));
    valori.insert(QStringLiteral("CODICECOLLEGAMENTO"),
                  collegamento.isEmpty() ? QVariant() : QVariant(collegamento));
    return true;
}

// The first of two checks for records that refer to this professional: it runs before the deletion
// and shows the reason. True means refused.
bool TProfAppForm::RifiutaElimina(const QString& chiave)
{
    const QString motivo = TDatiProfApp::RiferimentiProfApp(chiave, Contesto()->IBDatabase1);
    if (motivo.isEmpty())
        return false;
    ui::prompts().warning(motivo);
    return true;
}

QString TProfAppForm::RiferimentiAllEliminazione(const QString& chiave, db::Database& database,
                                                 db::Transaction& transazione)
{
    // Repeats the check inside the deletion's own transaction, so a reference added after
    // RifiutaElimina is still found. It returns the reason and shows nothing.
    return TDatiProfApp::RiferimentiProfApp(chiave, database, transazione);
}

void TProfAppForm::AbilitaLista(bool abilita)
{
    // The link page is created late in the initialization, and this can be called before it
    // exists.
    if (!PaginaProfCol)
        return;
    if (!abilita) {
        FrameProfColEdit1->AbilitaControlli(false);
        FrameProfColEdit2->AbilitaControlli(false);
        return;
    }
    // Enabling goes through the page's present mode instead of switching both frames on, so an
    // insertion in progress and plain consultation each get back their own controls.
    PaginaProfCol->SettaggioInterfaccia(PaginaProfCol->Modalita());
}

void TProfAppForm::AbbandonaModifiche()
{
    // A link being entered is dropped first, then the base class abandons the main record.
    if (ModalitaEditProfCol() != TModalitaRecord::Consultazione)
        AnnullaProfCol();
    core::TFinestraRecord::AbbandonaModifiche();
}

bool TProfAppForm::PuoChiudere()
{
    // A link being entered also counts as unsaved work: the window refuses to close until it is
    // stored or cancelled. The base class then applies its own conditions.
    if (ModalitaEditProfCol() != TModalitaRecord::Consultazione) {
        ui::prompts().warning(Messaggi.ChiusuraRifiutata);
        return false;
    }
    return core::TFinestraRecord::PuoChiudere();
}

void TProfAppForm::AllaChiusura()
{
    // Closing the query triggers the BeforeClose handler, which saves the grid's layout while
    // window and grid are still whole.
    if (QueryProfCol && QueryProfCol->Aperto())
        QueryProfCol->Chiudi();
    core::TFinestraRecord::AllaChiusura();
}

void TProfAppForm::EditaProfPoliamb()
{
    // An empty key means that there is no current row; past this test the main query can be read.
    if (ChiaveGriglia().isEmpty()) {
        ui::prompts().warning(kTabellaVuota);
        return;
    }
    const QString collegamento =
        Testo(QueryPrincipale()->Valore(QStringLiteral("CODICECOLLEGAMENTO")));
    if (collegamento.isEmpty()) {
        ui::prompts().warning(
            QStringLiteral("Manca il codice collegamento professionista poliambulatori"));
        return;
    }
    // The new window borrows the data module from uso_, so it must not outlive this one. The smart
    // pointer deletes it at the end of the method; Qt removes a deleted child from its parent, so
    // having an owner as well does not delete it twice.
    std::unique_ptr<TProfessForm> f(TProfessForm::CreaConDataModule(this, uso_.get()));
    if (!f->SettaPerEditazione(collegamento)) {
        ui::prompts().warning(QStringLiteral("Attenzione: codice professionista inesistente"));
        return;
    }
    // Having a parent, the widget would otherwise be drawn inside this window.
    f->setWindowFlag(Qt::Window, true);
    core::MostraEAttendiChiusura(f.get());
    // The link code has not changed, so the frame's own Mostra would skip the lookup. Reading the
    // record again here shows a name that was just edited.
    FrameProfAppEdit1->Professionista.Mostra(dati_->Professionista(collegamento));
}

// ---------------------------------------------------------------------------------------------
// The links

TModalitaRecord TProfAppForm::ModalitaEditProfCol() const
{
    // Before the page exists there is nothing being edited, so consultation lets the closing
    // checks work without a test of their own.
    return PaginaProfCol ? PaginaProfCol->Modalita() : TModalitaRecord::Consultazione;
}

// Writes the main professional into both frames, so the heading stays the same when the page
// switches between viewing and inserting.
void TProfAppForm::ImpostaProfPrincipale(const QString& codice)
{
    const QString descrizione = dati_->DescrizioneProfApp(codice);
    FrameProfColEdit1->EditCodiceProf->setText(codice);
    FrameProfColEdit1->EditDescrizioneProf->setText(descrizione);
    FrameProfColEdit2->EditCodiceProf->setText(codice);
    FrameProfColEdit2->EditDescrizioneProf->setText(descrizione);
}

void TProfAppForm::RiapriProfCol(const QString& colore, const QString& collegato)
{
    // Read before closing, which loses the position. It is the fallback when no link is given or
    // the given one is not found.
    const int riga = QueryProfCol->RigaCorrente();
    QueryProfCol->Chiudi();
    TDatiProfApp::PreparaQueryCollegamenti(*QueryProfCol, CodiceCorrente);
    // The query is prepared for CodiceCorrente, and the grid gets that SQL as its starting point
    // before the saved layout is loaded; the query opens after both.
    GridProfCol->SQLIniziale = QueryProfCol->SQL;
    GridProfCol->CaricaAspetto();
    QueryProfCol->Apri();
    // All rows are read now, because the search below and the clamp to the last row need the full
    // count.
    QueryProfCol->LeggiTutte();
    const int c1 = QueryProfCol->IndiceCampo(QStringLiteral("COLORE"));
    const int c2 = QueryProfCol->IndiceCampo(QStringLiteral("CODICEPROFCOLL"));
    // With a colour given, looks for the link just stored by colour and linked code together,
    // since the same colleague can appear under several colours.
    if (!colore.isEmpty())
        for (int i = 0; i < QueryProfCol->NumeroRighe(); ++i)
            if (Testo(QueryProfCol->ValoreIn(i, c1)) == colore &&
                Testo(QueryProfCol->ValoreIn(i, c2)) == collegato) {
                QueryProfCol->VaiARiga(i);
                MostraProfCol();
                return;
            }
    // Keeps the cursor near its old place. After deleting the last of five rows the old index is 4
    // and four rows remain, so it goes to 3. An empty list is not moved.
    if (riga >= 0 && QueryProfCol->NumeroRighe() > 0)
        QueryProfCol->VaiARiga(std::min(riga, QueryProfCol->NumeroRighe() - 1));
    // Called directly, so the fields are refreshed, or blanked, even when no row was moved to.
    MostraProfCol();
}

// Shows the current link, or blanks when the query is missing or closed, so it can answer signals
// at any time. The description is looked up at once here, without the timer used while typing.
void TProfAppForm::MostraProfCol()
{
    const QVariantMap riga =
        QueryProfCol && QueryProfCol->Aperto() ? QueryProfCol->RigaComeMappa() : QVariantMap();
    TFrameProfColEdit1* v = FrameProfColEdit1;
    v->EditColore->setText(Testo(riga.value(QStringLiteral("COLORE"))));
    DipingiColore(v->EditColore);
    const QString collegato = Testo(riga.value(QStringLiteral("CODICEPROFCOLL")));
    v->EditCodiceProfColl->setText(collegato);
    v->EditDescrizioneProfColl->setText(dati_->DescrizioneProfApp(collegato));
    v->EditTempoOffset->setText(Testo(riga.value(QStringLiteral("TEMPOOFFSET"))));
}

bool TProfAppForm::VaiAProfCollegati()
{
    if (ChiaveGriglia().isEmpty()) {
        ui::prompts().warning(kTabellaVuota);
        return false;
    }
    // Set first, because RiapriProfCol builds its query from it. The page is shown at the end,
    // when list, headings and mode already belong to this professional.
    CodiceCorrente = ChiaveGriglia();
    RiapriProfCol();
    ImpostaProfPrincipale(CodiceCorrente);
    PaginaProfCol->SettaggioInterfaccia(TModalitaRecord::Consultazione);
    SettaPagina(2);
    return true;
}

// Closing the query saves the grid's layout through BeforeClose; the links are read afresh the
// next time the page opens.
void TProfAppForm::ChiudiProfCol()
{
    if (QueryProfCol->Aperto())
        QueryProfCol->Chiudi();
    SettaPagina(0);
}

void TProfAppForm::NuovoProfCol()
{
    FrameProfColEdit2->SettaPerInserimento();
    // Painted explicitly, because clearing a field that is already empty emits no textChanged.
    DipingiColore(FrameProfColEdit2->EditColore);
    PaginaProfCol->SettaggioInterfaccia(TModalitaRecord::Inserimento);
}

// Nothing has been written yet, so going back to consultation is enough. The typed values stay in
// the hidden fields until NuovoProfCol clears them.
void TProfAppForm::AnnullaProfCol()
{
    PaginaProfCol->SettaggioInterfaccia(TModalitaRecord::Consultazione);
}

// Checks the typed link and writes it. The first check that fails gives its message and returns
// false with the page still in insertion, so the user's entries are kept for correction.
bool TProfAppForm::MemorizzazioneProfCol()
{
    TFrameProfColEdit2* e = FrameProfColEdit2;
    core::TDataModuleKestrumF* dm = DataModuleKestrumF();
    const QString colore = e->EditColore->text();
    const QString collegatoDigitato = e->EditCodiceProfColl->text();
    const QString collegato = core::ConAccentoAcuto(collegatoDigitato);
    if (colore.isEmpty()) {
        ui::prompts().warning(QStringLiteral("Attenzione: è necessario specificare un colore"));
        return false;
    }
    if (!dm->VerificaEsistenzaColore(colore)) {
        core::AvvisoSulCampo(
            e->EditColore,
            QStringLiteral("Attenzione: è necessario specificare un colore esistente"));
        return false;
    }
    if (collegatoDigitato.isEmpty()) {
        ui::prompts().warning(
            QStringLiteral("Attenzione: è necessario specificare un professionista collegato"));
        return false;
    }
    // Compared both as typed and as converted, so the professional is recognized in either form.
    if (collegatoDigitato == CodiceCorrente || collegato == CodiceCorrente) {
        ui::prompts().warning(
            QStringLiteral("Attenzione: non è possibile collegare un professionista a se stesso"));
        return false;
    }
    if (!dm->VerificaEsistenzaProfApp(collegato)) {
        core::AvvisoSulCampo(
            e->EditCodiceProfColl,
            QStringLiteral(
                "Attenzione: è necessario specificare un professionista collegato esistente"));
        return false;
    }
    // A link is identified by professional, colour and linked code together: the same colleague
    // under another colour is a different link and is accepted.
    if (dati_->EsisteCollegamento(CodiceCorrente, colore, collegato)) {
        ui::prompts().warning(QStringLiteral("Attenzione: il collegamento inserito esiste già"));
        return false;
    }
    // An empty offset stays null and is stored that way.
    QVariant offset;
    if (!NumeroIntero(e->EditTempoOffset->text(), offset)) {
        ui::prompts().warning(QStringLiteral(
            "Attenzione: impostare un valore numerico valido per \"Tempo offset\""));
        return false;
    }
    // The insertion can fail even after the checks, for instance if another user enters the same
    // link in between. Messages that begin with "Errore" are shown as errors, the others as
    // warnings, so the wording of a message decides its kind.
    try {
        dati_->InserisciCollegamento(CodiceCorrente, colore, collegato, offset);
    } catch (const core::ErroreUtente& errore) {
        if (errore.messaggio().startsWith(QLatin1String("Errore")))
            ui::prompts().error(errore.messaggio());
        else
            ui::prompts().warning(errore.messaggio());
        return false;
    }
    PaginaProfCol->SettaggioInterfaccia(TModalitaRecord::Consultazione);
    // The list is read again and the cursor placed on the new link.
    RiapriProfCol(colore, collegato);
    return true;
}

void TProfAppForm::EliminaProfCol()
{
    if (!QueryProfCol->Aperto() || QueryProfCol->Vuoto()) {
        ui::prompts().warning(kTabellaVuota);
        return;
    }
    const QString colore = Testo(QueryProfCol->Valore(QStringLiteral("COLORE")));
    const QString collegato =
        core::ConAccentoAcuto(Testo(QueryProfCol->Valore(QStringLiteral("CODICEPROFCOLL"))));
    // The list may be older than the archive. If another user has already removed the link, the
    // user is told before being asked to confirm, and the list is reloaded.
    if (!dati_->EsisteCollegamento(CodiceCorrente, colore, collegato)) {
        ui::prompts().warning(Messaggi.Cancellato);
        RiapriProfCol();
        return;
    }
    if (!ui::prompts().yesNo(Messaggi.ConfermaElimina))
        return;
    // False means that the link disappeared while the confirmation was open. The list is reloaded
    // in both cases.
    if (!dati_->EliminaCollegamento(CodiceCorrente, colore, collegato))
        ui::prompts().warning(Messaggi.Cancellato);
    RiapriProfCol();
}

void TProfAppForm::AzzeraProfCol()
{
    if (!QueryProfCol->Aperto() || QueryProfCol->Vuoto()) {
        ui::prompts().warning(kTabellaVuota);
        return;
    }
    // Counts in the archive, not in the grid: three rows on screen with a count of 0 means another
    // user has deleted them.
    if (dati_->ContaCollegamenti(CodiceCorrente) == 0) {
        ui::prompts().warning(
            QStringLiteral("I record visualizzati sono già stati cancellati da un altro utente"));
        RiapriProfCol();
        return;
    }
    if (!ui::prompts().yesNo(QStringLiteral("Confermare l'eliminazione di tutti i record?")))
        return;
    try {
        // The professional's code is the only condition passed, so the deletion is not limited to
        // the rows on screen.
        dati_->AzzeraCollegamenti(CodiceCorrente);
    } catch (const db::Error& e) {
        // Undone whole; the archive's words are kept for support.
        core::RegistraDettaglioTecnico(e.text());
        ui::prompts().error(
            QStringLiteral("Errore interno: impossibile eliminare tutti i record"));
    }
    // Reached after success and after failure, so the grid shows what is really left.
    RiapriProfCol();
}

void TProfAppForm::SceltaColore()
{
    QLineEdit* campo = FrameProfColEdit2->EditColore;
    QString scelto;
    // When a ScegliColore function is set it stands in for the colour window and receives the code
    // now in the field.
    if (ScegliColore) {
        scelto = ScegliColore(campo->text());
    } else {
        std::unique_ptr<TColoriForm> f(TColoriForm::CreaConDataModule(this, uso_.get()));
        f->SettaPerRicerca(campo->text());
        core::MostraEAttendiChiusura(f.get());
        // Closing the colour window without a choice leaves the text empty, and the field then
        // keeps its code.
        if (f->Scelto)
            scelto = f->CodiceScelto();
    }
    // Writing the code also repaints the field, through its textChanged connection.
    if (!scelto.isEmpty())
        campo->setText(scelto);
}

QWidget* TProfAppForm::CampoInizialeEdit() const
{
    // Editing starts on the description because the code is read-only in this frame.
    return FrameProfAppEdit2->EditDescrizione;
}

} // namespace professionals
