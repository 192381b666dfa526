/*
 * Builds the lookup dialogs over the payment, bank and legal nature tables of the accounting
 * program from one shared form, which a description record fills with its captions, searches,
 * fields and table name. A subclass passes its description to the base constructor, which lays out
 * and wires the widgets, and then calls Inizializzazione, which defines the orders, opens the
 * table and shows the first record. From there a key search selects an order in the table, lets
 * the data set follow it and moves the current row; the labels are then read back from that row.
 * Table, data set and grid share one position, so the order must be taken over by the data set
 * before a record number is turned into a row. A small two-field dialog at the end asks for the
 * ABI and CAB pair.
 */
#include "clients/contabilita/scelte_contabili.h"

#include "clients/contabilita/dati_contabili.h"
#include "core/datasets/data_set_tabella_locale.h"
#include "core/grid/qor_grid.h"
#include "core/grid/ricerca_dato_generico_griglia.h"
#include "core/grid/strumento_query_locale.h"
#include "core/text/layout_testo.h"
#include "core/ui/campo_testo.h"
#include "core/ui/widget_nominati.h"
#include "platform/os/paths.h"
#include "platform/ui/prompts.h"

#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHash>
#include <QHeaderView>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace clients {

namespace {

// A field of the accounting program as a caption: "NumeroRate" is "Numero rate", a run of
// capitals ("CodiceIVA") stays a word, a few fields have their usual names.
QString TitoloDaNomeCampo(const QString& nome)
{
    // The keys are in lower case because the name is lowered before the lookup; an entry written
    // with capitals would never match.
    static const QHash<QString, QString> propri{
        {QStringLiteral("codicebancaabi"), QStringLiteral("ABI")},
        {QStringLiteral("codicesportellocab"), QStringLiteral("CAB")},
        {QStringLiteral("nsnumcontocorrente"), QStringLiteral("N. conto corrente")}};
    const auto proprio = propri.constFind(nome.toLower());
    if (proprio != propri.constEnd())
        return proprio.value();
    // Traced on "IVACliente": I, V and A are kept as a run of capitals; C follows a capital but
    // has a small letter after it, so it starts a word, gets a blank and is lowered, giving "IVA
    // cliente".
    QString titolo;
    for (int i = 0; i < nome.size(); ++i) {
        const QChar c = nome.at(i);
        // A capital starts a word after a small letter, or when it ends a run of capitals and a
        // small letter follows. The first character never does, so no caption begins with a blank
        // from here.
        const bool inizioParola =
            i > 0 && c.isUpper() &&
            (nome.at(i - 1).isLower() ||
             (i + 1 < nome.size() && nome.at(i + 1).isLower() && nome.at(i - 1).isUpper()));
        if (c == QLatin1Char('_')) {
            titolo += QLatin1Char(' ');
            continue;
        }
        if (inizioParola)
            titolo += QLatin1Char(' ');
        // True for a capital inside a run: the next letter is also a capital, or the previous one
        // is and no small letter follows. In "CodiceIVA" the last A passes by the second test,
        // having nothing after it.
        const bool sigla = c.isUpper() && ((i + 1 < nome.size() && nome.at(i + 1).isUpper()) ||
                                           (i > 0 && nome.at(i - 1).isUpper() &&
                                            (i + 1 == nome.size() || !nome.at(i + 1).isLower())));
        // The first visible character keeps the case it has in the field name; later ones are
        // lowered unless they belong to a run of capitals.
        titolo += (titolo.trimmed().isEmpty() || sigla) ? c : c.toLower();
    }
    // Removes the blanks that leading, trailing or doubled underscores leave behind.
    return titolo.simplified();
}

} // namespace

// Brings an ABI or CAB code to the five-digit form used in the key: 1030 is aligned to the right
// in five places and its blank becomes a zero, giving 01030. Blanks inside the text become zeros
// too. An empty text stays empty instead of turning into 00000.
QString CodiceAbiCab(const QString& testo)
{
    if (testo.isEmpty())
        return {};
    QString c = core::AllineaADestra(testo, 5);
    c.replace(QLatin1Char(' '), QLatin1Char('0'));
    return c;
}

