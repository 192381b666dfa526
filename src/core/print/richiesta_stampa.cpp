/*
 * Converts a print request to QorForm text and back. Testo appends the elements in a fixed order
 * to one string, while LeggiRichiestaStampa passes LeggiQorForm a function that picks the elements
 * by name, so their order does not matter when reading. Bound values travel as name, type and
 * text: TestoParametro chooses the type word and ValoreParametro turns word and text back into a
 * value. Both directions take the action names from ElementoAzione, so a change there affects
 * writing and reading alike.
 */
#include "core/print/richiesta_stampa.h"

#include "core/lookup/richiesta_qor.h"
#include "core/text/importi.h"

#include <QDate>
#include <QDateTime>
#include <QStringList>
#include <QXmlStreamReader>

#include <optional>

namespace core {

namespace {

// Text as element content: the three characters that would end or open markup escaped, line
// breaks kept (a carriage return as a reference, which XML readers would otherwise drop).
QString Escapa(const QString& s)
{
    QString r;
    r.reserve(s.size());
    for (const QChar c : s) {
        if (c == u'&')
            r += QStringLiteral("&amp;");
        else if (c == u'<')
            r += QStringLiteral("&lt;");
        else if (c == u'>')
            r += QStringLiteral("&gt;");
        else if (c == u'\r')
            r += QStringLiteral("&#13;");
        else
            r += c;
    }
    return r;
}

// The name goes in as it is and must be a valid element name; the value alone is escaped. An empty
// value still gives an opening and a closing tag.
void Elemento(QString& t, const QString& nome, const QString& valore)
{
    t += QLatin1Char('<') + nome + QLatin1Char('>') + Escapa(valore) + QStringLiteral("</") +
         nome + QLatin1Char('>');
}

// No value writes nothing, but a value that is present and empty writes an empty element, so the
// reader can tell the two apart.
void Elemento(QString& t, const QString& nome, const std::optional<QString>& valore)
{
    if (valore)
        Elemento(t, nome, *valore);
}

void Flag(QString& t, const QString& nome, bool valore)
{
    if (valore)
        Elemento(t, nome, QStringLiteral("1"));
}

// The order is the precedence LeggiRichiestaStampa applies when several actions are set. Nessuna
// is left out because it has no element name; an action missing here could be written by Testo but
// would not be recognised when read.
constexpr AzioneStampa kAzioni[] = {AzioneStampa::Anteprima, AzioneStampa::Stampa,
                                    AzioneStampa::StampaMultiOpz, AzioneStampa::EditaReport,
                                    AzioneStampa::MailConPDF};

// Starts with the reader on the opening tag of the list and ends on its closing tag, so the
// caller's loop goes on with the next sibling. A name that occurs twice keeps the last value.
void LeggiParametri(QXmlStreamReader& x, QHash<QString, QVariant>& parametri)
{
    while (x.readNextStartElement()) {
        if (x.name() != u"Parametro") {
            x.skipCurrentElement();
            continue;
        }
        QString nome, tipo, valore;
        while (x.readNextStartElement()) {
            const QString n = x.name().toString();
            const QString v = x.readElementText(QXmlStreamReader::IncludeChildElements);
            if (n == u"Nome")
                nome = v.trimmed();
            else if (n == u"Tipo")
                tipo = v.trimmed();
            else if (n == u"Valore")
                valore = v;
        }
        // Tested before the conversion, so an entry without a name is dropped even when its value
        // would be refused.
        if (nome.isEmpty())
            continue;
        const std::optional<QVariant> v = ValoreParametro(tipo, valore);
        if (!v) {
            // With an error raised, readNextStartElement gives false from here on, which ends the
            // caller's loop as well.
            x.raiseError(QStringLiteral("il valore \"%1\" del parametro %2 non è un valore di "
                                        "tipo %3")
                             .arg(valore, nome, tipo));
            return;
        }
        parametri.insert(nome, *v);
    }
}

// Blanks around the word and its case are ignored, so " si " counts as set, and so does "-1". An
// empty text or another word is false.
bool Vero(const QString& s)
{
    const QString v = s.trimmed().toUpper();
    return v == u"1" || v == u"S" || v == u"SI" || v == u"TRUE" || v == u"-1";
}

} // namespace

// Gives the text and sets tipo to the word ValoreParametro needs to read it back. The integer
// types are merged: an Int 5 is written as "Intero" and comes back as a 64-bit 5.
QString TestoParametro(const QVariant& v, QString& tipo)
{
    if (v.isNull() || !v.isValid()) {
        tipo = QStringLiteral("Nullo");
        return {};
    }
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
        tipo = QStringLiteral("Intero");
        return QString::number(v.toLongLong());
    case QMetaType::Double:
    case QMetaType::Float:
        tipo = QStringLiteral("Decimale");
        return TestoNumeroScambio(v.toDouble());
    case QMetaType::QDate:
        tipo = QStringLiteral("Data");
        return v.toDate().toString(Qt::ISODate);
    case QMetaType::QDateTime:
        tipo = QStringLiteral("DataOra");
        return v.toDateTime().toString(Qt::ISODateWithMs);
    // Types without a case of their own travel as text; a bool goes out as "true" or "false".
    default:
        tipo = QStringLiteral("Testo");
        return v.toString();
    }
}

