// The copy of a printed invoice into the accounting program's archive, from which the
// accounting program makes the electronic invoice. The two invoice series that are copied
// (0 and 2) differ only in their tables and in the names of their settings.
//
// Everything the copy needs is read and checked before anything is written; the writes (the
// holder, the header, the lines) are one transaction on the accounting archive, so the
// accounting program sees the whole copy or nothing. Two workstations may print the same
// invoice at once: each copy first writes the holder's customer row, which holds it until the
// copy ends, and only then looks for an earlier copy of the invoice, so the second one finds
// the first one's and rewrites it instead of adding another.

#include "core/errori/guardia.h"
#include "documents/contabilita/contabilita.h"

#include "core/context/formati.h"
#include "core/context/tabx_form.h"
#include "core/text/importi.h"
#include "documents/engine/documenti.h"

#include <QVariant>

#include <optional>
#include <vector>

namespace documents {

namespace {

std::function<void()>& osservatore()
{
    static std::function<void()> o;
    return o;
}

const QString kStatoErrore = QStringLiteral("XML_ERRORE_GEN");
const QChar kVirgolette = QLatin1Char('"');

// What differs between the two series that are copied.
struct Riversabile
{
    QString linea;    // setting: the accounting line
    QString tipoDoc1; // setting: the document type when FLAG2 is not 1
    QString tipoDoc2; // setting: the document type when FLAG2 is 1
};

Riversabile PerSerie(const Serie& s)
{
    if (s.numero == 0)
        return {QStringLiteral("FTE_LineaFatture"), QStringLiteral("FTE_TipoDoc1Fatture"),
                QStringLiteral("FTE_TipoDoc2Fatture")};
    if (s.numero == 2)
        return {QStringLiteral("FTE_LineaFattur2"), QStringLiteral("FTE_TipoDoc1Fattur2"),
                QStringLiteral("FTE_TipoDoc2Fattur2")};
    throw core::ErroreUtente(QStringLiteral("Errore interno: i documenti di questa serie non "
                                            "si riversano in Brelona"));
}

// A VAT rate and the accounting program's code for it.
struct TCodiciIVA
{
    double Aliquota = 0;
    QString CodiceIVA;
};

double Valore(const QVariant& v)
{
    return v.isNull() ? 0.0 : v.toDouble();
}
// Nothing to the cent, either way: a negative amount is an amount like any other.
bool Piccolo(const QVariant& v)
{
    return core::ImportoNullo(Valore(v));
}
// A slot of the VAT summary with nothing (or a negative amount) keeps its code, rate and
// wording empty, as the accounting program reads its slots.
bool SlotVuoto(const QVariant& v)
{
    return core::Centesimi(Valore(v)) < 1;
}

// Rates are compared to the hundredth: a rate typed "22,0" and one stored as 22 are the same,
// whatever floating point makes of either.
bool StessaAliquota(double a, double b)
{
    return core::ArrotondaValore(2, a) == core::ArrotondaValore(2, b);
}

// A stored rate as the messages name it ("22", "0", "4,5").
QString TestoAliquota(const QVariant& v)
{
    return core::FloatToStr(static_cast<double>(core::ArrotondaValore(2, v.toDouble())));
}

class Riversamento
{
public:
    Riversamento(TTabXForm& ctx, const Serie& s, const QString& id)
        : ctx_(ctx), serie_(s), impostazioni_(PerSerie(s)), idTesto_(id)
    {
    }

    bool Esegui();

private:
    struct Ricerca
    {
        bool trovata = false;
        QString id;
        QString stato;
        qint64 livello = 0;
    };
    struct Riga
    {
        QVariant nriga, articolo, descrizione, quantita, prezzo, importo, codiceIva;
    };

    QString Impostazione(const QString& nome, bool perUtente = false)
    {
        return ctx_.ValoreTabX(nome, perUtente);
    }
    void CaricaTranscodifica();
    QString CodiceIvaPerAliquota(double aliquota) const;
    QString DescrizioneCodiceIva(const QString& codice);
    void LeggiTestata();
    QVariant T(const char* colonna) const { return testata_.value(QLatin1String(colonna)); }
    void ControllaAliquote();
    void LeggiCliente();
    void LeggiRighe();
    Ricerca Cerca(db::Transaction& transazione);
    // The transfer count for an earlier copy, or nothing when the copy must be left alone.
    std::optional<qint64> Livello(const Ricerca& r);
    void ScriviCopia(const QString& codiceCliente);
    void ScriviCliente(db::Transaction& scrittura);
    void ScriviTestata(db::Transaction& scrittura, const QString& idContabile, qint64 livello);
    void ScriviRighe(db::Transaction& scrittura, const QString& idContabile);
    [[noreturn]] void ErroreDocumento(const db::Error& e) const;

