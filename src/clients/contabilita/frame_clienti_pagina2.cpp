/*
 * Shows and edits a client's accounting data, decoding each code into a description from either
 * form of the accounting archive. The base frame builds the fields and timers and copies the
 * client's row into them; one derived frame only displays it, the other checks, chooses and saves
 * codes. Imposta comes first, because loading, decoding and saving go through the data object it
 * creates or the environment it stores. A changed code clears its description and starts a timer
 * whose timeout looks it up again. In the edit frame, leaving a code field checks the code, and
 * Memorizza sends the fields to TDatiContabili.
 */
#include "clients/contabilita/frame_clienti_pagina2.h"

#include "clients/contabilita/conto_form.h"
#include "clients/contabilita/dati_contabili.h"
#include "clients/contabilita/scelte_contabili.h"
#include "core/datamodules/data_module_kestrumf.h"
#include "core/errori/errore_utente.h"
#include "core/lookup/richiesta_qor.h"
#include "core/ui/campo_testo.h"
#include "core/windows/posto_tastiera.h"
#include "platform/ui/prompts.h"

#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace clients {

namespace {

// The situation codes of the page's lookups (form, grid), under the business data module's
// project.
constexpr int kSituazionePagamenti = 150;
// Only the form's code is kept here: Scegli takes the grid's as the next number, so the banks use
// 152 for the form and 153 for the grid. A new code must leave its successor free.
constexpr int kSituazioneBanche = 152;
constexpr int kSituazioneNatureGiuridiche = 154;

// The order is a contract: RiempiBanca reads these values by position (0 description, 1 agency, 2
// ABI, 3 CAB, 4 account number), and LeggiBanca lists the relational columns in the same order. A
// change here has to be made in all three places.
const QStringList& CampiBanca()
{
    static const QStringList campi{
        QStringLiteral("Descrizione"), QStringLiteral("Agenzia"), QStringLiteral("CodiceBancaABI"),
        QStringLiteral("CodiceSportelloCAB"), QStringLiteral("NSNumContoCorrente")};
    return campi;
}

// Puts the client's code and the reason of the failure into one text, with a carriage return
// before the reason.
QString MessaggioScrittura(const QString& codice, const QString& errore)
{
    return QStringLiteral("Errore interno durante l'aggiornamento dei dati del cliente ") +
           codice + QStringLiteral(" nell'anagrafica della contabilità\r") + errore;
}

} // namespace

// ---------------------------------------------------------------------------------------------

bool TTabelleContabili::Verifica()
{
    // Stays true only when all five tables open, so one failure is enough for a false answer.
    bool tutte = true;
    for (const char* nome : {"PAGAMENT", "BANCHE", "SPESEIN", "NATGIU", "PCONTI"}) {
        localtables::Table t;
        // The call stands to the left of && on purpose: with the operands swapped, the first
        // failure would short-circuit the rest, and the later tables would be neither tried nor
        // reported by their own error boxes.
        tutte = ApriTabellaContabile(ctx_, t, QString::fromLatin1(nome)) && tutte;
    }
    return tutte;
}

// Finds the row by its key through CercaCodice and copies the requested fields as texts, in the
// order of campi. False covers an empty code, a table that does not open and a code not found; a
// caller cannot tell them apart.
bool TTabelleContabili::Record(const QString& tabella, const QString& codice,
                               const QStringList& campi, QStringList& valori)
{
    // The list gets one empty text per requested field before anything can fail, so after each
    // return it has the size of campi and can be read by position.
    valori.clear();
    for (int i = 0; i < campi.size(); ++i)
        valori << QString();
    if (codice.isEmpty())
        return false;
    const TTabellaContabile& d = TabellaContabile(tabella);
    localtables::Table t(CartellaContabile(ctx_, d.cartella), d.file);
    try {
        // Opened directly and not through ApriTabellaContabile, which would show an error box:
        // this runs at each decoding, and a table that does not open just counts as a code not
        // found.
        t.open(localtables::OpenMode::Shared);
    } catch (const localtables::Error&) {
        return false;
    }
    // The answer is a record number, where 0 is a valid first record; only a negative one means
    // that the code is missing or does not fit the key field.
    const int r = CercaCodice(t, codice);
    if (r < 0)
        return false;
    for (int i = 0; i < campi.size(); ++i)
        valori[i] = TestoCampo(t, t.record(r), campi[i]);
    return true;
}

// One-field form of Record. The value is overwritten in any case and is empty when the code is not
// found, while the result tells a missing code from a row whose field is empty.
bool TTabelleContabili::Decodifica(const QString& tabella, const QString& codice,
                                   const QString& campo, QString& valore)
{
    QStringList valori;
    const bool trovato = Record(tabella, codice, {campo}, valori);
    valore = valori.value(0);
    return trovato;
}

// Reads the whole table in record order, without sorting. A table that does not open gives an
// empty list and no message, so the caller's list simply has no entries.
QList<std::pair<QString, QString>> TTabelleContabili::CodiciEDescrizioni(const QString& tabella)
{
    QList<std::pair<QString, QString>> righe;
    const TTabellaContabile& d = TabellaContabile(tabella);
    localtables::Table t(CartellaContabile(ctx_, d.cartella), d.file);
    try {
        t.open(localtables::OpenMode::Shared);
    } catch (const localtables::Error&) {
        return righe;
    }
    for (int r = 0; r < t.recordCount(); ++r)
        righe.append({TestoCampo(t, t.record(r), QStringLiteral("Codice")),
                      TestoCampo(t, t.record(r), QStringLiteral("Descrizione"))});
    return righe;
}

