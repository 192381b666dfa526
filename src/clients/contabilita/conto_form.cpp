/*
 * Two windows link a person to an account of the chart of accounts, over a shared base that builds
 * the widgets and the list of account prefixes. Each loads the account already linked or, failing
 * that, proposes a new one. At Ok the chosen prefix and the subaccount are joined into a code, and
 * comparing it with the linked account decides between updating, creating, taking over an existing
 * account or keeping the old one. TContoForm opens the PCONTI table just while it reads or writes
 * and leaves the outcome in Conto; TContoFBForm works through TDatiContabili and leaves it in
 * risultato_.
 */
#include "clients/contabilita/conto_form.h"

#include "clients/contabilita/dati_contabili.h"
#include "core/errori/errore_utente.h"
#include "core/text/date_utente.h"
#include "core/text/layout_testo.h"
#include "core/text/testo_valore.h"
#include "core/ui/campo_testo.h"
#include "platform/os/paths.h"
#include "platform/ui/prompts.h"

#include <QComboBox>
#include <QDate>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace clients {

namespace {

QString Oggi()
{
    return core::TestoData(QDate::currentDate());
}

// Paired by position with the array of line edits in CaricaInfoPConti: a name moved here without
// its field would show a figure in the wrong box.
const char* const kProgressivi[] = {"TotaleAPDare", "TotaleAPAvere",     "ProgrDare",
                                    "ProgrAvere",   "SaldoAperturaDare", "SaldoAperturaAvere"};

const QString kEsistente = QStringLiteral(
    "Attenzione: impossibile creare il conto impostato perchè esistente. Carico il conto "
    "esistente?");

} // namespace

// ---------------------------------------------------------------------------------------------

void TNormConForm::NormConto(QString& codice, QString& descrizione)
{
    // Cleared first, so a chart that cannot be opened gives an empty description and leaves codice
    // as it was passed.
    descrizione.clear();
    localtables::Table pconti;
    if (!ApriTabellaContabile(*ctx_, pconti, QStringLiteral("PCONTI")))
        return;
    NormContoSuTabella(pconti, codice, descrizione);
}

void TNormConForm::NormContoEuro(QString& codice)
{
    // Qualified because the method hides the free function of the same name; the bare name would
    // make the method call itself without end.
    clients::NormContoEuro(codice);
}

// ---------------------------------------------------------------------------------------------