// Only builds and connects the widgets; the table is still closed when this ends, and the subclass
// must call Inizializzazione afterwards. The subclasses pass a temporary description, so d_ has to
// be a copy of it and not a reference.
TRSceltaContabileForm::TRSceltaContabileForm(QWidget* owner, core::TTabXForm* contesto,
                                             const TDescrizioneScelta& descrizione)
    : TConGuardia<QDialog>(owner), ctx_(contesto), d_(descrizione)
{
    setObjectName(d_.classe);
    setWindowTitle(d_.titolo);
    resize(d_.larghezza, d_.altezza);

    // No button of the form takes Enter: a dialog would make its first button the default one,
    // and Enter on the grid would open that key search. Each is pressed with a click, its
    // access key or the space bar.
    const core::TPulsanti pulsanteDelModulo(this, core::Invio::Escluso);

    auto* principale = new QVBoxLayout(this);
    auto* alto = new QHBoxLayout;
    principale->addLayout(alto);

    // The key searches, each with its yellow marker, hidden until it is used.
    auto* ricerche = new QGridLayout;
    alto->addLayout(ricerche);
    // pannelli_ grows in step with d_.ricerche, so one index names a search, its button and its
    // marker. RicercaChiave depends on this when it shows the marker of the search just made.
    for (int i = 0; i < d_.ricerche.size(); ++i) {
        const TRicercaChiave& r = d_.ricerche[i];
        QPushButton* b = pulsanteDelModulo(r.didascalia, r.pulsante);
        auto* p = new QWidget(this);
        p->setObjectName(r.pannello);
        p->setFixedSize(12, 20);
        // Without this a plain child widget does not paint its own background, and the yellow set
        // below would not be seen.
        p->setAutoFillBackground(true);
        QPalette pal = p->palette();
        pal.setColor(QPalette::Window, Qt::yellow);
        p->setPalette(pal);
        p->hide();
        pannelli_ << p;
        ricerche->addWidget(p, i, 0);
        ricerche->addWidget(b, i, 1);
        core::Collega(b, &QPushButton::clicked, this, [this, i] { RicercaChiave(i); });
    }

    // The current record's fields.
    auto* campi = new QGridLayout;
    alto->addLayout(campi, 1);
    // Each pair holds the label's object name and the table field it shows. campi_ is filled in
    // the same order, and MostraCorrente matches the two lists by index.
    for (int i = 0; i < d_.campi.size(); ++i) {
        const auto& [nome, campo] = d_.campi[i];
        campi->addWidget(new QLabel(campo + QLatin1Char(':'), this), i, 0);
        auto* l = new QLabel(this);
        l->setObjectName(nome);
        l->setFrameShape(QFrame::StyledPanel);
        l->setTextInteractionFlags(Qt::TextSelectableByMouse);
        campi->addWidget(l, i, 1);
        campi_ << l;
    }

    // The searches over every value shown, the query tool, the navigator.
    auto* comandi = new QHBoxLayout;
    principale->addLayout(comandi);
    // Takes the object name first and the text second, the reverse of pulsanteDelModulo. It
    // captures by reference, so it may be used only while the constructor runs.
    const auto pulsante = [&](const QString& nome, const QString& testo) {
        QPushButton* b = pulsanteDelModulo(testo, nome);
        comandi->addWidget(b);
        return b;
    };
    ButtonRicGenerica = pulsante(QStringLiteral("ButtonRicGenerica"), QStringLiteral("&G"));
    ButtonRicSuccessiva = pulsante(QStringLiteral("ButtonRicSuccessiva"), QStringLiteral("&S"));
    // The two memo searches show the same letters without an access key, which leaves Alt+G and
    // Alt+S to the plain searches.
    ButtonRicGenericaMemo = pulsante(QStringLiteral("ButtonRicGenericaMemo"), QStringLiteral("G"));
    ButtonRicGenericaMemo->setToolTip(QStringLiteral("Ricerca generica anche nei campi memo"));
    ButtonRicSuccessivaMemo =
        pulsante(QStringLiteral("ButtonRicSuccessivaMemo"), QStringLiteral("S"));
    ButtonRicSuccessivaMemo->setToolTip(QStringLiteral("Ricerca successiva anche nei campi memo"));
    ButtonQuery = pulsante(QStringLiteral("ButtonQuery"), QString());
    ButtonQuery->setIcon(style()->standardIcon(QStyle::SP_FileDialogContentsView));
    ButtonQuery->setToolTip(QStringLiteral("Query"));
    ButtonCappotta = pulsante(QStringLiteral("ButtonCappotta"), QString());
    ButtonCappotta->setIcon(style()->standardIcon(QStyle::SP_FileDialogDetailedView));
    ButtonCappotta->setToolTip(QStringLiteral("Scheda del record"));
    DBNavigator1 = new QWidget(this);
    DBNavigator1->setObjectName(QStringLiteral("DBNavigator1"));
    auto* nav = new QHBoxLayout(DBNavigator1);
    nav->setContentsMargins(0, 0, 0, 0);
    // Icons, tooltips and the codes Naviga understands share one order: 0 first, 1 previous, 2
    // next, 3 last. A change in one list must be made in the others and in Naviga.
    const QStyle::StandardPixmap frecce[] = {
        QStyle::SP_MediaSkipBackward, QStyle::SP_MediaSeekBackward, QStyle::SP_MediaSeekForward,
        QStyle::SP_MediaSkipForward};
    const char* suggerimenti[] = {"Primo", "Precedente", "Successivo", "Ultimo"};
    for (int i = 0; i < 4; ++i) {
        auto* b = new QToolButton(DBNavigator1);
        b->setIcon(style()->standardIcon(frecce[i]));
        b->setToolTip(QString::fromLatin1(suggerimenti[i]));
        nav->addWidget(b);
        core::Collega(b, &QToolButton::clicked, this, [this, i] { Naviga(i); });
    }
    // Bound to the table only in the bank form; elsewhere it stays inert.
    DBNavigator1->setEnabled(d_.navigatore);
    comandi->addWidget(DBNavigator1);
    ButtonAggRete = pulsante(QStringLiteral("ButtonAggRete"), QStringLiteral("Aggiorna"));
    ButtonAggRete->hide();
    comandi->addStretch();
    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label2 = new QLabel(this);
    Label2->setObjectName(QStringLiteral("Label2"));
    comandi->addWidget(Label1);
    comandi->addWidget(Label2);
    // Kept hidden; it is handed to RicercaDatoGenerico together with the two labels.
    MemoBuffer = new core::TMemoTesto(this);
    MemoBuffer->setObjectName(QStringLiteral("MemoBuffer"));
    MemoBuffer->hide();

    // Being a child of the form, the data set is deleted by the base class, after the member
    // tabella_ has already been destroyed. This is why the destructor closes it explicitly.
    dati_ = new core::TDataSetTabellaLocale(tabella_);
    dati_->setParent(this);
    dati_->setObjectName(d_.sorgente);
    griglia_ = new core::TQorGrid(this);
    griglia_->setObjectName(d_.griglia);
    griglia_->TabellaPiccola = true;
    griglia_->NomeTabella = d_.nomeTabella;
    principale->addWidget(griglia_, 1);

    auto* fondo = new QHBoxLayout;
    principale->addLayout(fondo);
    fondo->addStretch();
    ButtonRitorna = pulsanteDelModulo(QStringLiteral("&Ritorna"), QStringLiteral("ButtonRitorna"));
    ButtonChiudi = pulsanteDelModulo(QStringLiteral("Ch&iudi"), QStringLiteral("ButtonChiudi"));
    fondo->addWidget(ButtonRitorna);
    fondo->addWidget(ButtonChiudi);

    core::Collega(ButtonRicGenerica, &QPushButton::clicked, this,
                  &TRSceltaContabileForm::ButtonRicGenericaClick);
    core::Collega(ButtonRicSuccessiva, &QPushButton::clicked, this,
                  &TRSceltaContabileForm::ButtonRicSuccessivaClick);
    core::Collega(ButtonRicGenericaMemo, &QPushButton::clicked, this,
                  &TRSceltaContabileForm::ButtonRicGenericaMemoClick);
    core::Collega(ButtonRicSuccessivaMemo, &QPushButton::clicked, this,
                  &TRSceltaContabileForm::ButtonRicSuccessivaMemoClick);
    core::Collega(ButtonQuery, &QPushButton::clicked, this,
                  &TRSceltaContabileForm::ButtonQueryClick);
    core::Collega(ButtonCappotta, &QPushButton::clicked, this,
                  &TRSceltaContabileForm::ButtonCappottaClick);
    core::Collega(ButtonRitorna, &QPushButton::clicked, this,
                  &TRSceltaContabileForm::ButtonRitornaClick);
    core::Collega(ButtonChiudi, &QPushButton::clicked, this,
                  &TRSceltaContabileForm::ButtonChiudiClick);
    core::Collega(ButtonAggRete, &QPushButton::clicked, this,
                  &TRSceltaContabileForm::ButtonAggReteClick);
    // Keeps the labels in step with the current record. Naviga relies on this, as it moves the row
    // without calling MostraCorrente.
    core::Collega(dati_, &core::TDataSet::CorrenteCambiata, this, [this] { MostraCorrente(); });
}

