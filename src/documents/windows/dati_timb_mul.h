#pragma once

// The data side of the multiple-stamp templates (TIMBMUL) and of the split of a document among
// professionals: a template as the windows hold it, its verification against a document, the
// body lines and split rows it gives a document, the checks of a split typed by hand, and the
// reads and writes behind them. Shares, quantities and amounts are compared in hundredths
// (whole numbers), never as floating-point values. Every value is bound; the windows run no
// SQL of their own.

#include "documents/windows/dati_testo.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <array>
#include <functional>
#include <optional>

namespace core {
class TDataModuleKestrumF;
}
namespace db {
class MemTable;
}

namespace documents {

// A value in hundredths: 33,33 gives 3333, 0,005 gives 0 or 1 as it lies nearest.
qint64 Centesimi2(double valore);
// A money value as the lines' and the split's columns keep it: to four decimals first and then
// to two, halves to the even digit each time.
double ArrotondaColonna(double valore);

// One service of a template.
struct TServizioTimbro
{
    QString prestazione;
    double quantita = 0;
    std::array<double, 3> quote{}; // percent to professional 1, 2, 3
    double prezzo = 0;
    double iva = 0;
    bool Presente() const { return !prestazione.isEmpty(); }
};

// A template, as a TIMBMUL row reads (NULL numbers as 0, NULL texts as empty).
struct TTimbroMultiplo
{
    QString codice, titolo;
    std::array<QString, 3> medici;
    std::array<bool, 3> timbri{};
    std::array<TServizioTimbro, 7> servizi;

    static TTimbroMultiplo DaRiga(const QVariantMap& riga);
    int NumeroMedici() const;
    // The professional whose stamp follows service `n` (0 to 6): the last one holding it whole
    // with his stamp on; empty when none.
    QString MedicoTimbro(int n) const;
    // A stamp after each service: some service present and each present one held whole.
    bool TimbriPerServizio() const;
};

// What the verification reads of the document's header.
struct TTestataTimbro
{
    bool trovata = false;
    QString tipoFatt, professionista, tipoIva;
};

// The verification of a template against a document, stage by stage: the first warning that
// fails, empty when the template may be used. `esistePrestazione` answers whether a
// professional offers a service.
QString
VerificaTimbro(const TTimbroMultiplo& t, const TTestataTimbro& testata,
               const std::function<bool(const QString&, const QString&)>& esistePrestazione);

// One row of a split among professionals.
struct TRigaRipartizione
{
    QString professionista, ragSoc, prestazione;
    double percentuale = 0; // share of the document's total, in percent (0: none)
    bool conPercentuale = false;
    double importo = 0;
    bool conImporto = false;
    double percentualePrestazione = 0;
    double aliquotaIva = 0;
    int nRiga = 0;
};
QList<TRigaRipartizione> RigheRipartizione(const db::MemTable& t);
// Appends `righe` to the split table (defined as the engine defines it).
void AggiungiRipartizioni(db::MemTable& t, const QList<TRigaRipartizione>& righe);
// The first row whose professional and service another row names too (letters compared
// without case), with the professional's name from either; none when every pair is once.
std::optional<TRigaRipartizione> RipartizioneRipetuta(const QList<TRigaRipartizione>& righe);

// The checks of a split before its internal documents are made: the warnings in the order
// they are shown (empty: the split may go to the engine). `totaleRipartizione` is what the
// window shows as the split's total, with `conTotale` false when it shows none.
struct TTestataRipartizione
{
    QString professionista, ragSoc;
    double totaleImporti = 0;
};
QStringList ControlloValidita(const QList<TRigaRipartizione>& righe,
                              const TTestataRipartizione& testata);
// A split that passed the checks made to add up to the document's total: the cent the
// rounding of the shares left over (or the one too many) goes to the last row with an amount.
void AssegnaResto(db::MemTable& t, double totaleImporti);

// What a template gives a document.
struct TPianoTimbro
{
    QList<TRigaTesto> righe;               // the whole body, the template's lines appended
    QList<TRigaRipartizione> ripartizioni; // the template's own split rows
    bool interne = false;                  // internal documents are to be made again
};
// The professional's PRESTAZ row of a service (PERCENTUALE, DESCRIZIONE1, DESCRIZIONE2), empty
// when he does not offer it; and his stamp lines.
struct TFontiTimbro
{
    std::function<QVariantMap(const QString& professionista, const QString& prestazione)>
        prestazione;
    std::function<QStringList(const QString& professionista)> timbro;
};
TPianoTimbro ComponiPianoTimbro(const TTimbroMultiplo& t, const QList<TRigaTesto>& righe,
                                const QString& tipoFatt, const QString& tipoIva,
                                const TFontiTimbro& fonti);

// ---- Reads and writes ------------------------------------------------------------------------

TTimbroMultiplo LeggiTimbro(core::TTabXForm& ctx, const QString& codice);
bool EsisteTimbro(core::TTabXForm& ctx, const QString& codice);
TTestataTimbro LeggiTestataTimbro(core::TTabXForm& ctx, const Serie& s, const QString& id);
TTestataRipartizione LeggiTestataRipartizione(core::TTabXForm& ctx, const Serie& s,
                                              const QString& id);
QString RagSocProfessionista(core::TTabXForm& ctx, const QString& codice);
bool EsistePrestazioneStd(core::TTabXForm& ctx, const QString& codice);
// The sources of a template's lines read from the archive.
TFontiTimbro FontiDaArchivio(core::TTabXForm& ctx);

// Template 0 emptied for the next use (the error box on failure).
bool SvuotaTimbro0(core::TTabXForm& ctx);
// Template 0 created ("Temporaneo personalizzato"); false after the error box.
bool CreaTimbro0(core::TTabXForm& ctx);
// A new template row with the stamps off; false after the error box.
bool InserisciTimbro(core::TTabXForm& ctx, const QString& codice);
// Removes a template; false after the error box given (`errore`).
bool EliminaTimbro(core::TTabXForm& ctx, const QString& codice, const QString& errore);
// The columns the save writes, in its order: TITOLO, the professionals, the services.
QStringList ColonneTimbroScritte();
// Writes those columns of a template (a missing or null value, or an empty text, as NULL; a
// text with the acute accent for the apostrophe); false after the error box.
bool ScriviTimbro(core::TTabXForm& ctx, const QString& codice, const QVariantMap& colonne);

// Applies template `t` to the document `id`, whose body is saved as it stands: the template's
// lines appended and, when the document is to be split, its internal documents made again from
// the split as it was plus the template's rows. The repetition check runs before anything is
// written; when the internal documents cannot be made, the body's former lines are written
// back, so that the document is left as it was. The document's lock (the data module's) is let
// go for the writes; the caller takes it again. False after the box that says why.
bool ApplicaTimbro(core::TDataModuleKestrumF& dm, const Serie& s, const QString& id,
                   const TTimbroMultiplo& t, bool basic);

// "A&zzera tutto" on the archive, as one unit: the internal documents of a split document go,
// the header returns to 'STD UNO', the lines go and the totals are computed again. False
// after the error box, with the archive as it was.
bool AzzeraTestoDocumento(core::TTabXForm& ctx, const Serie& s, const QString& id);

// The templates' search criteria, each value bound by name (":CR_..."), and the readable
// summary: the code when it is a number, the title as CONTAINING regardless of case.
void AggiungiCriteriTimbMul(const QString& codice, const QString& titolo, QStringList& sql,
                            QHash<QString, QVariant>& valori, QString& sommario);

} // namespace documents
