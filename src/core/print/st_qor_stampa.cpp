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

QString NomeTipo(uint8_t tipo)
{
    switch (tipo) {
    case ftSmallint:
    case ftInteger:
        return QStringLiteral("ftInteger");
    case ftFloat:
    case ftBCD:
        return QStringLiteral("ftFloat");
    case ftDate:
        return QStringLiteral("ftDate");
    case ftTime:
        return QStringLiteral("ftTime");
    case ftDateTime:
        return QStringLiteral("ftDateTime");
    case ftBlob:
    case ftMemo:
        return QStringLiteral("ftBlob");
    default:
        return QStringLiteral("ftString");
    }
}

QString Flag(bool b)
{
    return b ? QStringLiteral("1") : QStringLiteral("0");
}

// The job's lines: three blanks of indentation per level.
class Scrittore
{
public:
    explicit Scrittore(QStringList& righe) : righe_(righe) {}
    void Apri(const QString& nome)
    {
        righe_ << Rientro() + QLatin1Char('<') + nome + QLatin1Char('>');
        ++livello_;
    }
    void Chiudi(const QString& nome)
    {
        --livello_;
        righe_ << Rientro() + QStringLiteral("</") + nome + QLatin1Char('>');
    }
    void Elemento(const QString& nome, const QString& valore)
    {
        righe_ << Rientro() + QLatin1Char('<') + nome + QLatin1Char('>') + valore +
                      QStringLiteral("</") + nome + QLatin1Char('>');
    }

private:
    QString Rientro() const { return QString(3 * livello_, u' '); }
    QStringList& righe_;
    int livello_ = 0;
};

void Definizioni(Scrittore& s, const QString& blocco, const QString& voce,
                 const TStQorListaTipiDati& lista)
{
    if (lista.Numero() == 0)
        return;
    s.Apri(blocco);
    for (const TStQorTipoDato& t : lista.Tipi()) {
        s.Apri(voce);
        s.Elemento(QStringLiteral("Nome"), t.Nome);
        s.Elemento(QStringLiteral("Tipo"), NomeTipo(t.Tipo));
        s.Elemento(QStringLiteral("Dimensione"), QString::number(t.Dimensione));
        s.Chiudi(voce);
    }
    s.Chiudi(blocco);
}

QString NomeAzione(uint8_t azione)
{
    switch (azione) {
    case 2:
        return QStringLiteral("Stampa");
    case 3:
        return QStringLiteral("Anteprima");
    case 4:
        return QStringLiteral("EditaReport");
    case 5:
        return QStringLiteral("StampaMultiOpz");
    case 6:
        return QStringLiteral("InvioMail");
    case 7:
        return QStringLiteral("Export");
    default:
        return QStringLiteral("MostraFinestraWumo");
    }
}

QString NomeTipoFile(uint8_t tipo)
{
    switch (tipo) {
    case 2:
        return QStringLiteral("XLS");
    case 3:
        return QStringLiteral("CSV");
    case 4:
        return QStringLiteral("RTF");
    default:
        return QStringLiteral("PDF");
    }
}

} // namespace

QString CodificaTestoXML(const QString& testo)
{
    QString t = testo;
    t.replace(QChar(0x00B4), QLatin1Char('\''));
    t.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    t.replace(QLatin1Char('\r'), QLatin1Char(' '));
    t.replace(QLatin1Char('\n'), QLatin1Char(' '));
    QString out;
    out.reserve(t.size());
    for (const QChar c : t) {
        if (Ammesso(c))
            out += c;
        else if (const char* codice = Entita(c))
            out += QStringLiteral("&#") + QLatin1String(codice) + QLatin1Char(';');
        else
            out += QLatin1Char('?');
    }
    return out;
}