// Detaches the grid first, then closes the data set, while tabella_ still exists. Grid and data
// set are child objects that outlive the members of this class, so neither should be left attached
// to the table until then.
TRSceltaContabileForm::~TRSceltaContabileForm()
{
    griglia_->SetSorgenteDati(nullptr);
    dati_->Chiudi();
}

// The path is joined without a separator, so the base folder must end with one. When the icon file
// is absent the window keeps its default icon.
void TRSceltaContabileForm::CaricaIcona()
{
    const QString icona = os::baseFolder() + QStringLiteral("Grafica/VENDU.ICO");
    if (QFileInfo::exists(icona))
        setWindowIcon(QIcon(icona));
}

// Must run once, after the base constructor has created the widgets. The orders are defined before
// the table is opened, and the data set is opened only after the table.
void TRSceltaContabileForm::Inizializzazione()
{
    CaricaIcona();
    const TTabellaContabile& t = TabellaContabile(d_.tabella);
    // A search with an empty order name uses the table's own key on the code, so there is nothing
    // to define for it. The test on the name "Descrizione" is literal: an order renamed in a
    // description would lose its case-insensitive search.
    for (const TRicercaChiave& r : d_.ricerche)
        if (!r.ordine.isEmpty())
            // Descriptions are found whatever the letter case typed.
            tabella_.defineOrder(r.ordine, r.campi, r.ordine == QStringLiteral("Descrizione"));
    griglia_->SetSorgenteDati(dati_);
    // If the table does not open, the data set stays closed and the form still comes up, with
    // blank labels; searches, query and navigation then end without moving anything.
    if (ApriTabellaContabile(*ctx_, tabella_, d_.tabella, t.avvisoAperta)) {
        // The accounting program's field names, written as words, are the captions (the bank's
        // codes by their usual names); the columns keep the table's order, which the key
        // searches change.
        for (const localtables::Field& f : tabella_.fields())
            griglia_->Modello()->ImpostaTitoloPredefinito(f.name, TitoloDaNomeCampo(f.name));
        dati_->Apri();
        dati_->SeguiOrdineTabella();
        dati_->Primo();
    }
    // Outside the condition on purpose of both outcomes: it shows the first record, or blanks the
    // labels when the table did not open.
    MostraCorrente();
}

