/*
 * Builds the XML requests rooted at QorForm that describe a table search, reads such requests back
 * and spreads the answer over the caller's fields. The builders start from Nuova, add the columns
 * and then set focus, return columns and starting row, mostly through PerChiave; Testo turns the
 * result into XML. In the other direction LeggiRichiestaQor goes through LeggiQorForm, which tries
 * the text as it stands and then once more repaired, while Lettore fills the request element by
 * element. Reading is lenient about unknown elements and bad numbers, so the required parts are
 * checked only at the end.
 */
#include "core/lookup/richiesta_qor.h"

#include "core/text/annidamento.h"
#include "platform/os/codepage.h"

#include <QRegularExpression>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace core {

namespace {

const QString kArchivioPrincipale = QStringLiteral("Archivio Kestrum");
const QString kArchivioContabile = QStringLiteral("Archivio Brelona FB");
// Encloses each value of a Query. It is not the apostrophe, so a value such as D'ARCO passes
// through without any escaping.
constexpr QChar kAccentoAcuto(0x00B4);

// Common start of the builders. The project code goes into both CodiceProgettoForm and
// CodiceProgetto, while form and grid each get their own situation code.
TRichiestaQor Nuova(const QString& tabella, const QString& archivio, const TCodiciRicerca& codici)
{
    TRichiestaQor r;
    r.NomeTabella = tabella;
    r.ParametroArchivio = archivio;
    r.CodiceProgettoForm = codici.progetto;
    r.SituazioneForm = codici.situazioneForm;
    r.CodiceProgetto = codici.progetto;
    r.SituazioneQorGrid = codici.situazioneGriglia;
    return r;
}

// The request starts in `focus`, returns `chiave` and opens on the row whose key is `corrente`.
void PerChiave(TRichiestaQor& r, const QString& chiave, const QString& corrente,
               const QString& focus)
{
    r.FocusIniziale = focus;
    // Replaces the list, so the answer carries a single value, which ApplicaRispostaQor then takes
    // whole.
    r.CampiRitorno = QStringList{chiave};
    r.PosizionaSu(chiave, corrente);
}

// A table of codes and descriptions, searched and returned by its code.
TRichiestaQor CodiceDescrizione(const QString& tabella, const QString& archivio,
                                const TCodiciRicerca& codici, const QString& corrente)
{
    TRichiestaQor r = Nuova(tabella, archivio, codici);
    r.Campo(QStringLiteral("CODICE"), QStringLiteral("Codice"))
        .Campo(QStringLiteral("DESCRIZIONE"), QStringLiteral("Descrizione"));
    PerChiave(r, QStringLiteral("CODICE"), corrente, QStringLiteral("CODICE"));
    return r;
}

} // namespace

// Sets Valori even when the list is empty, so Testo still writes a Query element for this filter.
TFiltroRicerca TFiltroRicerca::Uguale(const QString& campo, const QStringList& valori)
{
    TFiltroRicerca f;
    f.Valori = valori;
    f.CampoFiltro = campo;
    return f;
}

// Fills ValoreContenuto and leaves Valori alone, so Testo writes the text as it is, without
// accents, in its own element instead of Query.
TFiltroRicerca TFiltroRicerca::Contiene(const QString& campo, const QString& testo)
{
    TFiltroRicerca f;
    f.ValoreContenuto = testo;
    f.CampoFiltro = campo;
    return f;
}

// Encloses each value in accents and joins them with commas: STD MOLTI and STD UNO give ´STD
// MOLTI´,´STD UNO´. One empty value gives ´´, while no values give an empty text. A value must not
// hold the accent itself, since ValoriQuery would read it as the closing one.
QString TFiltroRicerca::TestoQuery() const
{
    QStringList racchiusi;
    for (const QString& v : Valori.value_or(QStringList{}))
        racchiusi << kAccentoAcuto + v + kAccentoAcuto;
    return racchiusi.join(QLatin1Char(','));
}