// ---------------------------------------------------------------------------------------------

TFrameClientiPagina2::TFrameClientiPagina2(QWidget* owner, bool modifica)
    : TConGuardia<QWidget>(owner), modifica_(modifica)
{
    // The outer horizontal layout holds the grid with stretch 1; the derived frames append their
    // button panel to it through layout(), which places the panel to the right of the fields.
    auto* fuori = new QHBoxLayout(this);
    griglia_ = new QGridLayout;
    fuori->addLayout(griglia_, 1);
    // Fields are created without a place in the grid. A derived frame shows them by calling Riga
    // in the order it wants the rows.
    const auto campo = [this](const QString& nome, bool solaLettura) {
        auto* e = new core::TCampoTesto(this);
        e->setObjectName(nome);
        e->setReadOnly(solaLettura);
        return e;
    };
    // The view frame passes modifica false and gets read-only fields. The client code and the
    // decoded descriptions are read-only in both frames, since they are never typed.
    const bool ro = !modifica;
    EditCodice = campo(QStringLiteral("EditCodice"), true);
    EditCodicePagamento = campo(QStringLiteral("EditCodicePagamento"), ro);
    StaticPagamento = campo(QStringLiteral("StaticPagamento"), true);
    EditCodiceBanca = campo(QStringLiteral("EditCodiceBanca"), ro);
    EditDescrizioneBanca = campo(QStringLiteral("EditDescrizioneBanca"), ro);
    EditCodiceBancaABI = campo(QStringLiteral("EditCodiceBancaABI"), ro);
    EditCodiceSportelloCAB = campo(QStringLiteral("EditCodiceSportelloCAB"), ro);
    EditNContoCorrente = campo(QStringLiteral("EditNContoCorrente"), ro);
    EditCodiceNsBanca = campo(QStringLiteral("EditCodiceNsBanca"), ro);
    StaticDescrizioneNsBanca = campo(QStringLiteral("StaticDescrizioneNsBanca"), true);
    EditNaturaGiuridica = campo(QStringLiteral("EditNaturaGiuridica"), ro);
    StaticNaturaGiuridica = campo(QStringLiteral("StaticNaturaGiuridica"), true);
    EditConto = campo(QStringLiteral("EditConto"), ro);
    StaticConto = campo(QStringLiteral("StaticConto"), true);
    // Starting a running timer again restarts its 400 ms, so a lookup waits for a pause in the
    // typing. With keys 100 ms apart, "1", "12", "123" cause one lookup, for "123", 400 ms after
    // the last key.
    const auto timer = [this](const QString& nome) {
        auto* t = new QTimer(this);
        t->setObjectName(nome);
        t->setSingleShot(true);
        t->setInterval(400);
        return t;
    };
    TimerPagament = timer(QStringLiteral("TimerPagament"));
    TimerBanche = timer(QStringLiteral("TimerBanche"));
    TimerSpeseIn = timer(QStringLiteral("TimerSpeseIn"));
    TimerNatGiu = timer(QStringLiteral("TimerNatGiu"));
    TimerPConti = timer(QStringLiteral("TimerPConti"));
}

TFrameClientiPagina2::~TFrameClientiPagina2() = default;

// The context pointer must not be null, and the context has to outlive the frame's data object,
// which keeps a reference to it. Calling this again replaces the data object.
void TFrameClientiPagina2::Imposta(const TAmbientePagina2& ambiente)
{
    a_ = ambiente;
    dati_ = std::make_unique<TDatiContabili>(*a_.contesto);
}

// Appends one row: the caption as a button in column 0, the field in column 1 and, if given, the
// description in column 2. riga_ is the next free row, so the order of the calls is the order on
// the page. The button is returned for the caller to name or connect.
QPushButton* TFrameClientiPagina2::Riga(const QString& didascalia, QWidget* campo,
                                        QWidget* descrizione)
{
    auto* b = new QPushButton(didascalia, this);
    griglia_->addWidget(b, riga_, 0);
    griglia_->addWidget(campo, riga_, 1);
    if (descrizione)
        griglia_->addWidget(descrizione, riga_, 2);
    ++riga_;
    return b;
}

// Gives an empty text for an empty code, a code not found or a missing set of file-based tables.
// It shows no message itself, which lets the timers call it while a code is still half typed.
QString TFrameClientiPagina2::Descrizione(const QString& tabella, const QString& codice)
{
    if (codice.isEmpty())
        return {};
    if (a_.relazionale)
        return dati_->Descrizione(tabella, codice);
    QString descrizione;
    if (a_.tabelle)
        a_.tabelle->Decodifica(tabella, codice, QStringLiteral("Descrizione"), descrizione);
    return descrizione;
}