TContoBaseForm::TContoBaseForm(QWidget* owner, core::TTabXForm* contesto, int lunghezzaSottoconto)
    : TConGuardia<QDialog>(owner), ctx_(contesto),
      dati_(std::make_unique<TDatiContabili>(*contesto))
{
    setWindowTitle(QStringLiteral("Conto"));
    auto* l = new QGridLayout(this);
    const auto campo = [this](const QString& nome, bool solaLettura) {
        auto* e = new core::TCampoTesto(this);
        e->setObjectName(nome);
        e->setReadOnly(solaLettura);
        return e;
    };
    int riga = 0;
    l->addWidget(new QLabel(QStringLiteral("Persona"), this), riga, 0);
    EditPersona = campo(QStringLiteral("EditPersona"), true);
    l->addWidget(EditPersona, riga++, 1);
    MemoRagSoc = new core::TMemoTesto(this);
    MemoRagSoc->setObjectName(QStringLiteral("MemoRagSoc"));
    MemoRagSoc->setReadOnly(true);
    MemoRagSoc->setMaximumHeight(48);
    l->addWidget(MemoRagSoc, riga++, 1, 1, 2);

    const auto bottone = [this, l, &riga](const QString& testo, QWidget* w) {
        auto* b = new QPushButton(testo, this);
        l->addWidget(b, riga, 0);
        l->addWidget(w, riga++, 1, 1, 2);
        core::Collega(b, &QPushButton::clicked, this, [w] { w->setFocus(); });
        return b;
    };
    ComboMastroConto = new QComboBox(this);
    ComboMastroConto->setObjectName(QStringLiteral("ComboMastroConto"));
    bottone(QStringLiteral("Mastro e Conto"), ComboMastroConto)
        ->setObjectName(QStringLiteral("ButtonMastroConto"));
    EditSottoConto = campo(QStringLiteral("EditSottoConto"), false);
    // The limit comes from the derived class: TContoForm allows the length of a full account code
    // and checks the subaccount's at Ok, TContoFBForm allows the subaccount's length.
    EditSottoConto->setMaxLength(lunghezzaSottoconto);
    bottone(QStringLiteral("Sottoconto"), EditSottoConto)
        ->setObjectName(QStringLiteral("ButtonSottoConto"));
    EditDescrizione = campo(QStringLiteral("EditDescrizione"), false);
    bottone(QStringLiteral("Descrizione"), EditDescrizione)
        ->setObjectName(QStringLiteral("ButtonDescrizione"));
    l->addWidget(new QLabel(QStringLiteral("Natura"), this), riga, 0);
    EditNatura = campo(QStringLiteral("EditNatura"), true);
    l->addWidget(EditNatura, riga++, 1);

    l->addWidget(new QLabel(QStringLiteral("Progressivi:"), this), riga, 0);
    l->addWidget(new QLabel(QStringLiteral("Dare"), this), riga, 1);
    l->addWidget(new QLabel(QStringLiteral("Avere"), this), riga++, 2);
    const auto coppia = [&](const QString& etichetta, QLineEdit*& dare, const QString& nomeDare,
                            QLineEdit*& avere, const QString& nomeAvere) {
        l->addWidget(new QLabel(etichetta, this), riga, 0);
        dare = campo(nomeDare, true);
        avere = campo(nomeAvere, true);
        l->addWidget(dare, riga, 1);
        l->addWidget(avere, riga++, 2);
    };
    coppia(QStringLiteral("Anno precedente:"), EditTotaleAPDare,
           QStringLiteral("EditTotaleAPDare"), EditTotaleAPAvere,
           QStringLiteral("EditTotaleAPAvere"));
    coppia(QStringLiteral("Anno in corso:"), EditProgrDare, QStringLiteral("EditProgrDare"),
           EditProgrAvere, QStringLiteral("EditProgrAvere"));
    coppia(QStringLiteral("Saldo apertura:"), EditSaldoAperturaDare,
           QStringLiteral("EditSaldoAperturaDare"), EditSaldoAperturaAvere,
           QStringLiteral("EditSaldoAperturaAvere"));
    l->addWidget(new QLabel(QStringLiteral("Ultimo agg."), this), riga, 0);
    EditDataUltimoAgg = campo(QStringLiteral("EditDataUltimoAgg"), true);
    l->addWidget(EditDataUltimoAgg, riga++, 1);

    auto* pulsanti = new QHBoxLayout;
    ButtonOk = new QPushButton(QStringLiteral("Ok"), this);
    ButtonOk->setObjectName(QStringLiteral("ButtonOk"));
    ButtonOk->setDefault(true);
    ButtonCancel = new QPushButton(QStringLiteral("Cancel"), this);
    ButtonCancel->setObjectName(QStringLiteral("ButtonCancel"));
    pulsanti->addStretch();
    pulsanti->addWidget(ButtonOk);
    pulsanti->addWidget(ButtonCancel);
    l->addLayout(pulsanti, riga, 0, 1, 3);
    core::Collega(ButtonOk, &QPushButton::clicked, this, [this] { ButtonOkClick(); });
    core::Collega(ButtonCancel, &QPushButton::clicked, this, &TContoBaseForm::ButtonCancelClick);

    // Entry 0 is empty and stands for no choice. codici_ and the combo box must grow together,
    // since the combo's index is used to read the code from codici_.
    codici_ << QString();
    ComboMastroConto->addItem(QString());
}

TContoBaseForm::~TContoBaseForm() = default;

