/*
 * Turns the XML text of a print job into a Lavoro in one forward pass. Lettore pulls its tokens
 * through Prossimo, and its element methods share one contract: each is entered with the reader on
 * a start element and leaves it on the matching end element, so that the caller's loop finds the
 * next sibling. They all fill the one Lavoro that Leggi returns. A malformed text merely ends
 * their loops early; Leggi looks at the reader's error after them and throws. LeggiLavoro puts
 * file reading and decoding in front of the same parser.
 */
#include "siblings/wumo/lavoro.h"

#include "siblings/wumo/progetto.h"

#include "core/errori/guardia.h"
#include "core/print/st_qor_stampa.h"
#include "core/text/annidamento.h"
#include "platform/os/codepage.h"
#include "platform/os/file_read.h"

#include <QDir>
#include <QXmlStreamReader>

namespace wumo {

namespace {

// The job writes the characters of the Windows code page as references to their code in it:
// a reference in 128..159 is the code page's character, not the C1 control of that number.
QString Carattere1252(const QString& s)
{
    // Replaces one character by one, so the length stays: the reference &#128; arrives as U+0080
    // and leaves as the euro sign U+20AC, while an à (U+00E0) lies outside the range and is kept.
    QString r = s;
    for (QChar& c : r)
        if (c.unicode() >= 0x80 && c.unicode() < 0xA0)
            c = os::decodeWindows1252(QByteArray(1, static_cast<char>(c.unicode())))[0];
    return r;
}

// Only "1", with or without blanks around it, is true; "true" or an empty element is false.
bool Vero(const QString& s)
{
    return s.trimmed() == u"1";
}

class Lettore
{
public:
    Lettore(const QString& testo, const QString& nome) : x_(testo), nome_(nome) {}

    // One pass over the text: every token goes through Prossimo, which measures the nesting
    // as it reads.
    Lavoro Leggi()
    {
        Lavoro l;
        if (!ProssimoInizio())
            Fallisci();
        if (x_.name() != u"StampaQor") {
            Salta(); // a document nested too deep is told as such, whatever its root
            Fallisci();
        }
        // Each branch must consume its element to the end tag. If one did not, ProssimoInizio
        // would step into that element's children and take them for children of the root.
        while (ProssimoInizio()) {
            const auto n = x_.name();
            if (n == u"Parametri")
                Parametri(l);
            else if (n == u"Azione")
                l.azione = Testo().trimmed();
            else if (n == u"Costanti")
                Costanti(l);
            else if (n == u"Dati")
                Dati(l);
            else
                Salta(); // DefinizioneDati: the data name themselves
        }
        // An error in the text only made the loops above stop, with the fields read so far already
        // set; the half-filled job must not be returned.
        if (x_.hasError())
            Fallisci();
        // Copied after the loop because Parametri and Dati may come in either order.
        l.dati.titolo = l.titolo;
        // A job without headers still yields one empty document, so the list is not empty for
        // whoever reads it.
        if (l.dati.documenti.isEmpty())
            l.dati.documenti << Documento{};
        return l;
    }

private:
    // The next token. The text's nesting is counted here: an element deeper than the limit is
    // refused as it opens, before anything descends into it.
    QXmlStreamReader::TokenType Prossimo()
    {
        const QXmlStreamReader::TokenType t = x_.readNext();
        if (t == QXmlStreamReader::StartElement) {
            // Counted before the comparison and with the root as level 1: an element at exactly
            // kLivelliMassimi is still read, the next one inside it throws.
            if (++livello_ > core::kLivelliMassimi)
                throw core::ErroreUtente(
                    QStringLiteral("Il file di stampa \"%1\" non è leggibile: %2.")
                        .arg(QDir::toNativeSeparators(nome_), core::MessaggioAnnidamento()));
        } else if (t == QXmlStreamReader::EndElement) {
            --livello_;
        }
        return t;
    }

