/*
 * Builds the dialog that computes an Italian fiscal code from the data typed in it. The checks and
 * the computation signal failure by throwing core::ErroreUtente; the click handlers catch it and
 * show it, on the offending field when the exception carries one. A proposal runs in a fixed
 * order: personal data, municipality table, cadastral code of the birthplace, and only then the
 * code itself. The widgets hold all the typed data and the table is reached through the data
 * module's context, so each click works on what is on the window at that moment.
 */
#include "clients/codicefiscale/proponi_cf_form.h"

#include "clients/codicefiscale/calcolo_cf.h"
#include "clients/codicefiscale/codici_catastali.h"
#include "core/datamodules/data_module_kestrumf.h"
#include "core/errori/errore_utente.h"
#include "core/lookup/ricerca_qor.h"
#include "core/text/date_utente.h"
#include "core/ui/campo_testo.h"
#include "core/ui/edit_data.h"
#include "core/ui/icona_finestra.h"
#include "core/windows/posto_tastiera.h"
#include "platform/os/paths.h"
#include "platform/ui/prompts.h"

#include <QComboBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

using core::Collega;

namespace clients {

namespace {

// A datum the code is computed from, missing or wrong: the refusal of its field.
class DatoMancante : public core::ErroreUtente
{
public:
    DatoMancante(QWidget* campo, const QString& messaggio)
        : core::ErroreUtente(messaggio), campo_(campo)
    {
    }
    QWidget* Campo() const { return campo_; }

private:
    QWidget* campo_;
};

// Being noreturn, it ends a check on the spot, so VerificaDatiAnagrafici can go from one field to
// the next with no return of its own.
[[noreturn]] void Manca(QWidget* campo, const QString& messaggio)
{
    throw DatoMancante(campo, messaggio);
}

// Says why the code cannot be computed: on the field it names, when it names one.
void Avvisa(const core::ErroreUtente& e)
{
    // The cast gives null for any other ErroreUtente, such as the one for an empty municipality
    // table; the warning is then shown with no field.
    const auto* mancante = dynamic_cast<const DatoMancante*>(&e);
    core::AvvisoSulCampo(mancante ? mancante->Campo() : nullptr, e.messaggio());
}

} // namespace

TProponiCFForm::TProponiCFForm(QWidget* owner, core::TDataModuleKestrumF* dataModule)
    : core::TConGuardia<QDialog>(owner), dm_(dataModule)
{
    setObjectName(QStringLiteral("ProponiCFForm"));
    setWindowTitle(QStringLiteral("Calcolo codice fiscale"));
    // CustomizeWindowHint drops the default title bar buttons and WindowTitleHint gives back the
    // title alone, so the title bar has no close button.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    core::ImpostaIconaKestrum(this);
    auto* l = new QVBoxLayout(this);
    auto* g = new QGridLayout;
    int riga = 0;
    // Puts a caption button and its field on one grid row. riga is shared by reference, so the
    // order of the calls is the order of the rows.
    const auto pulsante = [&](const char* nome, const QString& testo, QWidget* campo) {
        auto* b = new QPushButton(testo, this);
        b->setObjectName(QLatin1String(nome));
        g->addWidget(b, riga, 0);
        g->addWidget(campo, riga++, 1);
        return b;
    };
    const auto linea = [this](const char* nome, int lunghezza) {
        auto* e = new core::TCampoTesto(this);
        e->setObjectName(QLatin1String(nome));
        if (lunghezza > 0)
            e->setMaxLength(lunghezza);
        return e;
    };
    // The fields are made before the buttons: Qt's default tab order follows creation, so the
    // keyboard goes through the data first.
    MemoRagSoc = new core::TMemoTesto(this);
    MemoRagSoc->setObjectName(QStringLiteral("MemoRagSoc"));
    MemoRagSoc->setMaximumHeight(48);
    EditCognome = linea("EditCognome", 0);
    EditNome = linea("EditNome", 0);
    ComboSesso = new QComboBox(this);
    ComboSesso->setObjectName(QStringLiteral("ComboSesso"));
    ComboSesso->addItems({QString(), QStringLiteral("M"), QStringLiteral("F")});
    EditDataNascita = new core::TEditData(this);
    EditDataNascita->setObjectName(QStringLiteral("EditDataNascita"));
    EditLuogoNascita = linea("EditLuogoNascita", 32);
    EditProvincia = linea("EditProvincia", 4);
    EditCF = linea("EditCF", 32);
    ButtonRagSoc = pulsante("ButtonRagSoc", QStringLiteral("Rag. Soc."), MemoRagSoc);
    ButtonCognome = pulsante("ButtonCognome", QStringLiteral("Cognome"), EditCognome);
    ButtonNome = pulsante("ButtonNome", QStringLiteral("Nome"), EditNome);
    ButtonSesso = pulsante("ButtonSesso", QStringLiteral("Sesso"), ComboSesso);
    ButtonDataNascita =
        pulsante("ButtonDataNascita", QStringLiteral("Data nascita"), EditDataNascita);
    ButtonLuogoNascita =
        pulsante("ButtonLuogoNascita", QStringLiteral("&Luogo Nasc."), EditLuogoNascita);
    ButtonProvincia = pulsante("ButtonProvincia", QStringLiteral("Prov."), EditProvincia);
    ButtonCF = pulsante("ButtonCF", QStringLiteral("Cod. &Fisc."), EditCF);
    l->addLayout(g);
    ButtonProponiCognomeNome =
        new QPushButton(QStringLiteral("&Proponi suddivisione cognome nome"), this);
    ButtonProponiCognomeNome->setObjectName(QStringLiteral("ButtonProponiCognomeNome"));
    ButtonAggCodCatastali = new QPushButton(QStringLiteral("&Aggiorna codici catastali"), this);
    ButtonAggCodCatastali->setObjectName(QStringLiteral("ButtonAggCodCatastali"));
    l->addWidget(ButtonProponiCognomeNome);
    l->addWidget(ButtonAggCodCatastali);
    auto* basso = new QHBoxLayout;
    ButtonOk = new QPushButton(QStringLiteral("Ok"), this);
    ButtonOk->setObjectName(QStringLiteral("ButtonOk"));
    ButtonOk->setDefault(true);
    ButtonSalvaParziale = new QPushButton(QStringLiteral("Salva parziale"), this);
    ButtonSalvaParziale->setObjectName(QStringLiteral("ButtonSalvaParziale"));
    ButtonCancel = new QPushButton(QStringLiteral("Cancel"), this);
    ButtonCancel->setObjectName(QStringLiteral("ButtonCancel"));
    for (QPushButton* b : {ButtonOk, ButtonSalvaParziale, ButtonCancel})
        basso->addWidget(b);
    l->addLayout(basso);

    // The caption buttons without a role of their own take the focus to their field.
    const std::pair<QPushButton*, QWidget*> fuoco[] = {{ButtonRagSoc, MemoRagSoc},
                                                       {ButtonCognome, EditCognome},
                                                       {ButtonNome, EditNome},
                                                       {ButtonSesso, ComboSesso},
                                                       {ButtonDataNascita, EditDataNascita},
                                                       {ButtonProvincia, EditProvincia}};
    // The init capture copies the pointer: a structured binding cannot be captured by name before
    // C++20, and a reference into the local array would dangle at click time.
    for (const auto& [b, campo] : fuoco)
        Collega(b, &QPushButton::clicked, campo,
                [c = campo] { c->setFocus(Qt::OtherFocusReason); });
    Collega(ButtonCF, &QPushButton::clicked, this, &TProponiCFForm::ButtonCFClick);
    Collega(ButtonLuogoNascita, &QPushButton::clicked, this,
            &TProponiCFForm::ButtonLuogoNascitaClick);
    Collega(ButtonProponiCognomeNome, &QPushButton::clicked, this,
            &TProponiCFForm::ButtonProponiCognomeNomeClick);
    Collega(ButtonAggCodCatastali, &QPushButton::clicked, this,
            &TProponiCFForm::ButtonAggCodCatastaliClick);
    Collega(ButtonOk, &QPushButton::clicked, this, &TProponiCFForm::ButtonOkClick);
    Collega(ButtonSalvaParziale, &QPushButton::clicked, this,
            &TProponiCFForm::ButtonSalvaParzialeClick);
    Collega(ButtonCancel, &QPushButton::clicked, this, &TProponiCFForm::ButtonCancelClick);
}

bool TProponiCFForm::VerificaCodiciCatastali()
{
    TCodiciCatastali(*dm_->Contesto()).VerificaCodiciCatastali();
    return true;
}

void TProponiCFForm::SuddividiNominativo()
{
    QString cognome, nome;
    // The namespace is needed: the bare name would find this method, which hides the free function
    // that does the splitting.
    clients::SuddividiNominativo(MemoRagSoc->toPlainText(), cognome, nome);
    EditCognome->setText(cognome);
    EditNome->setText(nome);
}

void TProponiCFForm::ButtonProponiCognomeNomeClick()
{
    if (MemoRagSoc->toPlainText().isEmpty()) {
        core::AvvisoSulCampo(MemoRagSoc, QStringLiteral("Rag. Soc. non compilata"));
        return;
    }
    SuddividiNominativo();
}

bool TProponiCFForm::VerificaDatiAnagrafici()
{
    // The checks follow the order of the fields on the window and stop at the first that fails, so
    // the user is sent to one field at a time.
    if (EditCognome->text().isEmpty())
        Manca(EditCognome, QStringLiteral("Attenzione: Manca il cognome"));
    if (EditNome->text().isEmpty())
        Manca(EditNome, QStringLiteral("Attenzione: Manca il nome"));
    if (ComboSesso->currentText().isEmpty())
        Manca(ComboSesso, QStringLiteral("Attenzione: Manca il sesso"));
    // Trimmed first, so that a date of blanks is reported as missing rather than as invalid.
    const QString data = EditDataNascita->text().trimmed();
    if (data.isEmpty())
        Manca(EditDataNascita, QStringLiteral("Attenzione: Manca la data nascita"));
    if (!core::LeggiData(data).ok())
        Manca(EditDataNascita, QStringLiteral("Attenzione: Data di nascita non valida"));
    if (EditLuogoNascita->text().isEmpty())
        Manca(EditLuogoNascita, QStringLiteral("Attenzione: Manca il luogo di nascita"));
    if (EditProvincia->text().isEmpty())
        Manca(EditProvincia, QStringLiteral("Attenzione: Manca la provincia di nascita"));
    return true;
}

void TProponiCFForm::CalcolaCF(QString& codice)
{
    // Precondition: VerificaDatiAnagrafici has passed, because the date is used below without
    // testing whether it could be read. When the lookup throws, codice keeps its previous value.
    const QString catastale =
        TCodiciCatastali(*dm_->Contesto())
            .CodiceCatastale(EditLuogoNascita->text(), EditProvincia->text());
    codice = clients::CalcolaCF(EditCognome->text(), EditNome->text(), ComboSesso->currentText(),
                                core::LeggiData(EditDataNascita->text()).data, catastale);
}

void TProponiCFForm::ProponiCF()
{
    VerificaDatiAnagrafici();
    VerificaCodiciCatastali();
    // The code goes through a local variable and reaches EditCF last, so a refusal at any step
    // leaves the code already shown untouched.
    QString codice;
    CalcolaCF(codice);
    EditCF->setText(codice);
}

void TProponiCFForm::ButtonCFClick()
{
    try {
        ProponiCF();
        EditCF->setFocus(Qt::OtherFocusReason);
    } catch (const core::ErroreUtente& e) {
        Avvisa(e);
    }
}

void TProponiCFForm::ButtonLuogoNascitaClick()
{
    const QString risposta = core::ChiamaRicercaQor(
        dm_->Contesto() ? dm_->Contesto()->GetNumUser() : 0, 0,
        RichiestaLuogoNascita(dm_->CodiceProgetto, EditLuogoNascita->text(), EditProvincia->text())
            .Testo(),
        core::TAvvisiKolfen::Comuni);
    if (risposta.isEmpty())
        return;
    // The answer is read as municipality, semicolon, province: ROMA;RM gives ROMA and RM. With no
    // semicolon the second section is empty and the province is cleared.
    EditLuogoNascita->setText(risposta.section(QLatin1Char(';'), 0, 0));
    EditLuogoNascita->setFocus(Qt::OtherFocusReason);
    EditProvincia->setText(risposta.section(QLatin1Char(';'), 1, 1));
}

bool TProponiCFForm::AggiornaCodiciCatastali()
{
    if (!ui::prompts().yesNo(
            QStringLiteral("Effettuare l'aggiornamento della tabella dei codici catastali?")))
        return false;
    const QString file =
        ui::prompts().openFile(QStringLiteral("Acquisizione file codici catastali"), QString());
    if (file.isEmpty())
        return false;
    TCodiciCatastali(*dm_->Contesto()).AggiornaCodiciCatastaliDaFile(file);
    return true;
}

void TProponiCFForm::ButtonAggCodCatastaliClick()
{
    try {
        // Completion is announced only for a load that took place: giving up returns false and
        // ends in silence, and a failed load goes to the handler below.
        if (AggiornaCodiciCatastali())
            ui::prompts().information(QStringLiteral("Aggiornamento completato"));
    } catch (const core::ErroreUtente& e) {
        ui::prompts().error(e.messaggio());
    }
}

void TProponiCFForm::ButtonOkClick()
{
    if (MemoRagSoc->toPlainText().isEmpty()) {
        core::AvvisoSulCampo(MemoRagSoc, QStringLiteral("Attenzione: manca la ragione sociale"));
        return;
    }
    try {
        // Checked again even when a code has been proposed, since the user may have changed the
        // fields in the meantime.
        VerificaDatiAnagrafici();
    } catch (const core::ErroreUtente& e) {
        Avvisa(e);
        return;
    }
    // The code only has to be filled in: it is not compared with the data, so one typed by hand is
    // accepted as it stands.
    if (EditCF->text().isEmpty()) {
        core::AvvisoSulCampo(EditCF, QStringLiteral("Attenzione: manca il codice fiscale"));
        return;
    }
    accept();
}

void TProponiCFForm::ButtonSalvaParzialeClick()
{
    // No check is made, and the caller gets the same accepted result as from Ok, so it must be
    // ready for empty or invalid fields.
    accept();
}

void TProponiCFForm::ButtonCancelClick()
{
    reject();
}

} // namespace clients