// Reverse of TestoQuery. Only what stands between a pair of accents counts, so commas and spaces
// between the pairs are ignored. In ´A´,´B´ the first pair is at 0 and 2 and gives A, the next at
// 4 and 6 and gives B.
QStringList TFiltroRicerca::ValoriQuery(const QString& query)
{
    QStringList valori;
    qsizetype i = query.indexOf(kAccentoAcuto);
    // Without any accent the whole text is one value, trimmed; an empty Query thus gives a list
    // with one empty value, not an empty list.
    if (i < 0)
        return {query.trimmed()};
    while (i >= 0) {
        const qsizetype fine = query.indexOf(kAccentoAcuto, i + 1);
        if (fine < 0)
            break; // an accent left open closes nothing
        // Enclosed values are kept untrimmed, and two adjacent accents give an empty value, so the
        // filter for an empty professional survives being written and read.
        valori << query.mid(i + 1, fine - i - 1);
        // Looks for the next opening accent past the closing one; starting at the closing one
        // would take the comma between two values for a value.
        i = query.indexOf(kAccentoAcuto, fine + 1);
    }
    return valori;
}

// Appends a column without decoding and returns the request for chaining. The order of the calls
// is the order in which Testo writes the columns.
TRichiestaQor& TRichiestaQor::Campo(const QString& nome, const QString& etichetta)
{
    CampiRic.append(TCampoRicerca{nome, etichetta, std::nullopt});
    return *this;
}

// An empty value adds nothing, so a caller with no current row can pass its code unchecked and the
// request simply names no starting row.
TRichiestaQor& TRichiestaQor::PosizionaSu(const QString& campo, const QString& valore)
{
    if (!valore.isEmpty())
        PosizionaCampo.append(TCampoPosizione{campo, valore});
    return *this;
}

// Writes the request as one QorForm element, without an XML declaration. The writer escapes
// special characters, so the fields must hold plain text: escaping them beforehand would escape
// them twice.
QString TRichiestaQor::Testo() const
{
    QString testo;
    QXmlStreamWriter w(&testo);
    w.setAutoFormatting(false);
    const auto numero = [&w](const QString& nome, int valore) {
        w.writeTextElement(nome, QString::number(valore));
    };

    w.writeStartElement(QStringLiteral("QorForm"));
    w.writeTextElement(QStringLiteral("NomeTabella"), NomeTabella);
    w.writeTextElement(QStringLiteral("ParametroArchivio"), ParametroArchivio);
    numero(QStringLiteral("CodiceProgettoForm"), CodiceProgettoForm);
    numero(QStringLiteral("SituazioneForm"), SituazioneForm);
    numero(QStringLiteral("CodiceProgetto"), CodiceProgetto);
    numero(QStringLiteral("SituazioneQorGrid"), SituazioneQorGrid);

    w.writeStartElement(QStringLiteral("CampiRic"));
    for (const TCampoRicerca& c : CampiRic) {
        w.writeStartElement(QStringLiteral("CampoRic"));
        w.writeTextElement(QStringLiteral("Nome"), c.Nome);
        w.writeTextElement(QStringLiteral("Etichetta"), c.Etichetta);
        // The element is left out when the column has no decoding; its presence alone makes
        // Lettore create one.
        if (c.Decodifica) {
            const TDecodificaRicerca& d = *c.Decodifica;
            w.writeStartElement(QStringLiteral("Decodifica"));
            w.writeTextElement(QStringLiteral("TabellaCol"), d.TabellaCol);
            w.writeTextElement(QStringLiteral("ParametroArchivio"), d.ParametroArchivio);
            w.writeTextElement(QStringLiteral("CampoCol"), d.CampoCol);
            w.writeTextElement(QStringLiteral("CampoDec"), d.CampoDec);
            w.writeTextElement(QStringLiteral("Etichetta"), d.Etichetta);
            w.writeEndElement();
        }
        w.writeEndElement();
    }
    w.writeEndElement();

    // Focus and return columns are written even when empty, unlike Filtro and PosizionaCampo
    // below.
    w.writeTextElement(QStringLiteral("FocusIniziale"), FocusIniziale);
    w.writeStartElement(QStringLiteral("CampiRitorno"));
    for (const QString& c : CampiRitorno)
        w.writeTextElement(QStringLiteral("CampoRitorno"), c);
    w.writeEndElement();

    // Each part is written when it is set, not when it is non-empty: a filter on an empty text
    // still sends its element. A filter with both parts set writes both.
    if (Filtro) {
        w.writeStartElement(QStringLiteral("Filtro"));
        if (Filtro->Valori)
            w.writeTextElement(QStringLiteral("Query"), Filtro->TestoQuery());
        if (Filtro->ValoreContenuto)
            w.writeTextElement(QStringLiteral("ValoreContenuto"), *Filtro->ValoreContenuto);
        w.writeTextElement(QStringLiteral("CampoFiltro"), Filtro->CampoFiltro);
        w.writeEndElement();
    }

    // One Campo for each position, in the order they were added; with none the whole element is
    // left out.
    if (!PosizionaCampo.isEmpty()) {
        w.writeStartElement(QStringLiteral("PosizionaCampo"));
        for (const TCampoPosizione& p : PosizionaCampo) {
            w.writeStartElement(QStringLiteral("Campo"));
            w.writeTextElement(QStringLiteral("NomeCampo"), p.NomeCampo);
            w.writeTextElement(QStringLiteral("ValoreCampo"), p.ValoreCampo);
            w.writeEndElement();
        }
        w.writeEndElement();
    }
    w.writeEndElement();
    return testo;
}