    TTabXForm& ctx_;
    const Serie& serie_;
    Riversabile impostazioni_;
    QString idTesto_;
    qint64 id_ = 0;
    bool idValido_ = false;

    std::vector<TCodiciIVA> codici_;
    QString esente_;
    QString descrizioneEsente_;
    QString linea_;
    QString tipoDocumento_;
    QVariantMap testata_;
    QVariantMap cliente_;
    std::vector<Riga> righe_;
};

void Riversamento::CaricaTranscodifica()
{
    for (int n = 1; n <= 3; ++n) {
        double aliquota = 0;
        try {
            aliquota = core::LeggiNumeroImpostazione(
                           Impostazione(QStringLiteral("FTE_AliquotaIVA%1").arg(n)))
                           .Valore;
        } catch (const db::Error&) {
            aliquota = 0;
        }
        const QString codice = Impostazione(QStringLiteral("FTE_CodIVABrelona%1").arg(n));
        if (aliquota > 0.009 && !codice.isEmpty())
            codici_.push_back({aliquota, codice});
    }
    if (codici_.empty())
        throw core::ErroreUtente(
            QStringLiteral("Transcodifica aliquota/codici IVA non configurata"));

    esente_ = Impostazione(QStringLiteral("FTE_CodIVABrelonaEs"));
    if (esente_.isEmpty())
        throw core::ErroreUtente(QStringLiteral("Esenzione IVA default non configurata"));
    descrizioneEsente_ = DescrizioneCodiceIva(esente_);
}

QString Riversamento::CodiceIvaPerAliquota(double aliquota) const
{
    // The last mapping of the rate wins.
    QString codice;
    for (const TCodiciIVA& c : codici_) {
        if (StessaAliquota(c.Aliquota, aliquota))
            codice = c.CodiceIVA;
    }
    return codice;
}

QString Riversamento::DescrizioneCodiceIva(const QString& codice)
{
    db::Query q(ctx_.IBDatabase5, ctx_.IBTransaction5);
    q.setSql(QStringList{QStringLiteral("SELECT"), QStringLiteral("  DESCRIZIONERIDOTTA"),
                         QStringLiteral("FROM"), QStringLiteral("  CODIVA"),
                         QStringLiteral("WHERE"), QStringLiteral("  CODICE=:CODICE")});
    q.setString(QStringLiteral("CODICE"), codice);
    q.open();
    return q.eof() ? QString() : q.field(0).asString();
}

void Riversamento::LeggiTestata()
{
    // A text that is no number names no header: it reads as a header of NULLs, as a missing
    // one does, and stops at the holder.
    idValido_ = IdDocumento(idTesto_, id_);
    db::Transaction lettura(ctx_.IBDatabase1, db::TransactionOptions::readOnly());
    if (idValido_) {
        db::Query q(ctx_.IBDatabase1, lettura);
        q.setSql(QStringList{
            QStringLiteral("SELECT"),
            QStringLiteral("  ID,DATAFATTURA,NFATTURA,CODICECLIENTE,FLAG1,FLAG2,TIPOIVA,PERCIVA,"),
            QStringLiteral("  ALIQUOTA1,ALIQUOTA2,ALIQUOTA3,IMPONIBILE1,IMPONIBILE2,IMPONIBILE3,"),
            QStringLiteral("  IMPOSTA1,IMPOSTA2,IMPOSTA3,IMPORTOIVA,TOTALEIMPORTI,TOTALEFATTURA"),
            QStringLiteral("FROM"), QStringLiteral("  ") + serie_.testata, QStringLiteral("WHERE"),
            QStringLiteral("  ID=:ID")});
        q.setInt(QStringLiteral("ID"), id_);
        q.open();
        if (!q.eof()) {
            for (int i = 0; i < q.fieldCount(); ++i)
                testata_.insert(q.fieldName(i).toUpper(), q.field(i).asVariant());
        }
    }
    lettura.commit();

    linea_ = Impostazione(impostazioni_.linea);
    const QVariant flag2 = T("FLAG2");
    const bool secondoTipo = !flag2.isNull() && flag2.toInt() == 1;
    tipoDocumento_ = Impostazione(secondoTipo ? impostazioni_.tipoDoc2 : impostazioni_.tipoDoc1);
    if (linea_.isEmpty() || tipoDocumento_.isEmpty())
        throw core::ErroreUtente(
            QStringLiteral("Linea e/o tipo documento di destinazione in Brelona non configurati"));
}

void Riversamento::ControllaAliquote()
{
    // A stored 0 is a rate like any other, and rate 0 never has a code: exempt slots are the
    // ones left NULL.
    for (const char* colonna : {"PERCIVA", "ALIQUOTA1", "ALIQUOTA2", "ALIQUOTA3"}) {
        const QVariant v = T(colonna);
        if (!v.isNull() && CodiceIvaPerAliquota(v.toDouble()).isEmpty())
            throw core::ErroreUtente(QStringLiteral("Aliquota ") + kVirgolette + TestoAliquota(v) +
                                     kVirgolette + QStringLiteral(" non transcodificata"));
    }
    if (Valore(T("PERCIVA")) > 0.009 && idValido_) {
        db::Transaction lettura(ctx_.IBDatabase1, db::TransactionOptions::readOnly());
        db::Query q(ctx_.IBDatabase1, lettura);
        q.setSql(QStringList{QStringLiteral("SELECT"), QStringLiteral("  COUNT(*) AS TOT"),
                             QStringLiteral("FROM"), QStringLiteral("  ") + serie_.righe,
                             QStringLiteral("WHERE"), QStringLiteral("  IDFATTURA=:ID"),
                             QStringLiteral("  AND ABS(COALESCE(IMPORTO,0))>0"),
                             QStringLiteral("  AND COALESCE(ALIQUOTAIVA,0)=0")});
        q.setInt(QStringLiteral("ID"), id_);
        q.open();
        const qint64 senzaAliquota = q.field(0).asInt64();
        q.close();
        lettura.commit();
        if (senzaAliquota > 0)
            throw core::ErroreUtente(QStringLiteral("Trovate righe senza aliquota IVA"));
    }
}

Riversamento::Ricerca Riversamento::Cerca(db::Transaction& transazione)
{
    Ricerca r;
    db::Query q(ctx_.IBDatabase5, transazione);
    q.setSql(QStringList{
        QStringLiteral("SELECT"),
        QStringLiteral("  ID,STATUSGENINVFTELETTRONICA,LIVELLOINVIOESTERNO"),
        QStringLiteral("FROM"), QStringLiteral("  FATTURE"), QStringLiteral("WHERE"),
        QStringLiteral("  (LINEA=:LINEA)"), QStringLiteral("  AND (DATADOCUMENTO=:DATA)"),
        QStringLiteral("  AND (NDOCUMENTO=:NUMERO)"), QStringLiteral("ORDER BY ID")});
    q.setString(QStringLiteral("LINEA"), linea_);
    q.setValue(QStringLiteral("DATA"), T("DATAFATTURA"));
    q.setValue(QStringLiteral("NUMERO"), T("NFATTURA"));
    q.open();
    if (!q.eof()) {
        r.trovata = true;
        r.id = q.field(0).asString();
        r.stato = q.field(1).asString();
        r.livello = q.field(2).isNull() ? 0 : q.field(2).asInt64();
    }
    q.close();
    return r;
}

std::optional<qint64> Riversamento::Livello(const Ricerca& r)
{
    if (!r.trovata)
        return 1;
    if (!r.stato.isEmpty() && r.stato != kStatoErrore) {
        // The accounting program has made its electronic invoice from this copy: it is
        // rewritten only when the user asks for copies again.
        if (Impostazione(QStringLiteral("FTE_GenFTElettronica"), true) != QLatin1String("3"))
            return std::nullopt;
        return r.livello + 1000;
    }
    return r.livello + 1;
}

void Riversamento::LeggiCliente()
{
    const QString codice = T("CODICECLIENTE").toString();
    db::Transaction lettura(ctx_.IBDatabase1, db::TransactionOptions::readOnly());
    db::Query q(ctx_.IBDatabase1, lettura);
    q.setSql(QStringList{QStringLiteral("SELECT"),
                         QStringLiteral("  ") + ColonneClienteContabile().join(QLatin1Char(',')),
                         QStringLiteral("FROM"), QStringLiteral("  CLIENTI"),
                         QStringLiteral("WHERE"), QStringLiteral("  CODICE=:CODICE")});
    q.setString(QStringLiteral("CODICE"), codice);
    q.open();
    if (q.eof())
        throw core::ErroreUtente(QStringLiteral("Cliente ") + kVirgolette + codice + kVirgolette +
                                 QStringLiteral(" non trovato in anagrafica"));
    for (int i = 0; i < q.fieldCount(); ++i)
        cliente_.insert(q.fieldName(i).toUpper(), q.field(i).asVariant());
    q.close();
    lettura.commit();
}

void Riversamento::LeggiRighe()
{
    if (!idValido_)
        return;
    db::Transaction lettura(ctx_.IBDatabase1, db::TransactionOptions::readOnly());
    db::Query q(ctx_.IBDatabase1, lettura);
    q.setSql(QStringList{
        QStringLiteral("SELECT"),
        QStringLiteral("  NRIGA,CODICEPRESTAZIONE,DESCRIZIONE,QUANTITA,PREZZOUNITARIO,IMPORTO,"),
        QStringLiteral("  ALIQUOTAIVA"), QStringLiteral("FROM"),
        QStringLiteral("  ") + serie_.righe, QStringLiteral("WHERE"),
        QStringLiteral("  IDFATTURA=:ID"), QStringLiteral("ORDER BY"), QStringLiteral("  NRIGA")});
    q.setInt(QStringLiteral("ID"), id_);
    for (q.open(); !q.eof(); q.next()) {
        Riga r;
        r.nriga = q.field(0).asVariant();
        r.articolo = q.field(1).asVariant();
        r.descrizione = q.field(2).asVariant();
        r.quantita = q.field(3).isNull() ? QVariant(1) : q.field(3).asVariant();
        r.prezzo = q.field(4).asVariant();
        r.importo = q.field(5).asVariant();
        const QVariant aliquota = q.field(6).asVariant();
        if (Piccolo(aliquota)) {
            if (core::Centesimi(Valore(r.importo)) != 0)
                r.codiceIva = esente_;
        } else {
            const QString codice = CodiceIvaPerAliquota(aliquota.toDouble());
            // A line whose rate has no code would reach the accounting program without one.
            if (codice.isEmpty())
                throw core::ErroreUtente(QStringLiteral("Aliquota ") + kVirgolette +
                                         TestoAliquota(aliquota) + kVirgolette +
                                         QStringLiteral(" non transcodificata"));
            r.codiceIva = codice;
        }
        righe_.push_back(r);
    }
    q.close();
    lettura.commit();
}

[[noreturn]] void Riversamento::ErroreDocumento(const db::Error& e) const
{
    throw core::ErroreUtente(
        QStringLiteral("Errore interno durante il riversamento in Brelona della fattura ID ") +
        kVirgolette + idTesto_ + kVirgolette + QStringLiteral(":\r") +
        core::TestoErroreArchivio(e));
}

void Riversamento::ScriviCliente(db::Transaction& scrittura)
{
    ScriviClienteContabile(ctx_, scrittura, cliente_, TCopiaCliente::Riversamento);
}

void Riversamento::ScriviTestata(db::Transaction& scrittura, const QString& idContabile,
                                 qint64 livello)
{
    const int tipoIva = T("TIPOIVA").toInt();
    const QVariant nullo;
    const QVariant zero(0.0);
    const QVariant esente(esente_);
    const QVariant descrizione =
        descrizioneEsente_.isEmpty() ? QVariant() : QVariant(descrizioneEsente_);
    auto numero = [&](const char* colonna) { return T(colonna); };
    auto codice = [&](const QVariant& aliquota) {
        return QVariant(CodiceIvaPerAliquota(aliquota.toDouble()));
    };

    QVariant imponibile[3], codiva[3], perciva[3], imposta[3], esenzione[3];
    if (tipoIva == 2) {
        for (int k = 0; k < 3; ++k) {
            const QByteArray n = QByteArray::number(k + 1);
            const QVariant imp = T(("IMPONIBILE" + n).constData());
            const QVariant aliq = T(("ALIQUOTA" + n).constData());
            const QVariant tassa = T(("IMPOSTA" + n).constData());
            imponibile[k] = imp;
            if (Piccolo(aliq)) {
                const bool vuoto = SlotVuoto(imp);
                codiva[k] = vuoto ? nullo : esente;
                perciva[k] = vuoto ? nullo : zero;
                esenzione[k] = vuoto ? nullo : descrizione;
            } else {
                codiva[k] = codice(aliq);
                perciva[k] = aliq;
                esenzione[k] = nullo;
            }
            if (Piccolo(tassa))
                imposta[k] = Piccolo(imp) ? nullo : zero;
            else
                imposta[k] = tassa;
        }
    } else {
        imponibile[0] = numero("TOTALEIMPORTI");
        if (tipoIva == 0) {
            codiva[0] = esente;
            perciva[0] = zero;
            imposta[0] = zero;
            esenzione[0] = descrizione;
        } else {
            const QVariant perc = T("PERCIVA");
            const QVariant totale = T("TOTALEIMPORTI");
            if (Piccolo(perc)) {
                codiva[0] = Valore(totale) >= 0 ? esente : nullo;
                perciva[0] = SlotVuoto(totale) ? nullo : zero;
                esenzione[0] = SlotVuoto(totale) ? nullo : descrizione;
            } else {
                codiva[0] = codice(perc);
                perciva[0] = perc;
                esenzione[0] = nullo;
            }
            const QVariant iva = T("IMPORTOIVA");
            if (Piccolo(iva))
                imposta[0] = Piccolo(totale) ? nullo : zero;
            else
                imposta[0] = iva;
        }
    }

    QVariant totaleIva = zero;
    if (tipoIva == 1) {
        if (!Piccolo(T("IMPORTOIVA")))
            totaleIva = T("IMPORTOIVA");
    } else if (tipoIva == 2) {
        // Summed as money, not as floating point: three taxes of 0,10 make 0,30.
        const long double somma =
            core::ArrotondaValore(2, static_cast<long double>(Valore(T("IMPOSTA1"))) +
                                         Valore(T("IMPOSTA2")) + Valore(T("IMPOSTA3")));
        if (!core::ImportoNullo(somma))
            totaleIva = static_cast<double>(somma);
    }
    auto oltreIlCentesimo = [&](const char* colonna) {
        return Piccolo(T(colonna)) ? zero : T(colonna);
    };

    QVariantMap valori{{QStringLiteral("ID"), idContabile},
                       {QStringLiteral("LINEA"), linea_},
                       {QStringLiteral("DATADOCUMENTO"), T("DATAFATTURA")},
                       {QStringLiteral("NDOCUMENTO"), T("NFATTURA")},
                       {QStringLiteral("TIPODOCUMENTO"), tipoDocumento_},
                       {QStringLiteral("CODICECLIENTE"), T("CODICECLIENTE").toString()},
                       {QStringLiteral("TOTALEMERCE"), numero("TOTALEIMPORTI")},
                       {QStringLiteral("NETTOMERCE"), numero("TOTALEIMPORTI")},
                       {QStringLiteral("TOTALEIMPONIBILE"), numero("TOTALEIMPORTI")},
                       {QStringLiteral("TOTALEIVA"), totaleIva},
                       {QStringLiteral("ARTICOLO15A"), oltreIlCentesimo("FLAG1")},
                       {QStringLiteral("TOTALEDOCUMENTO"), oltreIlCentesimo("TOTALEFATTURA")},
                       {QStringLiteral("TOTNETTODAPAGARE"), oltreIlCentesimo("TOTALEFATTURA")},
                       {QStringLiteral("LIVELLOINVIOESTERNO"), livello}};
    for (int k = 0; k < 3; ++k) {
        const QString n = QString::number(k + 1);
        valori.insert(QStringLiteral("IMPONIBILE") + n, imponibile[k]);
        valori.insert(QStringLiteral("CODIVA") + n, codiva[k]);
        valori.insert(QStringLiteral("PERCIVA") + n, perciva[k]);
        valori.insert(QStringLiteral("IMPOSTA") + n, imposta[k]);
        valori.insert(QStringLiteral("ESENZIONE") + n, esenzione[k]);
    }
    Istruzione testata{
        {QStringLiteral("UPDATE OR INSERT INTO FATTURE ("),
         QStringLiteral("  ID,LINEA,DATADOCUMENTO,NDOCUMENTO,TIPODOCUMENTO,CODICECLIENTE,"),
         QStringLiteral("  TOTALEMERCE,NETTOMERCE,IMPONIBILE1,IMPONIBILE2,IMPONIBILE3,"),
         QStringLiteral("  CODIVA1,CODIVA2,CODIVA3,PERCIVA1,PERCIVA2,PERCIVA3,"),
         QStringLiteral("  IMPOSTA1,IMPOSTA2,IMPOSTA3,ESENZIONE1,ESENZIONE2,ESENZIONE3,"),
         QStringLiteral("  TOTALEIMPONIBILE,TOTALEIVA,ARTICOLO15A,TOTALEDOCUMENTO,"),
         QStringLiteral("  TOTNETTODAPAGARE,FATTURAGENERATADAPROCEST,REGISTRATO,SCARICATO,"),
         QStringLiteral("  LIVELLOINVIOESTERNO)"), QStringLiteral("VALUES ("),
         QStringLiteral("  :ID,:LINEA,:DATADOCUMENTO,:NDOCUMENTO,:TIPODOCUMENTO,:CODICECLIENTE,"),
         QStringLiteral("  :TOTALEMERCE,:NETTOMERCE,:IMPONIBILE1,:IMPONIBILE2,:IMPONIBILE3,"),
         QStringLiteral("  :CODIVA1,:CODIVA2,:CODIVA3,:PERCIVA1,:PERCIVA2,:PERCIVA3,"),
         QStringLiteral("  :IMPOSTA1,:IMPOSTA2,:IMPOSTA3,:ESENZIONE1,:ESENZIONE2,:ESENZIONE3,"),
         QStringLiteral("  :TOTALEIMPONIBILE,:TOTALEIVA,:ARTICOLO15A,:TOTALEDOCUMENTO,"),
         QStringLiteral("  :TOTNETTODAPAGARE,1,0,0,"), QStringLiteral("  :LIVELLOINVIOESTERNO)")},
        valori};
    try {
        testata.esegui(ctx_.IBDatabase5, scrittura);
    } catch (const db::Error& e) {
        ErroreDocumento(e);
    }
}

void Riversamento::ScriviRighe(db::Transaction& scrittura, const QString& idContabile)
{
    try {
        Istruzione{{QStringLiteral("DELETE FROM RIGHE"), QStringLiteral("WHERE"),
                    QStringLiteral("  CODICEFATTURA=:ID")},
                   {{QStringLiteral("ID"), idContabile}}}
            .esegui(ctx_.IBDatabase5, scrittura);
    } catch (const db::Error& e) {
        ErroreDocumento(e);
    }
    db::Query inserimento(ctx_.IBDatabase5, scrittura);
    inserimento.setSql(QStringList{
        QStringLiteral("INSERT INTO RIGHE ("),
        QStringLiteral("  CODICEFATTURA,NRIGA,CODICEARTICOLO,DESCRIZIONE,QUANTITA,"),
        QStringLiteral("  PREZZOUNITARIO,IMPORTO,CODIVA)"), QStringLiteral("VALUES ("),
        QStringLiteral("  :CODICEFATTURA,:NRIGA,:CODICEARTICOLO,:DESCRIZIONE,:QUANTITA,"),
        QStringLiteral("  :PREZZOUNITARIO,:IMPORTO,:CODIVA)")});
    inserimento.prepare();
    for (const Riga& r : righe_) {
        inserimento.setValue(QStringLiteral("CODICEFATTURA"), idContabile);
        inserimento.setValue(QStringLiteral("NRIGA"), r.nriga);
        inserimento.setValue(QStringLiteral("CODICEARTICOLO"), r.articolo);
        inserimento.setValue(QStringLiteral("DESCRIZIONE"), r.descrizione);
        inserimento.setValue(QStringLiteral("QUANTITA"), r.quantita);
        inserimento.setValue(QStringLiteral("PREZZOUNITARIO"), r.prezzo);
        inserimento.setValue(QStringLiteral("IMPORTO"), r.importo);
        inserimento.setValue(QStringLiteral("CODIVA"), r.codiceIva);
        try {
            inserimento.execute();
        } catch (const db::Error& e) {
            ErroreDocumento(e);
        }
    }
}

// Ends the write transaction by rollback whatever leaves the transfer before its commit.
class AnnullaSeAperta
{
public:
    explicit AnnullaSeAperta(db::Transaction& t) : t_(t) {}
    ~AnnullaSeAperta()
    {
        try {
            if (t_.active())
                t_.rollback();
        } catch (const db::Error&) {
        }
    }

private:
    db::Transaction& t_;
};

bool ConflittoConAltraCopia(const db::Error& e)
{
    // Held by another transaction that has since ended: its customer row, or the insert of
    // the same new customer. A holder that outlasted the wait (lock time-out) is no copy that
    // ended: that is reported at once.
    constexpr intptr_t kLockTimeout = 335544510;
    if (e.hasCode(kLockTimeout))
        return false;
    return e.isLockConflict() || e.isDuplicateKey();
}

bool Riversamento::Esegui()
{
    CaricaTranscodifica();
    LeggiTestata();
    ControllaAliquote();

    // A copy the accounting program has already turned into an electronic invoice is left
    // alone, holder included.
    {
        db::Transaction ricerca(ctx_.IBDatabase5, db::TransactionOptions::readOnly());
        const Ricerca r = Cerca(ricerca);
        ricerca.commit();
        if (!Livello(r))
            return true;
    }
    LeggiCliente();
    LeggiRighe();

    const QString codiceCliente = cliente_.value(QStringLiteral("CODICE")).toString();
    constexpr int kTentativi = 3;
    for (int tentativo = 1;; ++tentativo) {
        try {
            ScriviCopia(codiceCliente);
            return true;
        } catch (const db::Error& e) {
            if (!ConflittoConAltraCopia(e))
                throw;
            if (tentativo < kTentativi)
                continue;
            // Each attempt met the copy another workstation was writing of the same invoice.
            throw core::ErroreUtente(
                QStringLiteral("Attenzione: un altro operatore sta riversando in contabilità la "
                               "stessa fattura.\rNulla è stato scritto: riprovare tra poco."));
        }
    }
}

// One attempt, in one transaction: the holder, then the header and its lines. A conflict with
// another workstation's copy leaves as it came, for the caller to try again.
void Riversamento::ScriviCopia(const QString& codiceCliente)
{
    db::Transaction scrittura(ctx_.IBDatabase5,
                              db::TransactionOptions::waitAtMost(kAttesaRiversamentoSecondi));
    AnnullaSeAperta annulla(scrittura);
    scrittura.start();
    try {
        ScriviCliente(scrittura);
    } catch (const db::Error& e) {
        if (ConflittoConAltraCopia(e))
            throw;
        throw core::ErroreUtente(
            QStringLiteral("Errore interno durante il riversamento in Brelona del "
                           "cliente ") +
            kVirgolette + codiceCliente + kVirgolette + QStringLiteral(":\r") +
            core::TestoErroreArchivio(e));
    }
    if (osservatore())
        osservatore()();

    // Looked for again now that the holder is ours: a copy made meanwhile by another
    // workstation is committed by now, and is the one to rewrite.
    const Ricerca r = Cerca(scrittura);
    const std::optional<qint64> livello = Livello(r);
    if (!livello)
        return;
    QString idContabile = r.id;
    if (!r.trovata) {
        db::Query generatore(ctx_.IBDatabase5, scrittura);
        generatore.setSql(QStringList{QStringLiteral("SELECT"),
                                      QStringLiteral("  GEN_ID(IDFATTURECOUNTER,1) AS IDFATTURA"),
                                      QStringLiteral("FROM"), QStringLiteral("  RDB$DATABASE")});
        generatore.open();
        idContabile = generatore.field(0).asString();
        generatore.close();
    }
    ScriviTestata(scrittura, idContabile, *livello);
    ScriviRighe(scrittura, idContabile);
    scrittura.commit();
}

} // namespace

void ImpostaOsservatoreRiversamento(std::function<void()> o)
{
    osservatore() = std::move(o);
}

bool RiversaInBrelona(TTabXForm& ctx, const Serie& s, const QString& id)
{
    return Riversamento(ctx, s, id).Esegui();
}

} // namespace documents