// campo goes in as a field name and comes out as that field's value, or empty when nothing is
// found, so the caller must set the name again before each call.
bool TFrameClientiPagina2::DecodificaTabBDE(QString& campo, const QString& tabella,
                                            const QString& codice)
{
    QString valore;
    const bool trovato = a_.tabelle && a_.tabelle->Decodifica(tabella, codice, campo, valore);
    campo = valore;
    return trovato;
}

// Ties a code field to its description. The old description disappears at the first change, so it
// never stands beside a code it does not belong to while the timer runs.
void TFrameClientiPagina2::CollegaDecodifica(QLineEdit* codice, QLineEdit* descrizione,
                                             QTimer* timer, const QString& tabella)
{
    // textChanged also fires when the program sets a different text, so loading a row or accepting
    // a chosen code starts the decoding just as typing does.
    core::Collega(codice, &QLineEdit::textChanged, this, [descrizione, timer] {
        descrizione->clear();
        timer->start();
    });
    core::Collega(timer, &QTimer::timeout, this, [this, codice, descrizione, tabella] {
        // Outside the relational mode the view frame decodes as it loads, not here.
        if (!a_.relazionale && !modifica_)
            return;
        // The code is read when the timer expires, not when it was started, so the description
        // belongs to the text then in the field.
        descrizione->setText(Descrizione(tabella, codice->text()));
    });
}

// Copies the row into the fields, column by column. Setting a linked code clears its description
// and starts its timer, so descriptions must be written after this call, not before it.
bool TFrameClientiPagina2::CaricaRiga(const QString& codiceCliente)
{
    const QVariantMap riga = dati_->RigaCliente(codiceCliente);
    if (riga.isEmpty())
        return false; // the fields keep what they showed
    EditCodice->setText(riga.value(QStringLiteral("CODICE")).toString());
    EditCodicePagamento->setText(riga.value(QStringLiteral("CODICEPAGAMENTO")).toString());
    EditCodiceBanca->setText(riga.value(QStringLiteral("CODICEBANCA")).toString());
    EditDescrizioneBanca->setText(riga.value(QStringLiteral("DESCRIZIONEBANCA")).toString());
    EditCodiceBancaABI->setText(riga.value(QStringLiteral("CODICEBANCAABI")).toString());
    EditCodiceSportelloCAB->setText(riga.value(QStringLiteral("CODICESPORTELLOCAB")).toString());
    EditNContoCorrente->setText(riga.value(QStringLiteral("NCONTOCORRENTE")).toString());
    // The one column the two frames show differently: the view frame puts the code in a hidden
    // field, the edit frame selects an entry of a list.
    CopiaSpeseIncasso(riga.value(QStringLiteral("SPESEINCASSO")).toString());
    // The code of our own bank is kept in the column INFO2; CODICEBANCA above is the client's
    // bank.
    EditCodiceNsBanca->setText(riga.value(QStringLiteral("INFO2")).toString());
    EditNaturaGiuridica->setText(riga.value(QStringLiteral("NATURAGIURIDICA")).toString());
    EditConto->setText(riga.value(QStringLiteral("CONTO")).toString());
    return true;
}

// ---------------------------------------------------------------------------------------------

TFrameClientiPagina2Edit1::TFrameClientiPagina2Edit1(QWidget* owner)
    : TFrameClientiPagina2(owner, false)
{
    // The hidden field holds the expense code and exists so that CollegaDecodifica has a text to
    // watch; the page shows only its description.
    EditSpeseIncasso = new core::TCampoTesto(this);
    EditSpeseIncasso->setObjectName(QStringLiteral("EditSpeseIncasso"));
    EditSpeseIncasso->setReadOnly(true);
    EditSpeseIncasso->hide();
    StaticSpeseIncasso = new core::TCampoTesto(this);
    StaticSpeseIncasso->setObjectName(QStringLiteral("StaticSpeseIncasso"));
    StaticSpeseIncasso->setReadOnly(true);

    Riga(QStringLiteral("Codice"), EditCodice);
    Riga(QStringLiteral("Pagamento"), EditCodicePagamento, StaticPagamento);
    Riga(QStringLiteral("Banca"), EditCodiceBanca, EditDescrizioneBanca);
    Riga(QStringLiteral("ABI"), EditCodiceBancaABI);
    Riga(QStringLiteral("CAB"), EditCodiceSportelloCAB);
    Riga(QStringLiteral("C.C."), EditNContoCorrente);
    Riga(QStringLiteral("Sp. Incasso"), StaticSpeseIncasso);
    Riga(QStringLiteral("Ns. Banca"), EditCodiceNsBanca, StaticDescrizioneNsBanca);
    Riga(QStringLiteral("Nat. Giur."), EditNaturaGiuridica, StaticNaturaGiuridica);
    Riga(QStringLiteral("Conto"), EditConto, StaticConto);

    PanelPulsantiC = new QWidget(this);
    PanelPulsantiC->setObjectName(QStringLiteral("PanelPulsantiC"));
    auto* p = new QVBoxLayout(PanelPulsantiC);
    ButtonEdita = new QPushButton(QStringLiteral("Edita &X"), PanelPulsantiC);
    ButtonEdita->setObjectName(QStringLiteral("ButtonEdita"));
    ButtonElimina = new QPushButton(QStringLiteral("&Elimina"), PanelPulsantiC);
    ButtonElimina->setObjectName(QStringLiteral("ButtonElimina"));
    ButtonChiudi = new QPushButton(QStringLiteral("Ch&iudi"), PanelPulsantiC);
    ButtonChiudi->setObjectName(QStringLiteral("ButtonChiudi"));
    p->addWidget(ButtonEdita);
    p->addWidget(ButtonElimina);
    p->addStretch();
    p->addWidget(ButtonChiudi);
    layout()->addWidget(PanelPulsantiC);

    // The client's bank has no link here, because its description is a column of the client's row
    // and is not decoded from the table.
    CollegaDecodifica(EditCodicePagamento, StaticPagamento, TimerPagament,
                      QStringLiteral("PAGAMENT"));
    CollegaDecodifica(EditCodiceNsBanca, StaticDescrizioneNsBanca, TimerBanche,
                      QStringLiteral("BANCHE"));
    CollegaDecodifica(EditSpeseIncasso, StaticSpeseIncasso, TimerSpeseIn,
                      QStringLiteral("SPESEIN"));
    CollegaDecodifica(EditNaturaGiuridica, StaticNaturaGiuridica, TimerNatGiu,
                      QStringLiteral("NATGIU"));
    CollegaDecodifica(EditConto, StaticConto, TimerPConti, QStringLiteral("PCONTI"));
}