namespace {

// Callers write values as they are, so a "&" or "<" inside a value may stand unescaped: such a
// character is taken for itself.
QString RiparaTesto(const QString& testo)
{
    // Leaves the five predefined XML entities and numeric references alone and escapes any other
    // "&". The one in "ROSSI & C" is repaired, and so is the one in "&nbsp;", which XML does not
    // define by itself.
    static const QRegularExpression eCommerciale(
        QStringLiteral("&(?!(amp|lt|gt|quot|apos|#[0-9]+|#x[0-9A-Fa-f]+);)"));
    // A "<" followed by a letter, "_", "/", "!" or "?" may open markup and is kept. Those in "A <
    // B" and "<5" are escaped, whereas "A <B" stays as it is.
    static const QRegularExpression minore(QStringLiteral("<(?![A-Za-z_/!?])"));
    QString t = testo;
    t.replace(eCommerciale, QStringLiteral("&amp;"));
    t.replace(minore, QStringLiteral("&lt;"));
    return t;
}

// Anything that is not a whole int counts as 0: " 12 " gives 12, while "12a", an empty text or a
// number out of range gives 0 and no error.
int Numero(const QString& s)
{
    bool ok = false;
    const int n = s.trimmed().toInt(&ok);
    return ok ? n : 0;
}

// Fills a request from a reader standing on QorForm. Each method is entered on a start element and
// returns on the matching end element. A branch must therefore consume its element, by reading its
// text, walking its children or skipping it; otherwise the loops would take its children for
// siblings. Elements may come in any order.
class Lettore
{
public:
    explicit Lettore(QXmlStreamReader& x) : x_(x) {}

    // The children of QorForm.
    void Leggi(TRichiestaQor& r)
    {
        // The loop ends alike at the closing tag and at an XML error; LeggiUnaVolta tells the two
        // apart afterwards. A repeated simple element overwrites the earlier value, while repeated
        // lists add to what is there.
        while (x_.readNextStartElement()) {
            const auto n = x_.name();
            if (n == u"NomeTabella")
                r.NomeTabella = Testo();
            else if (n == u"ParametroArchivio")
                r.ParametroArchivio = Testo();
            else if (n == u"CodiceProgettoForm")
                r.CodiceProgettoForm = Numero(Testo());
            else if (n == u"SituazioneForm")
                r.SituazioneForm = Numero(Testo());
            else if (n == u"CodiceProgetto")
                r.CodiceProgetto = Numero(Testo());
            else if (n == u"SituazioneQorGrid")
                r.SituazioneQorGrid = Numero(Testo());
            else if (n == u"CampiRic")
                CampiRic(r);
            else if (n == u"FocusIniziale")
                r.FocusIniziale = Testo();
            else if (n == u"CampiRitorno")
                CampiRitorno(r);
            else if (n == u"Filtro")
                Filtro(r);
            else if (n == u"PosizionaCampo")
                PosizionaCampo(r);
            else
                x_.skipCurrentElement();
        }
    }

private:
    // Text inside child elements is joined to the value. By default the reader would raise an
    // error there, and one tag inside a value would make the whole request fail.
    QString Testo() { return x_.readElementText(QXmlStreamReader::IncludeChildElements); }
    // For names of columns and of decoding tables, where spaces around the name would be taken as
    // part of it. Labels, archives and values go through Testo and keep their spaces.
    QString Nome() { return Testo().trimmed(); }