void TContoBaseForm::CaricaIcona()
{
    // The path is joined with no separator, so baseFolder has to end with one.
    const QString icona = os::baseFolder() + QStringLiteral("Grafica/VENDU.ICO");
    if (QFileInfo::exists(icona))
        setWindowIcon(QIcon(icona));
}

void TContoBaseForm::ProponiNuovo(const QString& sottoconto, const QString& descrizione,
                                  const QString& natura)
{
    EditSottoConto->setText(sottoconto);
    EditDescrizione->setText(descrizione);
    EditNatura->setText(natura);
    EditDataUltimoAgg->setText(Oggi());
    for (QLineEdit* e : {EditTotaleAPDare, EditTotaleAPAvere, EditProgrDare, EditProgrAvere,
                         EditSaldoAperturaDare, EditSaldoAperturaAvere})
        e->setText(QStringLiteral("0"));
}

void TContoBaseForm::AggiungiScelta(const QString& codice, const QString& descrizione)
{
    // The bare code is kept in codici_, so the label is never parsed back: 12345 with the
    // description Clienti is shown as 12345 - Clienti, and without a description as 12345.
    codici_ << codice;
    ComboMastroConto->addItem(
        descrizione.isEmpty() ? codice : codice + QStringLiteral(" - ") + descrizione);
}

bool TContoBaseForm::MastroContoScelto(QString& codice, const QString& avvisoIncompleto)
{
    const int i = ComboMastroConto->currentIndex();
    // Index 0 is the empty entry and -1 means no selection; both give an empty code, refused below
    // together with an empty subaccount.
    codice = i > 0 && i < codici_.size() ? codici_[i] : QString();
    if (codice.isEmpty() || EditSottoConto->text().isEmpty()) {
        ui::prompts().warning(avvisoIncompleto);
        return false;
    }
    // The list comes from the settings, so a code of the wrong length or with a blank in it can be
    // chosen. It is refused here because prefix and subaccount are simply joined, and a short
    // prefix would give an account code of the wrong length.
    if (codice.size() != kLunghezzaMastroConto || codice.contains(QLatin1Char(' '))) {
        ui::prompts().warning(QStringLiteral("Attenzione: il mastro e conto \"%1\" impostato "
                                             "per la ditta non è di %2 caratteri: correggerlo "
                                             "nelle impostazioni della contabilità.")
                                  .arg(codice)
                                  .arg(kLunghezzaMastroConto));
        return false;
    }
    return true;
}

QString TContoBaseForm::PrimaRigaRagSoc(int larghezza) const
{
    QString riga;
    core::SpezzaRigaTesto(MemoRagSoc->toPlainText(), riga, 0, larghezza);
    return riga;
}

namespace {

core::ErroreUtente SottocontoTroppoLungo()
{
    return core::ErroreUtente(
        QStringLiteral("Attenzione: il sottoconto non può superare i %1 caratteri.")
            .arg(kLunghezzaSottoconto));
}

} // namespace

// ---------------------------------------------------------------------------------------------

TContoForm::TContoForm(QWidget* owner, core::TTabXForm* contesto, const QString& conto,
                       const QString& tipo, const QString& codicePersona)
    : TContoBaseForm(owner, contesto, kLunghezzaCodiceConto), Conto(conto), tipo_(tipo),
      codicePersona_(codicePersona)
{
    setObjectName(QStringLiteral("ContoForm"));
    EditPersona->setText(codicePersona);
    Inizializzazione();
}