void TFrameClientiPagina2Edit1::AbilitaControlli(bool abilita)
{
    ButtonEdita->setEnabled(abilita);
    ButtonElimina->setEnabled(abilita);
    ButtonChiudi->setEnabled(abilita);
}

void TFrameClientiPagina2Edit1::CopiaSpeseIncasso(const QString& codice)
{
    EditSpeseIncasso->setText(codice);
}

// In the file-based mode the descriptions are set here at once, since the timeout handler of a
// view frame does nothing there. The codes must be copied first: each changed code clears its
// description, and the loop then fills it in.
void TFrameClientiPagina2Edit1::CaricaConsultazione(const QString& codiceCliente)
{
    if (!CaricaRiga(codiceCliente) || a_.relazionale)
        return; // in the relational mode the timers the copy started decode
    // Each entry pairs a code field with its description field and the table that decodes it. A
    // new decoded field needs a line here as well as a CollegaDecodifica link, or the file-based
    // mode would leave its description empty.
    const std::pair<QLineEdit*, std::pair<QLineEdit*, const char*>> decodifiche[] = {
        {EditCodicePagamento, {StaticPagamento, "PAGAMENT"}},
        {EditCodiceNsBanca, {StaticDescrizioneNsBanca, "BANCHE"}},
        {EditSpeseIncasso, {StaticSpeseIncasso, "SPESEIN"}},
        {EditNaturaGiuridica, {StaticNaturaGiuridica, "NATGIU"}},
        {EditConto, {StaticConto, "PCONTI"}}};
    for (const auto& [codice, descrizione] : decodifiche)
        descrizione.first->setText(
            Descrizione(QString::fromLatin1(descrizione.second), codice->text()));
}

// ---------------------------------------------------------------------------------------------