    void CampiRic(TRichiestaQor& r)
    {
        while (x_.readNextStartElement()) {
            // Other children are skipped whole, so that nothing inside them is mistaken for a
            // column.
            if (x_.name() != u"CampoRic") {
                x_.skipCurrentElement();
                continue;
            }
            TCampoRicerca c;
            while (x_.readNextStartElement()) {
                const auto n = x_.name();
                if (n == u"Nome")
                    c.Nome = Nome();
                else if (n == u"Etichetta")
                    c.Etichetta = Testo();
                else if (n == u"Decodifica")
                    Decodifica(c);
                else
                    x_.skipCurrentElement();
            }
            // Added whatever it contains: LeggiRichiestaQor checks that there are columns, not
            // that each has a name.
            r.CampiRic << c;
        }
    }

    void Decodifica(TCampoRicerca& c)
    {
        // A second Decodifica element completes the first.
        TDecodificaRicerca& d = c.Decodifica ? *c.Decodifica : c.Decodifica.emplace();
        while (x_.readNextStartElement()) {
            const auto n = x_.name();
            if (n == u"TabellaCol")
                d.TabellaCol = Nome();
            else if (n == u"ParametroArchivio")
                d.ParametroArchivio = Testo();
            else if (n == u"CampoCol")
                d.CampoCol = Nome();
            else if (n == u"CampoDec")
                d.CampoDec = Nome();
            else if (n == u"Etichetta")
                d.Etichetta = Testo();
            else
                x_.skipCurrentElement();
        }
    }

    void CampiRitorno(TRichiestaQor& r)
    {
        while (x_.readNextStartElement()) {
            if (x_.name() == u"CampoRitorno")
                r.CampiRitorno << Nome();
            else
                x_.skipCurrentElement();
        }
    }

    void Filtro(TRichiestaQor& r)
    {
        // A second Filtro element completes the first.
        TFiltroRicerca& f = r.Filtro ? *r.Filtro : r.Filtro.emplace();
        while (x_.readNextStartElement()) {
            const auto n = x_.name();
            // Assigns the list, so a second Query replaces the values of the first instead of
            // adding to them.
            if (n == u"Query")
                f.Valori = TFiltroRicerca::ValoriQuery(Testo());
            else if (n == u"ValoreContenuto")
                f.ValoreContenuto = Testo();
            else if (n == u"CampoFiltro")
                f.CampoFiltro = Nome();
            else
                x_.skipCurrentElement();
        }
    }

    void PosizionaCampo(TRichiestaQor& r)
    {
        while (x_.readNextStartElement()) {
            if (x_.name() != u"Campo") {
                x_.skipCurrentElement();
                continue;
            }
            TCampoPosizione p;
            while (x_.readNextStartElement()) {
                const auto n = x_.name();
                if (n == u"NomeCampo")
                    p.NomeCampo = Nome();
                else if (n == u"ValoreCampo")
                    p.ValoreCampo = Testo();
                else
                    x_.skipCurrentElement();
            }
            // Appended directly and not through PosizionaSu, so a position read with an empty
            // value is kept.
            r.PosizionaCampo << p;
        }
    }

