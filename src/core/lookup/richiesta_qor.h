#pragma once

// The lookup request: the small XML document (root QorForm) that tells the lookup library
// which table to search, how to show it, what to answer and where to start. Written with an
// XML writer, so that any value holding & or < stays well-formed, on one line, with no
// declaration and no indentation, which is what the library reads. The library reads it back
// into the same structure with LeggiRichiestaQor.

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QXmlStreamReader;

namespace core {

// A description shown beside a code column, read from another table.
struct TDecodificaRicerca
{
    QString TabellaCol;        // table of the descriptions
    QString ParametroArchivio; // caption of the company parameter naming its archive
    QString CampoCol;          // key column of that table matching the code
    QString CampoDec;          // column shown
    QString Etichetta;         // label of the description

    bool operator==(const TDecodificaRicerca&) const = default;
};

// A searchable column. The label's "&" marks the keyboard shortcut of the lookup window.
struct TCampoRicerca
{
    QString Nome;
    QString Etichetta;
    std::optional<TDecodificaRicerca> Decodifica;

    bool operator==(const TCampoRicerca&) const = default;
};

// Restricts the rows: the column equals one of the values (written as a list of values in
// acute accents, ´A´,´B´) and/or it contains a text. The requests of the system set one of
// the two; a request read back may carry both (both apply) or neither (no restriction).
struct TFiltroRicerca
{
    std::optional<QStringList> Valori;      // the Query element
    std::optional<QString> ValoreContenuto; // the ValoreContenuto element
    QString CampoFiltro;

    static TFiltroRicerca Uguale(const QString& campo, const QStringList& valori);
    static TFiltroRicerca Contiene(const QString& campo, const QString& testo);
    // The Query text: each value enclosed in acute accents, joined by commas.
    QString TestoQuery() const;
    // The values of a Query text: the texts between pairs of acute accents (what stands
    // between the pairs is ignored, an accent left open closes nothing). A text without
    // accents is one value, trimmed.
    static QStringList ValoriQuery(const QString& query);

    bool operator==(const TFiltroRicerca&) const = default;
};

// One column of the position the list opens on.
struct TCampoPosizione
{
    QString NomeCampo;
    QString ValoreCampo;

    bool operator==(const TCampoPosizione&) const = default;
};

struct TRichiestaQor
{
    QString NomeTabella;
    QString ParametroArchivio = QStringLiteral("Archivio Kestrum");
    int CodiceProgettoForm = 0; // window position under this project ...
    int SituazioneForm = 0;     // ... and situation
    int CodiceProgetto = 0;     // grid layout under this project (the same as the window's)
    int SituazioneQorGrid = 0;  // ... and situation
    QList<TCampoRicerca> CampiRic;
    QString FocusIniziale;
    QStringList CampiRitorno;
    std::optional<TFiltroRicerca> Filtro;
    QList<TCampoPosizione> PosizionaCampo; // left out of the text when empty

    // Adds a search column.
    TRichiestaQor& Campo(const QString& nome, const QString& etichetta);
    // Positions on `campo` = `valore` unless the value is empty (the caller has no current
    // value, so there is nothing to position on).
    TRichiestaQor& PosizionaSu(const QString& campo, const QString& valore);

    // The request as the lookup library reads it.
    QString Testo() const;