TFrameClientiPagina2Edit2::TFrameClientiPagina2Edit2(QWidget* owner)
    : TFrameClientiPagina2(owner, true)
{
    // Two lists in parallel: the visible one holds descriptions, the hidden one the codes at the
    // same positions. Entries must be added and removed in both together, or a description would
    // be saved with another one's code.
    ComboSpeseIncasso = new QComboBox(this);
    ComboSpeseIncasso->setObjectName(QStringLiteral("ComboSpeseIncasso"));
    ComboSpeseIncasso->setEditable(false);
    ComboCodSpeseIncasso = new QComboBox(this);
    ComboCodSpeseIncasso->setObjectName(QStringLiteral("ComboCodSpeseIncasso"));
    ComboCodSpeseIncasso->hide();

    const auto nome = [](QPushButton* b, const char* n) {
        b->setObjectName(QString::fromLatin1(n));
        return b;
    };
    auto* buttonCodice = Riga(QStringLiteral("Codice"), EditCodice);
    buttonCodice->setObjectName(QStringLiteral("ButtonCodice"));
    ButtonPagamento =
        nome(Riga(QStringLiteral("&Pagamento"), EditCodicePagamento, StaticPagamento),
             "ButtonPagamento");
    ButtonBanca =
        nome(Riga(QStringLiteral("&Banca"), EditCodiceBanca, EditDescrizioneBanca), "ButtonBanca");
    ButtonABI = nome(Riga(QStringLiteral("ABI"), EditCodiceBancaABI), "ButtonABI");
    ButtonCAB = nome(Riga(QStringLiteral("CAB"), EditCodiceSportelloCAB), "ButtonCAB");
    ButtonContoCorrente =
        nome(Riga(QStringLiteral("C.C."), EditNContoCorrente), "ButtonContoCorrente");
    ButtonSpeseIncasso =
        nome(Riga(QStringLiteral("Sp. Incasso"), ComboSpeseIncasso), "ButtonSpeseIncasso");
    ButtonCodiceNsBanca =
        nome(Riga(QStringLiteral("&Ns. Banca"), EditCodiceNsBanca, StaticDescrizioneNsBanca),
             "ButtonCodiceNsBanca");
    ButtonNaturaGiuridica =
        nome(Riga(QStringLiteral("Nat. &Giur."), EditNaturaGiuridica, StaticNaturaGiuridica),
             "ButtonNaturaGiuridica");
    ButtonConto = nome(Riga(QStringLiteral("C&onto"), EditConto, StaticConto), "ButtonConto");

    auto* pulsanti = new QWidget(this);
    auto* p = new QVBoxLayout(pulsanti);
    ButtonMemorizza = new QPushButton(QStringLiteral("&Memorizza"), pulsanti);
    ButtonMemorizza->setObjectName(QStringLiteral("ButtonMemorizza"));
    ButtonAnnulla = new QPushButton(QStringLiteral("&Annulla"), pulsanti);
    ButtonAnnulla->setObjectName(QStringLiteral("ButtonAnnulla"));
    p->addWidget(ButtonMemorizza);
    p->addWidget(ButtonAnnulla);
    p->addStretch();
    layout()->addWidget(pulsanti);

    // The collection expenses have no link in this frame: the list already shows descriptions, so
    // TimerSpeseIn is not used here.
    CollegaDecodifica(EditCodicePagamento, StaticPagamento, TimerPagament,
                      QStringLiteral("PAGAMENT"));
    CollegaDecodifica(EditCodiceNsBanca, StaticDescrizioneNsBanca, TimerBanche,
                      QStringLiteral("BANCHE"));
    CollegaDecodifica(EditNaturaGiuridica, StaticNaturaGiuridica, TimerNatGiu,
                      QStringLiteral("NATGIU"));
    CollegaDecodifica(EditConto, StaticConto, TimerPConti, QStringLiteral("PCONTI"));

    core::Collega(ButtonPagamento, &QPushButton::clicked, this,
                  &TFrameClientiPagina2Edit2::ButtonPagamentoClick);
    core::Collega(ButtonBanca, &QPushButton::clicked, this,
                  &TFrameClientiPagina2Edit2::ButtonBancaClick);
    core::Collega(ButtonCodiceNsBanca, &QPushButton::clicked, this,
                  &TFrameClientiPagina2Edit2::ButtonCodiceNsBancaClick);
    core::Collega(ButtonNaturaGiuridica, &QPushButton::clicked, this,
                  &TFrameClientiPagina2Edit2::ButtonNaturaGiuridicaClick);
    core::Collega(ButtonConto, &QPushButton::clicked, this,
                  &TFrameClientiPagina2Edit2::ButtonContoClick);
    // ABI, CAB, account number and expenses have no choice window, so their buttons only move the
    // focus to the field.
    core::Collega(ButtonABI, &QPushButton::clicked, this,
                  [this] { EditCodiceBancaABI->setFocus(); });
    core::Collega(ButtonCAB, &QPushButton::clicked, this,
                  [this] { EditCodiceSportelloCAB->setFocus(); });
    core::Collega(ButtonContoCorrente, &QPushButton::clicked, this,
                  [this] { EditNContoCorrente->setFocus(); });
    core::Collega(ButtonSpeseIncasso, &QPushButton::clicked, this,
                  [this] { ComboSpeseIncasso->setFocus(); });
    // These five fields are checked when they lose the focus. A field added here also needs its
    // branch in FiltroEventi, otherwise its events pass through without a check.
    for (QLineEdit* e :
         {EditCodicePagamento, EditCodiceBanca, EditCodiceNsBanca, EditNaturaGiuridica, EditConto})
        e->installEventFilter(this);
    // Position 0 is the blank entry meaning no expense, in both lists, so they are usable and in
    // step even before Inizializza fills them.
    ComboSpeseIncasso->addItem(QString());
    ComboCodSpeseIncasso->addItem(QString());
}

// Needs Imposta first, as it reads the expenses and the context's settings. It must also run
// before a row is loaded, because CopiaSpeseIncasso can select only codes already in the list.
void TFrameClientiPagina2Edit2::Inizializza()
{
    ComboSpeseIncasso->clear();
    ComboCodSpeseIncasso->clear();
    ComboSpeseIncasso->addItem(QString());
    ComboCodSpeseIncasso->addItem(QString());
    const QList<std::pair<QString, QString>> spese =
        a_.relazionale ? dati_->SpeseIncasso()
                       : (a_.tabelle ? a_.tabelle->CodiciEDescrizioni(QStringLiteral("SPESEIN"))
                                     : QList<std::pair<QString, QString>>());
    // Entries follow the blank one, so the first expense read is at position 1 in both lists.
    for (const auto& [codice, descrizione] : spese) {
        ComboSpeseIncasso->addItem(descrizione);
        ComboCodSpeseIncasso->addItem(codice);
    }
    if (a_.contesto->ValoreTabX(QStringLiteral("ForzaMaiuscoloCli"), false) ==
        QStringLiteral("1")) {
        // textEdited comes only from the user's typing, so the setText below does not call this
        // handler again, and values loaded from the archive keep their letter case.
        for (QLineEdit* e : {EditCodiceBancaABI, EditCodiceSportelloCAB, EditNContoCorrente,
                             EditNaturaGiuridica, EditConto})
            core::Collega(e, &QLineEdit::textEdited, this, [e](const QString& testo) {
                if (testo == testo.toUpper())
                    return;
                // setText moves the cursor to the end, so its position is saved and restored.
                // Typing "x" between the letters of "AB" gives "AxB" with the cursor at 2; the
                // text becomes "AXB" and the cursor stays at 2, ready for the next letter.
                const int cursore = e->cursorPosition();
                e->setText(testo.toUpper());
                e->setCursorPosition(cursore);
            });
    }
}