    // Borrowed: the reader belongs to LeggiUnaVolta and has to outlive this object.
    QXmlStreamReader& x_;
};

// One attempt at a text: the nesting must be allowed, the root must be QorForm, and the reader
// must show no error once `leggi` is done. By the time it returns false, `leggi` may already have
// filled part of its target.
bool LeggiUnaVolta(const QString& testo, const std::function<void(QXmlStreamReader&)>& leggi,
                   QString& errore)
{
    // Measured first: the readers take an element's text with its children by recursion.
    if (!AnnidamentoXmlAmmesso(testo, errore))
        return false;
    QXmlStreamReader x(testo);
    if (!x.readNextStartElement() || x.name() != u"QorForm") {
        // Tells a text that is not valid XML, reported in the reader's words, from a valid one
        // with another root.
        errore = x.hasError() ? x.errorString() : QStringLiteral("manca QorForm");
        return false;
    }
    leggi(x);
    // Needed because the reading loops just stop on an error: without it a text cut off halfway
    // would pass for a complete request with fewer fields.
    if (x.hasError()) {
        errore = x.errorString();
        return false;
    }
    return true;
}

} // namespace

// Tries the text unchanged first, so a well-formed one is never altered, and repairs it only after
// a failure. `leggi` can therefore run twice, each time from the start, and must reset whatever it
// fills. `errore` has a meaning only when the result is false, since a successful second attempt
// does not clear the message of the first.
bool LeggiQorForm(const QString& testo, const std::function<void(QXmlStreamReader&)>& leggi,
                  QString& errore)
{
    return LeggiUnaVolta(testo, leggi, errore) || LeggiUnaVolta(RiparaTesto(testo), leggi, errore);
}

// Reads a request and then checks that it can be used. On false, `richiesta` may hold a partly
// read request and must not be used. Focus and starting row are optional and are not checked.
bool LeggiRichiestaQor(const QString& testo, TRichiestaQor& richiesta, QString& errore)
{
    const auto leggi = [&richiesta](QXmlStreamReader& x) {
        // Starts afresh at each attempt: the lists are appended to, so columns read before a
        // failed first attempt would otherwise appear twice.
        richiesta = TRichiestaQor{};
        // Unlike the requests the system builds, a request read names no archive unless it
        // says so.
        richiesta.ParametroArchivio.clear();
        Lettore(x).Leggi(richiesta);
    };
    if (!LeggiQorForm(testo, leggi, errore))
        return false;
    // Only the first missing part is reported. The table name is trimmed just for this test and
    // stays stored as read, whereas CampoFiltro was already trimmed when read.
    if (richiesta.NomeTabella.trimmed().isEmpty())
        errore = QStringLiteral("manca NomeTabella");
    else if (richiesta.CampiRic.isEmpty())
        errore = QStringLiteral("mancano i campi di ricerca");
    else if (richiesta.CampiRitorno.isEmpty())
        errore = QStringLiteral("mancano i campi di ritorno");
    else if (richiesta.Filtro && richiesta.Filtro->CampoFiltro.isEmpty())
        errore = QStringLiteral("manca CampoFiltro");
    else
        return true;
    return false;
}

// Takes the bytes up to the first zero. QByteArray turns a null pointer into an empty array, so
// null reaches the decoding as an empty text.
QString TestoRichiesta(const char* byte)
{
    return os::decodeText(QByteArray(byte));
}

// The search starts on the name but returns the code, and the code also sets the starting row. The
// tax code is only one more column to search.
TRichiestaQor RichiestaClienti(const TCodiciRicerca& codici, const QString& codiceCorrente,
                               bool conCodiceFiscale)
{
    TRichiestaQor r = Nuova(QStringLiteral("CLIENTI"), kArchivioPrincipale, codici);
    r.Campo(QStringLiteral("CODICE"), QStringLiteral("Codice"))
        .Campo(QStringLiteral("RAGSOC"), QStringLiteral("Rag. Soc."));
    if (conCodiceFiscale)
        r.Campo(QStringLiteral("CF"), QStringLiteral("Cod. Fiscale"));
    PerChiave(r, QStringLiteral("CODICE"), codiceCorrente, QStringLiteral("RAGSOC"));
    return r;
}

