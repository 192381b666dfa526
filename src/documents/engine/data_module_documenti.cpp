// The document operations of the shared business data module: each documented member hands
// its series to the engine's one implementation. They live with the engine, not with the
// data module's core, so that the core never depends on the document engine; whoever calls
// them links the engine.
#include "core/datamodules/data_module_kestrumf.h"

#include "documents/engine/documenti.h"
#include "platform/db/mem_table.h"

namespace core {

namespace {

using documents::Serie;

// The families of generated text lines, each with its test and its writer.
enum Famiglia { Prestaz, Timbro, ComSpe };

// The context, or nothing when the data module was made without one.
TTabXForm* Ctx(const TDataModuleKestrumF* dm)
{
    // May be null, which is why the members below test it before they dereference it.
    return dm->Contesto();
}

} // namespace

// Common entry of the five insertions. An unknown series or a missing context gives false before
// the engine is called, and `id` is then left as the caller passed it.
bool TDataModuleKestrumF::Inserisci(int serie, QString& id, qint16 tipoIva, const QDate& data,
                                    const QString& professionista)
{
    const Serie* s = documents::serie(serie);
    TTabXForm* ctx = Ctx(this);
    return s && ctx && documents::Inserisci(*ctx, *s, id, tipoIva, data, professionista);
}

// The series numbers are the same throughout these members: 0 for Fattura, 1 for PreFattura, 2 for
// Fattura2, 3 for Fattura3 and 4 for FatturaProf. A wrapper with the wrong number would work on
// another series' tables.
bool TDataModuleKestrumF::InserisciFattura(QString& id, qint16 tipoIva, const QDate& data)
{
    return Inserisci(0, id, tipoIva, data, {});
}
bool TDataModuleKestrumF::InserisciPreFattura(QString& id, qint16 tipoIva, const QDate& data)
{
    return Inserisci(1, id, tipoIva, data, {});
}
bool TDataModuleKestrumF::InserisciFattura2(QString& id, qint16 tipoIva, const QDate& data)
{
    return Inserisci(2, id, tipoIva, data, {});
}
bool TDataModuleKestrumF::InserisciFattura3(QString& id, qint16 tipoIva, const QDate& data)
{
    return Inserisci(3, id, tipoIva, data, {});
}
// The one insertion that names a professional; the other four pass an empty one. The parameters
// come in another order than in Inserisci, so take care when changing either.
bool TDataModuleKestrumF::InserisciFatturaProf(QString& id, const QString& professionista,
                                               const QDate& data, qint16 tipoIva)
{
    return Inserisci(4, id, tipoIva, data, professionista);
}

// Takes the series from the caller, so the index is checked here rather than trusted as in the
// fixed wrappers.
bool TDataModuleKestrumF::AssegnaNumeroDocumento(const QString& id, quint8 serie)
{
    const Serie* s = documents::serie(serie);
    TTabXForm* ctx = Ctx(this);
    return s && ctx && documents::AssegnaNumeroDocumento(*ctx, id, *s);
}

// `serie` must be an index the engine knows, since the pointer is dereferenced without a test; the
// wrappers below pass 0 to 4. There is no result to check: without a context the number is just
// empty.
void TDataModuleKestrumF::NumeroDocumento(int serie, QString& numero)
{
    numero.clear();
    if (TTabXForm* ctx = Ctx(this))
        numero = documents::NumeroDocumento(*ctx, *documents::serie(serie));
}

void TDataModuleKestrumF::NumeroDocumentoFattura(QString& numero)
{
    NumeroDocumento(0, numero);
}
void TDataModuleKestrumF::NumeroDocumentoPreFattura(QString& numero)
{
    NumeroDocumento(1, numero);
}
void TDataModuleKestrumF::NumeroDocumentoFattura2(QString& numero)
{
    NumeroDocumento(2, numero);
}
void TDataModuleKestrumF::NumeroDocumentoFattura3(QString& numero)
{
    NumeroDocumento(3, numero);
}
// Asks for the number by series alone; NumeroFatturaProf is the one that also takes the
// professional.
void TDataModuleKestrumF::NumeroDocumentoFatturaProf(QString& numero)
{
    NumeroDocumento(4, numero);
}

// Takes no series, as the professional is what the engine needs here. The number is cleared first,
// so that a missing context does not leave an old one in the caller's string.
bool TDataModuleKestrumF::NumeroFatturaProf(const QString& professionista, QString& numero)
{
    numero.clear();
    TTabXForm* ctx = Ctx(this);
    return ctx && documents::NumeroFatturaProf(*ctx, professionista, numero);
}

// Clearing the message first means that false with an empty text can only come from a missing
// context or from an engine call that set none. The series must be a known one.
bool TDataModuleKestrumF::CalcolaImportiTotali(int serie, const QString& id, bool commit,
                                               QString& messaggio)
{
    messaggio.clear();
    TTabXForm* ctx = Ctx(this);
    return ctx &&
           documents::CalcolaImportiTotali(*ctx, *documents::serie(serie), id, commit, messaggio);
}

// `commit` goes through unchanged: the stamp code, for instance, passes false when the totals must
// stay part of a transaction its caller will close.
bool TDataModuleKestrumF::CalcolaImportiTotaliFattura(const QString& id, bool commit,
                                                      QString& messaggio)
{
    return CalcolaImportiTotali(0, id, commit, messaggio);
}
bool TDataModuleKestrumF::CalcolaImportiTotaliPreFattura(const QString& id, bool commit,
                                                         QString& messaggio)
{
    return CalcolaImportiTotali(1, id, commit, messaggio);
}
bool TDataModuleKestrumF::CalcolaImportiTotaliFattura2(const QString& id, bool commit,
                                                       QString& messaggio)
{
    return CalcolaImportiTotali(2, id, commit, messaggio);
}
bool TDataModuleKestrumF::CalcolaImportiTotaliFattura3(const QString& id, bool commit,
                                                       QString& messaggio)
{
    return CalcolaImportiTotali(3, id, commit, messaggio);
}
bool TDataModuleKestrumF::CalcolaImportiTotaliFatturaProf(const QString& id, bool commit,
                                                          QString& messaggio)
{
    return CalcolaImportiTotali(4, id, commit, messaggio);
}

// The line amount is the same rule in every series.
double TDataModuleKestrumF::ImportoRigaFatture(double prezzo, double quantita)
{
    // Needs neither context nor series, so it works on a data module made without a context. The
    // five members must keep giving the same figure for the same price and quantity, which is why
    // none of them calculates anything itself.
    return documents::ImportoRiga(prezzo, quantita);
}
double TDataModuleKestrumF::ImportoRigaPreFatture(double prezzo, double quantita)
{
    return documents::ImportoRiga(prezzo, quantita);
}
double TDataModuleKestrumF::ImportoRigaFatture2(double prezzo, double quantita)
{
    return documents::ImportoRiga(prezzo, quantita);
}
double TDataModuleKestrumF::ImportoRigaFatture3(double prezzo, double quantita)
{
    return documents::ImportoRiga(prezzo, quantita);
}
double TDataModuleKestrumF::ImportoRigaFattureProf(double prezzo, double quantita)
{
    return documents::ImportoRiga(prezzo, quantita);
}

// Every series locks through the one document lock transaction.
bool TDataModuleKestrumF::CheckLockDocumento(int serie, const QString& id, bool blocca)
{
    // Because the transaction is shared, each call first drops what the previous one held,
    // whatever its series: after CheckLockFatture on one invoice, CheckLockPreFatt on a pro forma
    // releases the invoice. Two documents cannot be held together this way. Without the
    // transaction the answer is false, with no message to the operator.
    db::Transaction* blocco = TransactionLockFatture();
    return blocco && documents::CheckLock(*documents::serie(serie), *blocco, id, blocca);
}

// With `blocca` false this releases the hold and locks nothing, and `id` plays no part.
bool TDataModuleKestrumF::CheckLockFatture(const QString& id, bool blocca)
{
    return CheckLockDocumento(0, id, blocca);
}
bool TDataModuleKestrumF::CheckLockPreFatt(const QString& id, bool blocca)
{
    return CheckLockDocumento(1, id, blocca);
}
bool TDataModuleKestrumF::CheckLockFattur2(const QString& id, bool blocca)
{
    return CheckLockDocumento(2, id, blocca);
}
bool TDataModuleKestrumF::CheckLockFattur3(const QString& id, bool blocca)
{
    return CheckLockDocumento(3, id, blocca);
}
// The professional's invoices use the same shared transaction too, so locking one also releases a
// document of series 0 to 3.
bool TDataModuleKestrumF::CheckLockFtProf(const QString& id, bool blocca)
{
    return CheckLockDocumento(4, id, blocca);
}

// False can also mean that there is no context, so it is not proof that the document is gone.
bool TDataModuleKestrumF::VerificaEsistenzaDocumento(int serie, const QString& id)
{
    TTabXForm* ctx = Ctx(this);
    return ctx && documents::VerificaEsistenza(*ctx, *documents::serie(serie), id);
}

// Looks in a transaction of its own, so a document this program has inserted but not yet committed
// is not found.
bool TDataModuleKestrumF::VerificaEsistenzaFattura(const QString& id)
{
    return VerificaEsistenzaDocumento(0, id);
}
bool TDataModuleKestrumF::VerificaEsistenzaPreFatt(const QString& id)
{
    return VerificaEsistenzaDocumento(1, id);
}
bool TDataModuleKestrumF::VerificaEsistenzaFattur2(const QString& id)
{
    return VerificaEsistenzaDocumento(2, id);
}
bool TDataModuleKestrumF::VerificaEsistenzaFattur3(const QString& id)
{
    return VerificaEsistenzaDocumento(3, id);
}
bool TDataModuleKestrumF::VerificaEsistenzaFtProf(const QString& id)
{
    return VerificaEsistenzaDocumento(4, id);
}

// Not tied to a series: it looks the code up in the table of professionals.
bool TDataModuleKestrumF::VerificaEsistenzaProfess(const QString& codice)
{
    TTabXForm* ctx = Ctx(this);
    return ctx && documents::VerificaEsistenzaProfess(*ctx, codice);
}

// Both codes count: a service is found only under the professional whose price list holds it, and
// an empty professional gives false.
bool TDataModuleKestrumF::VerificaEsistenzaPrestaz(const QString& professionista,
                                                   const QString& prestazione)
{
    TTabXForm* ctx = Ctx(this);
    return ctx && documents::VerificaEsistenzaPrestaz(*ctx, professionista, prestazione);
}

// An empty `id` on return stands both for no matching plan and for no context.
void TDataModuleKestrumF::TrovaPrimoPianoTerapiaChiuso(const QString& cliente, QString& id)
{
    id.clear();
    if (TTabXForm* ctx = Ctx(this))
        documents::TrovaPrimoPianoTerapiaChiuso(*ctx, cliente, id);
}

// Uses the engine's overload that commits, so it is not for use in the middle of a transaction the
// caller wants to keep open or undo. True includes the cases where the document needed no change.
bool TDataModuleKestrumF::VerificaEAssegnaBollo(int serie, const QString& id, QString& messaggio)
{
    messaggio.clear();
    TTabXForm* ctx = Ctx(this);
    return ctx && documents::VerificaEAssegnaBollo(*ctx, *documents::serie(serie), id, messaggio);
}

// May put a question to the operator, when a stamp is present and the amount no longer reaches the
// minimum, so it should not run where nobody can answer.
bool TDataModuleKestrumF::VerificaEAssegnaBolloFatture(const QString& id, QString& messaggio)
{
    return VerificaEAssegnaBollo(0, id, messaggio);
}
bool TDataModuleKestrumF::VerificaEAssegnaBolloPreFatture(const QString& id, QString& messaggio)
{
    return VerificaEAssegnaBollo(1, id, messaggio);
}
bool TDataModuleKestrumF::VerificaEAssegnaBolloFattur2(const QString& id, QString& messaggio)
{
    return VerificaEAssegnaBollo(2, id, messaggio);
}
bool TDataModuleKestrumF::VerificaEAssegnaBolloFattur3(const QString& id, QString& messaggio)
{
    return VerificaEAssegnaBollo(3, id, messaggio);
}
// For series 4 as for the rest, which amounts are weighed against the minimum depends on the
// series' own description, not on this wrapper.
bool TDataModuleKestrumF::VerificaEAssegnaBolloFtProf(const QString& id, QString& messaggio)
{
    return VerificaEAssegnaBollo(4, id, messaggio);
}

bool TDataModuleKestrumF::RiversaPreFattInFatt(const QString& idPreFattura, QString& idFattura,
                                               QString& messaggio)
{
    // Both outputs are emptied before the context is tested, so the ID of an earlier transfer
    // cannot be taken for the result of this one.
    idFattura.clear();
    messaggio.clear();
    TTabXForm* ctx = Ctx(this);
    return ctx && documents::RiversaPreFattInFatt(*ctx, idPreFattura, idFattura, messaggio);
}

// Tied to the one series, so it takes no number; the message is emptied first, as in the members
// that write.
bool TDataModuleKestrumF::EliminaPreFatt(const QString& id, QString& messaggio)
{
    messaggio.clear();
    TTabXForm* ctx = Ctx(this);
    return ctx && documents::EliminaPreFatt(*ctx, id, messaggio);
}

// ---- Generated text lines ----------------------------------------------------------------------

bool TDataModuleKestrumF::ValutaGenTesto(int famiglia, int serie, const QString& id)
{
    // The family comes as a plain int because its enum is private to these definitions. Unlike the
    // members that dereference the series at once, this one answers false to an unknown index.
    const Serie* s = documents::serie(serie);
    TTabXForm* ctx = Ctx(this);
    if (!s || !ctx)
        return false;
    switch (famiglia) {
    case Prestaz:
        return documents::ValutaGenTestoPrestaz(*ctx, *s, id);
    case Timbro:
        return documents::ValutaGenTestoTimbro(*ctx, *s, id);
    // Stands for ComSpe and for any other number as well, so a new family needs a case of its own
    // here or it would be handled as ComSpe.
    default:
        return documents::ValutaGenTestoComSpe(*ctx, *s, id);
    }
}

bool TDataModuleKestrumF::GeneraTesto(int famiglia, int serie, const QString& id, bool commit,
                                      QString& messaggio)
{
    // Emptied before the early exit below, so an unknown series or a missing context gives false
    // with no text.
    messaggio.clear();
    const Serie* s = documents::serie(serie);
    TTabXForm* ctx = Ctx(this);
    if (!s || !ctx)
        return false;
    // Must list the same families as ValutaGenTesto: if the two switches differ, one family's test
    // would decide over another family's lines.
    switch (famiglia) {
    case Prestaz:
        return documents::GeneraTestoPrestaz(*ctx, *s, id, commit, messaggio);
    case Timbro:
        return documents::GeneraTestoTimbro(*ctx, *s, id, commit, messaggio);
    default:
        return documents::GeneraTestoComSpe(*ctx, *s, id, commit, messaggio);
    }
}

// The test and the writer of a family are separate calls, and neither member calls the other; the
// caller puts them together, with the same series in both.
bool TDataModuleKestrumF::ValutaGenTestoFatturePrestaz(const QString& id)
{
    return ValutaGenTesto(Prestaz, 0, id);
}
bool TDataModuleKestrumF::ValutaGenTestoPreFatturePrestaz(const QString& id)
{
    return ValutaGenTesto(Prestaz, 1, id);
}
bool TDataModuleKestrumF::ValutaGenTestoFattur2Prestaz(const QString& id)
{
    return ValutaGenTesto(Prestaz, 2, id);
}
bool TDataModuleKestrumF::ValutaGenTestoFattur3Prestaz(const QString& id)
{
    return ValutaGenTesto(Prestaz, 3, id);
}
bool TDataModuleKestrumF::ValutaGenTestoFtProfPrestaz(const QString& id)
{
    return ValutaGenTesto(Prestaz, 4, id);
}
// `commit` tells the engine's writer whether to commit the new lines, and a refusal comes back as
// false.
bool TDataModuleKestrumF::GeneraTestoFatturePrestaz(const QString& id, bool commit,
                                                    QString& messaggio)
{
    return GeneraTesto(Prestaz, 0, id, commit, messaggio);
}
bool TDataModuleKestrumF::GeneraTestoPreFatturePrestaz(const QString& id, bool commit,
                                                       QString& messaggio)
{
    return GeneraTesto(Prestaz, 1, id, commit, messaggio);
}
bool TDataModuleKestrumF::GeneraTestoFattur2Prestaz(const QString& id, bool commit,
                                                    QString& messaggio)
{
    return GeneraTesto(Prestaz, 2, id, commit, messaggio);
}
bool TDataModuleKestrumF::GeneraTestoFattur3Prestaz(const QString& id, bool commit,
                                                    QString& messaggio)
{
    return GeneraTesto(Prestaz, 3, id, commit, messaggio);
}
// The last of the Prestaz writers; GeneraTesto turns the pair Prestaz and 4 into the engine call.
bool TDataModuleKestrumF::GeneraTestoFtProfPrestaz(const QString& id, bool commit,
                                                   QString& messaggio)
{
    return GeneraTesto(Prestaz, 4, id, commit, messaggio);
}

// Depends on the professional and the service alone, so one answer holds for every series and no
// document is named. It therefore bypasses ValutaGenTesto.
bool TDataModuleKestrumF::ValutaGenTestoPrestazColl(const QString& professionista,
                                                    const QString& prestazione)
{
    TTabXForm* ctx = Ctx(this);
    return ctx && documents::ValutaGenTestoPrestazColl(*ctx, professionista, prestazione);
}

// Quantity and price travel as text and are not converted or checked here; reading them is left to
// the engine. The series must be a known index, as it is dereferenced without a test.
bool TDataModuleKestrumF::GeneraTestoPrestazColl(int serie, const QString& id,
                                                 const QString& professionista,
                                                 const QString& prestazione,
                                                 const QString& quantita, const QString& prezzo,
                                                 bool commit, QString& messaggio)
{
    messaggio.clear();
    TTabXForm* ctx = Ctx(this);
    return ctx &&
           documents::GeneraTestoPrestazColl(*ctx, *documents::serie(serie), id, professionista,
                                             prestazione, quantita, prezzo, commit, messaggio);
}
// Professional, service, quantity and price are four strings in a row, so the compiler would not
// notice two of them swapped.
bool TDataModuleKestrumF::GeneraTestoFatturePrestazColl(
    const QString& id, const QString& professionista, const QString& prestazione,
    const QString& quantita, const QString& prezzo, bool commit, QString& messaggio)
{
    return GeneraTestoPrestazColl(0, id, professionista, prestazione, quantita, prezzo, commit,
                                  messaggio);
}
bool TDataModuleKestrumF::GeneraTestoPreFatturePrestazColl(
    const QString& id, const QString& professionista, const QString& prestazione,
    const QString& quantita, const QString& prezzo, bool commit, QString& messaggio)
{
    return GeneraTestoPrestazColl(1, id, professionista, prestazione, quantita, prezzo, commit,
                                  messaggio);
}
bool TDataModuleKestrumF::GeneraTestoFattur2PrestazColl(
    const QString& id, const QString& professionista, const QString& prestazione,
    const QString& quantita, const QString& prezzo, bool commit, QString& messaggio)
{
    return GeneraTestoPrestazColl(2, id, professionista, prestazione, quantita, prezzo, commit,
                                  messaggio);
}
bool TDataModuleKestrumF::GeneraTestoFattur3PrestazColl(
    const QString& id, const QString& professionista, const QString& prestazione,
    const QString& quantita, const QString& prezzo, bool commit, QString& messaggio)
{
    return GeneraTestoPrestazColl(3, id, professionista, prestazione, quantita, prezzo, commit,
                                  messaggio);
}
// The same order of arguments as the four above, with the series of the professional's invoices.
bool TDataModuleKestrumF::GeneraTestoFtProfPrestazColl(
    const QString& id, const QString& professionista, const QString& prestazione,
    const QString& quantita, const QString& prezzo, bool commit, QString& messaggio)
{
    return GeneraTestoPrestazColl(4, id, professionista, prestazione, quantita, prezzo, commit,
                                  messaggio);
}

// The Timbro members go from series 0 to 3, while those of Prestaz and ComSpe go on to 4.
bool TDataModuleKestrumF::ValutaGenTestoFattureTimbro(const QString& id)
{
    return ValutaGenTesto(Timbro, 0, id);
}
bool TDataModuleKestrumF::ValutaGenTestoPreFattureTimbro(const QString& id)
{
    return ValutaGenTesto(Timbro, 1, id);
}
bool TDataModuleKestrumF::ValutaGenTestoFattur2Timbro(const QString& id)
{
    return ValutaGenTesto(Timbro, 2, id);
}
bool TDataModuleKestrumF::ValutaGenTestoFattur3Timbro(const QString& id)
{
    return ValutaGenTesto(Timbro, 3, id);
}
// Passes Timbro by name: the enum's value only has to agree with the cases of the switch, not with
// anything stored.
bool TDataModuleKestrumF::GeneraTestoFattureTimbro(const QString& id, bool commit,
                                                   QString& messaggio)
{
    return GeneraTesto(Timbro, 0, id, commit, messaggio);
}
bool TDataModuleKestrumF::GeneraTestoPreFattureTimbro(const QString& id, bool commit,
                                                      QString& messaggio)
{
    return GeneraTesto(Timbro, 1, id, commit, messaggio);
}
bool TDataModuleKestrumF::GeneraTestoFattur2Timbro(const QString& id, bool commit,
                                                   QString& messaggio)
{
    return GeneraTesto(Timbro, 2, id, commit, messaggio);
}
bool TDataModuleKestrumF::GeneraTestoFattur3Timbro(const QString& id, bool commit,
                                                   QString& messaggio)
{
    return GeneraTesto(Timbro, 3, id, commit, messaggio);
}

// Reaches the engine through the default branch of ValutaGenTesto, not through a case of its own.
bool TDataModuleKestrumF::ValutaGenTestoFattureComSpe(const QString& id)
{
    return ValutaGenTesto(ComSpe, 0, id);
}
bool TDataModuleKestrumF::ValutaGenTestoPreFattureComSpe(const QString& id)
{
    return ValutaGenTesto(ComSpe, 1, id);
}
bool TDataModuleKestrumF::ValutaGenTestoFattur2ComSpe(const QString& id)
{
    return ValutaGenTesto(ComSpe, 2, id);
}
bool TDataModuleKestrumF::ValutaGenTestoFattur3ComSpe(const QString& id)
{
    return ValutaGenTesto(ComSpe, 3, id);
}
bool TDataModuleKestrumF::ValutaGenTestoFtProfComSpe(const QString& id)
{
    return ValutaGenTesto(ComSpe, 4, id);
}
// Like its test, it is served by the default branch, this time of GeneraTesto.
bool TDataModuleKestrumF::GeneraTestoFattureComSpe(const QString& id, bool commit,
                                                   QString& messaggio)
{
    return GeneraTesto(ComSpe, 0, id, commit, messaggio);
}
bool TDataModuleKestrumF::GeneraTestoPreFattureComSpe(const QString& id, bool commit,
                                                      QString& messaggio)
{
    return GeneraTesto(ComSpe, 1, id, commit, messaggio);
}
bool TDataModuleKestrumF::GeneraTestoFattur2ComSpe(const QString& id, bool commit,
                                                   QString& messaggio)
{
    return GeneraTesto(ComSpe, 2, id, commit, messaggio);
}
bool TDataModuleKestrumF::GeneraTestoFattur3ComSpe(const QString& id, bool commit,
                                                   QString& messaggio)
{
    return GeneraTesto(ComSpe, 3, id, commit, messaggio);
}
// Series 4 with the ComSpe family: the professional is not passed, only the document's ID.
bool TDataModuleKestrumF::GeneraTestoFtProfComSpe(const QString& id, bool commit,
                                                  QString& messaggio)
{
    return GeneraTesto(ComSpe, 4, id, commit, messaggio);
}

int TDataModuleKestrumF::DeterminaUltimoConsenso730(const QString& cliente,
                                                    const QString& idEscluso, quint8 serie)
{
    const Serie* s = documents::serie(serie);
    TTabXForm* ctx = Ctx(this);
    // The && binds tighter than the ?:, so -1 is the answer when either the series or the context
    // is missing, and the engine is called only with both. Callers must tell -1 apart from a real
    // answer before using it.
    return s && ctx ? documents::DeterminaUltimoConsenso730(*ctx, cliente, idEscluso, *s) : -1;
}

// Checks for text already present, whereas the ValutaGenTesto members ask whether text should be
// generated; false may also come from an unknown series or a missing context.
bool TDataModuleKestrumF::VerificaPresenzaTestoFattureConsenso730(const QString& id, quint8 serie)
{
    const Serie* s = documents::serie(serie);
    TTabXForm* ctx = Ctx(this);
    return s && ctx && documents::VerificaPresenzaTestoConsenso730(*ctx, id, *s);
}

// The series is chosen by the caller, so one member serves them all; `serie` sits before `commit`
// here, not first as in GeneraTesto.
bool TDataModuleKestrumF::GeneraTestoFattureConsenso730(const QString& id, quint8 serie,
                                                        bool commit, QString& messaggio)
{
    messaggio.clear();
    const Serie* s = documents::serie(serie);
    TTabXForm* ctx = Ctx(this);
    return s && ctx && documents::GeneraTestoConsenso730(*ctx, id, *s, commit, messaggio);
}

// ---- Administrative costs
// ------------------------------------------------------------------------

bool TDataModuleKestrumF::VerificaEAssegnaSpeseAmm(int serie, const QString& id,
                                                   QString& messaggio)
{
    messaggio.clear();
    TTabXForm* ctx = Ctx(this);
    // A missing context counts as success here, the reverse of VerificaEAssegnaBollo, which gives
    // false; a caller that stops on false goes on in this case. The series is dereferenced
    // untested, but only once there is a context.
    return !ctx ||
           documents::VerificaEAssegnaSpeseAmm(*ctx, *documents::serie(serie), id, messaggio);
}
// True does not prove that costs were assigned, as it is also the answer without a context.
bool TDataModuleKestrumF::VerificaEAssegnaSpeseAmmFatture(const QString& id, QString& messaggio)
{
    return VerificaEAssegnaSpeseAmm(0, id, messaggio);
}
bool TDataModuleKestrumF::VerificaEAssegnaSpeseAmmPreFatture(const QString& id, QString& messaggio)
{
    return VerificaEAssegnaSpeseAmm(1, id, messaggio);
}
bool TDataModuleKestrumF::VerificaEAssegnaSpeseAmmFattur2(const QString& id, QString& messaggio)
{
    return VerificaEAssegnaSpeseAmm(2, id, messaggio);
}
bool TDataModuleKestrumF::VerificaEAssegnaSpeseAmmFattur3(const QString& id, QString& messaggio)
{
    return VerificaEAssegnaSpeseAmm(3, id, messaggio);
}
// Series 4 follows the same rule on a missing context as the four above.
bool TDataModuleKestrumF::VerificaEAssegnaSpeseAmmFtProf(const QString& id, QString& messaggio)
{
    return VerificaEAssegnaSpeseAmm(4, id, messaggio);
}

// ---- Internal sub-documents
// ----------------------------------------------------------------------

bool TDataModuleKestrumF::ComponiRipartizioniFatt(const QString& id, quint8 serie,
                                                  db::MemTable& tabella)
{
    // The result is true even when the series or the context is missing and the table was not
    // touched, so it says nothing about what was filled in. Callers have to look at `tabella`
    // itself.
    const Serie* s = documents::serie(serie);
    TTabXForm* ctx = Ctx(this);
    if (s && ctx)
        documents::ComponiRipartizioniFatt(*ctx, *s, id, tabella);
    return true;
}

bool TDataModuleKestrumF::GeneraFattureInterne(const QString& id, quint8 serie,
                                               db::MemTable& tabella, bool chiedi)
{
    // The shared lock transaction is handed on without a test for null, unlike in
    // CheckLockDocumento. It is the same one that holds the document open for the operator, so the
    // engine's work and that hold are not independent.
    const Serie* s = documents::serie(serie);
    TTabXForm* ctx = Ctx(this);
    return s && ctx &&
           documents::GeneraFattureInterne(*ctx, *s, id, tabella, chiedi,
                                           TransactionLockFatture());
}

// Takes no `chiedi`, unlike the generation and the control, but still hands over the shared lock
// transaction.
bool TDataModuleKestrumF::CheckFattureInterne(const QString& id, quint8 serie)
{
    const Serie* s = documents::serie(serie);
    TTabXForm* ctx = Ctx(this);
    return s && ctx && documents::CheckFattureInterne(*ctx, *s, id, TransactionLockFatture());
}

// `chiedi` goes to the engine as it is; no question is put to the operator at this level.
bool TDataModuleKestrumF::ControllaFattureInterne(const QString& id, quint8 serie, bool chiedi)
{
    const Serie* s = documents::serie(serie);
    TTabXForm* ctx = Ctx(this);
    return s && ctx &&
           documents::ControllaFattureInterne(*ctx, *s, id, chiedi, TransactionLockFatture());
}

// Works on a whole list of IDs, all of the one series given, and unlike the three members above
// passes no lock transaction.
bool TDataModuleKestrumF::EliminaFattureInterne(const QStringList& ids, quint8 serie)
{
    const Serie* s = documents::serie(serie);
    TTabXForm* ctx = Ctx(this);
    return s && ctx && documents::EliminaFattureInterne(*ctx, *s, ids);
}

} // namespace core