void TContoForm::Inizializzazione()
{
    CaricaIcona();
    if (tipo_ == QStringLiteral("cliente"))
        MemoRagSoc->setPlainText(dati_->RagSocCliente(codicePersona_));
    // The result is not tested: when the table does not open, isOpen below is false and the window
    // goes on to propose a new account.
    ApriTabellaContabile(*ctx_, TabPConti, QStringLiteral("PCONTI"));
    localtables::Table ditte;
    if (ApriTabellaContabile(*ctx_, ditte, QStringLiteral("DITTE"))) {
        const int r = ditte.seek({QStringLiteral("1")});
        if (r >= 0 && TabPConti.isOpen()) {
            const QString prefisso = tipo_ == QStringLiteral("cliente")
                                         ? QStringLiteral("MastroClienti")
                                         : QStringLiteral("MastroFornitori");
            // Up to five prefixes come from the DITTE record with key 1, and one is offered only
            // if the chart holds it. An empty setting gives -1 at once, without a search on an
            // empty key.
            for (int n = 1; n <= 5; ++n) {
                const QString codice =
                    TestoCampo(ditte, ditte.record(r), prefisso + QString::number(n));
                const int p = codice.isEmpty() ? -1 : TabPConti.seek({codice});
                if (p >= 0)
                    AggiungiScelta(codice, TestoCampo(TabPConti, TabPConti.record(p),
                                                      QStringLiteral("Descrizione")));
            }
        }
    }
    // The chart is read now and again at OK, never held open in between: while a table is
    // open no other operator can write it.
    struct Chiudi
    {
        // Its destructor closes the table on each way out of the method: the early return, the end
        // or an exception.
        localtables::Table& t;
        ~Chiudi() { t.close(); }
    } chiudi{TabPConti};
    if (TabPConti.isOpen()) {
        // A copy is normalised, so Conto keeps the value it was given. Only a code of full length
        // is searched for; an incomplete one counts as not found.
        QString normalizzato = Conto;
        QString descrizione;
        TNormConForm(ctx_).NormConto(normalizzato, descrizione);
        const int r =
            normalizzato.size() == kLunghezzaCodiceConto ? TabPConti.seek({normalizzato}) : -1;
        if (r >= 0) {
            CaricaInfoPConti(r);
            // Selects the prefix that shares its first five characters with the account. If none
            // does, the empty entry stays and Ok will refuse until one is chosen.
            ComboMastroConto->setCurrentIndex(0);
            for (int i = 1; i < codici_.size(); ++i)
                if (codici_[i].left(5) == normalizzato.left(5))
                    ComboMastroConto->setCurrentIndex(i);
            return;
        }
    }
    // intero tells whether the linked account is a whole number; an empty one is not. A numeric
    // person code is then preferred, padded to six digits: person 42 gives 000042. With person A12
    // and account 57 the account's own number is used, giving 000057.
    bool intero = false;
    Conto.toLongLong(&intero);
    const QString codice = codicePersona_.size() > kLunghezzaSottoconto
                               ? codicePersona_.right(kLunghezzaSottoconto)
                               : codicePersona_;
    QString sottoconto;
    if (intero) {
        bool persona = false;
        const qlonglong n = codice.toLongLong(&persona);
        sottoconto =
            QStringLiteral("%1").arg(persona ? n : Conto.toLongLong(), 6, 10, QLatin1Char('0'));
    } else {
        sottoconto = CompletaParte(codice, kLunghezzaSottoconto);
    }
    ProponiNuovo(sottoconto, PrimaRigaRagSoc(32),
                 tipo_ == QStringLiteral("cliente") ? QStringLiteral("PA") : QStringLiteral("PP"));
}