// With `soloMedicinaLavoro` the rows are narrowed by a text contained in SPECIALITA, not by a list
// of exact values, so the request carries ValoreContenuto and no Query.
TRichiestaQor RichiestaProfessionisti(const TCodiciRicerca& codici, const QString& codiceCorrente,
                                      bool soloMedicinaLavoro)
{
    TRichiestaQor r = Nuova(QStringLiteral("PROFESS"), kArchivioPrincipale, codici);
    r.Campo(QStringLiteral("CODICE"), QStringLiteral("Codice"))
        .Campo(QStringLiteral("RAGSOC"), QStringLiteral("Rag. Soc."));
    if (soloMedicinaLavoro)
        r.Filtro =
            TFiltroRicerca::Contiene(QStringLiteral("SPECIALITA"), QStringLiteral("LAVORO"));
    PerChiave(r, QStringLiteral("CODICE"), codiceCorrente, QStringLiteral("RAGSOC"));
    return r;
}

// Sets the remaining codes itself, so the caller gives only the project. Unlike
// RichiestaProfessionisti it starts on the code and has no filter.
TRichiestaQor RichiestaProfessionistiModulo(int progetto, const QString& codiceCorrente)
{
    TRichiestaQor r =
        Nuova(QStringLiteral("PROFESS"), kArchivioPrincipale, TCodiciRicerca{progetto, 8, 9});
    // The "&" in the labels is written plain here; Testo escapes it, and reading the XML gives it
    // back unchanged.
    r.Campo(QStringLiteral("CODICE"), QStringLiteral("&1. Codice"))
        .Campo(QStringLiteral("RAGSOC"), QStringLiteral("&2. Rag. Soc."));
    PerChiave(r, QStringLiteral("CODICE"), codiceCorrente, QStringLiteral("CODICE"));
    return r;
}

// Lists the rows of one professional. `decodificaGruppo` counts only together with `conGruppo`,
// because the decoding hangs on the group column. An empty `codiceProfessionista` still sends a
// filter, with ´´ as its Query.
TRichiestaQor RichiestaPrestazioni(const TCodiciRicerca& codici,
                                   const QString& codiceProfessionista,
                                   const QString& codiceCorrente, bool conGruppo,
                                   bool decodificaGruppo)
{
    TRichiestaQor r = Nuova(QStringLiteral("PRESTAZ"), kArchivioPrincipale, codici);
    r.Campo(QStringLiteral("CODICEPRESTAZIONE"), QStringLiteral("Codice"))
        .Campo(QStringLiteral("DESCRIZIONE1"), QStringLiteral("Descrizione 1"))
        .Campo(QStringLiteral("DESCRIZIONE2"), QStringLiteral("Descrizione 2"));
    if (conGruppo) {
        r.Campo(QStringLiteral("GRUPPOPRESTAZIONE"), QStringLiteral("Gruppo Prestaz."));
        // last() is the group column added just above, so no other Campo may come between the two.
        // The decoding names the same table and the same two fields that
        // RichiestaGruppiPrestazioni searches.
        if (decodificaGruppo)
            r.CampiRic.last().Decodifica = TDecodificaRicerca{
                QStringLiteral("GRPREST"), kArchivioPrincipale, QStringLiteral("CODICEGRUPPO"),
                QStringLiteral("DESCRIZIONEGRUPPO"), QStringLiteral("Descr. Gruppo")};
    }
    // Sent even for an empty professional: the list must never show every price list.
    r.Filtro = TFiltroRicerca::Uguale(QStringLiteral("CODICEPROFESSIONISTA"),
                                      QStringList{codiceProfessionista});
    PerChiave(r, QStringLiteral("CODICEPRESTAZIONE"), codiceCorrente,
              QStringLiteral("CODICEPRESTAZIONE"));
    return r;
}

// Not built with CodiceDescrizione because this table has its own names for the code and
// description columns.
TRichiestaQor RichiestaGruppiPrestazioni(const TCodiciRicerca& codici,
                                         const QString& codiceCorrente)
{
    TRichiestaQor r = Nuova(QStringLiteral("GRPREST"), kArchivioPrincipale, codici);
    r.Campo(QStringLiteral("CODICEGRUPPO"), QStringLiteral("Codice"))
        .Campo(QStringLiteral("DESCRIZIONEGRUPPO"), QStringLiteral("Descrizione"));
    PerChiave(r, QStringLiteral("CODICEGRUPPO"), codiceCorrente, QStringLiteral("CODICEGRUPPO"));
    return r;
}