// Goes from the current row to a record number and from that to the field's text. The two numbers
// differ as soon as the rows follow another order: sorted by description, row 0 may be record 7. A
// closed table or no current row gives an empty text.
QString TRSceltaContabileForm::CampoCorrente(const QString& nome) const
{
    if (!tabella_.isOpen() || !dati_->Aperto())
        return {};
    const int r = dati_->Record(dati_->RigaCorrente());
    if (r < 0)
        return {};
    return TestoCampo(tabella_, tabella_.record(r), nome);
}

void TRSceltaContabileForm::MostraCorrente()
{
    for (int i = 0; i < campi_.size(); ++i)
        campi_[i]->setText(CampoCorrente(d_.campi[i].second));
}

// Fills the key with one value for each field of the search, in the order of r.campi. False means
// the operator cancelled, and the key is then left untouched. A search on more than one field is
// taken to be the ABI and CAB pair.
bool TRSceltaContabileForm::ChiediChiave(const TRicercaChiave& r, localtables::Record& chiave)
{
    if (r.campi.size() == 1) {
        // Serves as the proposed value and receives the answer, so accepting the prompt unchanged
        // searches for the current record's own value.
        QString valore = CampoCorrente(r.campi.first());
        if (!ui::prompts().input(r.titolo, r.richiesta, valore))
            return false;
        chiave = {valore};
        return true;
    }
    // The ABI and CAB pair.
    TIns2ValForm dialogo(this);
    dialogo.setWindowTitle(QStringLiteral("RICERCA PER CODICE ABI/CAB"));
    dialogo.Button1->setText(QStringLiteral("Codice ABI"));
    dialogo.Button2->setText(QStringLiteral("Codice CAB"));
    dialogo.Edit1->setText(CampoCorrente(r.campi[0]));
    dialogo.Edit2->setText(CampoCorrente(r.campi[1]));
    if (dialogo.exec() != QDialog::Accepted)
        return false;
    // Both parts are padded as CodiceAbiCab does: 1030 and 2800 give the key 01030, 02800. A part
    // left empty stays empty.
    chiave = {CodiceAbiCab(dialogo.Edit1->text()), CodiceAbiCab(dialogo.Edit2->text())};
    return true;
}

