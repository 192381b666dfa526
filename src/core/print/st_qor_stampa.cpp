/*
 * Builds a print job in memory, writes it as XML in the Windows code page and hands the file to
 * the print library. The definitions of variables and fields come first, because each header and
 * row gets its values from them when it is added. Esegui then runs the chain: PercorsoFile names
 * the file, ScriviXML fills one buffer through Scrittore, SalvaSuFile writes it to disk,
 * ChiamaStampa starts the library, and the file is removed. A stop asked for by the step callback
 * comes back as false, failures as exceptions. Writing the job moves the header and row cursors.
 */
#include "core/print/st_qor_stampa.h"
#include "core/text/testo_valore.h"

#include "core/errori/guardia.h"
#include "core/print/chiamata_wumo.h"
#include "platform/os/atomic_file.h"
#include "platform/os/codepage.h"
#include "platform/os/paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace core {

namespace {

// A character written as a numeric reference, with the text of its code in the Windows code
// page.
struct TFTE_EntitaXML
{
    // The Unicode value, which can differ from Codice: the euro sign is 0x20AC here and "128"
    // there, so it is written as "&#128;" and not as "&#8364;".
    char16_t Carattere;
    const char* Codice;
};

// One character a line: the table is checked against the code page by eye.
// clang-format off
constexpr TFTE_EntitaXML kEntitaXML[108] = {
    {u'\x0021', "33"},
    {u'\x0022', "34"},
    {u'\x0024', "36"},
    {u'\x0026', "38"},
    {u'\x0027', "39"},
    {u'\x003C', "60"},
    {u'\x003E', "62"},
    {u'\x0060', "96"},
    {u'\x007E', "126"},
    {u'\x20AC', "128"},
    {u'\x0160', "138"},
    {u'\x0152', "140"},
    {u'\x017D', "142"},
    {u'\x02DC', "152"},
    {u'\x2122', "153"},
    {u'\x0161', "154"},
    {u'\x0153', "156"},
    {u'\x017E', "158"},
    {u'\x0178', "159"},
    {u'\x00A1', "161"},
    {u'\x00A2', "162"},
    {u'\x00A3', "163"},
    {u'\x00A5', "165"},
    {u'\x00A6', "166"},
    {u'\x00A7', "167"},
    {u'\x00A8', "168"},
    {u'\x00A9', "169"},
    {u'\x00AA', "170"},
    {u'\x00AB', "171"},
    {u'\x00B0', "176"},
    {u'\x00B1', "177"},
    {u'\x00B2', "178"},
    {u'\x00B3', "179"},
    {u'\x00B4', "180"},
    {u'\x00B5', "181"},
    {u'\x00B6', "182"},
    {u'\x00B7', "183"},
    {u'\x00B8', "184"},
    {u'\x00B9', "185"},
    {u'\x00BA', "186"},
    {u'\x00BB', "187"},
    {u'\x00BC', "188"},
    {u'\x00BD', "189"},
    {u'\x00BE', "190"},
    {u'\x00BF', "191"},
    {u'\x00C0', "192"},
    {u'\x00C1', "193"},
    {u'\x00C2', "194"},
    {u'\x00C3', "195"},
    {u'\x00C4', "196"},
    {u'\x00C5', "197"},
    {u'\x00C6', "198"},
    {u'\x00C7', "199"},
    {u'\x00C8', "200"},
    {u'\x00C9', "201"},
    {u'\x00CA', "202"},
    {u'\x00CB', "203"},
    {u'\x00CC', "204"},
    {u'\x00CD', "205"},
    {u'\x00CE', "206"},
    {u'\x00CF', "207"},
    {u'\x00D0', "208"},
    {u'\x00D1', "209"},
    {u'\x00D2', "210"},
    {u'\x00D3', "211"},
    {u'\x00D4', "212"},
    {u'\x00D5', "213"},
    {u'\x00D6', "214"},
    {u'\x00D7', "215"},
    {u'\x00D8', "216"},
    {u'\x00D9', "217"},
    {u'\x00DA', "218"},
    {u'\x00DB', "219"},
    {u'\x00DC', "220"},
    {u'\x00DD', "221"},
    {u'\x00DE', "222"},
    {u'\x00DF', "223"},
    {u'\x00E0', "224"},
    {u'\x00E1', "225"},
    {u'\x00E2', "226"},
    {u'\x00E3', "227"},
    {u'\x00E4', "228"},
    {u'\x00E5', "229"},
    {u'\x00E6', "230"},
    {u'\x00E7', "231"},
    {u'\x00E8', "232"},
    {u'\x00E9', "233"},
    {u'\x00EA', "234"},
    {u'\x00EB', "235"},
    {u'\x00EC', "236"},
    {u'\x00ED', "237"},
    {u'\x00EE', "238"},
    {u'\x00EF', "239"},
    {u'\x00F0', "240"},
    {u'\x00F1', "241"},
    {u'\x00F2', "242"},
    {u'\x00F3', "243"},
    {u'\x00F4', "244"},
    {u'\x00F5', "245"},
    {u'\x00F6', "246"},
    {u'\x00F7', "247"},
    {u'\x00F8', "248"},
    {u'\x00F9', "249"},
    {u'\x00FA', "250"},
    {u'\x00FB', "251"},
    {u'\x00FC', "252"},
    {u'\x00FD', "253"},
    {u'\x00FE', "254"},
};
// clang-format on

bool Ammesso(QChar c)
{
    const char16_t u = c.unicode();
    if ((u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9') ||
        u == u' ')
        return true;
    static constexpr char16_t kSegni[] = u",.-;:_\\/()[]=!?^*+@#|%{}'";
    // The array also holds its closing zero; without the test of s a NUL character would count as
    // admitted.
    for (char16_t s : kSegni)
        if (s != 0 && s == u)
            return true;
    return false;
}

const char* Entita(QChar c)
{
    for (const TFTE_EntitaXML& e : kEntitaXML)
        if (e.Carattere == c.unicode())
            return e.Codice;
    return nullptr;
}

// What each code unit below 256 becomes in a value: itself, a numeric reference, or "?".
// Built once from the two rules above; the few characters of the code page above 255 are
// looked up as they come.
class Codifica
{
public:
    // Ammesso is asked first, so "!" and the apostrophe, which are also in the table, stay as they
    // are. An "é" becomes "&#233;"; a tab is in neither and becomes "?".
    Codifica()
    {
        for (int u = 0; u < 256; ++u) {
            const QChar c(static_cast<char16_t>(u));
            ammesso_[u] = Ammesso(c);
            if (ammesso_[u])
                continue;
            if (const char* codice = Entita(c))
                testo_[u] = QByteArray("&#") + codice + ';';
            else
                testo_[u] = QByteArray("?");
        }
    }

    // Works on single UTF-16 units, so a character written as a surrogate pair gives two "?". A
    // long dash (U+2014) has no entry and gives one.
    void Accoda(QByteArray& out, char16_t u) const
    {
        if (u < 256) {
            if (ammesso_[u])
                out += static_cast<char>(u);
            else
                out += testo_[u];
        } else if (const char* codice = Entita(QChar(u))) {
            out += "&#";
            out += codice;
            out += ';';
        } else {
            out += '?';
        }
    }

private:
    bool ammesso_[256] = {};
    QByteArray testo_[256];
};

// The value's text as CodificaTestoXML makes it, appended in the code page (all of it ASCII).
void AccodaTestoXML(QByteArray& out, QStringView testo)
{
    static const Codifica codifica;
    const qsizetype n = testo.size();
    out.reserve(out.size() + n);
    for (qsizetype i = 0; i < n; ++i) {
        // A CR LF pair becomes one blank, as does a lone CR or LF: "a\r\nb" gives "a b". The acute
        // accent is turned into an apostrophe before Accoda, which would otherwise write "&#180;".
        char16_t u = testo[i].unicode();
        if (u == u'\r') {
            if (i + 1 < n && testo[i + 1] == u'\n')
                ++i;
            u = u' ';
        } else if (u == u'\n') {
            u = u' ';
        } else if (u == 0x00B4) {
            u = u'\'';
        }
        codifica.Accoda(out, u);
    }
}

// Narrows the types to a few names: a small integer is declared as ftInteger, a BCD as ftFloat, a
// memo as ftBlob, and what is not listed as ftString. The name has to agree with the format
// Scrittore::Dato chooses for the value.
QByteArray NomeTipo(uint8_t tipo)
{
    switch (tipo) {
    case ftSmallint:
    case ftInteger:
        return QByteArrayLiteral("ftInteger");
    case ftFloat:
    case ftBCD:
        return QByteArrayLiteral("ftFloat");
    case ftDate:
        return QByteArrayLiteral("ftDate");
    case ftTime:
        return QByteArrayLiteral("ftTime");
    case ftDateTime:
        return QByteArrayLiteral("ftDateTime");
    case ftBlob:
    case ftMemo:
        return QByteArrayLiteral("ftBlob");
    default:
        return QByteArrayLiteral("ftString");
    }
}

QByteArrayView Flag(bool b)
{
    return b ? "1" : "0";
}

// The job's text as it goes to the file, in one buffer: the Windows code page, three blanks
// of indentation per level, lines ended by CR LF. Names and plain values are in the code
// page; the values of texts are escaped on the way in.
class Scrittore
{
public:
    // Keeps a reference and appends to the caller's buffer, so ScriviXML can read the size at any
    // moment; the buffer must outlive the writer.
    explicit Scrittore(QByteArray& testo) : t_(testo) {}
    void Apri(QByteArrayView nome)
    {
        Rientro();
        t_ += '<';
        t_ += nome;
        t_ += ">\r\n";
        ++livello_;
    }
    // The level drops before the indentation, so the closing tag lines up with its opening one.
    // The name is not compared with the one opened: callers must pair the calls.
    void Chiudi(QByteArrayView nome)
    {
        --livello_;
        Rientro();
        t_ += "</";
        t_ += nome;
        t_ += ">\r\n";
    }
    // A value written as it is.
    void Elemento(QByteArrayView nome, QByteArrayView valore)
    {
        // Nothing is escaped here, so the value must be free of markup and already in the code
        // page, as numbers and fixed words are.
        Inizio(nome);
        t_ += valore;
        Fine(nome);
    }
    // A text, escaped.
    void Testo(QByteArrayView nome, const QString& valore)
    {
        Inizio(nome);
        AccodaTestoXML(t_, valore);
        Fine(nome);
    }
    // A value by its type, as TStQorDato::TestoXML gives it.
    void Dato(QByteArrayView nome, const TStQorDato& d)
    {
        // A null value still gives an empty element, so the values of a row keep their places.
        Inizio(nome);
        if (!d.Nullo) {
            switch (d.TipoDato.Tipo) {
            case ftSmallint:
            case ftInteger:
                t_ += QByteArray::number(d.Intero);
                break;
            case ftFloat:
            case ftBCD:
            case ftDate:
            case ftTime:
            case ftDateTime:
                t_ += os::encodeWindows1252(d.TestoXML());
                break;
            default:
                // Takes Testo and not TestoXML(), which is already escaped: a second pass would
                // turn "&#38;" into "&#38;#38;".
                AccodaTestoXML(t_, d.Testo);
                break;
            }
        }
        Fine(nome);
    }

private:
    void Rientro() { t_.append(3 * livello_, ' '); }
    void Inizio(QByteArrayView nome)
    {
        Rientro();
        t_ += '<';
        t_ += nome;
        t_ += '>';
    }
    void Fine(QByteArrayView nome)
    {
        t_ += "</";
        t_ += nome;
        t_ += ">\r\n";
    }
    QByteArray& t_;
    int livello_ = 0;
};

// The names of a list of definitions in the code page, made once for all the values that
// carry them.
class NomiInCodifica
{
public:
    // Takes the names as they are now, so it must be made after the last definition was added.
    explicit NomiInCodifica(const TStQorListaTipiDati& lista)
    {
        for (const TStQorTipoDato& t : lista.Tipi())
            nomi_.push_back({t.Nome, os::encodeWindows1252(t.Nome)});
    }
    // The name of the k-th value; a value that does not follow the definitions has its own.
    QByteArray operator()(int k, const QString& nome) const
    {
        // Position and name must both match, so a value out of step with the definitions is not
        // given the wrong name.
        if (k < static_cast<int>(nomi_.size()) && nomi_[k].first == nome)
            return nomi_[k].second;
        return os::encodeWindows1252(nome);
    }

private:
    std::vector<std::pair<QString, QByteArray>> nomi_;
};

void Definizioni(Scrittore& s, QByteArrayView blocco, QByteArrayView voce,
                 const TStQorListaTipiDati& lista)
{
    if (lista.Numero() == 0)
        return;
    s.Apri(blocco);
    for (const TStQorTipoDato& t : lista.Tipi()) {
        s.Apri(voce);
        s.Elemento("Nome", os::encodeWindows1252(t.Nome));
        s.Elemento("Tipo", NomeTipo(t.Tipo));
        s.Elemento("Dimensione", QByteArray::number(t.Dimensione));
        s.Chiudi(voce);
    }
    s.Chiudi(blocco);
}

// A size as the user reads it, rounded up: "130 MB", "64 KB".
QString Dimensione(qint64 byte)
{
    // Adding one less than the unit before dividing rounds up: 1536 bytes give (1536 + 1023) /
    // 1024 = 2 KB. Below 1024 the bytes are given exactly.
    constexpr qint64 kKB = 1024;
    constexpr qint64 kMB = 1024 * kKB;
    if (byte >= kMB)
        return QStringLiteral("%1 MB").arg((byte + kMB - 1) / kMB);
    if (byte >= kKB)
        return QStringLiteral("%1 KB").arg((byte + kKB - 1) / kKB);
    return QStringLiteral("%1 byte").arg(byte);
}

QByteArrayView NomeAzione(uint8_t azione)
{
    switch (azione) {
    case 2:
        return "Stampa";
    case 3:
        return "Anteprima";
    case 4:
        return "EditaReport";
    case 5:
        return "StampaMultiOpz";
    case 6:
        return "InvioMail";
    case 7:
        return "Export";
    default:
        return "MostraFinestraWumo";
    }
}

QByteArrayView NomeTipoFile(uint8_t tipo)
{
    switch (tipo) {
    case 2:
        return "XLS";
    case 3:
        return "CSV";
    case 4:
        return "RTF";
    default:
        return "PDF";
    }
}

} // namespace

QString CodificaTestoXML(const QString& testo)
{
    QByteArray out;
    AccodaTestoXML(out, testo);
    return QString::fromLatin1(out);
}

QString MessaggioLavoroTroppoGrande(qint64 byte, qint64 massimo, bool circa)
{
    return QStringLiteral("La stampa richiesta è troppo grande: %1%2, oltre i %3 che la stampa "
                          "può ricevere. Ridurre le righe o i campi da stampare.")
        .arg(circa ? QStringLiteral("circa ") : QString(), Dimensione(byte), Dimensione(massimo));
}

QString NomeFileFatturaElettronica(const QString& id, int progressivo)
{
    // Widened first, because the lowest int has no positive counterpart. The sign is put in apart,
    // so the zeros stay behind it: 42 gives "_00042", -42 gives "_-00042", and 123456 keeps its
    // six digits.
    const qint64 n = progressivo;
    const QString cifre = QStringLiteral("%1").arg(n < 0 ? -n : n, 5, 10, QLatin1Char('0'));
    return QStringLiteral("IT") + id + QLatin1Char('_') +
           (n < 0 ? QStringLiteral("-") : QString()) + cifre + QStringLiteral("Qor.xml");
}

// ---------------------------------------------------------------------------------------------
// Values

void TStQorDato::ImpostaIntero(int valore)
{
    // This setter, like those for dates and decimals, fills its field and clears Nullo without
    // looking at the type. Writing picks the field by TipoDato.Tipo, so an integer set on an
    // ftFloat value would leave Decimale, the field that is written, as it was.
    Intero = valore;
    Nullo = false;
}

// Cuts the text to Dimensione characters, except for blobs and memos, which are kept whole: with
// size 3 "Roma" becomes "Rom". A negative size is raised to 0, since left() would return the whole
// text for it.
void TStQorDato::ImpostaTesto(const QString& valore)
{
    if (TipoDato.Tipo == ftBlob || TipoDato.Tipo == ftMemo)
        Testo = valore;
    else
        Testo = valore.left(std::max<int>(0, TipoDato.Dimensione));
    Nullo = false;
}

void TStQorDato::ImpostaData(const QDate& valore)
{
    Data = valore;
    Nullo = false;
}

void TStQorDato::ImpostaDecimale(double valore)
{
    Decimale = valore;
    Nullo = false;
}

// The text is ready to stand between tags. Scrittore::Dato repeats this choice of types to write
// straight into its buffer, so the two must be changed together.
QString TStQorDato::TestoXML() const
{
    if (Nullo)
        return {};
    switch (TipoDato.Tipo) {
    case ftSmallint:
    case ftInteger:
        return QString::number(Intero);
    case ftFloat:
    case ftBCD:
        return TestoValore(Decimale, db::FieldType::Double);
    case ftDate:
        return TestoValore(Data, db::FieldType::Date);
    case ftTime:
        return TestoValore(Ora, db::FieldType::Time);
    case ftDateTime:
        return TestoValore(DataOra, db::FieldType::Timestamp);
    default:
        return CodificaTestoXML(Testo);
    }
}

// Returns the position of the definition, which is also that of its value in a TStQorValori made
// from the list afterwards. Names are not checked for duplicates; CercaDato finds the first.
int TStQorListaTipiDati::AggiungiTipoDato(const QString& nome, uint8_t tipo, int16_t dimensione)
{
    tipi_.append(TStQorTipoDato{nome, tipo, dimensione});
    return static_cast<int>(tipi_.size() - 1);
}

// One value per definition, in the same order; NomiInCodifica relies on it. A definition added
// later does not reach the values already made.
TStQorValori::TStQorValori(const TStQorListaTipiDati& tipi)
{
    for (const TStQorTipoDato& t : tipi.Tipi())
        dati_.push_back(std::make_unique<TStQorDato>(t));
}

// The comparison is case-sensitive. The object stays owned here, and its pointer stays good while
// values are added, since the vector moves only the unique_ptr.
TStQorDato* TStQorValori::CercaDato(const QString& nome)
{
    for (auto& d : dati_)
        if (d->TipoDato.Nome == nome)
            return d.get();
    return nullptr;
}

// Definition and value are made together, so a constant needs no entry in a list of types. The
// text is cut to dimensione, and the result is its position.
int TStQorCostanti::AggiungiTesto(const QString& nome, int16_t dimensione, const QString& valore)
{
    dati_.push_back(std::make_unique<TStQorDato>(TStQorTipoDato{nome, ftString, dimensione}));
    dati_.back()->ImpostaTesto(valore);
    return static_cast<int>(dati_.size() - 1);
}

int TStQorCostanti::AggiungiIntero(const QString& nome, int valore)
{
    dati_.push_back(std::make_unique<TStQorDato>(TStQorTipoDato{nome, ftInteger, 0}));
    dati_.back()->ImpostaIntero(valore);
    return static_cast<int>(dati_.size() - 1);
}

int TStQorCostanti::AggiungiData(const QString& nome, const QDate& valore)
{
    dati_.push_back(std::make_unique<TStQorDato>(TStQorTipoDato{nome, ftDate, 0}));
    dati_.back()->ImpostaData(valore);
    return static_cast<int>(dati_.size() - 1);
}

TStQorRiga* TStQorRighe::AggiungiRiga()
{
    righe_.push_back(std::make_unique<TStQorRiga>(campi_));
    Cursore = static_cast<int>(righe_.size() - 1);
    return righe_.back().get();
}

// A negative cursor is moved to the first row, but one past the end gives nullptr, as after
// ScriviXML has gone through the rows.
TStQorRiga* TStQorRighe::RigaCorrente()
{
    if (righe_.empty())
        return nullptr;
    if (Cursore < 0)
        Cursore = 0;
    return Cursore < static_cast<int>(righe_.size()) ? righe_[Cursore].get() : nullptr;
}

// ---------------------------------------------------------------------------------------------
// The job

TStQorTestata* TStQorStampa::AggiungiTestata()
{
    testate_.push_back(std::make_unique<TStQorTestata>(Variabili, Campi));
    cursore_ = static_cast<int>(testate_.size() - 1);
    return testate_.back().get();
}

// Unlike RigaCorrente it does not correct a negative cursor. During a step of ScriviXML it gives
// the header being written; after a full run it gives nullptr.
TStQorTestata* TStQorStampa::TestataCorrente()
{
    if (cursore_ < 0 || cursore_ >= static_cast<int>(testate_.size()))
        return nullptr;
    return testate_[cursore_].get();
}

// Appends the job to testo. It returns false only when passo stops it, and throws when the size
// passes MassimoByte; in both cases testo may hold an unfinished document and must not be used.
bool TStQorStampa::ScriviXML(QByteArray& testo, const PassoStampa& passo)
{
    Scrittore s(testo);
    const TStQorParametri& p = Parametri;
    s.Apri("StampaQor");
    s.Apri("Parametri");
    s.Testo("Report", p.Report);
    s.Elemento("Modalita", p.Modalita == 2 ? "Etichetta" : "Lista");
    if (!p.DirectoryTemp.isEmpty())
        s.Testo("DirectoryTemp", p.DirectoryTemp);
    s.Elemento("MostraPrintDialog", Flag(p.MostraPrintDialog));
    s.Elemento("MostraProgressBar", Flag(p.MostraProgressBar));
    if (!p.TitoloStampa.isEmpty())
        s.Testo("TitoloStampa", p.TitoloStampa);
    const TStQorMail& m = p.Mail;
    // One filled part among address, subject, body and attachments brings the block;
    // UsaApplicativoMailDefault alone does not.
    if (!m.Indirizzo.isEmpty() || !m.Oggetto.isEmpty() || !m.Corpo.isEmpty() ||
        !m.Allegati.isEmpty()) {
        s.Apri("Mail");
        if (!m.Indirizzo.isEmpty())
            s.Testo("Indirizzo", m.Indirizzo);
        if (!m.Oggetto.isEmpty())
            s.Testo("Oggetto", m.Oggetto);
        if (!m.Corpo.isEmpty())
            s.Testo("Corpo", m.Corpo);
        s.Elemento("UsaApplicativoMailDefault", Flag(m.UsaApplicativoMailDefault));
        if (!m.Allegati.isEmpty()) {
            s.Apri("Allegati");
            for (const QString& a : m.Allegati)
                s.Testo("File", a);
            s.Chiudi("Allegati");
        }
        s.Chiudi("Mail");
    }
    // The name decides: without it the other settings of File are not written.
    if (!p.File.Nome.isEmpty()) {
        s.Apri("File");
        s.Elemento("Tipo", NomeTipoFile(p.File.Tipo));
        s.Testo("Nome", p.File.Nome);
        s.Elemento("GeneraImplicitamente", Flag(p.File.GeneraImplicitamente));
        s.Elemento("MostraSubito", Flag(p.File.MostraSubito));
        s.Chiudi("File");
    }
    s.Chiudi("Parametri");

    s.Elemento("Azione", NomeAzione(Azione));

    if (!Costanti.Dati().empty()) {
        s.Apri("Costanti");
        for (const auto& c : Costanti.Dati()) {
            s.Apri("Costante");
            s.Elemento("Nome", os::encodeWindows1252(c->TipoDato.Nome));
            s.Elemento("Tipo", NomeTipo(c->TipoDato.Tipo));
            s.Elemento("Dimensione", QByteArray::number(c->TipoDato.Dimensione));
            s.Dato("Valore", *c);
            s.Chiudi("Costante");
        }
        s.Chiudi("Costanti");
    }

    s.Apri("DefinizioneDati");
    Definizioni(s, "Variabili", "Variabile", Variabili);
    Definizioni(s, "Campi", "Campo", Campi);
    s.Chiudi("DefinizioneDati");

    // The rows are the job's bulk: each is a step, and the size is watched as they go, so a
    // job too large is refused when it passes the limit, with the size it would reach.
    int totale = 0;
    for (const auto& t : testate_)
        totale += t->Righe.Numero();
    int fatte = 0;
    const NomiInCodifica variabili(Variabili);
    const NomiInCodifica campi(Campi);
    s.Apri("Dati");
    // Marks where the data begin, so parameters and definitions do not inflate the average size of
    // a row.
    const qint64 inizio = testo.size();
    // The object's own cursors are the loop counters, so during passo TestataCorrente and
    // RigaCorrente give the row just written; passo must not move them.
    for (cursore_ = 0; cursore_ < NumeroTestate(); ++cursore_) {
        TStQorTestata& t = *testate_[cursore_];
        s.Apri("Testata");
        s.Apri("Variabili");
        int k = 0;
        for (const auto& v : t.Variabili.Dati())
            s.Dato(variabili(k++, v->TipoDato.Nome), *v);
        s.Chiudi("Variabili");
        if (t.Righe.Numero() > 0) {
            s.Apri("Righe");
            for (t.Righe.Cursore = 0; t.Righe.Cursore < t.Righe.Numero(); ++t.Righe.Cursore) {
                s.Apri("Riga");
                k = 0;
                for (const auto& d : t.Righe.Righe()[t.Righe.Cursore]->Dati())
                    s.Dato(campi(k++, d->TipoDato.Nome), *d);
                s.Chiudi("Riga");
                // Raised before the check, so the division by fatte is never by zero.
                ++fatte;
                if (testo.size() > MassimoByte) {
                    // With inizio 1000 and 21000 bytes after 10 of 50 rows, 20000 bytes make 2000
                    // a row, and the estimate is 21000 + 2000 * 40 = 101000.
                    const qint64 scritti = testo.size() - inizio;
                    throw ErroreUtente(MessaggioLavoroTroppoGrande(
                        testo.size() + scritti / fatte * (totale - fatte), MassimoByte,
                        fatte < totale));
                }
                if (passo && !passo(fatte, totale))
                    return false;
            }
            s.Chiudi("Righe");
        }
        s.Chiudi("Testata");
    }
    s.Chiudi("Dati");
    s.Chiudi("StampaQor");
    // The check in the loop runs only after a row, so this one catches headers without rows and
    // the closing tags.
    if (testo.size() > MassimoByte)
        throw ErroreUtente(MessaggioLavoroTroppoGrande(testo.size(), MassimoByte, false));
    return true;
}

bool TStQorStampa::SalvaSuFile(const QString& percorso, const PassoStampa& passo)
{
    // The whole text is made before the disk is touched, so a stop or a refused size leaves no
    // file.
    QByteArray testo;
    if (!ScriviXML(testo, passo))
        return false;
    // The job holds the patients' data: the user's alone.
    QString motivo;
    if (!os::writeAtomically(percorso, testo, &motivo, os::AtomicFile::Access::OwnerOnly)) {
        // The system's own words are kept for support; the user reads why in Italian.
        RegistraDettaglioTecnico(QStringLiteral("File di stampa %1: %2").arg(percorso, motivo));
        const bool cartella = QFileInfo(QFileInfo(percorso).absolutePath()).isDir();
        throw ErroreUtente(QStringLiteral("Impossibile scrivere il file di stampa \"%1\": %2")
                               .arg(QDir::toNativeSeparators(percorso),
                                    cartella ? QStringLiteral("la cartella non si può scrivere "
                                                              "o il disco è pieno")
                                             : QStringLiteral("la cartella non esiste")));
    }
    return true;
}

void TStQorStampa::ChiamaStampa(const QString& percorso)
{
    const RispostaWumo r = ChiamaWumoXML(percorso);
    switch (r.esito) {
    case EsitoWumo::Eseguita:
        return;
    case EsitoWumo::LibreriaMancante:
        throw ErroreUtente(QStringLiteral("Wumo.dll non trovata"));
    case EsitoWumo::EntrataMancante:
        throw ErroreUtente(
            QStringLiteral("Funzione \"ShowWumo11XMLFormD\" non trovata in Wumo.dll"));
    case EsitoWumo::Errore:
        // A refused project has its own exception type, so callers can tell it from the other
        // failures.
        if (r.progettoRifiutato)
            throw ErroreProgettoStampa(r.messaggio);
        throw ErroreUtente(r.messaggio);
    }
}

// Prefers the temporary folder and falls back on the report's when none is given or it is not a
// folder on disk. The name is the current time in 17 digits, down to the millisecond.
QString TStQorStampa::PercorsoFile() const
{
    QString cartella = os::nativePath(Parametri.DirectoryTemp);
    if (Parametri.DirectoryTemp.isEmpty() || !QFileInfo(cartella).isDir())
        cartella = QFileInfo(os::nativePath(Parametri.Report)).path();
    return QDir(cartella).filePath(
        QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddhhmmsszzz")) +
        QStringLiteral(".xml"));
}

bool TStQorStampa::Esegui(const PassoStampa& passo)
{
    // Kept for the whole run: a second call could give another name, and the file written would
    // not be the one removed.
    const QString percorso = PercorsoFile();
    if (!SalvaSuFile(percorso, passo))
        return false;
    try {
        ChiamaStampa(percorso);
    } catch (...) {
        // The job may hold patient data: it never stays on disk.
        QFile::remove(percorso);
        // Throws the same exception on, so an ErroreProgettoStampa keeps its type.
        throw;
    }
    // ChiamaStampa must not return before the library has read the file, because it is gone from
    // here on.
    QFile::remove(percorso);
    return true;
}

} // namespace core
