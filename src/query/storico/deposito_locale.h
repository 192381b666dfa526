#pragma once

// The local store of stored queries: the Paradox files STOINT.DB (definitions) and STOASP.DB
// (answer looks) below the folder NIMQSTO of a data folder, each in a folder of its own, and
// the catalogue STOQUER.DB beside them, which this program only reads. A key's rows are
// replaced by one rewrite of the file: a save that fails, or is cut short, leaves the rows
// stored before on disk.

#include "query/storico/archivio_storico.h"

#include <stdexcept>

namespace query {

class TDepositoLocale : public TDepositoStorico
{
public:
    // `cartellaDati`: the folder under which NIMQSTO lies.
    explicit TDepositoLocale(QString cartellaDati);

    QString CartellaStoInt() const;
    QString CartellaStoAsp() const;
    QString CartellaStoQuer() const;

    // Makes STOINT.DB / STOASP.DB with their layouts when missing (the folder first). Throws
    // localtables::Error when the file cannot be made.
    void CreaTabStoInt() const;
    void CreaTabStoAsp() const;

    bool Disponibile() const override;
    TRigheStorico Leggi(TTabellaStorico tabella, const TChiaveStorico& chiave) const override;
    bool Sostituisci(TTabellaStorico tabella, const TChiaveStorico& chiave,
                     const TRigheStorico& righe, QString& errore) const override;
    // One more than the highest step stored under Codice1 2000; 1 for the first.
    bool NuovaChiavePasso(double& chiave, QString& errore) const override;
    bool LeggiCatalogo(int codice, TQueryCatalogo& query, QString& errore) const override;
    QVector<TQueryCatalogo> Catalogo(QString& errore) const override;

private:
    QString dati_;
};

// The store below `cartellaDati`, its two files made when missing. Throws localtables::Error
// when they cannot be made.
TArchivioStorico ApriStoricoLocale(const QString& cartellaDati);

// --- packing a local table ----------------------------------------------------------------------

// A failed pack, by the code the table layer's failure is given.
class EPackError : public std::runtime_error
{
public:
    EPackError(int codice, const QString& testo);
    int Codice() const { return codice_; }
    const QString& Testo() const { return testo_; }

private:
    int codice_;
    QString testo_;
};
struct EPack_NoConfigFile : EPackError
{
    using EPackError::EPackError;
};
struct EPack_DBLimit : EPackError
{
    using EPackError::EPackError;
};
struct EPack_InvalidParam : EPackError
{
    using EPackError::EPackError;
};
struct EPack_InvalidHndl : EPackError
{
    using EPackError::EPackError;
};
struct EPack_UnknownTblType : EPackError
{
    using EPackError::EPackError;
};
struct EPack_UnknownDB : EPackError
{
    using EPackError::EPackError;
};
struct EPack_NoSuchTable : EPackError
{
    using EPackError::EPackError;
};
struct EPack_NeedExclAccess : EPackError
{
    using EPackError::EPackError;
};
struct EPack_NotSupported : EPackError
{
    using EPackError::EPackError;
};
struct EPack_InvalidDBSpec : EPackError
{
    using EPackError::EPackError;
};

// Codes of the failures a pack meets.
enum : int {
    kPackNessunErrore = 0,
    kPackTabellaMancante = 10024,
    kPackServeEsclusiva = 10253,
    kPackTipoSconosciuto = 9991,
    kPackParametroNonValido = 9986,
    kPackErroreGenerico = 1,
};

// Nothing for code 0; otherwise throws the class of the code with the text "Table Pack Error:
// <code>.  <testo>" (`testo`: the failure's words, each context after two blanks).
void Chk(int codice, const QString& testo = {});

// Packs the local table `nome` (file name with its extension) of `cartella`: the table is
// rewritten whole with the records it holds. The user is told why it failed: an empty name or
// folder, a missing file, or any failure of the rewrite (a table in use elsewhere, a name
// without extension).
bool CompattaTabella(const QString& cartella, const QString& nome);

} // namespace query