QString NomeFileFatturaElettronica(const QString& id, int progressivo)
{
    const qint64 n = progressivo;
    const QString cifre = QStringLiteral("%1").arg(n < 0 ? -n : n, 5, 10, QLatin1Char('0'));
    return QStringLiteral("IT") + id + QLatin1Char('_') +
           (n < 0 ? QStringLiteral("-") : QString()) + cifre + QStringLiteral("Qor.xml");
}

// ---------------------------------------------------------------------------------------------
// Values

void TStQorDato::ImpostaIntero(int valore)
{
    Intero = valore;
    Nullo = false;
}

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

int TStQorListaTipiDati::AggiungiTipoDato(const QString& nome, uint8_t tipo, int16_t dimensione)
{
    tipi_.append(TStQorTipoDato{nome, tipo, dimensione});
    return static_cast<int>(tipi_.size() - 1);
}

TStQorValori::TStQorValori(const TStQorListaTipiDati& tipi)
{
    for (const TStQorTipoDato& t : tipi.Tipi())
        dati_.push_back(std::make_unique<TStQorDato>(t));
}

TStQorDato* TStQorValori::CercaDato(const QString& nome)
{
    for (auto& d : dati_)
        if (d->TipoDato.Nome == nome)
            return d.get();
    return nullptr;
}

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

TStQorTestata* TStQorStampa::TestataCorrente()
{
    if (cursore_ < 0 || cursore_ >= static_cast<int>(testate_.size()))
        return nullptr;
    return testate_[cursore_].get();
}