// An empty optional means the text was refused, while an optional holding an invalid QVariant is
// an accepted null, so callers must test the optional and not the variant.
std::optional<QVariant> ValoreParametro(const QString& tipo, const QString& testo)
{
    const auto se = [](bool valido, QVariant v) {
        return valido ? std::optional<QVariant>(std::move(v)) : std::nullopt;
    };
    if (tipo == u"Nullo")
        return QVariant();
    if (tipo == u"Intero") {
        bool ok = false;
        const qlonglong n = testo.trimmed().toLongLong(&ok);
        return se(ok, n);
    }
    if (tipo == u"Decimale") {
        const TNumeroDigitato n = LeggiNumeroScambio(testo);
        return se(n.Valido, n.Valore);
    }
    if (tipo == u"Data") {
        const QDate d = QDate::fromString(testo.trimmed(), Qt::ISODate);
        return se(d.isValid(), d);
    }
    if (tipo == u"DataOra") {
        const QDateTime d = QDateTime::fromString(testo.trimmed(), Qt::ISODateWithMs);
        return se(d.isValid(), d);
    }
    // An unknown or missing type is taken as text and cannot fail; blanks are kept, as they may
    // belong to the value.
    return QVariant(testo);
}

QString ElementoAzione(AzioneStampa azione)
{
    switch (azione) {
    case AzioneStampa::Anteprima:
        return QStringLiteral("AnteprimaDiretta");
    case AzioneStampa::Stampa:
        return QStringLiteral("StampaDiretta");
    case AzioneStampa::StampaMultiOpz:
        return QStringLiteral("StampaMultiOpzDiretta");
    case AzioneStampa::EditaReport:
        return QStringLiteral("EditaReportDiretto");
    case AzioneStampa::MailConPDF:
        return QStringLiteral("MailConPDFDiretta");
    default:
        return {};
    }
}

QString TRichiestaStampa::Testo() const
{
    QString t = QStringLiteral("<QorForm>");
    Elemento(t, QStringLiteral("ParametroArchivio"), ParametroArchivio);
    Elemento(t, QStringLiteral("SQLStampa"), SQLStampa);
    if (!ParametriSQL.isEmpty()) {
        // A QHash has no fixed order; sorting the names makes equal requests give equal texts.
        QStringList nomi = ParametriSQL.keys();
        nomi.sort();
        t += QStringLiteral("<ParametriSQL>");
        for (const QString& nome : nomi) {
            QString tipo;
            const QString valore = TestoParametro(ParametriSQL.value(nome), tipo);
            t += QStringLiteral("<Parametro>");
            Elemento(t, QStringLiteral("Nome"), nome);
            Elemento(t, QStringLiteral("Tipo"), tipo);
            Elemento(t, QStringLiteral("Valore"), valore);
            t += QStringLiteral("</Parametro>");
        }
        t += QStringLiteral("</ParametriSQL>");
    }
    // The report name and the title are plain strings, so their elements are written even when
    // empty, unlike the optional ones.
    Elemento(t, QStringLiteral("NomeReport"), NomeReport);
    Elemento(t, QStringLiteral("TitoloStampa"), TitoloStampa);
    Elemento(t, QStringLiteral("OggettoMail"), OggettoMail);
    Elemento(t, QStringLiteral("CorpoMail"), CorpoMail);
    Elemento(t, QStringLiteral("PercorsoTemporaneo"), PercorsoTemporaneo);
    Flag(t, QStringLiteral("NascondiOpzioniPrint"), NascondiOpzioniPrint);
    Elemento(t, QStringLiteral("TabellaTestate"), TabellaTestate);
    Elemento(t, QStringLiteral("TabellaRighe"), TabellaRighe);
    Elemento(t, QStringLiteral("IndirizzoMail"), IndirizzoMail);
    Elemento(t, QStringLiteral("UsaApplicativoMailDiDefault"), UsaApplicativoMailDiDefault);
    Elemento(t, QStringLiteral("FileExport"), FileExport);
    Flag(t, QStringLiteral("TabXInizializzato"), TabXInizializzato);
    // Without this test Nessuna would write an element with an empty name, which is not
    // well-formed XML.
    if (Azione != AzioneStampa::Nessuna)
        Flag(t, ElementoAzione(Azione), true);
    Flag(t, QStringLiteral("GeneraPDFStorico"), GeneraPDFStorico);
    Elemento(t, QStringLiteral("FilePDFStorico"), FilePDFStorico);
    t += QStringLiteral("</QorForm>");
    return t;
}