void TFrameClientiPagina2Edit2::AbilitaControlli(bool abilita)
{
    ButtonMemorizza->setEnabled(abilita);
    ButtonAnnulla->setEnabled(abilita);
}

void TFrameClientiPagina2Edit2::CopiaSpeseIncasso(const QString& codice)
{
    // A code missing from the list selects nothing.
    const int i = codice.isEmpty() ? 0 : ComboCodSpeseIncasso->findText(codice);
    // The position found among the codes is applied to the descriptions: with codes "", "01",
    // "02", the code "02" is at 2 and selects the third description. The hidden list's own
    // selection is not moved, as Memorizza reads it by position.
    ComboSpeseIncasso->setCurrentIndex(i);
}

void TFrameClientiPagina2Edit2::SettaPerInserimento(const QString& codiceCliente)
{
    // Clears the read-only fields too, descriptions and client code included, which is why the
    // code is set only afterwards.
    for (QLineEdit* e : findChildren<QLineEdit*>())
        e->clear();
    ComboSpeseIncasso->setCurrentIndex(0);
    ComboCodSpeseIncasso->setCurrentIndex(0);
    EditCodice->setText(codiceCliente);
    // Forgetting the last bank lets the new client's bank code be looked up even when it equals
    // the one entered before.
    ultimaBanca_.clear();
}

// The descriptions follow through the timers in both forms of the archive, since this frame is
// built with modifica true.
void TFrameClientiPagina2Edit2::SettaPerEditazione(const QString& codiceCliente)
{
    CaricaRiga(codiceCliente);
}

// Hands over the texts as they stand; the column checks are made by ScriviRigaCliente, which
// reports a refusal by throwing. The keys are the relational column names in either form of the
// archive, and the client code travels apart from them because it identifies the row.
bool TFrameClientiPagina2Edit2::Memorizza(const QString& codiceCliente)
{
    // The visible list gives the position and the hidden one the code there. Position 0 is the
    // blank entry, so a code is read only above 0.
    const int spesa = ComboSpeseIncasso->currentIndex();
    const QVariantMap valori{
        {QStringLiteral("CODICEPAGAMENTO"), EditCodicePagamento->text()},
        {QStringLiteral("CODICEBANCA"), EditCodiceBanca->text()},
        {QStringLiteral("DESCRIZIONEBANCA"), EditDescrizioneBanca->text()},
        {QStringLiteral("CODICEBANCAABI"), EditCodiceBancaABI->text()},
        {QStringLiteral("CODICESPORTELLOCAB"), EditCodiceSportelloCAB->text()},
        {QStringLiteral("NCONTOCORRENTE"), EditNContoCorrente->text()},
        {QStringLiteral("SPESEINCASSO"),
         spesa > 0 ? ComboCodSpeseIncasso->itemText(spesa) : QString()},
        {QStringLiteral("INFO2"), EditCodiceNsBanca->text()},
        {QStringLiteral("NATURAGIURIDICA"), EditNaturaGiuridica->text()},
        {QStringLiteral("CONTO"), EditConto->text()}};
    try {
        dati_->ScriviRigaCliente(codiceCliente, valori);
        return true;
    } catch (const std::exception&) {
        // A refused value and an archive failure both end here: the reason is shown, the fields
        // keep what was typed and false tells the caller that the row was not saved.
        ui::prompts().warning(
            MessaggioScrittura(codiceCliente, core::TestoEccezione(std::current_exception())));
        return false;
    }
}

// Runs the exit check of the field that loses the focus. Qt sends FocusOut also when another
// window takes the focus, so a check can run when a dialog opens over the page.
bool TFrameClientiPagina2Edit2::FiltroEventi(QObject* o, QEvent* e)
{
    if (e->type() == QEvent::FocusOut && !controllando_) {
        // While a check runs, its warning may move the focus again; the flag keeps those events
        // from starting a second check inside the first.
        controllando_ = true;
        // The destructor lowers the flag on every way out, an exception from a lookup included.
        // Left raised, it would switch off all later checks.
        struct Fine
        {
            bool& b;
            ~Fine() { b = false; }
        } fine{controllando_};
        if (o == EditCodicePagamento)
            EditCodicePagamentoExit();
        else if (o == EditCodiceBanca)
            EditCodiceBancaExit();
        else if (o == EditCodiceNsBanca)
            EditCodiceNsBancaExit();
        else if (o == EditNaturaGiuridica)
            EditNaturaGiuridicaExit();
        else if (o == EditConto)
            EditContoExit();
    } else if (e->type() == QEvent::FocusIn && o == EditCodiceBanca) {
        EditCodiceBancaEnter();
    }
    // The event is handed on after the check, so the field still gets its normal focus handling.
    return TFrameClientiPagina2::FiltroEventi(o, e);
}