void TStQorStampa::ScriviXML(QStringList& righe)
{
    Scrittore s(righe);
    const TStQorParametri& p = Parametri;
    s.Apri(QStringLiteral("StampaQor"));
    s.Apri(QStringLiteral("Parametri"));
    s.Elemento(QStringLiteral("Report"), CodificaTestoXML(p.Report));
    s.Elemento(QStringLiteral("Modalita"),
               p.Modalita == 2 ? QStringLiteral("Etichetta") : QStringLiteral("Lista"));
    if (!p.DirectoryTemp.isEmpty())
        s.Elemento(QStringLiteral("DirectoryTemp"), CodificaTestoXML(p.DirectoryTemp));
    s.Elemento(QStringLiteral("MostraPrintDialog"), Flag(p.MostraPrintDialog));
    s.Elemento(QStringLiteral("MostraProgressBar"), Flag(p.MostraProgressBar));
    if (!p.TitoloStampa.isEmpty())
        s.Elemento(QStringLiteral("TitoloStampa"), CodificaTestoXML(p.TitoloStampa));
    const TStQorMail& m = p.Mail;
    if (!m.Indirizzo.isEmpty() || !m.Oggetto.isEmpty() || !m.Corpo.isEmpty() ||
        !m.Allegati.isEmpty()) {
        s.Apri(QStringLiteral("Mail"));
        if (!m.Indirizzo.isEmpty())
            s.Elemento(QStringLiteral("Indirizzo"), CodificaTestoXML(m.Indirizzo));
        if (!m.Oggetto.isEmpty())
            s.Elemento(QStringLiteral("Oggetto"), CodificaTestoXML(m.Oggetto));
        if (!m.Corpo.isEmpty())
            s.Elemento(QStringLiteral("Corpo"), CodificaTestoXML(m.Corpo));
        s.Elemento(QStringLiteral("UsaApplicativoMailDefault"), Flag(m.UsaApplicativoMailDefault));
        if (!m.Allegati.isEmpty()) {
            s.Apri(QStringLiteral("Allegati"));
            for (const QString& a : m.Allegati)
                s.Elemento(QStringLiteral("File"), CodificaTestoXML(a));
            s.Chiudi(QStringLiteral("Allegati"));
        }
        s.Chiudi(QStringLiteral("Mail"));
    }
    if (!p.File.Nome.isEmpty()) {
        s.Apri(QStringLiteral("File"));
        s.Elemento(QStringLiteral("Tipo"), NomeTipoFile(p.File.Tipo));
        s.Elemento(QStringLiteral("Nome"), CodificaTestoXML(p.File.Nome));
        s.Elemento(QStringLiteral("GeneraImplicitamente"), Flag(p.File.GeneraImplicitamente));
        s.Elemento(QStringLiteral("MostraSubito"), Flag(p.File.MostraSubito));
        s.Chiudi(QStringLiteral("File"));
    }
    s.Chiudi(QStringLiteral("Parametri"));

    s.Elemento(QStringLiteral("Azione"), NomeAzione(Azione));

    if (!Costanti.Dati().empty()) {
        s.Apri(QStringLiteral("Costanti"));
        for (const auto& c : Costanti.Dati()) {
            s.Apri(QStringLiteral("Costante"));
            s.Elemento(QStringLiteral("Nome"), c->TipoDato.Nome);
            s.Elemento(QStringLiteral("Tipo"), NomeTipo(c->TipoDato.Tipo));
            s.Elemento(QStringLiteral("Dimensione"), QString::number(c->TipoDato.Dimensione));
            s.Elemento(QStringLiteral("Valore"), c->TestoXML());
            s.Chiudi(QStringLiteral("Costante"));
        }
        s.Chiudi(QStringLiteral("Costanti"));
    }

    s.Apri(QStringLiteral("DefinizioneDati"));
    Definizioni(s, QStringLiteral("Variabili"), QStringLiteral("Variabile"), Variabili);
    Definizioni(s, QStringLiteral("Campi"), QStringLiteral("Campo"), Campi);
    s.Chiudi(QStringLiteral("DefinizioneDati"));

    s.Apri(QStringLiteral("Dati"));
    for (cursore_ = 0; cursore_ < NumeroTestate(); ++cursore_) {
        TStQorTestata& t = *testate_[cursore_];
        s.Apri(QStringLiteral("Testata"));
        s.Apri(QStringLiteral("Variabili"));
        for (const auto& v : t.Variabili.Dati())
            s.Elemento(v->TipoDato.Nome, v->TestoXML());
        s.Chiudi(QStringLiteral("Variabili"));
        if (t.Righe.Numero() > 0) {
            s.Apri(QStringLiteral("Righe"));
            for (t.Righe.Cursore = 0; t.Righe.Cursore < t.Righe.Numero(); ++t.Righe.Cursore) {
                s.Apri(QStringLiteral("Riga"));
                for (const auto& d : t.Righe.Righe()[t.Righe.Cursore]->Dati())
                    s.Elemento(d->TipoDato.Nome, d->TestoXML());
                s.Chiudi(QStringLiteral("Riga"));
            }
            s.Chiudi(QStringLiteral("Righe"));
        }
        s.Chiudi(QStringLiteral("Testata"));
    }
    s.Chiudi(QStringLiteral("Dati"));
    s.Chiudi(QStringLiteral("StampaQor"));
}

void TStQorStampa::SalvaSuFile(const QString& percorso)
{
    QStringList righe;
    ScriviXML(righe);
    QByteArray testo;
    for (const QString& r : righe)
        testo += os::encodeWindows1252(r) + "\r\n";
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
        throw ErroreUtente(r.messaggio);
    }
}

QString TStQorStampa::PercorsoFile() const
{
    QString cartella = os::nativePath(Parametri.DirectoryTemp);
    if (Parametri.DirectoryTemp.isEmpty() || !QFileInfo(cartella).isDir())
        cartella = QFileInfo(os::nativePath(Parametri.Report)).path();
    return QDir(cartella).filePath(
        QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddhhmmsszzz")) +
        QStringLiteral(".xml"));
}

void TStQorStampa::Esegui()
{
    const QString percorso = PercorsoFile();
    SalvaSuFile(percorso);
    try {
        ChiamaStampa(percorso);
    } catch (...) {
        // The job may hold patient data: it never stays on disk.
        QFile::remove(percorso);
        throw;
    }
    QFile::remove(percorso);
}

} // namespace core
