/*
 * Builds a small dialog that either forces the number of one instalment or renumbers the whole
 * sequence of its patient. CreaConRata is the way in: it constructs the form, which makes its data
 * object only on a connected archive, then reads the instalment's number, patient and date into
 * the fields both commands rely on. Each command asks for confirmation, hands the write to
 * TDatiRate and reports the outcome in a prompt. Without a data object the dialog still opens, but
 * neither command writes.
 */
#include "services/rate/manutenzione_n_riga_form.h"

#include "core/ui/campo_testo.h"
#include "services/rate/dati_rate.h"

#include "core/datamodules/data_module_velmo.h"
#include "core/errori/guardia.h"
#include "core/text/importi.h"
#include "core/ui/icona_finestra.h"
#include "platform/db/db.h"
#include "platform/os/paths.h"
#include "platform/ui/prompts.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

using namespace core;

namespace services {

TManutenzioneNRigaForm::TManutenzioneNRigaForm(QWidget* owner, TDataModuleVelmo* dataModule)
    : TConGuardia<QDialog>(owner)
{
    setObjectName(QStringLiteral("ManutenzioneNRigaForm"));
    setWindowTitle(QStringLiteral("Manutenzione n° riga"));
    core::ImpostaIconaVelmo(this);
    if (dataModule && dataModule->Contesto() && dataModule->Contesto()->IBDatabase1.connected())
        dati_ = std::make_unique<TDatiRate>(*dataModule->Contesto(), dataModule);

    auto* riga = new QHBoxLayout;
    riga->addWidget(new QLabel(QStringLiteral("Forza numero riga corrente a: "), this));
    EditNRiga = new core::TCampoTesto(this);
    EditNRiga->setObjectName(QStringLiteral("EditNRiga"));
    // Nine digits give at most 999999999, which fits an int (2147483647), so the cast in
    // ButtonAssegnaClick cannot overflow.
    EditNRiga->setMaxLength(9);
    EditNRiga->setFixedWidth(80);
    riga->addWidget(EditNRiga);
    ButtonAssegna = new QPushButton(QStringLiteral("Assegna"), this);
    ButtonAssegna->setObjectName(QStringLiteral("ButtonAssegna"));
    riga->addWidget(ButtonAssegna);
    ButtonRegolarizzaNSeq =
        new QPushButton(QStringLiteral("Regolarizza sequenza numeri riga"), this);
    ButtonRegolarizzaNSeq->setObjectName(QStringLiteral("ButtonRegolarizzaNSeq"));
    ButtonChiudi = new QPushButton(QStringLiteral("Chiudi"), this);
    ButtonChiudi->setObjectName(QStringLiteral("ButtonChiudi"));
    auto* l = new QVBoxLayout(this);
    l->addLayout(riga);
    l->addWidget(ButtonRegolarizzaNSeq);
    l->addSpacing(8);
    l->addWidget(ButtonChiudi, 0, Qt::AlignRight);

    Collega(ButtonAssegna, &QPushButton::clicked, this,
            &TManutenzioneNRigaForm::ButtonAssegnaClick);
    Collega(ButtonRegolarizzaNSeq, &QPushButton::clicked, this,
            &TManutenzioneNRigaForm::ButtonRegolarizzaNSeqClick);
    Collega(ButtonChiudi, &QPushButton::clicked, this, &TManutenzioneNRigaForm::ButtonChiudiClick);

    // Sized to its contents, in the middle of the desktop.
    adjustSize();
    setFixedSize(sizeHint());
    // The move sets the top-left corner, so half the window is taken off the centre: a 300x120
    // window in a 1920x1040 area goes to 959-149 = 810 and 519-59 = 460.
    if (const QScreen* schermo = QGuiApplication::primaryScreen())
        move(schermo->availableGeometry().center() - rect().center());
}

// Defined here because the header only forward-declares TDatiRate, and the unique_ptr needs the
// complete type to delete it.
TManutenzioneNRigaForm::~TManutenzioneNRigaForm() = default;

std::unique_ptr<TManutenzioneNRigaForm>
TManutenzioneNRigaForm::CreaConRata(QWidget* owner, const QString& id, TDataModuleVelmo* dm)
{
    // The constructor is private, so std::make_unique could not call it.
    std::unique_ptr<TManutenzioneNRigaForm> f(new TManutenzioneNRigaForm(owner, dm));
    f->IDRata = id;
    // With no data object only IDRata is set: the number and patient stay empty and the date stays
    // null.
    if (f->dati_) {
        const TRataNumerata r = f->dati_->RataNumerata(id);
        f->NumeroCorrente = r.Numero;
        f->Paziente = r.Paziente;
        f->DataRata = r.Data;
    }
    return f;
}

void TManutenzioneNRigaForm::ButtonAssegnaClick()
{
    const QString testo = EditNRiga->text().trimmed();
    if (testo.isEmpty()) {
        ui::prompts().warning(QStringLiteral("Specificare il numero riga"));
        return;
    }
    TRegoleNumero intero;
    intero.Decimali = 0;
    intero.CifreIntere = 9;
    const TNumeroDigitato letto = LeggiNumeroDigitato(testo, intero);
    if (!letto.Valido) {
        ui::prompts().warning(QStringLiteral("Specificare un valore numerico valido"));
        return;
    }
    const int numero = static_cast<int>(letto.Valore);
    // The converted number is compared, not the typed text: if 007 is read as 7, it matches a
    // current 7 and is refused.
    if (NumeroCorrente == QString::number(numero)) {
        ui::prompts().warning(
            QStringLiteral("Specificare un numero riga diverso da quello corrente"));
        return;
    }
    if (!dati_)
        return;
    // Only the same patient and the same date count as a clash, so a number already used on
    // another date passes.
    if (dati_->ContaNumeroNellaData(Paziente, DataRata, numero) > 0) {
        ui::prompts().warning(QStringLiteral("Attenzione: il numero %1 è già stato usato in una "
                                             "rata relativa al cliente nella stessa data")
                                  .arg(numero));
        return;
    }
    if (!ui::prompts().yesNo(QStringLiteral("Confermare l'assegnazione?")))
        return;
    TEsitoRecord esito = TEsitoRecord::Errore;
    try {
        esito = dati_->AssegnaNumero(IDRata, numero);
    } catch (const db::Error& e) {
        ui::prompts().error(QStringLiteral("Errore interno durante il salvataggio dei dati:") +
                            QLatin1Char('\n') + core::TestoErroreArchivio(e));
        return;
    }
    if (esito == TEsitoRecord::Cancellato) {
        // Another operator deleted it meanwhile: nothing changed, and the user is told so.
        ui::prompts().warning(QStringLiteral("Attenzione: la rata non è più presente in "
                                             "archivio. Nessun numero è stato assegnato."));
        return;
    }
    // Keeps the next assignment in the same dialog honest: after a change from 5 to 8, typing 8 is
    // refused as the current number and 5 is no longer refused as such.
    NumeroCorrente = QString::number(numero);
    ui::prompts().information(QStringLiteral("Assegnazione effettuata"));
}

void TManutenzioneNRigaForm::ButtonRegolarizzaNSeqClick()
{
    if (!ui::prompts().yesNo(
            QStringLiteral("Avviare la regolarizzazione della sequenza numeri riga?")))
        return;
    if (!dati_)
        return;
    QString errore;
    // Works on the patient alone: the chosen instalment and the typed number play no part. Failure
    // comes back as false with its text in errore, while AssegnaNumero reports database errors by
    // exception.
    if (!dati_->RegolarizzaNumeri(Paziente, errore)) {
        ui::prompts().error(
            QStringLiteral("Errore interno durante l'aggiornamento del numero rata:") +
            QLatin1Char('\n') + errore + QLatin1Char('\n') +
            QStringLiteral("Elaborazione interrotta"));
        return;
    }
    ui::prompts().information(QStringLiteral("Regolarizzazione completata"));
}

void TManutenzioneNRigaForm::ButtonChiudiClick()
{
    close();
}

} // namespace services