// Common exit check: an empty field is accepted, a known code stays, an unknown one is reported
// and removed. Only existence counts; the description read in the file-based mode is dropped,
// since the timer fills the visible one.
void TFrameClientiPagina2Edit2::ControllaCodice(QLineEdit* campo, const QString& tabella,
                                                const QString& avviso)
{
    const QString codice = campo->text();
    if (codice.isEmpty())
        return;
    QString descrizione;
    const bool esiste =
        a_.relazionale
            ? dati_->Esiste(tabella, codice)
            : (a_.tabelle && a_.tabelle->Decodifica(tabella, codice, QStringLiteral("Descrizione"),
                                                    descrizione));
    if (esiste)
        return;
    // The warning is given while the field still holds the refused code. Clearing it afterwards
    // also empties the description, through the textChanged link.
    core::AvvisoSulCampoInUscita(campo, avviso);
    campo->clear();
}

void TFrameClientiPagina2Edit2::EditCodicePagamentoExit()
{
    ControllaCodice(EditCodicePagamento, QStringLiteral("PAGAMENT"),
                    QStringLiteral("Attenzione: impostato codice pagamento inesistente"));
}

// Our own bank is looked up in the same table as the client's, but only its code and description
// are used, so the common check is enough.
void TFrameClientiPagina2Edit2::EditCodiceNsBancaExit()
{
    ControllaCodice(EditCodiceNsBanca, QStringLiteral("BANCHE"),
                    QStringLiteral("Attenzione: impostato codice nostra banca inesistente"));
}

void TFrameClientiPagina2Edit2::EditNaturaGiuridicaExit()
{
    ControllaCodice(EditNaturaGiuridica, QStringLiteral("NATGIU"),
                    QStringLiteral("Attenzione: impostato codice natura giuridica inesistente"));
}

void TFrameClientiPagina2Edit2::EditContoExit()
{
    ControllaCodice(EditConto, QStringLiteral("PCONTI"),
                    QStringLiteral("Attenzione: impostato codice conto inesistente"));
}

// Gives the bank's values in the order of CampiBanca from either archive, so RiempiBanca need not
// know the source. The list is meaningful only when the result is true: after a failure it may be
// empty or hold empty texts.
bool TFrameClientiPagina2Edit2::LeggiBanca(const QString& codice, QStringList& banca)
{
    banca.clear();
    if (!a_.relazionale)
        return a_.tabelle &&
               a_.tabelle->Record(QStringLiteral("BANCHE"), codice, CampiBanca(), banca);
    const auto b = dati_->Banca(codice);
    if (!b)
        return false;
    for (const char* c :
         {"DESCRIZIONE", "AGENZIA", "CODICEBANCAABI", "CODICESPORTELLOCAB", "NSNUMCONTOCORRENTE"})
        banca << b->value(QString::fromLatin1(c)).toString();
    return true;
}

// The client's bank needs its own exit check, because a code that is found also fills the bank
// details.
void TFrameClientiPagina2Edit2::EditCodiceBancaExit()
{
    const QString codice = EditCodiceBanca->text();
    // Leaving the field again with the same code does nothing. If the user enters a bank, then
    // blanks the ABI and passes through the field once more, the ABI stays blank.
    if (codice.isEmpty() || codice == ultimaBanca_)
        return;
    ultimaBanca_ = codice;
    QStringList banca;
    if (LeggiBanca(codice, banca)) {
        RiempiBanca(banca);
        return;
    }
    core::AvvisoSulCampoInUscita(EditCodiceBanca,
                                 QStringLiteral("Attenzione: impostato codice banca inesistente"));
    EditCodiceBanca->clear();
}

void TFrameClientiPagina2Edit2::EditCodiceBancaEnter()
{
    // A decoding of our own bank still waiting for its timer is done at once, and the timer is
    // stopped so that it is not done twice.
    if (TimerBanche->isActive()) {
        TimerBanche->stop();
        StaticDescrizioneNsBanca->setText(
            Descrizione(QStringLiteral("BANCHE"), EditCodiceNsBanca->text()));
    }
}

// Fills only the fields that are empty, so what the user typed or the client's row already held is
// kept. A consequence is that changing the bank code does not replace the details of the previous
// bank.
void TFrameClientiPagina2Edit2::RiempiBanca(const QStringList& banca)
{
    const QString descrizione = banca.value(0);
    const QString agenzia = banca.value(1);
    // Description "Credito" with agency "Centro" becomes "Credito Ag. Centro"; without an agency
    // it is just "Credito".
    if (EditDescrizioneBanca->text().isEmpty())
        EditDescrizioneBanca->setText(
            agenzia.isEmpty() ? descrizione : descrizione + QStringLiteral(" Ag. ") + agenzia);
    if (EditCodiceBancaABI->text().isEmpty())
        EditCodiceBancaABI->setText(banca.value(2));
    if (EditCodiceSportelloCAB->text().isEmpty())
        EditCodiceSportelloCAB->setText(banca.value(3));
    if (EditNContoCorrente->text().isEmpty())
        EditNContoCorrente->setText(banca.value(4));
}

