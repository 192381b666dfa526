/*
 * Builds lookup requests on archive tables, turns a request into XML text and spreads the answer
 * over the caller's strings. Each request function starts from Nuova, then sets the search
 * columns, the first focus, the return columns and, where wanted, a filter and a starting
 * position. Testo writes out whatever the request then holds, so everything must be set before it
 * is called. ApplicaRispostaQor works at the other end and assigns the answer's parts by position,
 * so the caller's targets have to follow the order in which the columns come back.
 */
#include "core/richiesta_qor.h"

#include <QXmlStreamWriter>

namespace {

const QString kArchivioPrincipale = QStringLiteral("Archivio Kestrum");
const QString kArchivioContabile = QStringLiteral("Archivio Brelona FB");
constexpr QChar kAccentoAcuto(0x00B4);

// The one project code fills both CodiceProgettoForm and CodiceProgetto, while the form and the
// grid each get their own situation.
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

} // namespace

// Selects the value-list form, which Testo writes through TestoQuery; ValoreContenuto plays no
// part in it.
TFiltroRicerca TFiltroRicerca::Uguale(const QString& campo, const QStringList& valori)
{
    TFiltroRicerca f;
    f.forma = Forma::Valori;
    f.Valori = valori;
    f.CampoFiltro = campo;
    return f;
}

// Selects the contained-text form: the text goes out as it is, without the accents that TestoQuery
// puts around listed values.
TFiltroRicerca TFiltroRicerca::Contiene(const QString& campo, const QString& testo)
{
    TFiltroRicerca f;
    f.forma = Forma::Contenuto;
    f.ValoreContenuto = testo;
    f.CampoFiltro = campo;
    return f;
}

// Wraps each value in acute accents (U+00B4, not the ASCII apostrophe) and joins them with commas:
// A1 and B2 give ´A1´,´B2´. An empty list gives an empty text, while a list holding one empty
// value still gives a pair of accents, so the two cases stay distinct in the request.
QString TFiltroRicerca::TestoQuery() const
{
    QStringList racchiusi;
    racchiusi.reserve(Valori.size());
    for (const QString& v : Valori)
        racchiusi << kAccentoAcuto + v + kAccentoAcuto;
    return racchiusi.join(QLatin1Char(','));
}

// Returns the request itself so that calls can be chained. The column starts without a decoding;
// RichiestaPrestazioni sets one afterwards on the column it has just added.
TRichiestaQor& TRichiestaQor::Campo(const QString& nome, const QString& etichetta)
{
    CampiRic.append(TCampoRicerca{nome, etichetta, std::nullopt});
    return *this;
}

TRichiestaQor& TRichiestaQor::PosizionaSu(const QString& campo, const QString& valore)
{
    // An empty value adds no position. When no value is given at all the list stays empty, and
    // Testo leaves the whole PosizionaCampo element out.
    if (!valore.isEmpty())
        PosizionaCampo.append(TCampoPosizione{campo, valore});
    return *this;
}