// Searches kArchivioContabile, as do RichiestaBanche and RichiestaNatureGiuridiche; the other
// builders use kArchivioPrincipale.
TRichiestaQor RichiestaPagamenti(const TCodiciRicerca& codici, const QString& codiceCorrente)
{
    return CodiceDescrizione(QStringLiteral("PAGAMENT"), kArchivioContabile, codici,
                             codiceCorrente);
}

// Does without PerChiave because it returns two columns. An answer such as "ROMA;RM" fills the
// fields given to ApplicaRispostaQor by position, so the caller must list the municipality first
// and the province second.
TRichiestaQor RichiestaComuni(const TCodiciRicerca& codici, const QString& comune,
                              const QString& provincia)
{
    TRichiestaQor r = Nuova(QStringLiteral("CFCODICICATASTALI"), kArchivioPrincipale, codici);
    r.Campo(QStringLiteral("COMUNE"), QStringLiteral("Comune"))
        .Campo(QStringLiteral("PROVINCIA"), QStringLiteral("Provinca"));
    r.FocusIniziale = QStringLiteral("COMUNE");
    r.CampiRitorno = QStringList{QStringLiteral("COMUNE"), QStringLiteral("PROVINCIA")};
    // Each position is dropped on its own when empty: a municipality without a province still
    // gives a starting row by COMUNE alone.
    r.PosizionaSu(QStringLiteral("COMUNE"), comune)
        .PosizionaSu(QStringLiteral("PROVINCIA"), provincia);
    return r;
}

// Like RichiestaClienti without the tax code, on another table: it starts on the name and returns
// the code.
TRichiestaQor RichiestaPersone(const TCodiciRicerca& codici, const QString& codiceCorrente)
{
    TRichiestaQor r = Nuova(QStringLiteral("PERSONE"), kArchivioPrincipale, codici);
    r.Campo(QStringLiteral("CODICE"), QStringLiteral("Codice"))
        .Campo(QStringLiteral("RAGSOC"), QStringLiteral("Rag. Soc."));
    PerChiave(r, QStringLiteral("CODICE"), codiceCorrente, QStringLiteral("RAGSOC"));
    return r;
}

// Offers the code as its only column, so CodiceDescrizione, which adds a description, does not
// fit.
TRichiestaQor RichiestaAsl(const TCodiciRicerca& codici, const QString& codiceCorrente)
{
    TRichiestaQor r = Nuova(QStringLiteral("ASL"), kArchivioPrincipale, codici);
    r.Campo(QStringLiteral("CODICE"), QStringLiteral("Codice"));
    PerChiave(r, QStringLiteral("CODICE"), codiceCorrente, QStringLiteral("CODICE"));
    return r;
}

// Reads PROFAPP, not the PROFESS table of the other two searches for professionals.
TRichiestaQor RichiestaProfessionistiAgenda(const TCodiciRicerca& codici,
                                            const QString& codiceCorrente)
{
    return CodiceDescrizione(QStringLiteral("PROFAPP"), kArchivioPrincipale, codici,
                             codiceCorrente);
}

// Three columns without prices, eight with them: ORD, the base price and three numbered prices are
// added after the group. Focus and returned code are the same in both cases.
TRichiestaQor RichiestaPrestazioniStandard(const TCodiciRicerca& codici,
                                           const QString& codiceCorrente, bool conPrezzi)
{
    TRichiestaQor r = Nuova(QStringLiteral("PRESTSTD"), kArchivioPrincipale, codici);
    r.Campo(QStringLiteral("CODICEPRESTAZIONE"), QStringLiteral("Codice"))
        .Campo(QStringLiteral("DESCRIZIONEPRESTAZIONE"), QStringLiteral("Descrizione"))
        .Campo(QStringLiteral("GRUPPOPRESTAZIONE"), QStringLiteral("Gruppo prestaz."));
    if (conPrezzi) {
        r.Campo(QStringLiteral("ORD"), QStringLiteral("Ord"))
            .Campo(QStringLiteral("PREZZOBASE"), QStringLiteral("Prezzo base"));
        // Builds name and label from the same number: PREZZO1 with "Prezzo 1", up to PREZZO3 with
        // "Prezzo 3".
        for (int i = 1; i <= 3; ++i)
            r.Campo(QStringLiteral("PREZZO%1").arg(i), QStringLiteral("Prezzo %1").arg(i));
    }
    PerChiave(r, QStringLiteral("CODICEPRESTAZIONE"), codiceCorrente,
              QStringLiteral("CODICEPRESTAZIONE"));
    return r;
}