// Lets the user choose a code, through the general search in the relational archive or a dialog
// over the file-based table. An empty result means nothing was chosen, and the callers then leave
// their field alone.
QString TFrameClientiPagina2Edit2::Scegli(QLineEdit* campo, const QString& tabella,
                                          int situazioneForm, bool banca)
{
    // The field has the focus before the choice window opens, so the user is back on it when the
    // window closes.
    campo->setFocus();
    if (a_.relazionale) {
        core::TRichiestaQor r;
        r.NomeTabella = tabella;
        r.ParametroArchivio = QStringLiteral("Archivio Brelona FB");
        r.CodiceProgettoForm = a_.dataModule->CodiceProgetto;
        r.SituazioneForm = situazioneForm;
        r.CodiceProgetto = a_.dataModule->CodiceProgetto;
        r.SituazioneQorGrid = situazioneForm + 1;
        r.Campo(QStringLiteral("CODICE"), QStringLiteral("Codice"))
            .Campo(QStringLiteral("DESCRIZIONE"), QStringLiteral("Descrizione"));
        if (banca)
            r.Campo(QStringLiteral("CONTO"), QStringLiteral("Conto"))
                .Campo(QStringLiteral("CODICEBANCAABI"), QStringLiteral("ABI"))
                .Campo(QStringLiteral("CODICESPORTELLOCAB"), QStringLiteral("CAB"));
        r.FocusIniziale = QStringLiteral("CODICE");
        r.CampiRitorno = {QStringLiteral("CODICE")};
        // The search starts on the code now in the field.
        r.PosizionaSu(QStringLiteral("CODICE"), campo->text());
        QString risposta;
        a_.dataModule->RicercaQorForm(r.Testo(), risposta);
        return risposta;
    }
    // The three dialogs share a base class, so running them and reading the chosen code is written
    // once. The last branch takes any table other than PAGAMENT and BANCHE, so a further table
    // needs a branch of its own.
    std::unique_ptr<TRSceltaContabileForm> f;
    if (tabella == QStringLiteral("PAGAMENT"))
        f = std::make_unique<TRPagamenForm>(this, a_.contesto);
    else if (tabella == QStringLiteral("BANCHE"))
        f = std::make_unique<TRBancaForm>(this, a_.contesto);
    else
        f = std::make_unique<TRNatGiuForm>(this, a_.contesto);
    if (f->exec() != QDialog::Accepted)
        return {};
    return f->CampoCorrente(QStringLiteral("Codice"));
}

void TFrameClientiPagina2Edit2::ButtonPagamentoClick()
{
    const QString codice =
        Scegli(EditCodicePagamento, QStringLiteral("PAGAMENT"), kSituazionePagamenti, false);
    // Setting the text starts the timer that decodes the new code.
    if (!codice.isEmpty())
        EditCodicePagamento->setText(codice);
}

void TFrameClientiPagina2Edit2::ButtonBancaClick()
{
    const QString codice =
        Scegli(EditCodiceBanca, QStringLiteral("BANCHE"), kSituazioneBanche, true);
    if (codice.isEmpty())
        return;
    // The details are filled straight away, without waiting for the field to be left. ultimaBanca_
    // is not touched here, so the exit check may read the bank again, but it fills only what is
    // still empty.
    EditCodiceBanca->setText(codice);
    QStringList banca;
    if (LeggiBanca(codice, banca))
        RiempiBanca(banca);
}

void TFrameClientiPagina2Edit2::ButtonCodiceNsBancaClick()
{
    const QString codice =
        Scegli(EditCodiceNsBanca, QStringLiteral("BANCHE"), kSituazioneBanche, true);
    if (!codice.isEmpty())
        EditCodiceNsBanca->setText(codice);
}

void TFrameClientiPagina2Edit2::ButtonNaturaGiuridicaClick()
{
    const QString codice =
        Scegli(EditNaturaGiuridica, QStringLiteral("NATGIU"), kSituazioneNatureGiuridiche, false);
    if (!codice.isEmpty())
        EditNaturaGiuridica->setText(codice);
}

// The accounting state decides the window: 1 opens TContoForm, 2 and 3 open TContoFBForm, and any
// other value only gives a warning. The field changes only when the window is accepted.
void TFrameClientiPagina2Edit2::ButtonContoClick()
{
    EditConto->setFocus();
    const quint8 stato = a_.dataModule->StatoContabScad();
    if (stato == 1) {
        // The two windows take their texts in a different order: here the account comes before the
        // client code, in TContoFBForm the client code comes first. All are strings, so a swap
        // would compile unnoticed.
        TContoForm f(this, a_.contesto, EditConto->text(), QStringLiteral("cliente"),
                     EditCodice->text());
        if (f.exec() == QDialog::Accepted)
            EditConto->setText(f.Conto);
        return;
    }
    if (stato == 2 || stato == 3) {
        TContoFBForm f(this, a_.contesto, EditCodice->text(), EditConto->text());
        // Set before exec, because the window is modal and does its work during that call. It is
        // true for state 2 and false for state 3, the only difference between the two here.
        f.Allinea = stato == 2;
        if (f.exec() == QDialog::Accepted)
            EditConto->setText(f.ContoRisultato());
        return;
    }
    ui::prompts().warning(
        QStringLiteral("Criterio di configurazione contabilità non riconosciuto"));
}

} // namespace clients