    bool operator==(const TRichiestaQor&) const = default;
};

// Reads a request. Elements it does not know are skipped; the order of the children carries
// no meaning; names are trimmed, values and labels are kept as written; a bare "&" or "<"
// inside a value is taken for itself. An absent ParametroArchivio is left empty (it names no
// archive). Answers false, with the reason in `errore`, when the text is not a readable
// request (not XML, no QorForm, no table, no search or return column, a filter without its
// column).
bool LeggiRichiestaQor(const QString& testo, TRichiestaQor& richiesta, QString& errore);

// Reads a QorForm document, the form of every request the system hands a sibling library:
// `leggi` is called with the reader standing on the root element and reads its children
// (it starts from scratch each time: it may be called twice). A bare "&" or "<" inside a value
// is taken for itself. False, with the reason, when the text is not a QorForm document.
bool LeggiQorForm(const QString& testo, const std::function<void(QXmlStreamReader&)>& leggi,
                  QString& errore);

// The request bytes as text: UTF-8, or the Windows code page when they are not valid UTF-8.
// A null pointer gives an empty text.
QString TestoRichiesta(const char* byte);

// The project and situation codes under which a lookup window keeps its position and its
// grid layout.
struct TCodiciRicerca
{
    int progetto = 0;
    int situazioneForm = 0;
    int situazioneGriglia = 0;
};

// The requests of the system, one per searched table. `codiceCorrente` positions the list
// when it is not empty. Values are passed as given: callers taking them from an edit field
// turn apostrophes into acute accents first.

// Clients: code and name (and the fiscal code in the windows that show it), focus on the
// name, answers the code.
TRichiestaQor RichiestaClienti(const TCodiciRicerca& codici, const QString& codiceCorrente,
                               bool conCodiceFiscale = false);
// Professionals as most windows search them: focus on the name. `soloMedicinaLavoro` keeps
// the professionals whose speciality contains "LAVORO" (the documents window's setting).
TRichiestaQor RichiestaProfessionisti(const TCodiciRicerca& codici, const QString& codiceCorrente,
                                      bool soloMedicinaLavoro = false);
// Professionals as the module data module searches them: labels with keyboard shortcuts,
// focus on the code, window and grid situations 8 and 9.
TRichiestaQor RichiestaProfessionistiModulo(int progetto, const QString& codiceCorrente);
// The price list of one professional. The filter is always sent, even with an empty
// professional (then no row matches). `conGruppo` adds the service-group column;
// `decodificaGruppo` shows the group's description beside it.
TRichiestaQor RichiestaPrestazioni(const TCodiciRicerca& codici,
                                   const QString& codiceProfessionista,
                                   const QString& codiceCorrente, bool conGruppo = true,
                                   bool decodificaGruppo = false);
// Service groups.
TRichiestaQor RichiestaGruppiPrestazioni(const TCodiciRicerca& codici,
                                         const QString& codiceCorrente);
// Payment terms of the accounting archive.
TRichiestaQor RichiestaPagamenti(const TCodiciRicerca& codici, const QString& codiceCorrente);
// Municipalities: answers "COMUNE;PROVINCIA", positioned on whichever of the two is given.
TRichiestaQor RichiestaComuni(const TCodiciRicerca& codici, const QString& comune,
                              const QString& provincia);

// Persons linked to clients: code and name, focus on the name, answers the code.
TRichiestaQor RichiestaPersone(const TCodiciRicerca& codici, const QString& codiceCorrente);
// Local health authorities: their code only.
TRichiestaQor RichiestaAsl(const TCodiciRicerca& codici, const QString& codiceCorrente);
// Agenda professionals: code and description, focus on the code.
TRichiestaQor RichiestaProfessionistiAgenda(const TCodiciRicerca& codici,
                                            const QString& codiceCorrente);
// Standard services: code, description and group; `conPrezzi` adds the order and the four
// prices, as the window that shows them searches them.
TRichiestaQor RichiestaPrestazioniStandard(const TCodiciRicerca& codici,
                                           const QString& codiceCorrente, bool conPrezzi = false);
// Pre-invoices of the kinds that stand on their own (not internal sub-documents): date,
// number, client, professional and service; answers the ID.
TRichiestaQor RichiestaPreFatture(const TCodiciRicerca& codici, const QString& idCorrente);
// Banks of the accounting archive.
TRichiestaQor RichiestaBanche(const TCodiciRicerca& codici, const QString& codiceCorrente);
// Legal forms of the accounting archive.
TRichiestaQor RichiestaNatureGiuridiche(const TCodiciRicerca& codici,
                                        const QString& codiceCorrente);

// Applies a lookup answer to the caller's fields: the answer's ";"-separated values go into
// `campi` in order (a value missing from the answer leaves its field empty; a single field
// takes the whole answer). An empty answer (nothing chosen, or the library missing) changes
// nothing and answers false.
bool ApplicaRispostaQor(const QString& risposta, const QList<QString*>& campi);

} // namespace core