// Moves to the nearest record in the chosen order, so a partial or missing value still leads
// somewhere. The chosen order stays selected afterwards, and the grid's columns are rearranged to
// put the searched fields first.
void TRSceltaContabileForm::RicercaChiave(int indice)
{
    const TRicercaChiave& r = d_.ricerche.at(indice);
    localtables::Record chiave;
    if (!ChiediChiave(r, chiave) || !tabella_.isOpen())
        return;
    // Remembered because the order is already changed when findNearest refuses the value; the
    // handler needs the old name to put it back.
    const QString prima = tabella_.selectedOrder();
    int record = -1;
    try {
        tabella_.selectOrder(r.ordine);
        record = tabella_.findNearest(chiave);
    } catch (const localtables::Error& e) {
        // A value the key cannot hold: the form stays as it was.
        tabella_.selectOrder(prima);
        // Returning here leaves rows, marker and columns as the previous search set them.
        ui::prompts().warning(e.message());
        return;
    }
    // Must come before Riga(record) below: the row of a record depends on the order the data set
    // is following.
    dati_->SeguiOrdineTabella();
    // Past every record: the last one, as a table's cursor stops there.
    const int riga = record < 0 ? dati_->NumeroRighe() - 1 : dati_->Riga(record);
    // In an empty table nothing is found and the last row works out as 0 - 1 = -1, so the move is
    // skipped.
    if (riga >= 0)
        dati_->VaiARiga(riga);
    for (int i = 0; i < pannelli_.size(); ++i)
        pannelli_[i]->setVisible(i == indice);
    // Columns are placed from the left, one position at a time. If the grid shows Codice, Conto,
    // Descrizione and the search wants Descrizione, Codice, Conto, the first step moves position 2
    // to 0 and the others are then already in place. The current position is asked again at each
    // step because every move shifts the columns after it.
    QHeaderView* h = griglia_->horizontalHeader();
    for (int i = 0; i < r.colonne.size(); ++i) {
        const int campo = dati_->IndiceCampo(r.colonne[i]);
        // A field the table does not have is passed over, and its position keeps whatever column
        // is there.
        if (campo >= 0)
            h->moveSection(h->visualIndex(campo), i);
    }
    MostraCorrente();
}

// Shared by the four general search buttons: INIZIALE starts a search and SUCCESSIVA continues
// one, while memo extends it to the memo fields. Search text, record number and column are members
// of the form, so they last from one click to the next.
void TRSceltaContabileForm::RicercaGenerica(const QString& modo, bool memo)
{
    if (!tabella_.isOpen())
        return;
    core::RicercaDatoGenerico(*griglia_, testoRicerca_, Label1, Label2, MemoBuffer, modo,
                              numeroRecord_, colonna_, memo);
    MostraCorrente();
}

void TRSceltaContabileForm::ButtonRicGenericaClick()
{
    RicercaGenerica(QStringLiteral("INIZIALE"), false);
}

void TRSceltaContabileForm::ButtonRicGenericaMemoClick()
{
    RicercaGenerica(QStringLiteral("INIZIALE"), true);
}

