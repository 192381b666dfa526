// The business data module's members for the accounting program: the copy of printed invoices
// into its archive, the flavour of its chart of accounts, its settings and the folders of the
// electronic invoices. Defined beside the link they hand over to, like the document members.
#include "core/datamodules/data_module_kestrumf.h"

#include "documents/contabilita/contabilita.h"

namespace core {

bool TDataModuleKestrumF::CheckFattureInBrelona(const QString& id)
{
    TTabXForm* ctx = Contesto();
    return ctx && documents::RiversaInBrelona(*ctx, documents::Fatture(), id);
}

bool TDataModuleKestrumF::CheckFattur2InBrelona(const QString& id)
{
    TTabXForm* ctx = Contesto();
    return ctx && documents::RiversaInBrelona(*ctx, documents::Fattur2(), id);
}

quint8 TDataModuleKestrumF::StatoContabScad()
{
    if (StatoContabScadCalcolato)
        return StatoContabScadValore;
    TTabXForm* ctx = Contesto();
    if (!ctx)
        return 0;
    // Kept only once worked out: a failed read (the accounting archive not reachable yet)
    // throws and leaves the next call to try again.
    StatoContabScadValore = documents::CalcolaStatoContabScad(*ctx);
    StatoContabScadCalcolato = true;
    return StatoContabScadValore;
}

void TDataModuleKestrumF::ValoreTabXBrelona(const QString& nome, bool perUtente, QString& valore)
{
    valore.clear();
    if (TTabXForm* ctx = Contesto())
        valore = documents::ValoreTabXBrelona(*ctx, nome, perUtente);
}

void TDataModuleKestrumF::ComponiPercorsoFTEFatture(const QString& cartellaBase, QString& percorso,
                                                    const QDate& data)
{
    percorso = documents::ComponiPercorsoFTE(cartellaBase, data);
}
void TDataModuleKestrumF::ComponiPercorsoFTEPreFatture(const QString& cartellaBase,
                                                       QString& percorso, const QDate& data)
{
    percorso = documents::ComponiPercorsoFTE(cartellaBase, data);
}
void TDataModuleKestrumF::ComponiPercorsoFTEFattur2(const QString& cartellaBase, QString& percorso,
                                                    const QDate& data)
{
    percorso = documents::ComponiPercorsoFTE(cartellaBase, data);
}
void TDataModuleKestrumF::ComponiPercorsoFTEFattur3(const QString& cartellaBase, QString& percorso,
                                                    const QDate& data)
{
    percorso = documents::ComponiPercorsoFTE(cartellaBase, data);
}
void TDataModuleKestrumF::ComponiPercorsoFTEFtProf(const QString& cartellaBase, QString& percorso,
                                                   const QDate& data)
{
    percorso = documents::ComponiPercorsoFTE(cartellaBase, data);
}

// The electronic-invoice file of the print window's own export is not produced by this
// program: the hooks are where a writer of that file will go.
void TDataModuleKestrumF::ExportFTEFatture(const QString&, const QString&) {}
void TDataModuleKestrumF::ExportFTEPreFatture(const QString&, const QString&) {}
void TDataModuleKestrumF::ExportFTEFattur2(const QString&, const QString&) {}
void TDataModuleKestrumF::ExportFTEFattur3(const QString&, const QString&) {}
void TDataModuleKestrumF::ExportFTEFtProf(const QString&, const QString&) {}

} // namespace core
