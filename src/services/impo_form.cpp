/*
 * Builds the settings window, fills it from the values stored in TabX and writes them back on Ok.
 * The accounting lists depend on each other: the lines come first, and the chosen line decides
 * which document types can be picked. A stored line or type that the lists cannot show is
 * displayed as a placeholder and left alone by Salva, so a missing accounting link does not erase
 * it. The click handlers also keep the dependent boxes and fields in step, and loading calls them
 * directly because setting a widget from code does not emit clicked or activated.
 */
#include "services/impo_form.h"

#include "core/context/tabx_form.h"
#include "core/datamodules/data_module_velmo.h"
#include "core/errori/guardia.h"
#include "core/ui/widget_nominati.h"
#include "platform/db/error.h"
#include "platform/ui/prompts.h"
#include "services/componenti.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

using namespace core;

namespace services {

namespace {

// Names under which the line and the type are stored. Loading and saving share them; a changed
// name would leave the values already stored unread.
const QString kLinea = QStringLiteral("LineaFTBrelonaFB");
const QString kTipo = QStringLiteral("TipoDocumentoFtBrelonaFB");

// The counterpart of the uno lambda in CaricaImpostazioni, which takes exactly "1" as checked.
QString UnoZero(const QCheckBox* c)
{
    return c->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
}

void FuocoSeAttivo(QWidget* w)
{
    // The lists are disabled without the accounting link, and the X-ray fields while their box is
    // unchecked; a button beside them then does nothing.
    if (w->isEnabled())
        w->setFocus(Qt::OtherFocusReason);
}

} // namespace

// The widgets must exist before CaricaImpostazioni fills them, so Costruisci comes first.
TImpoForm::TImpoForm(QWidget* owner, TCellaDataModule* c) : TFinestraModulo(owner, c, 17)
{
    setWindowTitle(Didascalia(QStringLiteral("Impostazioni")));
    Costruisci();
    Inizializzazione();
    CaricaImpostazioni();
}

void TImpoForm::Costruisci()
{
    auto* fatture =
        new QGroupBox(QStringLiteral("Generazione fatture contabilità da dettaglio rate"), this);
    ButtonLineaFtBrelonaFB =
        PulsanteRapido(fatture, "ButtonLineaFtBrelonaFB", QStringLiteral("Linea"));
    ComboLineaFtBrelonaFB = Componente<QComboBox>(fatture, "ComboLineaFtBrelonaFB");
    ButtonTipoDocumentoFtBrelonaFB = PulsanteRapido(fatture, "ButtonTipoDocumentoFtBrelonaFB",
                                                    QStringLiteral("Tipo documento"));
    ComboTipoDocumentoFtBrelonaFB =
        Componente<QComboBox>(fatture, "ComboTipoDocumentoFtBrelonaFB");
    for (QComboBox* lista : {ComboLineaFtBrelonaFB, ComboTipoDocumentoFtBrelonaFB}) {
        // With no free typing, a current index of -1 means that nothing is chosen. Both the
        // placeholder and Salva rely on this.
        lista->setEditable(false);
        lista->setMinimumWidth(160);
        lista->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    }

    RadioSetMotivoRate = Componente<QGroupBox>(fatture, "RadioSetMotivoRate");
    RadioSetMotivoRate->setTitle(QStringLiteral("Set motivo rate"));
    // Both buttons have the group box as parent, which makes them exclusive: checking one unchecks
    // the other, so the loading code sets just one.
    RadioBase = Componente<QRadioButton>(RadioSetMotivoRate, "RadioBase");
    RadioBase->setText(QStringLiteral("Base"));
    RadioEsteso = Componente<QRadioButton>(RadioSetMotivoRate, "RadioEsteso");
    RadioEsteso->setText(QStringLiteral("Esteso"));
    RadioBase->setChecked(true);
    auto* colonne = new QGridLayout(RadioSetMotivoRate);
    colonne->addWidget(RadioBase, 0, 0);
    colonne->addWidget(RadioEsteso, 0, 1);

    CheckRiepilogoAccontiFT =
        core::Casella(QStringLiteral("Meccanismo Acconto - Saldo (su motivo rata)"),
                      "CheckRiepilogoAccontiFT", fatture);
    CheckRiepilogoFT =
        core::Casella(QStringLiteral("Riporta su fattura saldo l'elenco fatt. ciclo."),
                      "CheckRiepilogoFT", fatture);
    CheckPrezziPrestazFT =
        core::Casella(QStringLiteral("Ometti su fattura saldo i prezzi prestazioni."),
                      "CheckPrezziPrestazFT", fatture);
    CheckDisabilitaControlloTotPrestRate = core::Casella(
        QStringLiteral("Disabilita controllo Totale Prestazioni ciclo  = Totale Rate "
                       "ciclo  su SALDO"),
        "CheckDisabilitaControlloTotPrestRate", fatture);

    auto* grigliaFatture = new QGridLayout(fatture);
    grigliaFatture->addWidget(ButtonLineaFtBrelonaFB, 0, 0);
    grigliaFatture->addWidget(ComboLineaFtBrelonaFB, 0, 1);
    grigliaFatture->addWidget(ButtonTipoDocumentoFtBrelonaFB, 1, 0);
    grigliaFatture->addWidget(ComboTipoDocumentoFtBrelonaFB, 1, 1);
    // The reason group stands beside both lists, over two rows of the third column; the check
    // boxes below span all three columns.
    grigliaFatture->addWidget(RadioSetMotivoRate, 0, 2, 2, 1);
    grigliaFatture->addWidget(CheckRiepilogoAccontiFT, 2, 0, 1, 3);
    grigliaFatture->addWidget(CheckRiepilogoFT, 3, 0, 1, 3);
    grigliaFatture->addWidget(CheckPrezziPrestazFT, 4, 0, 1, 3);
    grigliaFatture->addWidget(CheckDisabilitaControlloTotPrestRate, 5, 0, 1, 3);
    grigliaFatture->setColumnStretch(1, 1);

    auto* rx = new QGroupBox(QStringLiteral("Programma radiografie"), this);
    CheckAbilitaExeRX = core::Casella(
        QStringLiteral("Abilita pulsante nella gestione prestazioni"), "CheckAbilitaExeRX", rx);
    ButtonTitoloExeRX = PulsanteRapido(rx, "ButtonTitoloExeRX", QStringLiteral("Titolo pulsante"));
    EditTitoloExeRX = core::Campo(QStringLiteral("EditTitoloExeRX"), rx, {.lunghezza = 14});
    // This caption has 14 characters, the same as the field's lunghezza. It lasts only until the
    // stored title is loaded, which replaces it even when empty.
    EditTitoloExeRX->setText(QStringLiteral("Programma Est."));
    ButtonExeRX = PulsanteRapido(rx, "ButtonExeRX", QStringLiteral("Eseguibile"));
    EditExeRX = core::Campo(QStringLiteral("EditExeRX"), rx);
    auto* grigliaRx = new QGridLayout(rx);
    grigliaRx->addWidget(CheckAbilitaExeRX, 0, 0, 1, 2);
    grigliaRx->addWidget(ButtonTitoloExeRX, 1, 0);
    grigliaRx->addWidget(EditTitoloExeRX, 1, 1);
    grigliaRx->addWidget(ButtonExeRX, 2, 0);
    grigliaRx->addWidget(EditExeRX, 2, 1);
    grigliaRx->setColumnStretch(1, 1);

    ButtonOk = Componente<QPushButton>(this, "ButtonOk");
    ButtonOk->setText(QStringLiteral("Ok"));
    ButtonOk->setDefault(true);
    ButtonCancel = Componente<QPushButton>(this, "ButtonCancel");
    ButtonCancel->setText(QStringLiteral("Cancel"));
    auto* pulsanti = new QHBoxLayout;
    pulsanti->addStretch();
    pulsanti->addWidget(ButtonOk);
    pulsanti->addWidget(ButtonCancel);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(fatture);
    layout->addWidget(rx);
    layout->addStretch();
    layout->addLayout(pulsanti);
    resize(620, 440);

    // These buttons act as labels: a click moves the focus to the field beside them.
    Collega(ButtonLineaFtBrelonaFB, &QToolButton::clicked, this,
            [this] { FuocoSeAttivo(ComboLineaFtBrelonaFB); });
    Collega(ButtonTipoDocumentoFtBrelonaFB, &QToolButton::clicked, this,
            [this] { FuocoSeAttivo(ComboTipoDocumentoFtBrelonaFB); });
    Collega(ButtonTitoloExeRX, &QToolButton::clicked, this,
            [this] { FuocoSeAttivo(EditTitoloExeRX); });
    // Only a choice of the user's runs the line selection, as the lists' own filling does not.
    Collega(ComboLineaFtBrelonaFB, &QComboBox::activated, this,
            &TImpoForm::ComboLineaFtBrelonaFBSelect);
    // The clicked signal comes from the user, not from setChecked. Code that sets one of these
    // boxes or radio buttons must call the handler itself, or the dependent widgets keep their old
    // state.
    Collega(CheckRiepilogoAccontiFT, &QCheckBox::clicked, this,
            &TImpoForm::CheckRiepilogoAccontiFTClick);
    Collega(CheckAbilitaExeRX, &QCheckBox::clicked, this, &TImpoForm::CheckAbilitaExeRXClick);
    Collega(RadioBase, &QRadioButton::clicked, this, &TImpoForm::RadioSetMotivoRateClick);
    Collega(RadioEsteso, &QRadioButton::clicked, this, &TImpoForm::RadioSetMotivoRateClick);
    Collega(ButtonExeRX, &QToolButton::clicked, this, &TImpoForm::ButtonExeRXClick);
    Collega(ButtonOk, &QPushButton::clicked, this, &TImpoForm::ButtonOkClick);
    Collega(ButtonCancel, &QPushButton::clicked, this, &TImpoForm::ButtonCancelClick);
}

// The order matters: the lines are listed, the stored line is selected, its types are listed, and
// only then can the stored type be found. The reason mode comes last because it can clear boxes
// set before it.
void TImpoForm::CaricaImpostazioni()
{
    TTabXForm* ctx = Contesto();
    // With nothing to read from, Ok is disabled so that the defaults on screen cannot be saved as
    // settings.
    if (!ctx || !DataModule()) {
        ButtonOk->setEnabled(false);
        return;
    }
    RiempiLinee();
    try {
        // Kept before the selection handler runs, since the handler compares the chosen line with
        // it.
        lineaMemorizzata_ = ctx->ValoreTabX(kLinea);
        // findText gives -1 for a line that is not listed, which leaves the list without a choice
        // instead of on a wrong line.
        ComboLineaFtBrelonaFB->setCurrentIndex(
            ComboLineaFtBrelonaFB->findText(lineaMemorizzata_, Qt::MatchExactly));
        // Called by hand to list the types of this line, as setCurrentIndex does not emit
        // activated.
        ComboLineaFtBrelonaFBSelect();
        tipoMemorizzato_ = ctx->ValoreTabX(kTipo);
        ComboTipoDocumentoFtBrelonaFB->setCurrentIndex(
            ComboTipoDocumentoFtBrelonaFB->findText(tipoMemorizzato_, Qt::MatchExactly));
        // The handler above ran while the stored type was still unread, so both lists are marked
        // here, when both values and both selections are known.
        SegnaValoreMemorizzato(ComboLineaFtBrelonaFB, lineaMemorizzata_);
        SegnaValoreMemorizzato(ComboTipoDocumentoFtBrelonaFB, tipoMemorizzato_);

        // A setting that is empty or holds anything other than "1" shows as unchecked.
        const auto uno = [ctx](const QString& nome) { return ctx->ValoreTabX(nome) == u"1"; };
        CheckRiepilogoAccontiFT->setChecked(uno(QStringLiteral("RiepilogoAccontiFT")));
        CheckRiepilogoAccontiFTClick();
        CheckRiepilogoFT->setChecked(uno(QStringLiteral("RiepilogoFT")));
        CheckPrezziPrestazFT->setChecked(uno(QStringLiteral("PrezziPrestazFT")));
        CheckDisabilitaControlloTotPrestRate->setChecked(
            uno(QStringLiteral("DisabilitaControlloTotPrestRate")));

        CheckAbilitaExeRX->setChecked(uno(QStringLiteral("AbilitaExeRX")));
        CheckAbilitaExeRXClick();
        EditTitoloExeRX->setText(ctx->ValoreTabX(QStringLiteral("TitoloExeRX")));
        EditExeRX->setText(ctx->ValoreTabX(QStringLiteral("ExeRX")));

        // Every value except ESTESO, an empty one included, selects Base.
        const bool esteso = ctx->ValoreTabX(QStringLiteral("SetMotivoRate")) == u"ESTESO";
        (esteso ? RadioEsteso : RadioBase)->setChecked(true);
        // In extended mode this unchecks the four invoice boxes just loaded. A stored
        // RiepilogoAccontiFT of "1" together with ESTESO therefore shows unchecked, and the next
        // Ok writes "0".
        RadioSetMotivoRateClick();
    } catch (const db::Error& e) {
        // Settings that could not be read are not written back over the stored ones.
        ButtonOk->setEnabled(false);
        ui::prompts().error(core::TestoErroreArchivio(e));
    }
}

// Lists the accounting lines and enables both lists only if that worked. An error while reading is
// shown and then treated like a missing link; Salva skips the line and type when the line list is
// disabled.
void TImpoForm::RiempiLinee()
{
    bool collegata = DataModule()->CheckCollegamentoContabilita();
    if (collegata) {
        try {
            ComboLineaFtBrelonaFB->addItems(DataModule()->LineeFattureContabilita());
        } catch (const db::Error& e) {
            ui::prompts().error(core::TestoErroreArchivio(e));
            ComboLineaFtBrelonaFB->clear();
            collegata = false;
        }
    }
    // A QComboBox can select its first item when it is filled from empty. Going back to -1 keeps
    // that line from passing for a choice.
    ComboLineaFtBrelonaFB->setCurrentIndex(-1);
    ComboLineaFtBrelonaFB->setEnabled(collegata);
    ComboTipoDocumentoFtBrelonaFB->setEnabled(collegata);
}

// A stored value the list does not show (the accounting link off, or a line or type no longer
// in the accounting archive) stays stored: the list says so in place of a choice.
void TImpoForm::SegnaValoreMemorizzato(QComboBox* lista, const QString& memorizzato)
{
    // For a stored "A" missing from the list, "A" appears as the placeholder and the tooltip
    // explains why. Once an item is selected, or if nothing was stored, both texts are cleared so
    // that no old notice remains.
    const bool nascosto = lista->currentIndex() < 0 && !memorizzato.isEmpty();
    lista->setPlaceholderText(nascosto ? memorizzato : QString());
    lista->setToolTip(nascosto ? QStringLiteral("Valore memorizzato \"%1\": non si trova tra "
                                                "quelli della contabilità e resta invariato.")
                                     .arg(memorizzato)
                               : QString());
}

// Rebuilds the type list for the current line, both during loading and after a choice by the user.
// No type is selected afterwards, even if the same line is picked again. Without a line, or when
// the types cannot be read, the list stays empty.
void TImpoForm::ComboLineaFtBrelonaFBSelect()
{
    ComboTipoDocumentoFtBrelonaFB->clear();
    const QString linea = ComboLineaFtBrelonaFB->currentIndex() >= 0
                              ? ComboLineaFtBrelonaFB->currentText()
                              : QString();
    if (!linea.isEmpty()) {
        try {
            ComboTipoDocumentoFtBrelonaFB->addItems(DataModule()->TipiDocumentoContabilita(linea));
        } catch (const db::Error& e) {
            ui::prompts().error(core::TestoErroreArchivio(e));
        }
    }
    ComboTipoDocumentoFtBrelonaFB->setCurrentIndex(-1);
    // A stored type belongs to the stored line: with another line chosen it is dropped.
    SegnaValoreMemorizzato(ComboTipoDocumentoFtBrelonaFB,
                           linea == lineaMemorizzata_ ? tipoMemorizzato_ : QString());
}

// The two options apply only with the advance and balance mechanism. Disabling them does not
// uncheck them: their state is kept and Salva still writes it.
void TImpoForm::CheckRiepilogoAccontiFTClick()
{
    const bool attivo = CheckRiepilogoAccontiFT->isChecked();
    CheckPrezziPrestazFT->setEnabled(attivo);
    CheckRiepilogoFT->setEnabled(attivo);
}

// Switches the title and program fields with the box. Their texts stay in place while disabled and
// are saved as they are.
void TImpoForm::CheckAbilitaExeRXClick()
{
    const bool attivo = CheckAbilitaExeRX->isChecked();
    for (QWidget* w : std::initializer_list<QWidget*>{ButtonTitoloExeRX, EditTitoloExeRX,
                                                      ButtonExeRX, EditExeRX})
        w->setEnabled(attivo);
}

// Extended mode hides the four invoice boxes and unchecks them, so going back to Base shows them
// empty and not as they were before.
void TImpoForm::RadioSetMotivoRateClick()
{
    const bool base = RadioBase->isChecked();
    for (QCheckBox* c : {CheckRiepilogoAccontiFT, CheckRiepilogoFT, CheckPrezziPrestazFT,
                         CheckDisabilitaControlloTotPrestRate}) {
        c->setVisible(base);
        if (!base)
            c->setChecked(false);
    }
    // The loop may have unchecked the main box without a clicked signal, so the two boxes that
    // depend on it are brought into line here.
    CheckRiepilogoAccontiFTClick();
}

void TImpoForm::ButtonExeRXClick()
{
    const QString attuale = EditExeRX->text();
    // The dialog starts from the current program only if that file exists; a path that is empty,
    // wrong or a folder gives no starting point.
    const QString inizio = !attuale.isEmpty() && QFileInfo(attuale).isFile() ? attuale : QString();
    const QString scelto = ui::prompts().openFile(QString(), inizio);
    // An empty result means that no file was chosen, and the current path stays.
    if (!scelto.isEmpty())
        EditExeRX->setText(scelto);
}

// Collects all the values first and writes them only after the line and type have passed their
// check, so a refusal changes nothing. The writes are separate calls: if one fails, those that
// succeeded stay saved. True only when every value was written.
bool TImpoForm::Salva()
{
    struct Impostazione
    {
        QString nome;
        QString valore;
        QString didascalia; // how the user knows it
    };
    QList<Impostazione> valori;
    // The line and type are written only when the lists can tell them: with the accounting
    // link off, or a stored line no longer among the accounting's, the stored ones stay.
    if (ComboLineaFtBrelonaFB->isEnabled() && ComboLineaFtBrelonaFB->currentIndex() >= 0) {
        const QString linea = ComboLineaFtBrelonaFB->currentText();
        const QString tipo = ComboTipoDocumentoFtBrelonaFB->currentIndex() >= 0
                                 ? ComboTipoDocumentoFtBrelonaFB->currentText()
                                 : QString();
        // A line or type the fee notes cannot hold whole is refused, and nothing is saved.
        if (const QString avviso = DataModule()->AvvisoLineaTipoParcelle(linea, tipo);
            !avviso.isEmpty()) {
            ui::prompts().warning(avviso);
            FuocoSeAttivo(ComboLineaFtBrelonaFB);
            return false;
        }
        // The type has three cases. With line "A" and type "X" stored, choosing a type writes that
        // type; keeping "A" with no type chosen leaves "X" stored; moving to "B" with no type
        // chosen writes an empty type, because "X" belonged to "A".
        valori.append({kLinea, linea, QStringLiteral("Linea")});
        if (ComboTipoDocumentoFtBrelonaFB->currentIndex() >= 0)
            valori.append({kTipo, tipo, QStringLiteral("Tipo documento")});
        else if (linea != lineaMemorizzata_)
            valori.append({kTipo, QString(), QStringLiteral("Tipo documento")});
    }
    // The text of the box doubles as the name shown to the user if the setting cannot be saved.
    const auto casella = [&valori](const char* nome, const QCheckBox* c) {
        valori.append({QString::fromLatin1(nome), UnoZero(c), c->text()});
    };
    casella("RiepilogoAccontiFT", CheckRiepilogoAccontiFT);
    casella("RiepilogoFT", CheckRiepilogoFT);
    casella("PrezziPrestazFT", CheckPrezziPrestazFT);
    casella("DisabilitaControlloTotPrestRate", CheckDisabilitaControlloTotPrestRate);
    casella("AbilitaExeRX", CheckAbilitaExeRX);
    valori.append({QStringLiteral("TitoloExeRX"), EditTitoloExeRX->text(),
                   QStringLiteral("Titolo pulsante")});
    valori.append({QStringLiteral("ExeRX"), EditExeRX->text(), QStringLiteral("Eseguibile")});
    valori.append({QStringLiteral("SetMotivoRate"),
                   RadioEsteso->isChecked() ? QStringLiteral("ESTESO") : QStringLiteral("BASE"),
                   QStringLiteral("Set motivo rate")});

    TTabXForm* ctx = Contesto();
    QStringList falliti;
    // A failure does not stop the loop, so the message can list every setting that was not saved.
    for (const Impostazione& i : valori) {
        if (!ctx->SettaValoreTabX(i.nome, i.valore))
            falliti << QStringLiteral("- ") + i.didascalia;
    }
    if (falliti.isEmpty())
        return true;
    ui::prompts().error(QStringLiteral("Non è stato possibile salvare queste impostazioni:\n%1\n"
                                       "Le altre sono state salvate.")
                            .arg(falliti.join(QLatin1Char('\n'))));
    return false;
}

void TImpoForm::ButtonOkClick()
{
    // Salva uses the context without testing it, hence the test here. After a refusal or a failed
    // write the window stays open with what the user entered.
    if (!Contesto() || !Salva())
        return;
    close();
}

void TImpoForm::ButtonCancelClick()
{
    // Nothing is stored before Ok, so closing is enough to drop the changes.
    close();
}

} // namespace services
