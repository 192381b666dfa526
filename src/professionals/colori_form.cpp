/*
 * Maintains a table of one-character colour codes, with one page to view a row, one to edit it and
 * one to search or pick. The window owns the three frames and hands its own actions to the record
 * page. When the query's current row changes, that row goes as a map to the view and search
 * frames, which repaint from it. The edit frame is filled from the row and gives back checked
 * values for saving. ModoSelezione, set by SettaPerRicerca, changes what the search page's return
 * and close buttons do. Colours are stored as numbers and turned into names and panel backgrounds
 * for display.
 */
#include "professionals/colori_form.h"

#include "core/grid/qor_grid.h"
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
#include "professionals/componenti_professionisti.h"
#include "professionals/dati_prof_app.h"

#include <QComboBox>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>

using core::Collega;

namespace professionals {

namespace {

QFrame* Pannello(QWidget* padre, const char* nome)
{
    auto* f = new QFrame(padre);
    f->setObjectName(QLatin1String(nome));
    f->setFrameShape(QFrame::Panel);
    f->setFrameShadow(QFrame::Sunken);
    f->setMinimumSize(60, 22);
    f->setAutoFillBackground(true);
    return f;
}

// The item data holds the Windows number, so readers take currentData and never need to parse the
// shown name. Both the edit combo and the search combo are built here, which keeps their order the
// same.
QComboBox* ListaColori(QWidget* padre, const char* nome)
{
    auto* c = new QComboBox(padre);
    c->setObjectName(QLatin1String(nome));
    c->setEditable(false);
    for (const auto& [n, numero] : ColoriConNome())
        c->addItem(n, numero);
    // Qt selects the first item added to an empty combo, which would leave Nero chosen by default;
    // -1 means no choice yet.
    c->setCurrentIndex(-1);
    return c;
}

// The stored COLORE as a number; false when it is empty or no number.
bool NumeroColore(const QVariant& v, int& numero)
{
    // Callers must test the result and not the number: a failed conversion leaves 0, which is also
    // the number of Nero. A text such as " 255 " is trimmed and gives 255.
    if (v.isNull())
        return false;
    bool ok = false;
    numero = v.toString().trimmed().toInt(&ok);
    return ok;
}

const QString kCodiceUsato =
    QStringLiteral("Attenzione: il codice inserito è già in uso per un altro colore");

} // namespace

// Built once at the first call, so the returned reference stays valid afterwards. The numbers put
// red in the lowest byte: Oliva is 128 + 256 * 128 = 32896, and Blu is 65536 * 255 = 16711680. The
// combos show the names in this order.
const QList<std::pair<QString, int>>& ColoriConNome()
{
    static const QList<std::pair<QString, int>> colori{{QStringLiteral("Nero"), 0},
                                                       {QStringLiteral("Marrone"), 128},
                                                       {QStringLiteral("Verde"), 32768},
                                                       {QStringLiteral("Oliva"), 32896},
                                                       {QStringLiteral("Blu s."), 8388608},
                                                       {QStringLiteral("Viola"), 8388736},
                                                       {QStringLiteral("Verde Mare"), 8421376},
                                                       {QStringLiteral("Grigio"), 8421504},
                                                       {QStringLiteral("Argento"), 12632256},
                                                       {QStringLiteral("Rosso"), 255},
                                                       {QStringLiteral("Cedro"), 65280},
                                                       {QStringLiteral("Blu"), 16711680},
                                                       {QStringLiteral("Fucsia"), 16711935},
                                                       {QStringLiteral("Acqua"), 16776960},
                                                       {QStringLiteral("Bianco"), 16777215},
                                                       {QStringLiteral("Giallo"), 65535}};
    return colori;
}

// The match is exact: a number one unit away from Rosso, such as 254, has no name. Callers then
// still paint the colour but leave the name blank.
QString NomeColore(int numero)
{
    for (const auto& [nome, n] : ColoriConNome())
        if (n == numero)
            return nome;
    return {};
}

void DipingiPannello(QWidget* pannello, const QColor& colore)
{
    // Starts from the panel's own palette so the other roles keep their colours. Window and Base
    // get the same colour, so the background does not depend on which of the two roles the widget
    // paints with.
    QPalette p = pannello->palette();
    const QColor c =
        colore.isValid() ? colore : pannello->style()->standardPalette().color(QPalette::Button);
    p.setColor(QPalette::Window, c);
    p.setColor(QPalette::Base, c);
    pannello->setPalette(p);
    pannello->setAutoFillBackground(true);
}

// ---------------------------------------------------------------------------------------------

TFrameColoriEdit1::TFrameColoriEdit1(QWidget* parent) : core::TConGuardia<QWidget>(parent)
{
    setObjectName(QStringLiteral("FrameColoriEdit1"));
    auto* l = new QGridLayout(this);
    ButtonNuovo = core::Pulsante(QStringLiteral("&Nuovo"), "ButtonNuovo", this);
    ButtonEdit = core::Pulsante(QStringLiteral("Edit &X"), "ButtonEdit", this);
    ButtonElimina = core::Pulsante(QStringLiteral("&Elimina"), "ButtonElimina", this);
    ButtonRicerche = core::Pulsante(QStringLiteral("&Ricerche"), "ButtonRicerche", this);
    ButtonChiudi = core::Pulsante(QStringLiteral("Ch&iudi"), "ButtonChiudi", this);
    auto* comandi = new QHBoxLayout;
    for (QPushButton* b : {ButtonNuovo, ButtonEdit, ButtonElimina, ButtonRicerche, ButtonChiudi})
        comandi->addWidget(b);
    comandi->addStretch(1);
    l->addLayout(comandi, 0, 0, 1, 4);
    EditCodice = core::Campo("EditCodice", this, {.solaLettura = true});
    EditNomeColore = core::Campo("EditNomeColore", this, {.solaLettura = true});
    PanelColore = Pannello(this, "PanelColore");
    EditDescrizione = core::Campo("EditDescrizione", this, {.solaLettura = true});
    l->addWidget(new QLabel(QStringLiteral("Codice"), this), 1, 0);
    l->addWidget(EditCodice, 1, 1);
    l->addWidget(new QLabel(QStringLiteral("Colore"), this), 2, 0);
    l->addWidget(EditNomeColore, 2, 1);
    l->addWidget(PanelColore, 2, 2);
    l->addWidget(new QLabel(QStringLiteral("Descrizione"), this), 3, 0);
    l->addWidget(EditDescrizione, 3, 1, 1, 3);
    l->setColumnStretch(3, 1);
}

void TFrameColoriEdit1::AbilitaControlli(bool abilita)
{
    for (QPushButton* b : {ButtonNuovo, ButtonEdit, ButtonElimina, ButtonRicerche, ButtonChiudi})
        b->setEnabled(abilita);
}

// An empty map is valid input and blanks the frame: missing keys give null values, hence empty
// texts and a panel back to the button colour. The colour name is cleared first because the branch
// without a number does not touch it.
void TFrameColoriEdit1::Mostra(const QVariantMap& riga)
{
    EditCodice->setText(riga.value(QStringLiteral("CODICE")).toString());
    EditDescrizione->setText(riga.value(QStringLiteral("DESCRIZIONE")).toString());
    EditNomeColore->clear();
    int numero = 0;
    if (NumeroColore(riga.value(QStringLiteral("COLORE")), numero)) {
        DipingiPannello(PanelColore, ui::colorFromWindows(numero));
        EditNomeColore->setText(NomeColore(numero));
    } else {
        DipingiPannello(PanelColore, QColor());
    }
}

// ---------------------------------------------------------------------------------------------

TFrameColoriEdit2::TFrameColoriEdit2(QWidget* parent) : core::TConGuardia<QWidget>(parent)
{
    setObjectName(QStringLiteral("FrameColoriEdit2"));
    auto* l = new QGridLayout(this);
    // The helper creates both buttons and stores them through its reference parameters, so
    // ButtonMemorizza and ButtonAnnulla hold no usable pointer before this call.
    l->addLayout(ComandiMemorizzaAnnulla(this, ButtonMemorizza, ButtonAnnulla), 0, 0, 1, 4);
    EditCodice = core::Campo("EditCodice", this, {.solaLettura = true});
    ComboDecodColore = ListaColori(this, "ComboDecodColore");
    PanelColore = Pannello(this, "PanelColore");
    EditDescrizione = core::Campo("EditDescrizione", this);
    auto* bColore = core::Didascalia(QStringLiteral("Colore"), "ButtonColore", this);
    auto* bDescrizione =
        core::Didascalia(QStringLiteral("Descrizione"), "ButtonDescrizione", this);
    auto* bAiuto = core::Didascalia(QStringLiteral("?"), "ButtonAiuto", this);
    l->addWidget(new QLabel(QStringLiteral("Codice"), this), 1, 0);
    l->addWidget(EditCodice, 1, 1);
    l->addWidget(bColore, 2, 0);
    l->addWidget(ComboDecodColore, 2, 1);
    l->addWidget(PanelColore, 2, 2);
    l->addWidget(bAiuto, 2, 3, Qt::AlignLeft);
    l->addWidget(bDescrizione, 3, 0);
    l->addWidget(EditDescrizione, 3, 1, 1, 3);
    l->setColumnStretch(3, 1);
    Collega(bColore, &QPushButton::clicked, this, [this] { ComboDecodColore->setFocus(); });
    Collega(bDescrizione, &QPushButton::clicked, this, [this] { EditDescrizione->setFocus(); });
    // currentIndexChanged also fires when code changes the index, so the panel follows loading as
    // well as the user's choice. It stays silent when the index is set to the value it already
    // has.
    Collega(ComboDecodColore, &QComboBox::currentIndexChanged, this,
            &TFrameColoriEdit2::ComboDecodColoreSelect);
}

void TFrameColoriEdit2::AbilitaControlli(bool abilita)
{
    ButtonMemorizza->setEnabled(abilita);
    ButtonAnnulla->setEnabled(abilita);
}

// Works from the combo alone, so it can be called at any time to bring the panel back in step.
// Index -1 passes an invalid colour, which DipingiPannello turns into the neutral background.
void TFrameColoriEdit2::ComboDecodColoreSelect()
{
    const int i = ComboDecodColore->currentIndex();
    DipingiPannello(PanelColore,
                    i < 0 ? QColor()
                          : ui::colorFromWindows(ComboDecodColore->itemData(i).toInt()));
}

// Leaves the colour unchosen and the description empty, the two states that Memorizza refuses, so
// a new record cannot be stored until both are filled in.
void TFrameColoriEdit2::SettaPerInserimento(const QString& codice)
{
    EditCodice->setText(codice);
    ComboDecodColore->setCurrentIndex(-1);
    EditDescrizione->clear();
    // Called directly because a combo already at -1 emits no change signal, and the panel must be
    // painted even then.
    ComboDecodColoreSelect();
}

void TFrameColoriEdit2::SettaPerEditazione(const QVariantMap& riga)
{
    EditCodice->setText(riga.value(QStringLiteral("CODICE")).toString());
    int numero = 0;
    // findData gives -1 for a number outside the sixteen. A row stored with 12345 therefore opens
    // with no colour selected, and Memorizza asks for one before it lets the row be saved.
    ComboDecodColore->setCurrentIndex(NumeroColore(riga.value(QStringLiteral("COLORE")), numero)
                                          ? ComboDecodColore->findData(numero)
                                          : -1);
    EditDescrizione->setText(riga.value(QStringLiteral("DESCRIZIONE")).toString());
    ComboDecodColoreSelect();
}

// Both checks come before the first insert, so a refusal leaves the caller's map untouched. The
// colour is checked first, so with both fields missing only the colour notice appears. The code is
// not among the values put in the map here, since this frame shows it read-only.
bool TFrameColoriEdit2::Memorizza(QVariantMap& valori)
{
    if (ComboDecodColore->currentIndex() < 0) {
        core::AvvisoSulCampo(ComboDecodColore, QStringLiteral("Selezionare un colore"));
        return false;
    }
    if (EditDescrizione->text().isEmpty()) {
        core::AvvisoSulCampo(EditDescrizione, QStringLiteral("Inserire una descrizione"));
        return false;
    }
    valori.insert(QStringLiteral("COLORE"), ComboDecodColore->currentData().toInt());
    // The search criteria put their text through the same ConAccentoAcuto. Changing it on one side
    // only could stop stored descriptions from matching what the user types.
    valori.insert(QStringLiteral("DESCRIZIONE"), core::ConAccentoAcuto(EditDescrizione->text()));
    return true;
}

// ---------------------------------------------------------------------------------------------

TFrameColoriRicerche::TFrameColoriRicerche(QWidget* parent) : core::TConGuardia<QWidget>(parent)
{
    setObjectName(QStringLiteral("FrameColoriRicerche"));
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
    l->addLayout(comandi, 0, 0, 1, 6);
    EditCodice = core::Campo("EditCodice", this);
    ComboColore = ListaColori(this, "ComboColore");
    EditDescrizione = core::Campo("EditDescrizione", this);
    EditCodiceCorrente = core::Campo("EditCodiceCorrente", this, {.solaLettura = true});
    EditDescrizioneCorrente = core::Campo("EditDescrizioneCorrente", this, {.solaLettura = true});
    EditNomeCorrente = core::Campo("EditNomeCorrente", this, {.solaLettura = true});
    PanelCorrente = Pannello(this, "PanelCorrente");
    // Adds one criterion row: a caption button, its field, and a click that moves the focus to the
    // field. The outer lambda may capture by reference because it runs only inside this
    // constructor; the click handler copies w because it runs long after the constructor has
    // returned.
    const auto criterio = [&](int riga, const char* didascalia, const char* nome, QWidget* w) {
        auto* b = core::Didascalia(QString::fromUtf8(didascalia), nome, this);
        l->addWidget(b, riga, 0);
        l->addWidget(w, riga, 1);
        Collega(b, &QPushButton::clicked, this, [w] { w->setFocus(); });
    };
    criterio(1, "Codice", "ButtonCodice", EditCodice);
    criterio(2, "Colore", "ButtonColore", ComboColore);
    criterio(3, "Descrizione", "ButtonDescrizione", EditDescrizione);
    l->addWidget(EditCodiceCorrente, 1, 3);
    l->addWidget(EditNomeCorrente, 2, 3);
    l->addWidget(PanelCorrente, 2, 4);
    l->addWidget(EditDescrizioneCorrente, 3, 3, 1, 2);
    l->setColumnStretch(5, 1);
    // The three criteria fields are filtered, while the read-only fields showing the current row
    // are not.
    for (QWidget* w : std::initializer_list<QWidget*>{EditCodice, ComboColore, EditDescrizione})
        w->installEventFilter(this);
}

bool TFrameColoriRicerche::FiltroEventi(QObject* o, QEvent* e)
{
    // The sender does not matter because the criteria fields share one target, ButtonAttivaSelez.
    Q_UNUSED(o);
    return core::InvioPremePulsante(e, ButtonAttivaSelez);
}

void TFrameColoriRicerche::AbilitaControlli(bool abilita)
{
    for (QPushButton* b : {ButtonAttivaSelez, ButtonAnnullaSelez, ButtonRitorna, ButtonChiudi})
        b->setEnabled(abilita);
}

// Puts the fields in the state for which AggiungiSQLCriteriDiRicerca adds no clause. It does not
// touch the query, so the list keeps its rows until a search runs again.
void TFrameColoriRicerche::AnnullaCriteriDiRicerca()
{
    EditCodice->clear();
    ComboColore->setCurrentIndex(-1);
    EditDescrizione->clear();
}

void TFrameColoriRicerche::AggiungiSQLCriteriDiRicerca(QStringList& sql,
                                                       QHash<QString, QVariant>& valori,
                                                       QString& sommario) const
{
    // Absence needs its own value here: 0 cannot stand for "no colour" because it is the number of
    // Nero, which can be searched for. The combo's text is passed along for the summary, while the
    // number goes to the query.
    const std::optional<int> colore = ComboColore->currentIndex() >= 0
                                          ? std::optional<int>(ComboColore->currentData().toInt())
                                          : std::nullopt;
    AggiungiCriteriColori(EditCodice->text(), colore, ComboColore->currentText(),
                          EditDescrizione->text(), sql, valori, sommario);
}

// Follows the same rules as the view frame's Mostra: an empty row clears the fields, and a number
// without a name is painted with the name left blank.
void TFrameColoriRicerche::MostraCorrente(const QVariantMap& riga)
{
    EditCodiceCorrente->setText(riga.value(QStringLiteral("CODICE")).toString());
    EditDescrizioneCorrente->setText(riga.value(QStringLiteral("DESCRIZIONE")).toString());
    int numero = 0;
    const bool ok = NumeroColore(riga.value(QStringLiteral("COLORE")), numero);
    EditNomeCorrente->setText(ok ? NomeColore(numero) : QString());
    DipingiPannello(PanelCorrente, ok ? ui::colorFromWindows(numero) : QColor());
}

// ---------------------------------------------------------------------------------------------

TColoriForm* TColoriForm::CreaConDataModule(QWidget* owner,
                                            const core::TUsoDataModuleKestrumF* prestatore)
{
    auto uso = std::make_unique<core::TUsoDataModuleKestrumF>(prestatore);
    // Read before the call below, since the order in which arguments are evaluated is not fixed:
    // written inside it, uso could already have been moved from and be null.
    core::TCellaContesto* cella = uso->CellaContesto();
    return new TColoriForm(owner, cella, std::move(uso));
}

// uso_ is initialised before the body runs, as Inizializzazione takes the data module from it. The
// window keeps this hold as a member because the lock callback given to Avvia uses the module
// through a plain pointer.
TColoriForm::TColoriForm(QWidget* owner, core::TCellaContesto* cella,
                         std::unique_ptr<core::TUsoDataModuleKestrumF> uso)
    : TFinestraRecordFrame(owner, cella, kCodiceProgetto, kSituazioneFinestra),
      uso_(std::move(uso))
{
    setObjectName(QStringLiteral("ColoriForm"));
    setWindowFlag(Qt::Window, true);
    Inizializzazione();
}

TColoriForm::~TColoriForm()
{
    // Done here, while this object is still whole: the grid model's callbacks capture this and
    // read the query through it. The grid can be missing, since Inizializzazione may return before
    // it reaches Avvia.
    if (Griglia())
        Griglia()->Scollega();
}

// The order matters: messages and frames first, then Avvia, then the setup of the grid and query,
// which are fetched and tested only after it. MostraCorrente uses the frames without testing them,
// so they must exist before the query's signals are connected.
void TColoriForm::Inizializzazione()
{
    core::TTabXForm* ctx = Contesto();
    core::TDataModuleKestrumF* dm = uso_->DataModule();
    // Without a context or data module the window is left bare: the three frame pointers stay null
    // and no button is connected.
    if (!ctx || !dm)
        return;
    setWindowTitle(QStringLiteral("Impostazione colori - Utente: ") + ctx->GetNomeUser() +
                   QStringLiteral(" - Ditta: ") + ctx->Ditta);
    Messaggi.Occupato.clear();
    Messaggi.GrigliaVuotaEdita = QStringLiteral("Premere Nuovo per inserire un nuovo record");
    Messaggi.CancellatoEdita =
        QStringLiteral("Attenzione: il colore corrente è in uso da un'altro utente");
    Messaggi.ErroreAnnulla =
        QStringLiteral("Errore interno: cancellare manualmente il record con CODICE ");

    FrameColoriEdit1 = new TFrameColoriEdit1(this);
    FrameColoriEdit2 = new TFrameColoriEdit2(this);
    FrameColoriRicerche = new TFrameColoriRicerche(this);
    MontaFrame(FrameColoriEdit1, FrameColoriEdit2, FrameColoriRicerche);
    // The actions are matched by position: new, edit, delete, save, cancel. Swapping two of them
    // would compile without complaint and wire a button to the wrong action.
    PaginaRecord()->Collega({[this] { Nuovo(); }, [this] { Edita(); }, [this] { Elimina(); },
                             [this] { Memorizzazione(); }, [this] { Annulla(); }});
    TFrameColoriEdit1* v = FrameColoriEdit1;
    Collega(v->ButtonRicerche, &QPushButton::clicked, this, [this] { Ricerche(); });
    Collega(v->ButtonChiudi, &QPushButton::clicked, this, [this] { close(); });
    TFrameColoriRicerche* r = FrameColoriRicerche;
    Collega(r->ButtonAttivaSelez, &QPushButton::clicked, this, [this] { AttivaSel(); });
    Collega(r->ButtonAnnullaSelez, &QPushButton::clicked, this, [this] { AnnullaSel(); });
    // One button with two meanings. In normal use it runs Ritorna of the record window; in picker
    // mode it accepts the current row and closes.
    Collega(r->ButtonRitorna, &QPushButton::clicked, this, [this] {
        if (!ModoSelezione) {
            Ritorna();
            return;
        }
        // An empty list has no current key, so there is nothing to answer. The window stays open
        // and Scelto stays false.
        if (ChiaveGriglia().isEmpty()) {
            ui::prompts().warning(Messaggi.NessunRecord);
            return;
        }
        // Set before close(), so code that runs on closing already finds the answer.
        Scelto = true;
        close();
    });
    // In picker mode closing the search page means giving up, so the whole window closes with
    // nothing chosen. Otherwise the search page is left and the window stays open.
    Collega(r->ButtonChiudi, &QPushButton::clicked, this, [this] {
        if (ModoSelezione) {
            Scelto = false;
            close();
            return;
        }
        ChiudiRicerche();
    });

    resize(760, 520);
    // COLORI is the table and CODICE its key. The lambda passes lock requests for a code to the
    // data module, with blocca handed on unchanged.
    Avvia(
        QStringLiteral("COLORI"), QStringLiteral("CODICE"),
        [dm](const QString& codice, bool blocca) { return dm->CheckLockColori(codice, blocca); },
        kSituazioneGriglia, QStringLiteral("COLORI"));
    if (core::TQorGrid* g = Griglia()) {
        g->setObjectName(QStringLiteral("GridColori"));
        g->ImpostaAspettoPredefinito(
            {{QStringLiteral("CODICE"), QStringLiteral("Codice"), 6},
             {QStringLiteral("DESCRIZIONE"), QStringLiteral("Descrizione"), 30},
             {QStringLiteral("COLORE"), QStringLiteral("Colore"), 10}});
        // Every cell in its row's colour, the text black.
        g->Modello()->ColoreRiga = [this](int riga) {
            // The query and the field position are looked up at each call and not captured, so the
            // callback does not rely on the ones present at setup. A missing field, a value that
            // is no number or an invalid colour falls back to the normal background.
            core::TDataSetQuery* q = QueryPrincipale();
            const int c = q ? q->IndiceCampo(QStringLiteral("COLORE")) : -1;
            int numero = 0;
            if (c < 0 || !NumeroColore(q->ValoreIn(riga, c), numero))
                return QColor(palette().color(QPalette::Base));
            const QColor colore = ui::colorFromWindows(numero);
            return colore.isValid() ? colore : QColor(palette().color(QPalette::Base));
        };
        // The colour by its name, as the frames show it; a number without a name stays as it is.
        g->Modello()->TestoCella = [this](int riga, int campo) {
            core::TDataSetQuery* q = QueryPrincipale();
            int numero = 0;
            // Cells of the other columns leave here with an empty text, as do colour values that
            // are not numbers.
            if (!q || campo != q->IndiceCampo(QStringLiteral("COLORE")) ||
                !NumeroColore(q->ValoreIn(riga, campo), numero))
                return QString();
            const QString nome = NomeColore(numero);
            return nome.isEmpty() ? QString() : nome;
        };
    }
    if (QueryPrincipale()) {
        // Two signals are needed: moving to another row raises the first, while the rows can also
        // change under the same position. The direct call afterwards shows the row that was
        // already current before the connections were made.
        Collega(QueryPrincipale(), &core::TDataSet::CorrenteCambiata, this,
                &TColoriForm::MostraCorrente);
        Collega(QueryPrincipale(), &core::TDataSet::RigheCambiate, this,
                &TColoriForm::MostraCorrente);
        MostraCorrente();
    }
    // The qualified name is required: a plain Inizializzazione() would call this same method again
    // without end.
    TFinestraModulo::Inizializzazione();
    core::ImpostaIconaKestrum(this);
}

// Both frames get the same map, so the view page and the search page cannot show different rows.
// With no query the map is empty and both are cleared.
void TColoriForm::MostraCorrente()
{
    const QVariantMap riga =
        QueryPrincipale() ? QueryPrincipale()->RigaComeMappa() : QVariantMap();
    FrameColoriEdit1->Mostra(riga);
    FrameColoriRicerche->MostraCorrente(riga);
}

// Callers must test Scelto before using CodiceScelto, because CodiceScelto gives the current row's
// key even when the user closed without choosing. Scelto is reset here so that an earlier pick
// cannot pass for a new one.
void TColoriForm::SettaPerRicerca(const QString& codice)
{
    ModoSelezione = true;
    Scelto = false;
    SettaPagina(1);
    if (!codice.isEmpty())
        Posiziona(codice);
}

// An empty result means no new record, whatever the reason. Cancelling the prompt is silent, while
// confirming it empty gives a warning. The cheap checks on the text come first, so the database is
// asked only about a well-formed code.
QString TColoriForm::ChiaveNuova()
{
    QString codice;
    if (!ui::prompts().input(QStringLiteral("Nuovo colore"), QStringLiteral("Inserisci codice"),
                             codice))
        return {};
    if (codice.isEmpty()) {
        ui::prompts().warning(QStringLiteral("Specificare un codice"));
        return {};
    }
    // size() counts UTF-16 units, so a character outside the basic plane, such as an emoji, counts
    // as 2 and is refused.
    if (codice.size() > 1) {
        ui::prompts().warning(QStringLiteral("Inserire un codice di un solo carattere"));
        return {};
    }
    // The links write the code as typed: an apostrophe, or a blank, would not be the same
    // code everywhere.
    if (codice == QLatin1String("'") || codice == QString(QChar(0x00B4)) ||
        codice.trimmed().isEmpty()) {
        ui::prompts().warning(
            QStringLiteral("Attenzione: il codice di un colore non può essere un apostrofo "
                           "né uno spazio"));
        return {};
    }
    // This gives an early answer but reserves nothing: the code can still be taken before the
    // save, a case SpiegaErrore covers with the same message.
    if (uso_->DataModule()->VerificaEsistenzaColore(codice)) {
        ui::prompts().warning(kCodiceUsato);
        return {};
    }
    return codice;
}

// Decides from the engine's error state and not from the text it receives. An empty answer means
// this window has no explanation of its own for the error.
QString TColoriForm::SpiegaErrore(const QString& errore)
{
    Q_UNUSED(errore);
    // Another operator made the same code since the check.
    if (Motore()->ErroreChiaveOccupata())
        return kCodiceUsato;
    return {};
}

void TColoriForm::SettaPerEditazione(const QVariantMap& riga)
{
    FrameColoriEdit2->SettaPerEditazione(riga);
}

// A false comes with a notice already shown by the frame.
bool TColoriForm::ValoriDaMemorizzare(QVariantMap& valori)
{
    return FrameColoriEdit2->Memorizza(valori);
}

// Passes on the caller's transaction, so the links are looked up in the same transaction the
// caller is working in. A non-empty text is the reason why the colour cannot go.
QString TColoriForm::RiferimentiAllEliminazione(const QString& chiave, db::Database& database,
                                                db::Transaction& transazione)
{
    return TDatiProfApp::RiferimentiColore(chiave, database, transazione);
}

// The code field is read-only, so the colour is the first field the user can fill in.
QWidget* TColoriForm::CampoInizialeEdit() const
{
    return FrameColoriEdit2->ComboDecodColore;
}

} // namespace professionals