void TRSceltaContabileForm::ButtonRicSuccessivaClick()
{
    RicercaGenerica(QStringLiteral("SUCCESSIVA"), false);
}

void TRSceltaContabileForm::ButtonRicSuccessivaMemoClick()
{
    RicercaGenerica(QStringLiteral("SUCCESSIVA"), true);
}

// Holds what the query tool and the single record view have in common; ButtonCappottaClick adds
// its own settings to it. The working folders are read from the context at each call.
core::TRichiestaQueryLocale TRSceltaContabileForm::RichiestaQuery()
{
    core::TRichiestaQueryLocale r;
    r.CartellaTabella = tabella_.folder();
    r.Tabella = tabella_.name();
    r.DirectoryLavoro = ctx_->GetV(QStringLiteral("TabTempDir"));
    r.DirectoryBin = ctx_->GetV(QStringLiteral("BinDir"));
    r.Ditta = ctx_->Ditta;
    r.AvvisoRitorno = d_.avvisoRitorno;
    r.Padre = this;
    return r;
}

void TRSceltaContabileForm::ButtonQueryClick()
{
    if (!tabella_.isOpen())
        return;
    QString codice, errore;
    if (!core::ApriQueryLocale(RichiestaQuery(), codice, errore)) {
        // A false result with an empty error text is not reported; the form simply stays on its
        // record.
        if (!errore.isEmpty())
            ui::prompts().warning(errore);
        return;
    }
    // The code brought back: the lookup moves to its record.
    for (int i = 0; i < dati_->NumeroRighe(); ++i)
        if (TestoCampo(tabella_, tabella_.record(dati_->Record(i)), QStringLiteral("Codice")) ==
            codice) {
            // The first record whose code matches exactly becomes current. When none matches, the
            // current row does not change.
            dati_->VaiARiga(i);
            break;
        }
    MostraCorrente();
}

// Opens the same tool limited to the current record. A record without a code is refused, since the
// code is what identifies it to the tool. The code handed back is ignored, so the lookup does not
// move.
void TRSceltaContabileForm::ButtonCappottaClick()
{
    if (!tabella_.isOpen() || CampoCorrente(QStringLiteral("Codice")).isEmpty())
        return;
    core::TRichiestaQueryLocale r = RichiestaQuery();
    r.UnRecord = true;
    r.Codice = CampoCorrente(QStringLiteral("Codice"));
    r.CartellaDati = os::nativePath(ctx_->GetV(QStringLiteral("ContabDir")));
    QString codice, errore;
    if (!core::ApriQueryLocale(r, codice, errore) && !errore.isEmpty())
        ui::prompts().warning(errore);
}

// The table's order is applied again after the refresh, so the rows stay sorted as the last key
// search left them.
void TRSceltaContabileForm::ButtonAggReteClick()
{
    if (!tabella_.isOpen())
        return;
    dati_->Aggiorna();
    dati_->SeguiOrdineTabella();
    MostraCorrente();
}

// Stops at both ends instead of wrapping: with 10 rows the last is 9, and next from row 9 gives
// the smaller of 9 and 10, so it stays. The empty case is left out first because the last row
// would be -1.
void TRSceltaContabileForm::Naviga(int verso)
{
    if (!dati_->Aperto() || dati_->NumeroRighe() == 0)
        return;
    const int ultima = dati_->NumeroRighe() - 1;
    const int riga = verso == 0   ? 0
                     : verso == 1 ? qMax(0, dati_->RigaCorrente() - 1)
                     : verso == 2 ? qMin(ultima, dati_->RigaCorrente() + 1)
                                  : ultima;
    dati_->VaiARiga(riga);
}

// ---------------------------------------------------------------------------------------------