// Returns and positions by ID, which is not among the searchable columns: the user picks by date,
// number or codes, and the caller gets the key of the row.
TRichiestaQor RichiestaPreFatture(const TCodiciRicerca& codici, const QString& idCorrente)
{
    TRichiestaQor r = Nuova(QStringLiteral("PREFATT"), kArchivioPrincipale, codici);
    r.Campo(QStringLiteral("DATAFATTURA"), QStringLiteral("Data"))
        .Campo(QStringLiteral("NFATTURA"), QStringLiteral("Numero"))
        .Campo(QStringLiteral("CODICECLIENTE"), QStringLiteral("Cliente"))
        .Campo(QStringLiteral("CODICEPROFESSIONISTA"), QStringLiteral("Profess."))
        .Campo(QStringLiteral("CODICEPRESTAZIONE"), QStringLiteral("Prestaz."));
    // Internal sub-documents ("INT UNO") are reached through their document, never alone.
    r.Filtro =
        TFiltroRicerca::Uguale(QStringLiteral("TIPOFATT"), QStringList{QStringLiteral("STD MOLTI"),
                                                                       QStringLiteral("STD UNO")});
    PerChiave(r, QStringLiteral("ID"), idCorrente, QStringLiteral("DATAFATTURA"));
    return r;
}

// Has the code and description of CodiceDescrizione plus three more columns, so it is built by
// hand, with the same focus and return column.
TRichiestaQor RichiestaBanche(const TCodiciRicerca& codici, const QString& codiceCorrente)
{
    TRichiestaQor r = Nuova(QStringLiteral("BANCHE"), kArchivioContabile, codici);
    r.Campo(QStringLiteral("CODICE"), QStringLiteral("Codice"))
        .Campo(QStringLiteral("DESCRIZIONE"), QStringLiteral("Descrizione"))
        .Campo(QStringLiteral("CONTO"), QStringLiteral("Conto"))
        .Campo(QStringLiteral("CODICEBANCAABI"), QStringLiteral("ABI"))
        .Campo(QStringLiteral("CODICESPORTELLOCAB"), QStringLiteral("CAB"));
    PerChiave(r, QStringLiteral("CODICE"), codiceCorrente, QStringLiteral("CODICE"));
    return r;
}

TRichiestaQor RichiestaNatureGiuridiche(const TCodiciRicerca& codici,
                                        const QString& codiceCorrente)
{
    return CodiceDescrizione(QStringLiteral("NATGIU"), kArchivioContabile, codici, codiceCorrente);
}

// Copies the answer into the caller's fields, matched by position with the return columns of the
// request. False means an empty answer, and the fields then keep their old values.
bool ApplicaRispostaQor(const QString& risposta, const QList<QString*>& campi)
{
    if (risposta.isEmpty())
        return false;
    // With one return column the answer is that value, whatever it holds.
    if (campi.size() == 1) {
        if (campi[0])
            *campi[0] = risposta;
        return true;
    }
    // Empty parts are kept, so positions do not shift: "A;;C" gives A, an empty text and C.
    const QStringList valori = risposta.split(QLatin1Char(';'));
    for (qsizetype i = 0; i < campi.size(); ++i) {
        // A null pointer skips a column the caller does not want, without moving the others. A
        // field beyond the last value is emptied, so no value of an earlier row is left beside the
        // new one; surplus values are ignored.
        if (campi[i])
            *campi[i] = i < valori.size() ? valori[i] : QString();
    }
    return true;
}

} // namespace core
