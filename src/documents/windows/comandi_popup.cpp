/*
 * Carries out the commands offered on a document list: the context menu's changes, copy and paste,
 * quote acceptance and the due-dates window. The commands start from the window's selected row,
 * and the single-field changes end in Scrivi, which locks the document, passes a column-to-value
 * map to the engine and reopens the list. Values read through Testo are those the list has loaded;
 * where staleness matters, the record is read again through Testata. The customer editor is a
 * callback shared by all windows and has to be installed before its menu entry can work.
 */
#include "documents/windows/comandi_popup.h"

#include "core/context/tabx_form.h"
#include "core/datamodules/data_module_kestrumf.h"
#include "core/datasets/data_set.h"
#include "core/lookup/ricerca_qor.h"
#include "core/lookup/richiesta_qor.h"
#include "core/text/stringhe.h"
#include "documents/engine/accettazione.h"
#include "documents/engine/modifiche.h"
#include "documents/engine/ritaglio.h"
#include "documents/engine/serie.h"
#include "documents/windows/dati_documenti.h"
#include "documents/windows/dialoghi_comandi.h"
#include "documents/windows/fatture_piano_terapie_form.h"
#include "documents/windows/finestra_fatture.h"
#include "documents/windows/frame_fatture.h"
#include "platform/os/library.h"
#include "platform/ui/prompts.h"

#include "api/export.h"

#include <QAction>
#include <QComboBox>
#include <QMenu>
#include <QPushButton>

#include <cstdint>

