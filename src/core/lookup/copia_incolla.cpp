/*
 * Builds the XML texts that describe a copy and a paste, and passes such texts to the Kolfen
 * library. The wrappers write straight into the document's tree, so the text is taken from the
 * document once they are done. Both calls load the library, look up the entry by name, send the
 * text as UTF-8 and treat a nonzero result as failure, whose reason TestoErrore then fetches.
 */
#include "core/lookup/copia_incolla.h"

#include "api/kolfen_api.h"
#include "core/text/date_utente.h"
#include "platform/os/library.h"
#include "platform/ui/prompts.h"

#include <QLocale>
#include <QTime>

#include <vector>

namespace core {

QString TXMLNodo::Testo(const QString& figlio) const
{
    return e_.firstChildElement(figlio).text();
}

// Existing children are removed first, so setting a value twice replaces it instead of joining the
// two texts.
void TXMLNodo::ImpostaTesto(const QString& figlio, const QString& valore)
{
    QDomElement f = Figlio(figlio);
    while (f.hasChildNodes())
        f.removeChild(f.firstChild());
    f.appendChild(f.ownerDocument().createTextNode(valore));
}

// QDomElement is a handle to a shared node: writing through the result changes the document
// itself.
QDomElement TXMLNodo::Figlio(const QString& nome)
{
    QDomElement f = e_.firstChildElement(nome);
    if (f.isNull())
        f = e_.appendChild(e_.ownerDocument().createElement(nome)).toElement();
    return f;
}

TXMLDocumento<TXMLCopiaType> NewCopia()
{
    return TXMLDocumento<TXMLCopiaType>(QStringLiteral("Copia"));
}

TXMLDocumento<TXMLIncollaType> NewIncolla()
{
    return TXMLDocumento<TXMLIncollaType>(QStringLiteral("Incolla"));
}

QString TestoCopiaDocumento(const QString& tabellaMaster, const QString& tabellaDettagli,
                            const QString& id, int utente)
{
    auto doc = NewCopia();
    TXMLCopiaType& c = doc.Root();
    c.SetData(TestoData(QDate::currentDate()));
    c.SetOra(TestoOra(QTime::currentTime()));
    c.SetTabellaMaster(tabellaMaster);
    auto chiave = c.ChiavePrimaria();
    chiave.Clear();
    chiave.Add().SetNome(QStringLiteral("ID"));
    // Item(0) finds the element Add has just appended, so name and value end up in the same
    // CampoChiave. Clear above is what makes index 0 the right one.
    chiave.Item(0).SetValore(id);
    auto fissi = c.CampiFissiM();
    const std::pair<const char*, QString> valori[] = {{"STAMPATO", QStringLiteral("0")},
                                                      {"PUNTEGGIO", QStringLiteral("0")},
                                                      {"OP1", QString::number(utente)},
                                                      {"OP2", QString::number(utente)}};
    for (const auto& [nome, valore] : valori) {
        TXMLCampoFissoType f = fissi.Add();
        f.SetNome(QLatin1String(nome));
        f.SetValore(valore);
    }
    // Each wrapper returned by Add points into the tree, so the setters below fill the element
    // already in place.
    TXMLTabellaDettagliType dettagli = c.TabelleDettagli().Add();
    dettagli.SetNome(tabellaDettagli);
    TXMLCampoCollegamentoType link = dettagli.CampiCollegamento().Add();
    link.SetTabMaster(QStringLiteral("ID"));
    link.SetTabDettagli(QStringLiteral("IDFATTURA"));
    return doc.Testo();
}

QString TestoIncollaDocumento(const QString& tabellaMaster, const QString& generatore,
                              const QDate& data, const QString& numero)
{
    auto doc = NewIncolla();
    TXMLIncollaType& i = doc.Root();
    i.SetTabellaMasterI(tabellaMaster);
    i.SetGeneratoreI(generatore);
    auto campi = i.CampiPersI();
    TXMLCampoPersIType d = campi.Add();
    d.SetCampoI(QStringLiteral("DATAFATTURA"));
    d.SetEtichettaI(QStringLiteral("Data"));
    d.SetRiportoI(QStringLiteral("Costante=") + TestoData(data));
    // With numero "12" the paste gets a second field whose RiportoI is "Costante=12" and no
    // CampiUnivoci element; when it is empty, NFATTURA is listed under CampiUnivoci instead.
    if (numero.isEmpty()) {
        i.CampiUnivoci().Add(QStringLiteral("NFATTURA"));
    } else {
        TXMLCampoPersIType n = campi.Add();
        n.SetCampoI(QStringLiteral("NFATTURA"));
        n.SetEtichettaI(QStringLiteral("Numero"));
        n.SetRiportoI(QStringLiteral("Costante=") + numero);
    }
    return doc.Testo();
}

namespace {

const char kParametroArchivio[] = "Archivio Kestrum";

// Must run while lib is still loaded, because the reason is asked of the library itself.
QString TestoErrore(os::Library& lib)
{
    QString motivo;
    if (auto ultimo = reinterpret_cast<KolfenUltimoErroreFn>(lib.function("KolfenUltimoErrore"))) {
        // Filled with zeros, so if the library writes nothing the reason is empty and the general
        // message stands alone.
        std::vector<char16_t> testo(kKolfenCapacitaErrore, u'\0');
        ultimo(testo.data(), kKolfenCapacitaErrore);
        motivo = QString::fromUtf16(testo.data());
    }
    QString m = QStringLiteral("Errore nell'accesso alla DLL Kolfen");
    if (!motivo.isEmpty())
        m += QLatin1Char('\n') + motivo;
    return m;
}

} // namespace

bool ChiamaCopiaE2(int utente, const QString& documento)
{
    os::Library lib(QStringLiteral("Kolfen"));
    if (!lib.load())
        return false;
    auto fn = reinterpret_cast<CopiaE2Fn>(lib.function("CopiaE2"));
    if (!fn)
        return false;
    // The UTF-8 bytes are a temporary that lives until this call returns.
    if (fn(utente, documento.toUtf8().constData(), kParametroArchivio) != 0) {
        ui::prompts().error(TestoErrore(lib));
        return false;
    }
    return true;
}

bool ChiamaIncollaE2(int utente, const QString& documento, qint64& nuovaChiave, QString* errore)
{
    // Cleared first, so each false answer leaves the key at 0.
    nuovaChiave = 0;
    os::Library lib(QStringLiteral("Kolfen"));
    if (!lib.load())
        return false;
    auto fn = reinterpret_cast<IncollaE2Fn>(lib.function("IncollaE2"));
    if (!fn)
        return false;
    // A local int64_t receives the key, since qint64 can be a different type of the same size and
    // its address would not convert.
    int64_t chiave = 0;
    if (fn(utente, documento.toUtf8().constData(), kParametroArchivio, &chiave) != 0) {
        // The message is built here, before lib goes out of scope, so the caller can show it
        // later.
        if (errore)
            *errore = TestoErrore(lib);
        else
            ui::prompts().error(TestoErrore(lib));
        return false;
    }
    nuovaChiave = chiave;
    return true;
}

} // namespace core