namespace {

TDescrizioneScelta Pagamenti()
{
    TDescrizioneScelta d;
    d.classe = QStringLiteral("RPagamenForm");
    d.titolo = QStringLiteral("Ricerca pagamento");
    d.larghezza = 800;
    d.altezza = 600;
    // This name selects the table to open; nomeTabella below is what the grid is given.
    d.tabella = QStringLiteral("PAGAMENT");
    d.sorgente = QStringLiteral("SourcePagament");
    d.griglia = QStringLiteral("GridPagament");
    d.nomeTabella = QStringLiteral("PAGAMENT");
    // The values are positional: button name, caption, marker name, prompt title, prompt text,
    // order name, key fields, columns to bring to the front. The first six are all strings, so two
    // swapped ones would still compile.
    d.ricerche = {{QStringLiteral("ButtonCodice"),
                   QStringLiteral("&1.Codice     "),
                   QStringLiteral("PanelCodice"),
                   QStringLiteral("RICERCA PER CODICE"),
                   QStringLiteral("Inserisci il codice pagamento:"),
                   QString(),
                   {QStringLiteral("Codice")},
                   {QStringLiteral("Codice")}}};
    d.campi = {{QStringLiteral("StaticCodice"), QStringLiteral("Codice")},
               {QStringLiteral("StaticDescrizioneEstesa"), QStringLiteral("Descrizione")}};
    d.avvisoRitorno = QStringLiteral(
        "Attenzione: Mancano i campi chiave per poter ritornare il pagamento selezionato!");
    return d;
}

// The only description with several searches. Those by account, by description and by ABI and CAB
// each name an order, which Inizializzazione defines on the listed key fields before opening the
// table.
TDescrizioneScelta Banche()
{
    TDescrizioneScelta d;
    d.classe = QStringLiteral("RBancaForm");
    d.titolo = QStringLiteral("RBancaForm");
    d.larghezza = 778;
    d.altezza = 569;
    d.tabella = QStringLiteral("BANCHE");
    d.sorgente = QStringLiteral("SourceBanche");
    d.griglia = QStringLiteral("GridBanche");
    d.nomeTabella = QStringLiteral("BANCHE");
    const QString codice = QStringLiteral("Codice");
    const QString conto = QStringLiteral("Conto");
    const QString descrizione = QStringLiteral("Descrizione");
    const QString abi = QStringLiteral("CodiceBancaABI");
    const QString cab = QStringLiteral("CodiceSportelloCAB");
    // Key fields and columns are separate lists: the first must match the order's fields, the
    // second only arranges the grid. The last search has no prompt text because its two key fields
    // make ChiediChiave open the two-field dialog, which has its own captions.
    d.ricerche = {{QStringLiteral("ButtonCodice"),
                   QStringLiteral("&1.Codice     "),
                   QStringLiteral("Panel1"),
                   QStringLiteral("RICERCA PER CODICE"),
                   QStringLiteral("Inserisci il codice della banca:"),
                   QString(),
                   {codice},
                   {codice, conto, descrizione}},
                  {QStringLiteral("ButtonConto"),
                   QStringLiteral("&2.Conto      "),
                   QStringLiteral("Panel2"),
                   QStringLiteral("RICERCA PER CONTO"),
                   QStringLiteral("Inserisci il conto della banca:"),
                   QStringLiteral("Conto"),
                   {conto},
                   {conto, codice, descrizione}},
                  {QStringLiteral("ButtonDescrizione"),
                   QStringLiteral("&3.Descrizione"),
                   QStringLiteral("Panel3"),
                   QStringLiteral("RICERCA PER DESCRIZIONE"),
                   QStringLiteral("Inserisci la descrizione della banca:"),
                   QStringLiteral("Descrizione"),
                   {descrizione},
                   {descrizione, codice, conto}},
                  {QStringLiteral("ButtonCodiceAbiCab"),
                   QStringLiteral("&4.Codice Abi/Cab"),
                   QStringLiteral("Panel4"),
                   QStringLiteral("RICERCA PER CODICE ABI/CAB"),
                   QString(),
                   QStringLiteral("AbiCab"),
                   {abi, cab},
                   {abi, cab, codice, conto, descrizione}}};
    d.campi = {{QStringLiteral("StaticCodice"), codice},
               {QStringLiteral("StaticConto"), conto},
               {QStringLiteral("StaticDescrizione"), descrizione},
               {QStringLiteral("StaticCodiceABI"), abi},
               {QStringLiteral("StaticCodiceSportelloCab"), cab}};
    d.avvisoRitorno = QStringLiteral(
        "Attenzione: Mancano i campi chiave per poter ritornare la banca selezionata!");
    // Enables the navigator arrows; the other two descriptions do not set it.
    d.navigatore = true;
    return d;
}

TDescrizioneScelta NatureGiuridiche()
{
    TDescrizioneScelta d;
    d.classe = QStringLiteral("RNatGiuForm");
    d.titolo = QStringLiteral("RNatGiuForm");
    d.larghezza = 534;
    d.altezza = 499;
    d.tabella = QStringLiteral("NATGIU");
    d.sorgente = QStringLiteral("SourceNatGiu");
    d.griglia = QStringLiteral("GridNatGiu");
    d.nomeTabella = QStringLiteral("NATGIU");
    // What the captions call the short description is the Codice field itself, searched through
    // the table's own key.
    d.ricerche = {{QStringLiteral("ButtonCodice"),
                   QStringLiteral("&1.Des.Ridotta"),
                   QStringLiteral("Panel1"),
                   QStringLiteral("RICERCA PER DESCR.RIDOTTA"),
                   QStringLiteral("Inserisci la descrizione ridotta:"),
                   QString(),
                   {QStringLiteral("Codice")},
                   {QStringLiteral("Codice")}}};
    d.campi = {{QStringLiteral("StaticCodice"), QStringLiteral("Codice")},
               {QStringLiteral("StaticDescrizione"), QStringLiteral("Descrizione")}};
    d.avvisoRitorno = QStringLiteral(
        "Attenzione: Mancano i campi chiave per poter ritornare la natura giuridica "
        "selezionata!");
    return d;
}

} // namespace