// Writes the elements in a fixed order, without an XML declaration since no document start is
// written. The stream writer escapes markup characters, so callers pass plain text: the ampersand
// in a label such as "&1. Codice" needs no preparation.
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

    // This element and CampiRitorno are written even with nothing inside, unlike Filtro and
    // PosizionaCampo, which appear only when they hold something.
    w.writeStartElement(QStringLiteral("CampiRic"));
    for (const TCampoRicerca& c : CampiRic) {
        w.writeStartElement(QStringLiteral("CampoRic"));
        w.writeTextElement(QStringLiteral("Nome"), c.Nome);
        w.writeTextElement(QStringLiteral("Etichetta"), c.Etichetta);
        // Only a column with a decoding gets this block. Its Etichetta labels the decoded
        // description and is separate from the label of the column itself, written just above.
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

    w.writeTextElement(QStringLiteral("FocusIniziale"), FocusIniziale);
    w.writeStartElement(QStringLiteral("CampiRitorno"));
    for (const QString& c : CampiRitorno)
        w.writeTextElement(QStringLiteral("CampoRitorno"), c);
    w.writeEndElement();

    // The form of the filter decides which element carries the value, Query or ValoreContenuto,
    // and exactly one of them is written. CampoFiltro follows in both cases.
    if (Filtro) {
        w.writeStartElement(QStringLiteral("Filtro"));
        if (Filtro->forma == TFiltroRicerca::Forma::Valori)
            w.writeTextElement(QStringLiteral("Query"), Filtro->TestoQuery());
        else
            w.writeTextElement(QStringLiteral("ValoreContenuto"), Filtro->ValoreContenuto);
        w.writeTextElement(QStringLiteral("CampoFiltro"), Filtro->CampoFiltro);
        w.writeEndElement();
    }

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

// The focus starts on the name, but the code is what comes back. With that single return column, a
// caller passing one target gets the answer whole, semicolons included.
TRichiestaQor RichiestaClienti(const TCodiciRicerca& codici, const QString& codiceCorrente,
                               bool conCodiceFiscale)
{
    TRichiestaQor r = Nuova(QStringLiteral("CLIENTI"), kArchivioPrincipale, codici);
    r.Campo(QStringLiteral("CODICE"), QStringLiteral("Codice"))
        .Campo(QStringLiteral("RAGSOC"), QStringLiteral("Rag. Soc."));
    if (conCodiceFiscale)
        r.Campo(QStringLiteral("CF"), QStringLiteral("Cod. Fiscale"));
    r.FocusIniziale = QStringLiteral("RAGSOC");
    r.CampiRitorno = QStringList{QStringLiteral("CODICE")};
    r.PosizionaSu(QStringLiteral("CODICE"), codiceCorrente);
    return r;
}

TRichiestaQor RichiestaProfessionisti(const TCodiciRicerca& codici, const QString& codiceCorrente,
                                      bool soloMedicinaLavoro)
{
    TRichiestaQor r = Nuova(QStringLiteral("PROFESS"), kArchivioPrincipale, codici);
    r.Campo(QStringLiteral("CODICE"), QStringLiteral("Codice"))
        .Campo(QStringLiteral("RAGSOC"), QStringLiteral("Rag. Soc."));
    r.FocusIniziale = QStringLiteral("RAGSOC");
    r.CampiRitorno = QStringList{QStringLiteral("CODICE")};
    // Without the flag no filter is set and Testo writes no Filtro element; with it the request
    // asks for specialities containing LAVORO.
    if (soloMedicinaLavoro)
        r.Filtro =
            TFiltroRicerca::Contiene(QStringLiteral("SPECIALITA"), QStringLiteral("LAVORO"));
    r.PosizionaSu(QStringLiteral("CODICE"), codiceCorrente);
    return r;
}

// The situations are fixed here at 8 and 9, so the caller supplies only the project. Unlike
// RichiestaProfessionisti, the focus starts on the code.
TRichiestaQor RichiestaProfessionistiModulo(int progetto, const QString& codiceCorrente)
{
    TRichiestaQor r =
        Nuova(QStringLiteral("PROFESS"), kArchivioPrincipale, TCodiciRicerca{progetto, 8, 9});
    r.Campo(QStringLiteral("CODICE"), QStringLiteral("&1. Codice"))
        .Campo(QStringLiteral("RAGSOC"), QStringLiteral("&2. Rag. Soc."));
    r.FocusIniziale = QStringLiteral("CODICE");
    r.CampiRitorno = QStringList{QStringLiteral("CODICE")};
    r.PosizionaSu(QStringLiteral("CODICE"), codiceCorrente);
    return r;
}

TRichiestaQor RichiestaPrestazioni(const TCodiciRicerca& codici,
                                   const QString& codiceProfessionista,
                                   const QString& codiceCorrente, bool conGruppo,
                                   bool decodificaGruppo)
{
    TRichiestaQor r = Nuova(QStringLiteral("PRESTAZ"), kArchivioPrincipale, codici);
    r.Campo(QStringLiteral("CODICEPRESTAZIONE"), QStringLiteral("Codice"))
        .Campo(QStringLiteral("DESCRIZIONE1"), QStringLiteral("Descrizione 1"))
        .Campo(QStringLiteral("DESCRIZIONE2"), QStringLiteral("Descrizione 2"));
    // decodificaGruppo counts only together with conGruppo, because the decoding hangs on the
    // group column. It is attached to the last column of the list, so a column added between the
    // two steps would receive it instead.
    if (conGruppo) {
        r.Campo(QStringLiteral("GRUPPOPRESTAZIONE"), QStringLiteral("Gruppo Prestaz."));
        if (decodificaGruppo)
            r.CampiRic.last().Decodifica = TDecodificaRicerca{
                QStringLiteral("GRPREST"), kArchivioPrincipale, QStringLiteral("CODICEGRUPPO"),
                QStringLiteral("DESCRIZIONEGRUPPO"), QStringLiteral("Descr. Gruppo")};
    }
    r.FocusIniziale = QStringLiteral("CODICEPRESTAZIONE");
    r.CampiRitorno = QStringList{QStringLiteral("CODICEPRESTAZIONE")};
    // Sent even for an empty professional: the list must never show every price list.
    r.Filtro = TFiltroRicerca::Uguale(QStringLiteral("CODICEPROFESSIONISTA"),
                                      QStringList{codiceProfessionista});
    r.PosizionaSu(QStringLiteral("CODICEPRESTAZIONE"), codiceCorrente);
    return r;
}

TRichiestaQor RichiestaGruppiPrestazioni(const TCodiciRicerca& codici,
                                         const QString& codiceCorrente)
{
    TRichiestaQor r = Nuova(QStringLiteral("GRPREST"), kArchivioPrincipale, codici);
    r.Campo(QStringLiteral("CODICEGRUPPO"), QStringLiteral("Codice"))
        .Campo(QStringLiteral("DESCRIZIONEGRUPPO"), QStringLiteral("Descrizione"));
    r.FocusIniziale = QStringLiteral("CODICEGRUPPO");
    r.CampiRitorno = QStringList{QStringLiteral("CODICEGRUPPO")};
    r.PosizionaSu(QStringLiteral("CODICEGRUPPO"), codiceCorrente);
    return r;
}

// The payments are looked up in kArchivioContabile, while the other requests built here use
// kArchivioPrincipale.
TRichiestaQor RichiestaPagamenti(const TCodiciRicerca& codici, const QString& codiceCorrente)
{
    TRichiestaQor r = Nuova(QStringLiteral("PAGAMENT"), kArchivioContabile, codici);
    r.Campo(QStringLiteral("CODICE"), QStringLiteral("Codice"))
        .Campo(QStringLiteral("DESCRIZIONE"), QStringLiteral("Descrizione"));
    r.FocusIniziale = QStringLiteral("CODICE");
    r.CampiRitorno = QStringList{QStringLiteral("CODICE")};
    r.PosizionaSu(QStringLiteral("CODICE"), codiceCorrente);
    return r;
}

TRichiestaQor RichiestaComuni(const TCodiciRicerca& codici, const QString& comune,
                              const QString& provincia)
{
    TRichiestaQor r = Nuova(QStringLiteral("CFCODICICATASTALI"), kArchivioPrincipale, codici);
    r.Campo(QStringLiteral("COMUNE"), QStringLiteral("Comune"))
        .Campo(QStringLiteral("PROVINCIA"), QStringLiteral("Provinca"));
    r.FocusIniziale = QStringLiteral("COMUNE");
    // Two columns come back, so the caller passes two targets to ApplicaRispostaQor, town first
    // and province second.
    r.CampiRitorno = QStringList{QStringLiteral("COMUNE"), QStringLiteral("PROVINCIA")};
    // Each position is skipped on its own when its value is empty, so a town without a province
    // still positions the list by town.
    r.PosizionaSu(QStringLiteral("COMUNE"), comune)
        .PosizionaSu(QStringLiteral("PROVINCIA"), provincia);
    return r;
}

// Returns false only for an empty answer, and then leaves the targets as they were. A null pointer
// in the list skips that part without shifting the ones after it.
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
    // Empty parts are kept by the split, so positions hold: ";RM" gives an empty first value and
    // RM as the second.
    const QStringList valori = risposta.split(QLatin1Char(';'));
    // Each target takes the part at its own index. With two targets "ROMA;RM" fills both, "ROMA"
    // alone fills the first and clears the second, and parts beyond the last target are dropped.
    for (qsizetype i = 0; i < campi.size(); ++i) {
        if (campi[i])
            *campi[i] = i < valori.size() ? valori[i] : QString();
    }
    return true;
}
