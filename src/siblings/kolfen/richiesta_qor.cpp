/*
 * Turns the XML text of a lookup request into a TRichiestaQor and checks that it holds the minimum
 * a search needs. TestoRichiesta decodes the raw bytes, then LeggiRichiestaQor parses the text as
 * it stands and, only if that fails, parses a repaired copy. Lettore does the parsing in one
 * forward pass, skipping elements it does not know. ValoriQuery later splits the filter's Query
 * into its single values.
 */
#include "siblings/kolfen/richiesta_qor.h"

#include <QRegularExpression>
#include <QStringDecoder>
#include <QXmlStreamReader>

namespace {

// The acute accent, which encloses each value in the filter's Query.
const QChar kAccento(0x00B4);

// Callers write values as they are, so a "&" or "<" inside a value may stand unescaped: such a
// character is taken for itself.
QString RiparaTesto(const QString& testo)
{
    // Matches an "&" that does not begin an entity: "R&D" becomes "R&amp;D", while "&amp;" and
    // "&#39;" stay as they are.
    static const QRegularExpression eCommerciale(
        QStringLiteral("&(?!(amp|lt|gt|quot|apos|#[0-9]+|#x[0-9A-Fa-f]+);)"));
    // Matches a "<" that cannot open a tag, as in "a < 5". One followed by a letter is still read
    // as markup.
    static const QRegularExpression minore(QStringLiteral("<(?![A-Za-z_/!?])"));
    QString t = testo;
    t.replace(eCommerciale, QStringLiteral("&amp;"));
    t.replace(minore, QStringLiteral("&lt;"));
    return t;
}

// Spaces around the number are accepted; empty, non-numeric or overflowing text gives 0, so " 12 "
// is 12 and "12a" is 0.
int Numero(const QString& s)
{
    bool ok = false;
    const int n = s.trimmed().toInt(&ok);
    return ok ? n : 0;
}

// Each reading method starts with the reader on the opening tag of its element and must leave it
// on the matching closing tag. An element neither read nor skipped would have its children taken
// for its siblings. The reader only moves forward, so an object serves for one reading.
class Lettore
{
public:
    explicit Lettore(const QString& testo) : x_(testo) {}

    // The root must be QorForm; its children may come in any order, and a repeated simple element
    // keeps the last value. The request is filled along the way, so after a false it may be partly
    // set.
    bool Leggi(TRichiestaQor& r, QString& errore)
    {
        if (!x_.readNextStartElement() || x_.name() != u"QorForm") {
            errore = x_.hasError() ? x_.errorString() : QStringLiteral("manca QorForm");
            return false;
        }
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
        // The loop ends in the same way at the closing tag and at malformed XML; only this test
        // tells them apart.
        if (x_.hasError()) {
            errore = x_.errorString();
            return false;
        }
        return true;
    }

private:
    // Text inside nested elements is included instead of raising an error.
    QString Testo() { return x_.readElementText(QXmlStreamReader::IncludeChildElements); }
    // Names lose the spaces around them because they are matched against columns and tables;
    // values and labels go through Testo and keep theirs.
    QString Nome() { return Testo().trimmed(); }

    void CampiRic(TRichiestaQor& r)
    {
        while (x_.readNextStartElement()) {
            if (x_.name() != u"CampoRic") {
                x_.skipCurrentElement();
                continue;
            }
            TCampoRicQor c;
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
            // Fields are kept in document order, which becomes their index in the search.
            r.CampiRic << c;
        }
    }

    void Decodifica(TCampoRicQor& c)
    {
        // The presence of the element is what counts, even if it is empty.
        c.HaDecodifica = true;
        TDecodificaQor& d = c.Decodifica;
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
        // The Ha flags tell an absent element from an empty one: an empty Query sets HaQuery and
        // leaves an empty text, while a missing one leaves the flag unset.
        r.HaFiltro = true;
        while (x_.readNextStartElement()) {
            const auto n = x_.name();
            if (n == u"Query") {
                r.HaQuery = true;
                r.Query = Testo();
            } else if (n == u"ValoreContenuto") {
                r.HaValoreContenuto = true;
                r.ValoreContenuto = Testo();
            } else if (n == u"CampoFiltro") {
                r.CampoFiltro = Nome();
            } else {
                x_.skipCurrentElement();
            }
        }
    }

    void PosizionaCampo(TRichiestaQor& r)
    {
        while (x_.readNextStartElement()) {
            if (x_.name() != u"Campo") {
                x_.skipCurrentElement();
                continue;
            }
            TPosizioneQor p;
            while (x_.readNextStartElement()) {
                const auto n = x_.name();
                if (n == u"NomeCampo")
                    p.NomeCampo = Nome();
                else if (n == u"ValoreCampo")
                    p.ValoreCampo = Testo();
                else
                    x_.skipCurrentElement();
            }
            // Each Campo gives one entry, even when one of its two parts is absent.
            r.PosizionaCampo << p;
        }
    }

    QXmlStreamReader x_;
};

bool Leggi(const QString& testo, TRichiestaQor& r, QString& errore)
{
    // Starting from an empty request keeps a second attempt from adding its fields to those a
    // failed first one had already read.
    r = TRichiestaQor{};
    return Lettore(testo).Leggi(r, errore);
}

} // namespace

// Text outside the accents is ignored: ´A´,´B´ gives A and B. Without any accent the whole text,
// trimmed, is a single value.
QStringList TRichiestaQor::ValoriQuery() const
{
    QStringList valori;
    int i = Query.indexOf(kAccento);
    if (i < 0)
        return {Query.trimmed()};
    while (i >= 0) {
        const int fine = Query.indexOf(kAccento, i + 1);
        if (fine < 0)
            break; // an accent left open closes nothing
        // Taken exactly as written between the accents, spaces included; two adjacent accents give
        // an empty value.
        valori << Query.mid(i + 1, fine - i - 1);
        // The search resumes after the closing accent, so that one is not taken as the opening of
        // the next value.
        i = Query.indexOf(kAccento, fine + 1);
    }
    return valori;
}

bool LeggiRichiestaQor(const QString& testo, TRichiestaQor& richiesta, QString& errore)
{
    // The repaired copy is tried only when the plain text fails, so well-formed requests are never
    // altered.
    if (!Leggi(testo, richiesta, errore) && !Leggi(RiparaTesto(testo), richiesta, errore))
        return false;
    // The first missing item is the one reported. The request stays filled even when the answer is
    // false.
    if (richiesta.NomeTabella.trimmed().isEmpty())
        errore = QStringLiteral("manca NomeTabella");
    else if (richiesta.CampiRic.isEmpty())
        errore = QStringLiteral("mancano i campi di ricerca");
    else if (richiesta.CampiRitorno.isEmpty())
        errore = QStringLiteral("mancano i campi di ritorno");
    else if (richiesta.HaFiltro && richiesta.CampoFiltro.isEmpty())
        errore = QStringLiteral("manca CampoFiltro");
    else
        return true;
    return false;
}

// Takes the bytes as UTF-8 and falls back to Latin-1 when they are not valid: a lone byte E0
// before a space is then read as "à". Latin-1 has a character for every byte, so the fallback
// cannot fail.
QString TestoRichiesta(const char* byte)
{
    const QByteArray b(byte);
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString testo = utf8(b);
    // Meaningful only after the conversion above has run, since that is what sets the error state.
    if (!utf8.hasError())
        return testo;
    return QString::fromLatin1(b);
}