// The subclasses differ only in their description. Inizializzazione is called from the body
// because it needs the grid and data set that the base constructor creates.
TRPagamenForm::TRPagamenForm(QWidget* owner, core::TTabXForm* contesto)
    : TRSceltaContabileForm(owner, contesto, Pagamenti())
{
    Inizializzazione();
}

TRBancaForm::TRBancaForm(QWidget* owner, core::TTabXForm* contesto)
    : TRSceltaContabileForm(owner, contesto, Banche())
{
    Inizializzazione();
}

TRNatGiuForm::TRNatGiuForm(QWidget* owner, core::TTabXForm* contesto)
    : TRSceltaContabileForm(owner, contesto, NatureGiuridiche())
{
    Inizializzazione();
}

// ---------------------------------------------------------------------------------------------

TIns2ValForm::TIns2ValForm(QWidget* owner) : TConGuardia<QDialog>(owner)
{
    // The two upper buttons act as captions for the fields below them: the caller sets their
    // texts, and a click moves the focus to the matching field. The caller reads the fields after
    // exec returns.
    setObjectName(QStringLiteral("Ins2ValForm"));
    setWindowTitle(QStringLiteral("Ins2ValForm"));
    resize(263, 155);
    auto* l = new QGridLayout(this);
    Button1 = new QPushButton(this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button2 = new QPushButton(this);
    Button2->setObjectName(QStringLiteral("Button2"));
    Edit1 = new core::TCampoTesto(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit2 = new core::TCampoTesto(this);
    Edit2->setObjectName(QStringLiteral("Edit2"));
    ButtonOk = new QPushButton(QStringLiteral("Ok"), this);
    ButtonOk->setObjectName(QStringLiteral("ButtonOk"));
    // Enter confirms here, unlike in the lookup forms, where no button takes it.
    ButtonOk->setDefault(true);
    ButtonCancel = new QPushButton(QStringLiteral("Cancel"), this);
    ButtonCancel->setObjectName(QStringLiteral("ButtonCancel"));
    l->addWidget(Button1, 0, 0);
    l->addWidget(Button2, 0, 1);
    l->addWidget(Edit1, 1, 0);
    l->addWidget(Edit2, 1, 1);
    l->addWidget(ButtonOk, 2, 0);
    l->addWidget(ButtonCancel, 2, 1);
    core::Collega(Button1, &QPushButton::clicked, this, [this] { Edit1->setFocus(); });
    core::Collega(Button2, &QPushButton::clicked, this, [this] { Edit2->setFocus(); });
    core::Collega(ButtonOk, &QPushButton::clicked, this, [this] { accept(); });
    core::Collega(ButtonCancel, &QPushButton::clicked, this, [this] { reject(); });
}

} // namespace clients
