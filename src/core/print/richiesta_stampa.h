#pragma once

// The print request: the QorForm document every print window hands the print library. It
// names the project, the data (an SQL text, or the run's header and row work tables) and
// the one action wanted. Written escaped, so that an SQL text holding "<" or "&" stays
// well-formed; read with the same tolerant reader as the lookup request.

#include <QHash>
#include <QString>
#include <QVariant>

#include <optional>

namespace core {

enum class AzioneStampa {
    Nessuna,
    Anteprima,      // AnteprimaDiretta
    Stampa,         // StampaDiretta
    StampaMultiOpz, // StampaMultiOpzDiretta
    EditaReport,    // EditaReportDiretto
    MailConPDF,     // MailConPDFDiretta
};

struct TRichiestaStampa
{
    // Each element is sent only when it holds a value.
    std::optional<QString> ParametroArchivio;
    std::optional<QString> SQLStampa;
    // The values the SQL text binds (":NAME"), sent after it only when there are some: a
    // value never goes into the text itself.
    QHash<QString, QVariant> ParametriSQL;
    QString NomeReport;
    QString TitoloStampa;
    std::optional<QString> OggettoMail;
    std::optional<QString> CorpoMail;
    std::optional<QString> PercorsoTemporaneo;
    bool NascondiOpzioniPrint = false;
    std::optional<QString> TabellaTestate;
    std::optional<QString> TabellaRighe;
    std::optional<QString> IndirizzoMail;
    std::optional<QString> UsaApplicativoMailDiDefault;
    std::optional<QString> FileExport;
    bool TabXInizializzato = false;
    AzioneStampa Azione = AzioneStampa::Nessuna;
    bool GeneraPDFStorico = false;
    std::optional<QString> FilePDFStorico;

    // The request text: elements in their fixed order, no declaration, no white space.
    QString Testo() const;

    bool operator==(const TRichiestaStampa&) const = default;
};

// Reads a request. Unknown elements are skipped; a flag counts as set when its value is "1"
// (or "S", "SI", "TRUE"); when several action elements are set, the first in the order of
// the list above wins. False, with the reason, when the text is not a QorForm document.
bool LeggiRichiestaStampa(const QString& testo, TRichiestaStampa& richiesta, QString& errore);

// The request of the grid print.
TRichiestaStampa RichiestaStampaGriglia(const QString& sql, const QString& progetto,
                                        const QString& nomeTabella, AzioneStampa azione);

// The text of a bound value and back: integers, decimals with a point, dates ISO. Nothing back
// when the text is no value of its kind ("nan", "1e10", "domani", "2024-02-31"): a request
// holding one is refused whole.
QString TestoParametro(const QVariant& valore, QString& tipo);
std::optional<QVariant> ValoreParametro(const QString& tipo, const QString& testo);

// The name of an action element, empty for none.
QString ElementoAzione(AzioneStampa azione);

} // namespace core