void TContoForm::CaricaInfoPConti(int record)
{
    // TabPConti must be open and record a row found by seek. caricato_ remembers whose data is on
    // the window: Ok updates the row only when it equals Conto.
    const localtables::Record& r = TabPConti.record(record);
    caricato_ = TestoCampo(TabPConti, r, QStringLiteral("Codice"));
    EditSottoConto->setText(TestoCampo(TabPConti, r, QStringLiteral("SottoConto")));
    EditDescrizione->setText(TestoCampo(TabPConti, r, QStringLiteral("Descrizione")));
    EditNatura->setText(TestoCampo(TabPConti, r, QStringLiteral("Natura")));
    QLineEdit* const progressivi[] = {EditTotaleAPDare,      EditTotaleAPAvere,
                                      EditProgrDare,         EditProgrAvere,
                                      EditSaldoAperturaDare, EditSaldoAperturaAvere};
    for (int i = 0; i < 6; ++i) {
        // A column the table lacks leaves its field empty.
        const int campo = TabPConti.fieldIndex(QString::fromLatin1(kProgressivi[i]));
        progressivi[i]->setText(campo < 0 ? QString() : core::TestoValore(r.value(campo)));
    }
    EditDataUltimoAgg->setText(
        TestoCampo(TabPConti, r, QStringLiteral("DataUltimoAggiornamento")));
}

bool TContoForm::CaricaSeEsistente(const QString& codice)
{
    // True means the code is taken, whatever the user answers, and the caller must then stop
    // without creating. After a yes the window stays open on the loaded account with Conto set to
    // it, so that the next Ok can update it; after a no nothing has changed.
    const int r = TabPConti.seek({codice});
    if (r < 0)
        return false;
    if (ui::prompts().yesNo(kEsistente)) {
        CaricaInfoPConti(r);
        Conto = codice;
    }
    return true;
}

void TContoForm::AggiungiConto(const QString& codice)
{
    clients::AggiungiConto(TabPConti, RecordNuovoConto(TabPConti, codice, EditSottoConto->text(),
                                                       EditDescrizione->text(),
                                                       tipo_ == QStringLiteral("cliente")
                                                           ? QStringLiteral("PA")
                                                           : QStringLiteral("PP")));
    // Set after the write, so an insertion that throws leaves the old link in Conto.
    Conto = codice;
}

void TContoForm::ButtonOkClick()
{
    QString mastroConto;
    if (!MastroContoScelto(mastroConto,
                           QStringLiteral("Attenzione: dati incompleti per creare un nuovo conto "
                                          "associato al ") +
                               tipo_))
        return;
    const QString sottoconto = CompletaParte(EditSottoConto->text(), kLunghezzaSottoconto);
    if (sottoconto.size() > kLunghezzaSottoconto)
        throw SottocontoTroppoLungo();
    // Read again: another operator may have made accounts since the window opened.
    if (!ApriTabellaContabile(*ctx_, TabPConti, QStringLiteral("PCONTI")))
        return;
    struct Chiudi
    {
        localtables::Table& t;
        ~Chiudi() { t.close(); }
    } chiudi{TabPConti};
    const QString nuovo = mastroConto + sottoconto;
    // The composed code differs from the linked account. Refusing the change still closes with an
    // accepted result, but Conto keeps the old account; agreeing creates the new one without a
    // second question, unless it already exists.
    if (!Conto.isEmpty() && nuovo != Conto) {
        if (!ui::prompts().yesNo(
                QStringLiteral("Abbandono il conto ") + Conto + QStringLiteral(" e creo il ") +
                nuovo + QStringLiteral(" a cui collegare il ") + tipo_ + QStringLiteral("?"))) {
            accept();
            return;
        }
        if (CaricaSeEsistente(nuovo))
            return;
        AggiungiConto(nuovo);
        accept();
        return;
    }
    // Here Conto is empty or equals the composed code. If its data was not loaded, as with a
    // linked code that the chart did not hold when the window opened, the account is created after
    // a question.
    if (caricato_.isEmpty() || caricato_ != Conto) {
        if (CaricaSeEsistente(nuovo))
            return;
        if (!ui::prompts().yesNo(QStringLiteral("Creo un nuovo conto e aggiorno la scheda ") +
                                 tipo_ + QStringLiteral("?")))
            return;
        AggiungiConto(nuovo);
        accept();
        return;
    }
    // The row is searched for again because the table was closed after loading: its position may
    // have moved or the account may be gone.
    const int r = TabPConti.seek({caricato_});
    if (r < 0)
        throw core::ErroreUtente(
            QStringLiteral("Attenzione: il conto %1 non è più nel piano dei conti.")
                .arg(caricato_));
    // Starts from a copy of the stored row, so the columns not set here, such as the totals, keep
    // their values.
    localtables::Record record = TabPConti.record(r);
    ImpostaCampo(TabPConti, record, QStringLiteral("Descrizione"), EditDescrizione->text());
    ImpostaCampo(TabPConti, record, QStringLiteral("DataUltimoAggiornamento"),
                 QDate::currentDate());
    TabPConti.update(r, record);
    accept();
}