    // As QXmlStreamReader::readNextStartElement: true on the next child of the current
    // element, false at its end.
    bool ProssimoInizio()
    {
        while (Prossimo() != QXmlStreamReader::Invalid) {
            // Text and comments are neither a start nor an end and are passed over; the end tag
            // met here is the parent's, since each child was consumed whole.
            if (x_.isEndElement() || x_.isEndDocument())
                return false;
            if (x_.isStartElement())
                return true;
        }
        return false;
    }

    // As QXmlStreamReader::skipCurrentElement.
    void Salta()
    {
        // Starts at 1 for the element the reader is already on. For <a><b/></a> the count goes 1,
        // 2, 1, 0 and the reader is left on </a>.
        for (int livello = 1; livello > 0 && Prossimo() != QXmlStreamReader::Invalid;) {
            if (x_.isEndElement())
                --livello;
            else if (x_.isStartElement())
                ++livello;
        }
    }

    [[noreturn]] void Fallisci()
    {
        // The reader's own words ("Premature end of document.") are kept for support only.
        if (x_.hasError())
            core::RegistraDettaglioTecnico(nome_ + QStringLiteral(": ") + x_.errorString());
        // The line number appears only when the reader itself failed; a well-formed text with the
        // wrong root gets the short sentence.
        throw core::ErroreUtente(QStringLiteral("Il file di stampa \"%1\" non è leggibile%2.")
                                     .arg(QDir::toNativeSeparators(nome_),
                                          x_.hasError()
                                              ? QStringLiteral(" (riga %1: il file è incompleto "
                                                               "o non è nel formato atteso)")
                                                    .arg(x_.lineNumber())
                                              : QString()));
    }

    // The element's text with that of its children, as readElementText with
    // IncludeChildElements gives it, read without recursion.
    QString Testo()
    {
        QString testo;
        // Counts the children still open, so that only the element's own end tag finishes: for
        // a<b>c</b>d the tag </b> finds 1 and goes on, the next end tag finds 0, and the result is
        // "acd".
        for (int livello = 0;;) {
            switch (Prossimo()) {
            case QXmlStreamReader::Characters:
            case QXmlStreamReader::EntityReference:
                testo += x_.text();
                break;
            case QXmlStreamReader::StartElement:
                ++livello;
                break;
            case QXmlStreamReader::EndElement:
                if (livello-- == 0)
                    return Carattere1252(testo);
                break;
            case QXmlStreamReader::Invalid:
                // The partial text may be returned because the reader keeps its error, which Leggi
                // turns into an exception.
                return Carattere1252(testo);
            default:
                break;
            }
        }
    }

    // Names, paths and keywords are trimmed; the title, like the mail's subject and body, keeps
    // its blanks. A field whose element is absent keeps the default of Lavoro.
    void Parametri(Lavoro& l)
    {
        while (ProssimoInizio()) {
            const auto n = x_.name();
            if (n == u"Report")
                l.report = Testo().trimmed();
            else if (n == u"Modalita")
                l.etichette = Testo().trimmed() == u"Etichetta";
            else if (n == u"DirectoryTemp")
                l.directoryTemp = Testo().trimmed();
            else if (n == u"MostraPrintDialog")
                l.mostraPrintDialog = Vero(Testo());
            else if (n == u"MostraProgressBar")
                l.mostraProgressBar = Vero(Testo());
            else if (n == u"TitoloStampa")
                l.titolo = Testo();
            else if (n == u"Mail")
                Mail(l);
            else if (n == u"File")
                File(l);
            else
                Salta();
        }
    }

    // The attachments sit one level deeper: the inner loop stops at the end of Allegati, and the
    // outer one goes on with the next child of Mail.
    void Mail(Lavoro& l)
    {
        while (ProssimoInizio()) {
            const auto n = x_.name();
            if (n == u"Indirizzo")
                l.indirizzo = Testo().trimmed();
            else if (n == u"Oggetto")
                l.oggetto = Testo();
            else if (n == u"Corpo")
                l.corpo = Testo();
            else if (n == u"UsaApplicativoMailDefault")
                l.usaApplicativoMail = Vero(Testo());
            else if (n == u"Allegati")
                while (ProssimoInizio())
                    if (x_.name() == u"File")
                        l.allegati << Testo().trimmed();
                    else
                        Salta();
            else
                Salta();
        }
    }

