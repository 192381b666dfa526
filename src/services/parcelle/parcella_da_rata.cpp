/*
 * Gives an instalment its fee note in the accounting archive, opens that fee note in the Tesk
 * editor and writes the outcome back to the instalment. Esegui locks and reads the instalment,
 * checks it and the settings, then either reopens the fee note it refers to or has a new one
 * generated. After the editor returns, the fee note is read again, because it may have been
 * changed or deleted there. Collega comes last, since its write commits and releases the
 * instalment's lock. A new fee note is noted in the main archive before it is committed, so an
 * interrupted run can be picked up by the next.
 */
#include "services/parcelle/parcella_da_rata.h"

#include "api/tesk_api.h"
#include "clients/clienti/dati_clienti.h"
#include "core/datamodules/data_module_velmo.h"
#include "core/errori/guardia.h"
#include "core/text/importi.h"
#include "platform/db/db.h"
#include "platform/os/library.h"
#include "platform/ui/prompts.h"
#include "services/parcelle/dati_parcella_da_rata.h"
#include "services/parcelle/scrittura_parcelle.h"

#include <optional>

namespace services {

namespace {

// Motivo is compared with these texts exactly, letter case included: the first selects the free
// fee note, the second the check of the cycle's totals.
const QString kLibera = QStringLiteral("FT LIBERA");
const QString kSaldo = QStringLiteral("SALDO");
// Counts as no choice at all, just like an empty Consenso.
const QString kDaDecidere = QStringLiteral("DaDecidere");
// Appended to whichever mismatch question is asked when the referenced fee note no longer fits the
// instalment.
const QString kAltraParcella = QStringLiteral("\rCreare una nuova parcella e sovrascrivere i "
                                              "riferimenti?");
// Shown both when the lock is refused and when the locked instalment is not found, which is why
// the text names both causes.
const QString kInUso = QStringLiteral("Attenzione: la rata selezionata è in uso da parte di un "
                                      "altro utente o è già stata eliminata");
const QString kErroreRiferimenti =
    QStringLiteral("Errore interno durante il salvataggio dei riferimenti parcella:\r");

// One observer for the whole process, built on first use, so it does not depend on the order in
// which static objects are initialised.
std::function<void(TPassoParcella)>& Osservatore()
{
    static std::function<void(TPassoParcella)> osservatore;
    return osservatore;
}

// Runs the observer inline, so the operation waits for it at each step; without an observer it
// does nothing.
void Passo(TPassoParcella passo)
{
    if (Osservatore())
        Osservatore()(passo);
}

// Amounts stay whole cents everywhere else in this code and become decimal text only for the
// instalment's columns: 12345 is passed on as 123.45.
QString Decimale(qint64 centesimi)
{
    return core::TestoNumeroScambio(static_cast<double>(centesimi) / 100.0);
}

// The last write of the operation; the error is shown, false then.
bool Collega(TDatiParcellaDaRata& dati, const QString& idRata, const QString& numero,
             qint64 idParcella, const QVariantMap& valori = {})
{
    // A failed write returns before the note is dropped, so the next run on this instalment can
    // still find the fee note and link it.
    try {
        dati.ScriviRiferimenti(idRata, numero, idParcella, valori);
    } catch (const db::Error& e) {
        ui::prompts().error(kErroreRiferimenti + core::TestoErroreArchivio(e));
        return false;
    }
    Passo(TPassoParcella::RataCollegata);
    // The note has done its work; one left behind is read again, and dropped, next time.
    try {
        dati.DimenticaParcellaInCorso(idRata);
    } catch (const db::Error&) {
    }
    return true;
}

} // namespace

// Replaces any earlier observer; an empty function switches the notices off.
void OsservaPassiParcella(std::function<void(TPassoParcella)> osservatore)
{
    Osservatore() = std::move(osservatore);
}

TParcellaDaRata::TParcellaDaRata(core::TTabXForm& ctx, core::TDataModuleVelmo& dm)
    : ctx_(ctx), dm_(dm)
{
}

// True means that the instalment's references were committed, also when they were cleared because
// the fee note was deleted in the editor. False does not mean that nothing happened: the
// accounting archive may already hold a new fee note when the final write fails.
bool TParcellaDaRata::Esegui(const TRichiestaParcella& richiesta)
{
    ui::Prompts& p = ui::prompts();
    // Its destructor releases the lock, so each early return below lets the instalment go without
    // further code.
    TDatiParcellaDaRata archivio(ctx_, dm_);
    // Held from here to the last write, and read as committed once held: what another operator
    // did to the instalment before (a fee note of his own included) is seen.
    if (!archivio.Blocca(richiesta.IdRata)) {
        p.warning(kInUso);
        return false;
    }
    TRataCommittata rata = archivio.Rata(richiesta.IdRata);
    if (!rata.Trovata) {
        p.warning(kInUso);
        return false;
    }
    // The patient named in the request wins over the one stored in the instalment, and is used for
    // the cycle's totals, the row check and the new fee note.
    const QString paziente = richiesta.Paziente.isEmpty() ? rata.Paziente : richiesta.Paziente;
    if (rata.Intestatario.isEmpty()) {
        p.warning(QStringLiteral("La rata selezionata non ha l'intestatario"));
        return false;
    }
    if (rata.Consenso.isEmpty() || rata.Consenso == kDaDecidere) {
        p.warning(QStringLiteral("Manca la scelta sul consenso tessera"));
        return false;
    }
    if (rata.Motivo.isEmpty()) {
        p.warning(QStringLiteral("Manca il motivo rata"));
        return false;
    }
    // A free fee note may start without amount and payment: they are typed in the editor and
    // copied back to the instalment at the end.
    const bool libera = rata.Motivo == kLibera;
    if (!libera) {
        // Pagato is in cents, so this refuses zero and negative amounts.
        if (rata.Pagato < 1) {
            p.warning(QStringLiteral("Manca l'importo pagato"));
            return false;
        }
        if (!rata.Pagamento) {
            p.warning(QStringLiteral("Manca il pagamento"));
            return false;
        }
    }

    DatiParcella dati;
    const auto comune = [this](const char* nome) {
        return ctx_.ValoreTabX(QString::fromLatin1(nome)).trimmed();
    };
    // A flag is on only when its setting is exactly "1" after trimming. PrezziPrestazioni is the
    // reverse: prices stay on unless the setting is "1".
    dati.RiepilogoAccontiFT = comune("RiepilogoAccontiFT") == QStringLiteral("1");
    dati.RiepilogoFT = comune("RiepilogoFT") == QStringLiteral("1");
    dati.PrezziPrestazioni = comune("PrezziPrestazFT") != QStringLiteral("1");
    const bool senzaControllo = comune("DisabilitaControlloTotPrestRate") == QStringLiteral("1");

    // Only a balance that lists its advances needs the totals. They are compared to the cent:
    // services of 50000 against a plan of 48000 stop the operation unless the check is disabled.
    // The advances are taken over in either case.
    if (rata.Motivo == kSaldo && dati.RiepilogoAccontiFT) {
        const TTotaliCicloSaldo totali = archivio.TotaliSaldo(paziente, rata.Ciclo);
        if (!senzaControllo && totali.Eseguito != totali.Piano) {
            p.warning(
                QStringLiteral("Attenzione: il totale prestazioni del ciclo è differente dal "
                               "totale rate del ciclo"));
            return false;
        }
        dati.TotaleAcconti = totali.Acconti;
    }

    // Line and document type are needed before the existing fee note is looked at, because it is
    // compared with both.
    dati.Linea = comune("LineaFTBrelonaFB");
    if (dati.Linea.isEmpty()) {
        p.warning(QStringLiteral("Manca l'impostazione della linea fatture contabilità"));
        return false;
    }
    dati.TipoDocumento = comune("TipoDocumentoFtBrelonaFB");
    if (dati.TipoDocumento.isEmpty()) {
        p.warning(QStringLiteral("Manca l'impostazione del tipo documento fatture contabilità"));
        return false;
    }
    // Has to come before the first read of the accounting archive, which is the search for a fee
    // note in progress just below.
    if (!ctx_.IBDatabase5.connected()) {
        p.warning(QStringLiteral("Collegamento con la contabilità non attivo"));
        return false;
    }
    // Stored whole or not at all: a line cut to fit would number and file the fee note under
    // another line.
    if (const QString avviso = dm_.AvvisoLineaTipoParcelle(dati.Linea, dati.TipoDocumento);
        !avviso.isEmpty()) {
        p.warning(avviso);
        return false;
    }

    // A fee note numbered for the instalment by an operation that stopped before the
    // instalment learnt of it: the instalment refers to it now, and nothing is numbered again.
    // A note whose fee note never reached the accounting archive, or which the instalment
    // already refers to, is forgotten.
    bool ricollegata = false;
    if (const std::optional<TParcellaInCorso> inCorso =
            archivio.ParcellaInCorso(richiesta.IdRata)) {
        const TParcellaContabile fattura = archivio.Parcella(inCorso->IdParcella);
        if (fattura.Trovata && inCorso->IdParcella != rata.IdParcella) {
            // Only the copy in memory changes here. With a noted fee note 812 and an instalment
            // that refers to none, the code below goes on as if 812 had been stored, and
            // ricollegata records that the archive does not know it yet.
            rata.IdParcella = inCorso->IdParcella;
            rata.NumeroParcella = fattura.Numero;
            ricollegata = true;
        } else {
            archivio.DimenticaParcellaInCorso(richiesta.IdRata);
        }
    }

    // An instalment that refers to a fee note reopens it, unless the fee note no longer
    // matches it and the user wants a new one.
    qint64 idParcella = rata.IdParcella > 0 ? rata.IdParcella : 0;
    // From here on zero stands for "no fee note", and a negative identifier counts as zero too.
    if (idParcella > 0) {
        const TParcellaContabile fattura = archivio.Parcella(idParcella);
        // Only the first mismatch is asked about. Whether the fee note exists is tested first,
        // since the other fields mean nothing without it.
        QString domanda;
        if (!fattura.Trovata)
            domanda = QStringLiteral("Attenzione: la rata è collegata ad una parcella che non è "
                                     "stata trovata.");
        else if (fattura.Numero != rata.NumeroParcella)
            domanda = QStringLiteral("Attenzione: la rata è collegata ad una parcella con numero "
                                     "differente da quello riportato.");
        else if (fattura.Linea != dati.Linea)
            domanda =
                QStringLiteral("Attenzione: la rata è collegata ad una parcella di una linea "
                               "differente da quella attualmente in uso.");
        else if (fattura.TipoDocumento != dati.TipoDocumento)
            domanda = QStringLiteral("Attenzione: la rata è collegata ad una parcella di un tipo "
                                     "documento differente da quella attualmente in uso.");
        else if (fattura.Intestatario != rata.Intestatario)
            domanda = QStringLiteral("Attenzione: la rata è collegata ad una parcella di un "
                                     "intestatario differente da quello corrente.");
        if (!domanda.isEmpty()) {
            // Answering no ends the operation with the instalment's references untouched;
            // answering yes drops the old reference in memory, so a new fee note is generated
            // below.
            if (!p.yesNo(domanda + kAltraParcella, true))
                return false;
            idParcella = 0;
            ricollegata = false;
        }
    }
    const bool riusata = idParcella > 0;

    std::optional<int> pagamento;
    // Besides telling whether the holder is known to the accounting archive, this call fills his
    // bank data and payment terms into dati and pagamento.
    if (!archivio.Intestatario(rata.Intestatario, dati, pagamento)) {
        clients::TDatiClienti clienti(ctx_);
        if (!clienti.EsisteCliente(rata.Intestatario)) {
            p.warning(
                rata.Intestatario != paziente
                    ? QStringLiteral("Il paziente \"%1\" (intestatario di \"%2\") non è "
                                     "presente in anagrafica agenda")
                          .arg(rata.Intestatario, paziente)
                    : QStringLiteral("Il paziente \"%1\" non è presente in anagrafica agenda")
                          .arg(rata.Intestatario));
            return false;
        }
        p.information(QStringLiteral("L'intestatario del paziente corrente non è codificato "
                                     "nell'anagrafica della contabilità: verrà creato ora"));
        if (!clienti.SincronizzaDatiContabili(rata.Intestatario))
            return false;
        // Read again because the first call found no holder, and so no bank or terms to put into
        // dati.
        archivio.Intestatario(rata.Intestatario, dati, pagamento);
    }
    // The instalment's own payment comes first. The holder's terms matter only for a free fee
    // note, as the other kinds were refused above without a payment.
    dati.Pagamento = rata.Pagamento ? rata.Pagamento : pagamento;

    const QString codiceIva = archivio.ImpostazioneContabile(QStringLiteral("CodiceIVAEsenzione"));
    if (codiceIva.isEmpty()) {
        p.warning(QStringLiteral("Nella contabilità non è configurato il codice IVA esenzione"));
        return false;
    }
    // The code is the integer key of CODIVA: a setting that is no whole number names none.
    bool numero = false;
    // A text such as "12a" leaves numero false and the description is not looked up, so the single
    // test below catches both a malformed code and an unknown one.
    dati.CodiceIvaEsenzione = codiceIva.toInt(&numero);
    if (numero)
        dati.DescrizioneEsenzione = archivio.DescrizioneIva(dati.CodiceIvaEsenzione);
    if (dati.DescrizioneEsenzione.isEmpty()) {
        p.warning(QStringLiteral(
            "Nella contabilità il codice IVA esenzione non è configurato correttamente"));
        return false;
    }
    // A missing or unreadable stamp setting gives 0 and does not stop the operation, unlike the
    // VAT code.
    dati.MinimoBollo = archivio.ImportoContabile(QStringLiteral("MinimoPerBollo"));
    dati.ValoreBollo = archivio.ImportoContabile(QStringLiteral("ValBolli"));

    // A reused fee note skips this whole block: it is neither numbered nor composed again, only
    // opened in the editor.
    if (!riusata) {
        TRataParcella r;
        r.Intestatario = rata.Intestatario;
        r.Pagato = rata.Pagato;
        r.Consenso = rata.Consenso;
        r.Motivo = rata.Motivo;
        r.Ciclo = rata.Ciclo;
        r.Paziente = paziente;
        r.EscludiPrestazioniSenzaImporto = richiesta.EscludiPrestazioniSenzaImporto;
        // The main archive learns of the fee note before the accounting archive commits it.
        dati.PrimaDiConfermare = [&](qint64 id, const QString& n) {
            archivio.AnnotaParcellaInCorso(richiesta.IdRata, id, n);
            Passo(TPassoParcella::ParcellaAnnotata);
        };
        // The free fee note is tested first and so ignores SetMotivoRate. For the others "ESTESO"
        // selects the text taken from the motive, and any other value the advance or balance form,
        // the only one whose rows are measured here.
        bool scritta = false;
        if (libera) {
            scritta = GeneraParcellaLibera(ctx_, dati, r);
        } else if (comune("SetMotivoRate") != QStringLiteral("ESTESO")) {
            // A service row is its tooth, a blank and its name, in at most 50 characters; the
            // services the balance lists are counted, a service without a tooth too.
            if (archivio.RigheTroppoLunghe(paziente, rata.Ciclo,
                                           richiesta.EscludiPrestazioniSenzaImporto) > 0) {
                // A two-character tooth, a blank and a name of 47 characters make 50 and pass; a
                // name of 48 makes 51 and stops here, before the generator runs.
                p.warning(QStringLiteral("Attenzione: tra le prestazioni c'è almeno una riga che "
                                         "supera i 50 caratteri"));
                return false;
            }
            scritta = GeneraParcellaAccontoSaldo(ctx_, dati, r);
        } else {
            scritta = GeneraParcellaDaFraseMotivo(ctx_, dati, r);
        }
        if (!scritta)
            return false;
        // The generator hands the new identifier and number back through dati.
        idParcella = dati.IdParcella;
        Passo(TPassoParcella::ParcellaConfermata);
    }
    // The instalment is written when it learns of a fee note, whatever the editor comes to.
    const bool nuova = !riusata || ricollegata;
    // For a reused fee note the number is in rata, where a relinked one was copied as well; for a
    // new one it comes from the generator.
    const QString numeroNuova = riusata ? rata.NumeroParcella : dati.NumeroParcella;

    {
        // The library object has to live until the editor returns, because edita points into the
        // loaded library; hence the block around both.
        os::Library tesk(QStringLiteral("Tesk"));
        QString mancante;
        VelmoEditaFatturaEFn edita = nullptr;
        if (!tesk.load()) {
            mancante = QStringLiteral("Attenzione: file \"Tesk.dll\" mancante");
        } else {
            // The cast checks nothing: VelmoEditaFatturaEFn must match the exported function in
            // parameters and calling convention.
            edita = reinterpret_cast<VelmoEditaFatturaEFn>(tesk.function("VelmoEditaFatturaE"));
            if (!edita)
                mancante = QStringLiteral("Attenzione: funzione \"VelmoEditaFatturaE\" non "
                                          "trovata nel file \"Tesk.dll\"");
        }
        if (!mancante.isEmpty()) {
            // The instalment refers to its fee note all the same: the next attempt reopens it.
            const bool collegata =
                nuova && Collega(archivio, richiesta.IdRata, numeroNuova, idParcella);
            // Shown after the link is written, so the reference does not wait for the user to
            // close the message. A fee note that was simply reopened needs no write, and the
            // result is then false because nothing was done.
            p.warning(mancante);
            return collegata;
        }
        // Named arrays own the UTF-8 text behind the two pointers for the length of the call.
        const QByteArray linea = dati.Linea.toUtf8();
        const QByteArray tipo = dati.TipoDocumento.toUtf8();
        // What follows relies on the editing being finished when this call returns.
        edita(ctx_.GetNumUser(), static_cast<int32_t>(idParcella), linea.constData(),
              tipo.constData());
    }

    // What the editor left: the fee note as committed now, or nothing when it was deleted.
    const TParcellaContabile fattura = archivio.Parcella(idParcella);
    // A zero identifier and an empty number make the final write clear the instalment's reference
    // to a deleted fee note.
    if (!fattura.Trovata)
        idParcella = 0;

    // Further columns gathered here go into the same commit as the references, so they are stored
    // together or not at all.
    QVariantMap valori;
    // A fee note that was not found has no valid date, so the question is skipped for it.
    if (fattura.Data.isValid() && fattura.Data != rata.Data) {
        if (p.yesNo(QStringLiteral("Attenzione: data fattura non coincidente con quella della "
                                   "rata.\r\nAggiornare la data rata?"),
                    true)) {
            valori.insert(QStringLiteral("DATARATA"), fattura.Data);
        } else {
            p.warning(
                QStringLiteral("Attenzione: data fattura non coincidente con quella della rata."));
        }
    }
    if (libera && fattura.Trovata) {
        // The free fee note's amounts and payment are typed in the editor.
        QStringList differenze;
        // Values that would replace something already in the instalment wait here for the user's
        // consent, while those that fill a gap go straight into valori.
        QVariantMap chiesti;
        if (fattura.Pagamento) {
            if (!rata.Pagamento) {
                valori.insert(QStringLiteral("PAGAMENTO"), *fattura.Pagamento);
            } else if (*rata.Pagamento != *fattura.Pagamento) {
                differenze << QStringLiteral("- Pagamento\r");
                chiesti.insert(QStringLiteral("PAGAMENTO"), *fattura.Pagamento);
            }
        }
        // A total of zero carries no amount worth copying and leaves both columns alone.
        if (fattura.Totale != 0) {
            const std::pair<qint64, const char*> importi[] = {{rata.Piano, "PIANOPAGAMENTO"},
                                                              {rata.Pagato, "PAGATO"}};
            for (const auto& [valore, colonna] : importi) {
                const QString c = QString::fromLatin1(colonna);
                // With a total of 15000, a plan of 0 and 12000 paid, the plan is filled with
                // 150.00 unasked, while the paid amount joins the question. Equal amounts need
                // nothing.
                if (valore == 0) {
                    valori.insert(c, Decimale(fattura.Totale));
                } else if (valore != fattura.Totale) {
                    differenze << (c == QStringLiteral("PAGATO")
                                       ? QStringLiteral("- Pagato\r")
                                       : QStringLiteral("- Piano Pagamento\r"));
                    chiesti.insert(c, Decimale(fattura.Totale));
                }
            }
        }
        // One answer covers all the listed differences. After a no the instalment keeps those
        // values, but the gaps already filled in valori are still written.
        if (!differenze.isEmpty() &&
            p.yesNo(QStringLiteral("Attenzione.\rNella rata sono state rilevate le seguenti "
                                   "differenze:\r") +
                        differenze.join(QString()) +
                        QStringLiteral("Procedere con l'aggiornamento di questi valori?"),
                    true))
            valori.insert(chiesti);
    }

    // Runs for a plainly reopened fee note too, since its number may have changed in the editor.
    return Collega(archivio, richiesta.IdRata, fattura.Trovata ? fattura.Numero : QString(),
                   idParcella, valori);
}

} // namespace services