// ---------------------------------------------------------------------------------------------

TContoFBForm::TContoFBForm(QWidget* owner, core::TTabXForm* contesto, const QString& codiceCliente,
                           const QString& conto)
    : TContoBaseForm(owner, contesto, kLunghezzaSottoconto), conto_(conto), risultato_(conto)
{
    // conto_ stays the account linked at opening, while risultato_ starts equal to it and is
    // changed by ButtonOkClick, so a cancelled window still answers the old link.
    setObjectName(QStringLiteral("ContoFBForm"));
    CaricaIcona();
    EditPersona->setText(codiceCliente);
    // Matches the 30 characters asked of PrimaRigaRagSoc below for the proposed description.
    EditDescrizione->setMaxLength(30);
    MemoRagSoc->setPlainText(dati_->RagSocClienteContabile(codiceCliente));
    for (int n = 1; n <= 5; ++n) {
        const QString codice = dati_->ValoreParTabXContab(QStringLiteral("Mastro%1Cli").arg(n));
        if (codice.isEmpty())
            continue;
        // Unlike TContoForm, this window offers a configured prefix even when the chart has no
        // such account, showing it without a description. The local conto hides the parameter only
        // inside the loop.
        const auto conto = dati_->Conto(codice);
        AggiungiScelta(codice,
                       conto ? conto->value(QStringLiteral("DESCRIZIONE")).toString() : QString());
    }
    if (!conto.isEmpty() && CaricaDatiConto(conto))
        return;
    // Brings the client code to six characters: 42 becomes 000042, while 12345678 keeps its last
    // six, 345678.
    ProponiNuovo(codiceCliente.size() < 7
                     ? QStringLiteral("%1").arg(codiceCliente, 6, QLatin1Char('0'))
                     : codiceCliente.right(6),
                 PrimaRigaRagSoc(30), QStringLiteral("PA"));
}

bool TContoFBForm::CaricaDatiConto(const QString& conto)
{
    // A missing account returns false before any field is touched, so the constructor can still
    // propose a new one.
    const auto riga = dati_->Conto(conto);
    if (!riga)
        return false;
    const QString mastroConto = riga->value(QStringLiteral("MASTRO")).toString() +
                                riga->value(QStringLiteral("CONTO")).toString();
    // An account whose prefix is not offered leaves the combo box with no selection, which
    // MastroContoScelto refuses like the empty entry.
    ComboMastroConto->setCurrentIndex(-1);
    for (int i = 1; i < codici_.size(); ++i)
        if (codici_[i] == mastroConto)
            ComboMastroConto->setCurrentIndex(i);
    const auto testo = [&riga](const char* colonna) {
        return core::TestoValore(riga->value(QString::fromLatin1(colonna)));
    };
    EditSottoConto->setText(testo("SOTTOCONTO"));
    EditDescrizione->setText(testo("DESCRIZIONE"));
    EditNatura->setText(testo("NATURA"));
    EditTotaleAPDare->setText(testo("TOTALEAPDARE"));
    EditTotaleAPAvere->setText(testo("TOTALEAPAVERE"));
    EditProgrDare->setText(testo("PROGRDARE"));
    EditProgrAvere->setText(testo("PROGRAVERE"));
    EditSaldoAperturaDare->setText(testo("SALDOAPERTURADARE"));
    EditSaldoAperturaAvere->setText(testo("SALDOAPERTURAAVERE"));
    EditDataUltimoAgg->setText(testo("DATAULTIMOAGGIORNAMENTO"));
    return true;
}