    void File(Lavoro& l)
    {
        while (ProssimoInizio()) {
            const auto n = x_.name();
            if (n == u"Tipo")
                l.tipoFile = Testo().trimmed().toUpper();
            else if (n == u"Nome")
                l.nomeFile = Testo().trimmed();
            else if (n == u"GeneraImplicitamente")
                l.generaImplicitamente = Vero(Testo());
            else if (n == u"MostraSubito")
                l.mostraSubito = Vero(Testo());
            else
                Salta();
        }
        // Set only when the job has a File element, which is why an empty type elsewhere means
        // that no file was asked for.
        if (l.tipoFile.isEmpty())
            l.tipoFile = QStringLiteral("PDF");
    }

    void Costanti(Lavoro& l)
    {
        while (ProssimoInizio()) {
            if (x_.name() != u"Costante") {
                Salta();
                continue;
            }
            QString nome, valore;
            while (ProssimoInizio()) {
                if (x_.name() == u"Nome")
                    nome = Testo().trimmed();
                else if (x_.name() == u"Valore")
                    valore = Testo();
                else
                    Salta();
            }
            // Stored once the whole Costante is read, because name and value may come in either
            // order; one without a name is dropped. The key is what ChiaveNome makes of the name,
            // so a lookup has to pass through it too.
            if (!nome.isEmpty())
                l.dati.costanti.insert(ChiaveNome(nome), valore);
        }
    }

    void Dati(Lavoro& l)
    {
        while (ProssimoInizio()) {
            if (x_.name() != u"Testata") {
                Salta();
                continue;
            }
            Documento d;
            while (ProssimoInizio()) {
                if (x_.name() == u"Variabili") {
                    while (ProssimoInizio()) {
                        // The name is copied before Testo reads on: name() is a view into the
                        // reader and does not outlive the next token.
                        const QString nome = x_.name().toString();
                        d.variabili.insert(ChiaveNome(nome), Testo());
                    }
                } else if (x_.name() == u"Righe") {
                    Righe(d);
                } else {
                    Salta();
                }
            }
            l.dati.documenti << d;
        }
    }

    void Righe(Documento& d)
    {
        while (ProssimoInizio()) {
            if (x_.name() != u"Riga") {
                Salta();
                continue;
            }
            // One empty cell for each column known so far, so a field this row lacks stays empty.
            QStringList riga(d.righe.colonne.size());
            while (ProssimoInizio()) {
                const QString nome = x_.name().toString();
                int c = static_cast<int>(d.righe.colonne.indexOf(nome));
                // Columns are discovered from the rows. With a first row A, B and a second A, C,
                // the columns become A, B, C and the second row has an empty B; the first row
                // keeps two cells, so a row can be shorter than the column list.
                if (c < 0) {
                    d.righe.colonne << nome;
                    c = static_cast<int>(d.righe.colonne.size() - 1);
                    riga.resize(d.righe.colonne.size());
                }
                riga[c] = Testo();
            }
            d.righe.righe << riga;
        }
    }

    QXmlStreamReader x_;
    QString nome_;
    // Elements open now, the root included. Prossimo alone keeps it, so a method that called
    // readNext directly would upset the count.
    int livello_ = 0;
};

} // namespace

Lavoro LeggiLavoroDaTesto(const QString& testo, const QString& nome)
{
    return Lettore(testo, nome).Leggi();
}

Lavoro LeggiLavoro(const QString& percorso)
{
    QByteArray byte;
    QString perche;
    if (!os::readRegularFile(percorso, core::kMassimoByteLavoro, byte, perche))
        throw core::ErroreUtente(QStringLiteral("Impossibile leggere il file di stampa \"%1\": %2")
                                     .arg(QDir::toNativeSeparators(percorso), perche));
    // Decoded here, so the XML reader gets characters rather than bytes; the path is passed on
    // only to name the file in messages.
    return LeggiLavoroDaTesto(os::decodeText(byte), percorso);
}

} // namespace wumo