namespace documents {

using core::Collega;

namespace {

const QString kVuota = QStringLiteral("Premere Nuovo per inserire un nuovo record");
const QString kInterna = QStringLiteral(
    "Attenzione: non è possibile modificare una fattura interna. Modificare la fattura madre");
const QString kContabilizzato =
    QStringLiteral("Il documento corrente è già stato contabilizzato: impossibile modificarlo");
const QString kCancellato =
    QStringLiteral("Il record selezionato è già stato cancellato da un altro utente");

// The due-date entries of the five series.
const char* const kScadenze[5] = {"ShowScadPagFTForm", "ShowScadPagPreFTForm",
                                  "ShowScadPagFT2Form", "ShowScadPagFT3Form",
                                  "ShowScadPagFTProfForm"};
using TMostraScadenze = int32_t(VELMO_CALL*)(int32_t utente, int32_t finestra, int32_t id);

// A function-local static gives the whole program one callback, built on first use, so it can be
// installed from other static initialisation without an ordering problem. It starts empty.
TConsultaRegistro& SeamEdita()
{
    static TConsultaRegistro edita;
    return edita;
}

// Only the exact text 1 means on: a missing context, an empty value or any other text such as true
// reads as off.
bool Impostazione(TFinestraFatture* f, const char* nome)
{
    core::TTabXForm* c = f->Contesto();
    return c && c->ValoreTabX(QLatin1String(nome)) == QLatin1String("1");
}

} // namespace

// Hands back the callback that was installed before, so a caller can restore it later. Installing
// an empty one makes the edit command answer that the function is not available.
TConsultaRegistro InstallaEditaCliente(TConsultaRegistro edita)
{
    return std::exchange(SeamEdita(), std::move(edita));
}

const TConsultaRegistro& EditaCliente()
{
    return SeamEdita();
}

TComandiFatture* InstallaComandiFatture(TFinestraFatture* form)
{
    // The form becomes the QObject parent and deletes this object, so the caller must not. The
    // form's two edit frames must already exist, because the constructor connects to their
    // buttons.
    return new TComandiFatture(form);
}

TComandiFatture::TComandiFatture(TFinestraFatture* form) : QObject(form), f_(form)
{
    setObjectName(QStringLiteral("ComandiFatture"));
    TFrameFattureEdit1* v = f_->FrameFattureEdit1_1;
    PopupMenuFattureEdit1 = new QMenu(v);
    PopupMenuFattureEdit1->setObjectName(QStringLiteral("PopupMenuFattureEdit1"));
    // Creates one menu entry and ties it to a member function. The connected lambda copies both
    // this and the member pointer, so it stays valid after the constructor and this helper are
    // gone.
    const auto voce = [this](const char* nome, const char* testo,
                             void (TComandiFatture::*comando)()) {
        QAction* a = PopupMenuFattureEdit1->addAction(QString::fromUtf8(testo));
        a->setObjectName(QLatin1String(nome));
        Collega(a, &QAction::triggered, this, [this, comando] { (this->*comando)(); });
        return a;
    };
    using C = TComandiFatture;
    ogliflagcontabilizzato1 = voce("ogliflagcontabilizzato1", "Togli/Setta flag contabilizzato",
                                   &C::ogliflagcontabilizzato1Click);
    ogliSettaflagsegnalazione1 =
        voce("ogliSettaflagsegnalazione1", "Togli/Setta flag segnalazione",
             &C::ogliSettaflagsegnalazione1Click);
    ogliSettaflag1 =
        voce("ogliSettaflag1", "Togli/Setta flag bollo assolto virt.", &C::ogliSettaflag1Click);
    ogliSettaflagmedicinalavoro1 =
        voce("ogliSettaflagmedicinalavoro1", "Togli/Setta flag medicina lavoro",
             &C::ogliSettaflagmedicinalavoro1Click);
    Cambiaconsenso7301 =
        voce("Cambiaconsenso7301", "Cambia consenso 730", &C::Cambiaconsenso7301Click);
    Cambiatipopagamento1 =
        voce("Cambiatipopagamento1", "Cambia tipo pagamento", &C::Cambiatipopagamento1Click);
    Cambiaclienteintestatariofattura1 =
        voce("Cambiaclienteintestatariofattura1", "Cambia cliente intestatario fattura",
             &C::Cambiaclienteintestatariofattura1Click);
    Editaanagraficaclienteintestatariofattura1 =
        voce("Editaanagraficaclienteintestatariofattura1",
             "Edita anagrafica cliente intestatario fattura",
             &C::Editaanagraficaclienteintestatariofattura1Click);
    // Added by hand because it calls a free function on the window, while voce accepts only
    // members of this class.
    Pianiterapiecollegatialpaziente1 =
        PopupMenuFattureEdit1->addAction(QStringLiteral("Piani terapie collegati al paziente"));
    Pianiterapiecollegatialpaziente1->setObjectName(
        QStringLiteral("Pianiterapiecollegatialpaziente1"));
    Collega(Pianiterapiecollegatialpaziente1, &QAction::triggered, this,
            [this] { PianiTerapieCollegati(*f_); });
    Copiainritaglio1 = voce("Copiainritaglio1", "Copia in ritaglio", &C::Copiainritaglio1Click);
    Incolladaritaglio1 =
        voce("Incolladaritaglio1", "Incolla da ritaglio", &C::Incolladaritaglio1Click);

    // Visibility is settled once, here, so the series and the settings must be available when the
    // object is built; a setting changed afterwards does not show or hide an entry. The
    // therapy-plan entry needs both series 0 and its setting, while copy and paste depend on
    // series 1 alone.
    const int serie = f_->Serie();
    Cambiaconsenso7301->setVisible(Impostazione(f_, "AbilitaConsenso730"));
    Pianiterapiecollegatialpaziente1->setVisible(serie == 0 &&
                                                 Impostazione(f_, "CollegamentoFtTerapie"));
    Copiainritaglio1->setVisible(serie == 1);
    Incolladaritaglio1->setVisible(serie == 1);

    v->setContextMenuPolicy(Qt::CustomContextMenu);
    // The signal gives the point in the frame's own coordinates, while popup wants screen
    // coordinates.
    Collega(v, &QWidget::customContextMenuRequested, this,
            [this, v](const QPoint& p) { PopupMenuFattureEdit1->popup(v->mapToGlobal(p)); });
    Collega(v->ButtonRitornaVelmo, &QPushButton::clicked, this,
            &C::FrameFattureEdit1_1ButtonRitornaVelmoClick);
    Collega(v->ButtonScadenze, &QPushButton::clicked, this, &C::GestioneScadenze);
    // The edit page's button saves the header first, once the user agrees.
    Collega(f_->FrameFattureEdit2_1->ButtonScadenze, &QPushButton::clicked, this, [this] {
        if (!ui::prompts().yesNo(QStringLiteral("Attenzione: per passare alla scadenze è "
                                                "necessario salvare prima le modifiche. "
                                                "Procedere?")))
            return;
        // GestioneScadenze works on the stored record, not on the edit fields, so a failed save
        // must not open the due dates.
        if (f_->MemorizzaDocumento())
            GestioneScadenze();
    });
}

// Reads a column of the list's current row as trimmed text. A missing query or a column the query
// does not have gives an empty string, so callers can compare without checking first.
QString TComandiFatture::Testo(const char* colonna) const
{
    const core::TDataSet* q = f_->QueryFatture;
    if (!q || q->IndiceCampo(QLatin1String(colonna)) < 0)
        return {};
    return q->Valore(QLatin1String(colonna)).toString().trimmed();
}

// ---- Flags
// -----------------------------------------------------------------------------------

void TComandiFatture::CambiaFlag(const char* colonna, const char* domandaSetta,
                                 const char* domandaTogli, Portata portata)
{
    // Flips a flag between 0 and 1: check the row, lock, read the stored value, ask the question
    // that fits it, write. An already accounted document is deliberately not refused here as
    // Modificabile does, since otherwise the Contabilizzato flag could never be taken off again.
    const QString id = f_->ChiaveGriglia();
    if (id.isEmpty()) {
        ui::prompts().warning(kVuota);
        return;
    }
    if (Testo("TIPOFATT") == QLatin1String("INT UNO")) {
        ui::prompts().warning(kInterna);
        return;
    }
    // Locking comes before the read, so the question the user answers and the value written rest
    // on the same state of the record.
    if (!f_->Blocca(id, true))
        return;
    // The flag as it is now, under the lock: the list may be older.
    const QVariantMap riga = f_->Dati()->Testata(id);
    // An empty row means the record is gone. The lock is released before the message, and the list
    // is reopened so that it stops showing the old row.
    if (riga.isEmpty()) {
        f_->Blocca(id, false);
        ui::prompts().warning(kCancellato);
        f_->Riapri(id);
        return;
    }
    // Anything other than 1 counts as not set, null and empty included, so a flag never written
    // before is offered as one to set and becomes 1.
    const bool posto =
        riga.value(QLatin1String(colonna)).toString().trimmed() == QLatin1String("1");
    if (!ui::prompts().yesNo(QString::fromUtf8(posto ? domandaTogli : domandaSetta))) {
        f_->Blocca(id, false);
        return;
    }
    // Scrivi asks for the lock again, so Blocca has to accept a repeated request from the window
    // that already holds it.
    Scrivi(id, {{QLatin1String(colonna), posto ? QStringLiteral("0") : QStringLiteral("1")}},
           portata, QStringLiteral("Operazione effettuata"));
}

void TComandiFatture::ogliflagcontabilizzato1Click()
{
    CambiaFlag("PUNTEGGIO", "Mettere il check Contabilizzato?",
               "Togliere il check Contabilizzato?", Portata::Documento);
}

void TComandiFatture::ogliSettaflagsegnalazione1Click()
{
    CambiaFlag("FLAG3", "Mettere il Flag segnalazione?", "Togliere il Flag segnalazione?",
               Portata::Documento);
}

void TComandiFatture::ogliSettaflag1Click()
{
    CambiaFlag("BOLLOVIRTUALE", "Mettere il Flag Bollo assolto virt.?",
               "Togliere il Flag Bollo assolto virt.?", Portata::Documento);
}

void TComandiFatture::ogliSettaflagmedicinalavoro1Click()
{
    // Of the four flags, this is the one written with ConInterne, so the engine is told to include
    // the internal documents; the other three touch the selected document alone.
    CambiaFlag("FLAG2", "Mettere il Flag Medicina lavoro?", "Togliere il Flag Medicina lavoro?",
               Portata::ConInterne);
}

// ---- Payment, holder, consent
// ----------------------------------------------------------------

bool TComandiFatture::Modificabile()
{
    // Common gate of the payment, holder and consent changes. It judges the row as the list shows
    // it and takes no lock; that happens later in Scrivi. The first reason found is the one told,
    // so an accounted internal invoice is reported as accounted.
    if (f_->ChiaveGriglia().isEmpty()) {
        ui::prompts().warning(kVuota);
        return false;
    }
    if (Testo("PUNTEGGIO") == QLatin1String("1")) {
        ui::prompts().warning(kContabilizzato);
        return false;
    }
    if (Testo("TIPOFATT") == QLatin1String("INT UNO")) {
        ui::prompts().warning(kInterna);
        return false;
    }
    return true;
}

// Shared last step of the changes to a document's columns. It returns true only when the engine
// reports the write as done; chiusura is the message shown in that case.
bool TComandiFatture::Scrivi(const QString& id, const QVariantMap& valori, Portata portata,
                             const QString& chiusura)
{
    core::TDataModuleKestrumF* d = f_->DataModuleKestrumF();
    core::TTabXForm* c = f_->Contesto();
    // The lock is asked for last, so a missing data module or context ends the call before any
    // request is made.
    if (!d || !c || !f_->Blocca(id, true))
        return false;
    switch (ScriviModificaDocumento(*c, f_->Dati()->serie(), *d->TransactionLockFatture(), id,
                                    valori, portata == Portata::ConInterne)) {
    case EsitoModifica::Fatto:
        // The list is reopened before the message, so the new value is already visible behind it.
        f_->Riapri(id);
        ui::prompts().information(chiusura);
        return true;
    case EsitoModifica::Cancellato:
        ui::prompts().warning(kCancellato);
        f_->Riapri(id);
        return false;
    default:
        return false; // said by the engine
    }
}

void TComandiFatture::Cambiatipopagamento1Click()
{
    if (!Modificabile())
        return;
    const QString id = f_->ChiaveGriglia();
    TTipoPagForm d(f_);
    d.setWindowIcon(f_->windowIcon());
    // Empty or non-numeric text converts to 0, so such a document opens with the first choice
    // selected.
    d.RadioPagamento->SetItemIndex(Testo("PAGAMENTO").toInt());
    if (Impostazione(f_, "AbilitaRifIncasso")) {
        core::TTabXForm* c = f_->Contesto();
        // The pair is a local copy, so dropping entries does not alter the source. Both lists lose
        // the same position to stay aligned, and the leading empty entry guarantees there is
        // something to remove.
        auto elenco = f_->Dati()->RiferimentiIncasso();
        // The lists begin with the empty entry of "no reference".
        elenco.first.removeFirst();
        elenco.second.removeFirst();
        bool ok = false;
        const double bollo = Testo("FLAG1").toDouble(&ok);
        // The last argument is true only for a readable amount above 0.001: 2 gives true, while 0
        // or an empty column gives false. The small threshold keeps a rounding remainder from
        // counting as an amount.
        d.ImpostaRiferimenti(elenco.first, elenco.second, Testo("RIFINCASSO"),
                             c->ValoreTabX(QStringLiteral("RifIncassoDefNoBollo")),
                             c->ValoreTabX(QStringLiteral("RifIncassoDefBollo")),
                             ok && bollo > 0.001);
    }
    // Runs the radio's handler once on the preset choice, after the references have been supplied,
    // so the order of these calls matters.
    d.RadioPagamentoClick();
    if (d.exec() != QDialog::Accepted)
        return;
    const QString rif = d.CodiceRiferimento();
    // The reference is part of the map even when empty, and then goes as an invalid QVariant
    // rather than an empty string, so an earlier reference does not survive the change.
    Scrivi(id,
           {{QStringLiteral("PAGAMENTO"), d.RadioPagamento->ItemIndex()},
            {QStringLiteral("RIFINCASSO"), rif.isEmpty() ? QVariant() : QVariant(rif)}},
           Portata::ConInterne, QStringLiteral("Cambio pagamento effettuato"));
}

void TComandiFatture::Cambiaclienteintestatariofattura1Click()
{
    if (!Modificabile())
        return;
    const QString id = f_->ChiaveGriglia();
    const QString attuale = Testo("CODICECLIENTE");
    const core::TRichiestaQor r = core::RichiestaClienti({TFinestraFatture::kCodiceProgetto, 0, 0},
                                                         core::ConAccentoAcuto(attuale), true);
    const QString codice =
        core::ChiamaRicercaQor(f_->Contesto()->GetNumUser(), static_cast<quintptr>(f_->winId()),
                               r.Testo(), core::TAvvisiKolfen::Silenzioso);
    // No choice: nothing to write and nothing to say.
    if (codice.isEmpty())
        return;
    // Written with ConInterne, so the internal documents are covered by the change of holder too.
    Scrivi(id, {{QStringLiteral("CODICECLIENTE"), codice}}, Portata::ConInterne,
           QStringLiteral("Cambio cliente effettuato"));
}

void TComandiFatture::Editaanagraficaclienteintestatariofattura1Click()
{
    // Changes the customer's record and not the document, so there is no document lock and no
    // Scrivi. The checks are written out because Modificabile would also refuse internal invoices,
    // which are allowed here.
    if (f_->ChiaveGriglia().isEmpty()) {
        ui::prompts().warning(kVuota);
        return;
    }
    if (Testo("PUNTEGGIO") == QLatin1String("1")) {
        ui::prompts().warning(kContabilizzato);
        return;
    }
    const QString codice = Testo("CODICECLIENTE");
    if (codice.isEmpty()) {
        ui::prompts().warning(QStringLiteral("Manca il codice cliente nel documento selezionato"));
        return;
    }
    // Calling an empty std::function would throw, so a missing editor is reported instead.
    if (!EditaCliente()) {
        FunzioneNonDisponibile(QStringLiteral("la modifica dei clienti"));
        return;
    }
    // A false result is taken to mean that the customer code does not exist; only after a true one
    // is the list refreshed.
    if (!EditaCliente()(f_, f_->Uso(), codice)) {
        ui::prompts().warning(QStringLiteral("Attenzione: codice cliente inesistente"));
        return;
    }
    f_->Aggiorna();
}

void TComandiFatture::Cambiaconsenso7301Click()
{
    if (!Modificabile())
        return;
    const QString id = f_->ChiaveGriglia();
    const QString vecchio = Testo("CONSENSO730");
    TConsenso730Form d(f_);
    d.setWindowIcon(f_->windowIcon());
    d.RadioConsenso730->SetItemIndex(vecchio.toInt());
    if (d.exec() != QDialog::Accepted)
        return;
    const QString nuovo = QString::number(d.RadioConsenso730->ItemIndex());
    // Warns only if a printed document had a consent and it really changes: from 2 to 1 warns and
    // adds the sentence about the phrase to remove, from 1 to 2 gives the plain warning, and from
    // empty to 1 or from 1 to 1 gives none. The warning asks nothing, so the write follows in
    // every case.
    if (Testo("STAMPATO") == QLatin1String("1") && !vecchio.isEmpty() && vecchio != nuovo) {
        QString avviso = QStringLiteral(
            "Attenzione: la fattura è già stata stampata e lo status che stai provando a "
            "cambiare è già stato ufficializzato.\nSi consiglia di ristampare il documento "
            "dopo "
            "le modifiche.");
        if (vecchio == QLatin1String("2") && nuovo == QLatin1String("1"))
            avviso += QStringLiteral("\nBisogna rimuovere manualmente la frase di non consenso "
                                     "alla trasmissione dati al sistema Tessera Sanitaria");
        ui::prompts().warning(avviso);
    }
    Scrivi(id, {{QStringLiteral("CONSENSO730"), nuovo}}, Portata::ConInterne,
           QStringLiteral("Cambio consenso 730 effettuato"));
}

// ---- Copy and paste
// --------------------------------------------------------------------------

void TComandiFatture::Copiainritaglio1Click()
{
    const QString id = f_->ChiaveGriglia();
    if (id.isEmpty() || !f_->Contesto())
        return;
    CopiaInRitaglio(*f_->Contesto(), f_->Dati()->serie(), id);
}

void TComandiFatture::Incolladaritaglio1Click()
{
    if (!f_->Contesto())
        return;
    QString nuovo;
    IncollaDaRitaglio(*f_->Contesto(), f_->Dati()->serie(), nuovo);
    // nuovo is filled by the paste; when it stays empty the list reopens on the row that was
    // already selected.
    f_->Riapri(nuovo.isEmpty() ? f_->ChiaveGriglia() : nuovo);
}

// ---- Quote acceptance
// ------------------------------------------------------------------------

void TComandiFatture::FrameFattureEdit1_1ButtonRitornaVelmoClick()
{
    // Checks the quote, lets the user choose in a dialog, and only then hands it to the acceptance
    // engine. The window closes after an acceptance, while refusals leave it open with their
    // reason.
    core::TTabXForm* c = f_->Contesto();
    const QString id = f_->ChiaveGriglia();
    if (id.isEmpty()) {
        ui::prompts().warning(QStringLiteral("La tabella è vuota"));
        return;
    }
    if (!c)
        return;
    // The quote as it is now: the list may be older.
    const QVariantMap riga = f_->Dati()->Testata(id);
    if (riga.isEmpty()) {
        ui::prompts().warning(kCancellato);
        return;
    }
    // Reads from the row just fetched; Testo would give the possibly older values of the list.
    const auto testo = [&riga](const char* colonna) {
        return riga.value(QLatin1String(colonna)).toString().trimmed();
    };
    if (testo("CODICECLIENTE").isEmpty()) {
        ui::prompts().warning(QStringLiteral("Il documento non è intestato"));
        return;
    }
    // Both fields are tested for null and not for their value, so a stored 0 counts as present.
    // Other series, or the setting off, skip the test.
    if (f_->Serie() == 1 && Impostazione(f_, "ModalitaOpBasic")) {
        if (riga.value(QStringLiteral("DURATAPIANO")).isNull()) {
            ui::prompts().warning(QStringLiteral("Manca la durata piano"));
            return;
        }
        if (riga.value(QStringLiteral("PERIODCONTROLLI")).isNull()) {
            ui::prompts().warning(QStringLiteral("Manca la periodicità controlli"));
            return;
        }
    }
    // Only a test: another operator's lock is said, and the acceptance still stops on it.
    if (f_->Blocca(id, true))
        f_->Blocca(id, false);

    TRitornaPrevVelmoForm d(f_);
    d.setWindowIcon(f_->windowIcon());
    if (d.exec() != QDialog::Accepted)
        return;
    // Choices 0 and 1 go on to the acceptance, which receives true only for 1. Choice 2, or none
    // selected (-1), leaves everything as it is, and 3 closes the window without accepting.
    const int scelta = d.RadioTipoScelta->ItemIndex();
    if (scelta == 2 || scelta < 0)
        return;
    if (scelta == 3) {
        f_->close();
        return;
    }
    QString messaggio;
    // messaggio is displayed only for Errore; the other outcomes have fixed texts, or none when
    // the quote is accepted.
    switch (AccettaPreventivo(*c, f_->Dati()->serie(), id, scelta == 1, messaggio)) {
    case EsitoAccettazione::Accettato:
        f_->close();
        return;
    case EsitoAccettazione::Cancellato:
        ui::prompts().warning(kCancellato);
        return;
    case EsitoAccettazione::GiaAccettato:
        ui::prompts().warning(QStringLiteral("Attenzione: il preventivo risulta già accettato"));
        return;
    case EsitoAccettazione::Rifiutato:
        ui::prompts().warning(QStringLiteral("Attenzione: il preventivo risulta rifiutato"));
        return;
    case EsitoAccettazione::SenzaDati:
        ui::prompts().warning(
            QStringLiteral("Attenzione: non sono stati rilevati dati utili per il ribaltamento"));
        return;
    case EsitoAccettazione::Occupato:
        ui::prompts().warning(QStringLiteral(
            "Attenzione: il record corrente è già in uso da parte di un altro operatore"));
        return;
    case EsitoAccettazione::Errore:
        ui::prompts().error(messaggio);
        return;
    }
}

// ---- Due dates
// -------------------------------------------------------------------------------

void TComandiFatture::GestioneScadenze()
{
    core::TTabXForm* c = f_->Contesto();
    const QString id = f_->ChiaveGriglia();
    if (id.isEmpty()) {
        ui::prompts().information(kVuota);
        return;
    }
    if (!c)
        return;
    // The list may still show a record that has been deleted, so its existence is checked before
    // locking it and loading the library.
    if (f_->Dati()->Testata(id).isEmpty()) {
        ui::prompts().warning(
            QStringLiteral("Il record selezionato è stato cancellato da un altro utente"));
        return;
    }
    // Held while the library's window is open.
    if (!f_->Blocca(id, true))
        return;
    os::Library vendu(QStringLiteral("Vendu"));
    if (!vendu.load()) {
        ui::prompts().error(QStringLiteral("DLL Vendu non trovata"));
        return;
    }
    const QString kErrore = QStringLiteral("Errore nell'accesso alla DLL Vendu");
    // The series number indexes kScadenze directly, so it must be 0 to 4 and the table must keep
    // the series' order. The cast is unchecked: the exported functions have to match
    // TMostraScadenze in both arguments and calling convention.
    const auto mostra = reinterpret_cast<TMostraScadenze>(vendu.function(kScadenze[f_->Serie()]));
    bool ok = false;
    const qint64 chiave = id.trimmed().toLongLong(&ok);
    // The library takes a 32-bit key, so the id is parsed as 64 bits and range-checked before
    // narrowing: 2147483648 parses correctly but is refused instead of turning into a negative
    // key.
    if (!mostra || !ok || chiave < INT32_MIN || chiave > INT32_MAX) {
        ui::prompts().error(kErrore);
        return;
    }
    // Keeps a C++ exception thrown by the library from travelling up into the button's signal
    // handling; the user gets an error message instead.
    try {
        mostra(static_cast<int32_t>(c->GetNumUser()), static_cast<int32_t>(f_->winId()),
               static_cast<int32_t>(chiave));
    } catch (...) {
        ui::prompts().error(kErrore);
        return;
    }
    f_->Blocca(id, false);
}

} // namespace documents
