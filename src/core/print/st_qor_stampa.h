#pragma once

// The print job: a window fills it with data it computed itself (constants, headers with
// their variables, rows with their fields), and Esegui writes it as an XML file, hands the
// file to the print library and deletes it.

#include "core/errori/errore_utente.h"
#include "platform/os/file_read.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTime>

#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

namespace core {

// The largest job file the print library reads, and so the largest the job writer makes:
// one limit for both sides, that of every document read by name.
constexpr qint64 kMassimoByteLavoro = os::kMaxDocumentBytes;

// The print library could not read the project the job names: the window tells the user that
// the project does not suit what it prints. Every other failure of the print is ErroreUtente.
class ErroreProgettoStampa : public ErroreUtente
{
public:
    using ErroreUtente::ErroreUtente;
};

// A step of a long write: (rows written, rows in all); false stops the write.
using PassoStampa = std::function<bool(int fatti, int totale)>;

// Field-type codes of the data-access layer, as the job uses them.
enum TipoDatoStampa : uint8_t {
    ftString = 1,
    ftSmallint = 2,
    ftInteger = 3,
    ftWord = 4,
    ftBoolean = 5,
    ftFloat = 6,
    ftCurrency = 7,
    ftBCD = 8,
    ftDate = 9,
    ftTime = 10,
    ftDateTime = 11,
    ftBlob = 15,
    ftMemo = 16,
};

struct TStQorMail
{
    QString Indirizzo;
    QString Oggetto;
    QString Corpo;
    bool UsaApplicativoMailDefault = false;
    QStringList Allegati;
};

struct TStQorFile
{
    uint8_t Tipo = 0; // 2 XLS, 3 CSV, 4 RTF, anything else PDF
    QString Nome;
    bool GeneraImplicitamente = false;
    bool MostraSubito = false;
};

struct TStQorParametri
{
    QString Report;
    uint8_t Modalita = 0; // 2 labels, anything else a list
    QString DirectoryTemp;
    bool MostraPrintDialog = false;
    bool MostraProgressBar = false;
    QString TitoloStampa;
    TStQorMail Mail;
    TStQorFile File;
};

struct TStQorTipoDato
{
    QString Nome;
    uint8_t Tipo = 0;
    int16_t Dimensione = 0; // longest text, or decimals
};

// One typed value; null until a value is set.
class TStQorDato
{
public:
    explicit TStQorDato(const TStQorTipoDato& tipo) : TipoDato(tipo) {}

    void ImpostaIntero(int valore);
    // Texts longer than the definition's size are cut to it, except binary and memo values.
    void ImpostaTesto(const QString& valore);
    void ImpostaData(const QDate& valore);
    void ImpostaDecimale(double valore);

    // The value as the job file writes it: by type, escaped for texts, empty when null.
    QString TestoXML() const;

    bool Nullo = true;
    int Intero = 0;
    QString Testo;
    QDate Data;
    QTime Ora;
    QDateTime DataOra;
    double Decimale = 0;
    TStQorTipoDato TipoDato;
};

class TStQorListaTipiDati
{
public:
    int AggiungiTipoDato(const QString& nome, uint8_t tipo, int16_t dimensione);
    const QList<TStQorTipoDato>& Tipi() const { return tipi_; }
    int Numero() const { return static_cast<int>(tipi_.size()); }

private:
    QList<TStQorTipoDato> tipi_;
};

// Values made from a list of definitions, one each.
class TStQorValori
{
public:
    explicit TStQorValori(const TStQorListaTipiDati& tipi);
    // The value whose definition has exactly this name (case-sensitive), or none.
    TStQorDato* CercaDato(const QString& nome);
    const std::vector<std::unique_ptr<TStQorDato>>& Dati() const { return dati_; }

private:
    std::vector<std::unique_ptr<TStQorDato>> dati_;
};

class TStQorCostanti
{
public:
    int AggiungiTesto(const QString& nome, int16_t dimensione, const QString& valore);
    int AggiungiIntero(const QString& nome, int valore);
    int AggiungiData(const QString& nome, const QDate& valore);
    const std::vector<std::unique_ptr<TStQorDato>>& Dati() const { return dati_; }

private:
    std::vector<std::unique_ptr<TStQorDato>> dati_;
};

using TStQorRiga = TStQorValori;

class TStQorRighe
{
public:
    explicit TStQorRighe(const TStQorListaTipiDati& campi) : campi_(campi) {}
    TStQorRiga* AggiungiRiga();
    // The current row; the first one when none is current yet.
    TStQorRiga* RigaCorrente();
    int Numero() const { return static_cast<int>(righe_.size()); }
    const std::vector<std::unique_ptr<TStQorRiga>>& Righe() const { return righe_; }
    int Cursore = -1;

private:
    const TStQorListaTipiDati& campi_;
    std::vector<std::unique_ptr<TStQorRiga>> righe_;
};

class TStQorTestata
{
public:
    TStQorTestata(const TStQorListaTipiDati& variabili, const TStQorListaTipiDati& campi)
        : Variabili(variabili), Righe(campi)
    {
    }
    TStQorValori Variabili;
    TStQorRighe Righe;
};

class TStQorStampa
{
public:
    TStQorStampa() = default;
    TStQorStampa(const TStQorStampa&) = delete;
    TStQorStampa& operator=(const TStQorStampa&) = delete;

    TStQorParametri Parametri;
    uint8_t Azione = 0;
    TStQorCostanti Costanti;
    TStQorListaTipiDati Variabili; // header variables
    TStQorListaTipiDati Campi;     // row fields
    // The largest job the writer makes; smaller only where a test needs a small limit.
    qint64 MassimoByte = kMassimoByteLavoro;

    // Appends a header and makes it current; every definition must be in place before.
    TStQorTestata* AggiungiTestata();
    TStQorTestata* TestataCorrente();
    int NumeroTestate() const { return static_cast<int>(testate_.size()); }

    // The job file's text: Windows code page, lines ended by CR LF, written in one pass with
    // a step after each row. False when a step stopped it; ErroreUtente, naming the size,
    // as soon as the text grows past MassimoByte.
    bool ScriviXML(QByteArray& testo, const PassoStampa& passo = {});
    // Writes the job file. False, and no file, when a step stopped the write; ErroreUtente
    // on failure.
    bool SalvaSuFile(const QString& percorso, const PassoStampa& passo = {});
    // Hands the file to the print library. ErroreUtente when the library or its entry is
    // missing or the print failed, ErroreProgettoStampa when the library refused the project.
    void ChiamaStampa(const QString& percorso);
    // Writes the job beside the report (or in DirectoryTemp), prints it and deletes the
    // file, also when the print fails: the file may hold patient data. False, with nothing
    // written or printed, when a step stopped the write.
    bool Esegui(const PassoStampa& passo = {});
    // The file Esegui writes (folder and name from the current time).
    QString PercorsoFile() const;

private:
    std::vector<std::unique_ptr<TStQorTestata>> testate_;
    int cursore_ = -1;
};

// The message for a job larger than the limit: its size (about, when the writer stopped
// early) and the limit.
QString MessaggioLavoroTroppoGrande(qint64 byte, qint64 massimo, bool circa);

// A text for an XML value in the Windows code page: letters, digits, blank and a few marks
// as they are, the other characters of the code page as numeric references to their code in
// it, anything else "?". Acute accents become apostrophes and line breaks blanks.
QString CodificaTestoXML(const QString& testo);

// The file name of an electronic invoice: "IT" + Id + "_" + the progressive number on at
// least five digits + "Qor.xml".
QString NomeFileFatturaElettronica(const QString& id, int progressivo);

} // namespace core