bool LeggiRichiestaStampa(const QString& testo, TRichiestaStampa& richiesta, QString& errore)
{
    return LeggiQorForm(
        testo,
        [&richiesta](QXmlStreamReader& x) {
            // Filled apart from the caller's object, so a field missing from the text has its
            // default and not what richiesta held before.
            TRichiestaStampa r;
            // One mark for each entry of kAzioni. The choice waits until the elements are read,
            // because the precedence is that of the table: StampaDiretta followed by
            // AnteprimaDiretta, both "1", gives Anteprima.
            bool azioni[std::size(kAzioni)] = {};
            while (x.readNextStartElement()) {
                const QString nome = x.name().toString();
                // Has to come before readElementText, which would run the nested parameters
                // together into one text.
                if (nome == u"ParametriSQL") {
                    LeggiParametri(x, r.ParametriSQL);
                    continue;
                }
                // Read before the name is compared, so an unknown element is consumed too and the
                // loop stays at the same level. Nested markup adds its text instead of raising an
                // error.
                const QString v = x.readElementText(QXmlStreamReader::IncludeChildElements);
                if (nome == u"ParametroArchivio")
                    r.ParametroArchivio = v;
                else if (nome == u"SQLStampa")
                    r.SQLStampa = v;
                else if (nome == u"NomeReport")
                    r.NomeReport = v.trimmed();
                else if (nome == u"TitoloStampa")
                    r.TitoloStampa = v;
                else if (nome == u"OggettoMail")
                    r.OggettoMail = v;
                else if (nome == u"CorpoMail")
                    r.CorpoMail = v;
                else if (nome == u"PercorsoTemporaneo")
                    r.PercorsoTemporaneo = v.trimmed();
                else if (nome == u"NascondiOpzioniPrint")
                    r.NascondiOpzioniPrint = Vero(v);
                else if (nome == u"TabellaTestate")
                    r.TabellaTestate = v.trimmed();
                else if (nome == u"TabellaRighe")
                    r.TabellaRighe = v.trimmed();
                else if (nome == u"IndirizzoMail")
                    r.IndirizzoMail = v.trimmed();
                else if (nome == u"UsaApplicativoMailDiDefault")
                    r.UsaApplicativoMailDiDefault = v.trimmed();
                else if (nome == u"FileExport")
                    r.FileExport = v.trimmed();
                else if (nome == u"TabXInizializzato")
                    r.TabXInizializzato = Vero(v);
                else if (nome == u"GeneraPDFStorico")
                    r.GeneraPDFStorico = Vero(v);
                else if (nome == u"FilePDFStorico")
                    r.FilePDFStorico = v.trimmed();
                else
                    for (size_t k = 0; k < std::size(kAzioni); ++k)
                        if (nome == ElementoAzione(kAzioni[k]))
                            azioni[k] = Vero(v);
            }
            for (size_t k = 0; k < std::size(kAzioni); ++k)
                if (azioni[k]) {
                    r.Azione = kAzioni[k];
                    break;
                }
            richiesta = r;
        },
        errore);
}

TRichiestaStampa RichiestaStampaGriglia(const QString& sql, const QString& progetto,
                                        const QString& nomeTabella, AzioneStampa azione)
{
    TRichiestaStampa r;
    // The field is optional and now holds a value, so its element is written even if sql is empty.
    r.SQLStampa = sql;
    r.NomeReport = progetto;
    r.TitoloStampa = QStringLiteral("Stampa ") + nomeTabella;
    // Only the preview and the designer are asked of the grid print.
    if (azione == AzioneStampa::Anteprima || azione == AzioneStampa::EditaReport)
        r.Azione = azione;
    return r;
}

} // namespace core