bool TContoFBForm::VerificaEsistenzaConto(const QString& conto)
{
    return dati_->EsisteConto(conto);
}

void TContoFBForm::LPad(const QString& testo, int larghezza, QChar riempimento, QString& risultato)
{
    // A text already long enough is passed on whole, never cut: at width 6, 42 gives 000042 and
    // 1234567 stays 1234567.
    risultato =
        testo.size() < larghezza ? QString(larghezza - testo.size(), riempimento) + testo : testo;
}

QString TContoFBForm::ComponiCodiceConto() const
{
    // Prefix 12345 with subaccount 42 gives 12345000042. With no prefix chosen the first part
    // would be 00000, which is why ButtonOkClick calls this only after MastroContoScelto has
    // agreed.
    const int i = ComboMastroConto->currentIndex();
    QString mastroConto;
    QString sottoconto;
    LPad(i > 0 && i < codici_.size() ? codici_[i] : QString(), 5, QLatin1Char('0'), mastroConto);
    LPad(EditSottoConto->text(), 6, QLatin1Char('0'), sottoconto);
    return mastroConto + sottoconto;
}

void TContoFBForm::InserisciContoFB(const QString& codice)
{
    dati_->InserisciConto(codice, EditDescrizione->text());
}

void TContoFBForm::AllineaContoParadox(const QString& codice)
{
    clients::AllineaContoParadox(*ctx_, codice, EditDescrizione->text());
}

void TContoFBForm::ButtonOkClick()
{
    QString mastroConto;
    // mastroConto serves only this check; ComponiCodiceConto reads the combo box again for the
    // code itself.
    if (!MastroContoScelto(
            mastroConto, QStringLiteral("Attenzione: dati incompleti per creare un nuovo conto")))
        return;
    if (EditSottoConto->text().size() > kLunghezzaSottoconto)
        throw SottocontoTroppoLungo();
    const QString nuovo = ComponiCodiceConto();
    try {
        // The linked account is unchanged, so only its description is passed on. risultato_ is set
        // and the window closed after both writes: an exception in either leaves the window open.
        if (!conto_.isEmpty() && conto_ == nuovo) {
            dati_->AggiornaConto(nuovo, EditDescrizione->text());
            if (Allinea)
                AllineaContoParadox(nuovo);
            risultato_ = nuovo;
            accept();
            return;
        }
        // With no linked account there is nothing to abandon, so the question is skipped. A no
        // accepts the window with the old account as its result.
        if (!conto_.isEmpty() &&
            !ui::prompts().yesNo(QStringLiteral("Abbandono il conto \"%1\" e creo il \"%2\" a "
                                                "cui collegare il soggetto?")
                                     .arg(conto_, nuovo))) {
            risultato_ = conto_;
            accept();
            return;
        }
        // An existing account is taken over as it is: after a yes the window closes at once and
        // writes nothing, where TContoForm stays open on the loaded data. A no returns to the
        // window for another code.
        if (VerificaEsistenzaConto(nuovo)) {
            if (!ui::prompts().yesNo(kEsistente))
                return;
            CaricaDatiConto(nuovo);
            risultato_ = nuovo;
            accept();
            return;
        }
        InserisciContoFB(nuovo);
        if (Allinea)
            AllineaContoParadox(nuovo);
        risultato_ = nuovo;
        accept();
    } catch (const core::ErroreUtente&) {
        // Passed on unchanged with its own text; the handler below is for the failures reported as
        // internal errors.
        throw;
    } catch (const std::exception&) {
        // The window stays open after this message, since accept was not reached, and the user can
        // try again or cancel.
        ui::prompts().error(QStringLiteral("Errore interno durante la creazione del conto:\r") +
                            core::TestoEccezione(std::current_exception()));
    }
}

} // namespace clients
