#include "documents/engine/documenti.h"
#include "documents/engine/numerazione_interna.h"

#include "core/archivio/catalogo.h"
#include "core/context/tabx_form.h"
#include "core/locks/transazioni_blocco.h"
#include "platform/ui/prompts.h"

#include <QElapsedTimer>

#include <map>
#include <memory>
#include <optional>

namespace documents {

const char* const kMessaggioInserimento = "Errore interno: impossibile inserire un nuovo record";
const char* const kMessaggioNumerazione =
    "Errore interno durante l'assegnazione del numero documento. Ripetere l'operazione";

namespace {

// The counter a number begins with: its first five characters (all of it when shorter) when
// they are digits, and the digits that follow when the counter has outgrown five digits: such
// a counter is written without leading zeros, which a padded five-digit one always has.
struct Contatore
{
    bool valido = false;
    qint64 valore = 0;
    int fine = 0; // where what follows the counter begins
};

bool cifra(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

Contatore LeggiContatore(const QString& numero)
{
    Contatore c;
    c.fine = static_cast<int>(std::min<qsizetype>(5, numero.size()));
    c.valido = c.fine > 0;
    for (int i = 0; i < c.fine; ++i)
        c.valido = c.valido && cifra(numero.at(i));
    if (!c.valido)
        return c;
    if (c.fine == 5 && numero.at(0) != QLatin1Char('0')) {
        while (c.fine < numero.size() && c.fine < 18 && cifra(numero.at(c.fine)))
            ++c.fine;
    }
    c.valore = numero.left(c.fine).toLongLong();
    return c;
}

QString Cinque(qint64 contatore)
{
    return QString::number(contatore).rightJustified(5, QLatin1Char('0'));
}

QString Suffisso(const Serie& s, TTabXForm& ctx)
{
    return s.impostazioneSuffisso.isEmpty() ? QString() : ctx.ValoreTabX(s.impostazioneSuffisso);
}

int Intero(const QString& testo)
{
    bool ok = false;
    const int n = testo.trimmed().toInt(&ok);
    return ok ? n : 0;
}

QString Flag(bool acceso)
{
    return acceso ? QStringLiteral("1") : QStringLiteral("0");
}

// The highest number of the series in a year, as a statement with the parameter :ANNO. Every
// series follows its highest number, whatever the dates of the documents that carry them.
QStringList SqlUltimoNumero(const Serie& s)
{
    const QString chiave = ChiaveNumerazione();
    // Headers without a number (being made by a program that numbers them afterwards) have
    // no key and never decide the next number.
    return QStringList{
        QStringLiteral("SELECT FIRST 1 NFATTURA"), QStringLiteral("FROM ") + s.testata,
        QStringLiteral("WHERE (%1) STARTING WITH :ANNO").arg(chiave),
        QStringLiteral("  AND (NFATTURA <> '')"), QStringLiteral("ORDER BY %1 DESC").arg(chiave)};
}

// What a context keeps for its numberings: the waiting transaction that takes the series'
// rows and the statements run while one is held, prepared once. Numberings of one series
// follow each other as fast as these few round trips allow.
class Preparati
{
public:
    explicit Preparati(TTabXForm& ctx)
        : blocco(ctx.IBDatabase1, db::TransactionOptions::waitAtMost(kAttesaNumerazioneSecondi)),
          ctx_(ctx)
    {
    }

    db::Transaction blocco;

    db::Query& prendi()
    {
        return query(QStringLiteral("prendi"), blocco,
                     {QStringLiteral("UPDATE NUMERAZIONESERIE SET SERIE=SERIE"),
                      QStringLiteral("WHERE SERIE=:SERIE")});
    }
    // The guard's ticket and the last number, read while the series is held: what the holders
    // before committed is seen.
    db::Query& bigliettoEUltimo(const Serie& s)
    {
        return query(QStringLiteral("ultimo") + s.testata, blocco,
                     QStringList{QStringLiteral("SELECT"),
                                 QStringLiteral("  GEN_ID(%1,1) AS VALORE,").arg(s.guardia),
                                 QStringLiteral("  (")} +
                         SqlUltimoNumero(s) +
                         QStringList{QStringLiteral("  ) AS ULTIMO"), QStringLiteral("FROM"),
                                     QStringLiteral("  RDB$DATABASE")});
    }
    db::Query& guardia(const Serie& s)
    {
        return query(QStringLiteral("guardia") + s.testata, ctx_.IBTransaction1,
                     {QStringLiteral("SELECT"),
                      QStringLiteral("  GEN_ID(%1,0) AS VALORE").arg(s.guardia),
                      QStringLiteral("FROM"), QStringLiteral("  RDB$DATABASE")});
    }
    db::Query& principale(const QStringList& sql)
    {
        return query(sql.join(QLatin1Char('\n')), ctx_.IBTransaction1, sql);
    }

private:
    db::Query& query(const QString& nome, db::Transaction& t, const QStringList& sql)
    {
        std::unique_ptr<db::Query>& q = query_[nome];
        if (!q) {
            q = std::make_unique<db::Query>(ctx_.IBDatabase1, t);
            q->setSql(sql);
        }
        return *q;
    }

    TTabXForm& ctx_;
    std::map<QString, std::unique_ptr<db::Query>> query_;
};

Preparati& Preparato(TTabXForm& ctx)
{
    return ctx.Dotazione<Preparati>();
}

qint64 Guardia(TTabXForm& ctx, const Serie& s)
{
    TransazionePrincipale(ctx);
    db::Query& q = Preparato(ctx).guardia(s);
    q.open();
    const qint64 v = q.field(0).asInt64();
    q.close();
    return v;
}

} // namespace

BloccoNumerazione::BloccoNumerazione(TTabXForm& ctx, const Serie& s)
    : transazione_(Preparato(ctx).blocco)
{
    db::Query& prendi = Preparato(ctx).prendi();
    const QVariantMap serie{{QStringLiteral("SERIE"), s.numero}};
    QElapsedTimer attesa;
    attesa.start();
    bool aggiunta = false;
    for (;;) {
        try {
            if (transazione_.active())
                transazione_.rollback();
            transazione_.start();
            prendi.setInt(QStringLiteral("SERIE"), s.numero);
            prendi.execute();
            if (prendi.rowsAffected() > 0)
                return;
        } catch (const db::Error& e) {
            // The holder before us committed its change of the row instead of letting it go:
            // the row is free now, and taken again in a new transaction.
            if (!e.isLockConflict() || attesa.elapsed() > kAttesaNumerazioneSecondi * 1000)
                throw;
            continue;
        }
        if (aggiunta)
            throw db::Error(
                QStringLiteral("Numerazione della serie %1 non disponibile").arg(s.numero));
        // The series' row is missing (an archive kept up by hand): it is added once, by
        // whichever operator gets there first, and then taken like any other.
        aggiunta = true;
        try {
            db::Transaction t(ctx.IBDatabase1, db::TransactionOptions::main());
            t.start();
            Istruzione{{QStringLiteral("INSERT INTO NUMERAZIONESERIE (SERIE) VALUES (:SERIE)")},
                       serie}
                .esegui(ctx.IBDatabase1, t);
            t.commit();
        } catch (const db::Error&) {
        }
    }
}

BloccoNumerazione::~BloccoNumerazione()
{
    try {
        if (transazione_.active())
            transazione_.rollback();
    } catch (const db::Error&) {
    }
}

Istruzione InserimentoTestata(TTabXForm& ctx, const Serie& s, qint64 id, int tipoIva,
                              const QDate& data, const QString& professionista)
{
    Istruzione i;
    i.valori = {{QStringLiteral("ID"), id},
                {QStringLiteral("DATAFATTURA"), data},
                {QStringLiteral("TIPOIVA"), tipoIva},
                {QStringLiteral("FLAG2"),
                 Flag(s.medicinaLavoro && ctx.ValoreTabX(QStringLiteral(
                                              "AbilitaMedicinaLavoroFt2")) == QLatin1String("1"))},
                {QStringLiteral("OP1"), ctx.GetNumUser()},
                {QStringLiteral("PAGAMENTO"),
                 Intero(ctx.ValoreTabX(QStringLiteral("PagamentoDefaultFatture")))},
                {QStringLiteral("BOLLOVIRTUALE"),
                 Flag(ctx.ValoreTabX(QStringLiteral("BolloVirtuale")) == QLatin1String("1"))}};
    if (s.numeroProfessionista) {
        // The professional's own number is given with the document number, under the lock.
        i.sql = QStringList{
            QStringLiteral("INSERT INTO %1 (ID,DATAFATTURA,NFTPROF,").arg(s.testata),
            QStringLiteral("CODICEPROFESSIONISTA,TIPOFATT,TIPOIVA,PUNTEGGIO,FLAG2,"),
            QStringLiteral("FLAG3,OP1,PAGAMENTO,BOLLOVIRTUALE) VALUES("),
            QStringLiteral(":ID,:DATAFATTURA,NULL,:CODICEPROFESSIONISTA,'STD UNO',:TIPOIVA,'0',"),
            QStringLiteral(":FLAG2,'0',:OP1,:PAGAMENTO,:BOLLOVIRTUALE)")};
        i.valori.insert(QStringLiteral("CODICEPROFESSIONISTA"), professionista);
    } else {
        i.sql = QStringList{
            QStringLiteral("INSERT INTO %1 (ID,DATAFATTURA,TIPOFATT,TIPOIVA,").arg(s.testata),
            QStringLiteral("PUNTEGGIO,FLAG2,FLAG3,OP1,PAGAMENTO,BOLLOVIRTUALE) VALUES("),
            QStringLiteral(":ID,:DATAFATTURA,'STD UNO',:TIPOIVA,'0',:FLAG2,'0',:OP1,"),
            QStringLiteral(":PAGAMENTO,:BOLLOVIRTUALE)")};
    }
    return i;
}

void InserisciTestata(TTabXForm& ctx, const Istruzione& inserimento)
{
    TransazionePrincipale(ctx);
    inserimento.esegui(Preparato(ctx).principale(inserimento.sql));
}

NumeroScritto ProssimoNumero(TTabXForm& ctx, const Serie& s, const QDate& data)
{
    // The year of the document's own date: a document dated last year follows last year's
    // numbers and takes none of this year's.
    const int anno = (data.isValid() ? data : QDate::currentDate()).year();
    NumeroScritto scritto;
    db::Query& q = Preparato(ctx).bigliettoEUltimo(s);
    q.setString(QStringLiteral("ANNO"), PrefissoAnno(anno));
    q.open();
    scritto.biglietto = q.field(0).asInt64();
    const QString ultimo = q.field(1).asString();
    q.close();
    scritto.numero = NumeroSeguente(s, ultimo, Suffisso(s, ctx));
    return scritto;
}

bool GuardiaIntatta(TTabXForm& ctx, const Serie& s, const NumeroScritto& scritto)
{
    return Guardia(ctx, s) == scritto.biglietto;
}

bool ScriviNumero(TTabXForm& ctx, const Serie& s, qint64 id, const QDate& data,
                  const QString* professionista, NumeroScritto& scritto, QString& messaggio)
{
    scritto = ProssimoNumero(ctx, s, data);
    Istruzione scrivi{{QStringLiteral("UPDATE %1 SET").arg(s.testata),
                       QStringLiteral("NFATTURA=:NFATTURA"), QStringLiteral("WHERE"),
                       QStringLiteral("  ID=:ID")},
                      {{QStringLiteral("NFATTURA"), scritto.numero}, {QStringLiteral("ID"), id}}};
    if (s.numeroProfessionista && professionista) {
        QString nftprof;
        if (!NumeroFatturaProf(ctx, *professionista, nftprof)) {
            messaggio = QStringLiteral("Attenzione: l'ultimo numero dell'anno del professionista "
                                       "%1 non inizia con un numero: impossibile numerare il "
                                       "documento")
                            .arg(*professionista);
            return false;
        }
        scrivi.sql[1] += QStringLiteral(",NFTPROF=:NFTPROF");
        scrivi.valori.insert(QStringLiteral("NFTPROF"), nftprof);
    }
    TransazionePrincipale(ctx);
    scrivi.esegui(Preparato(ctx).principale(scrivi.sql));
    return true;
}

bool VerificaGuardia(TTabXForm& ctx, const Serie& s, qint64 id, const NumeroScritto& scritto,
                     bool conProfessionista)
{
    if (GuardiaIntatta(ctx, s, scritto))
        return true;
    Istruzione{{QStringLiteral("UPDATE %1 SET").arg(s.testata),
                conProfessionista ? QStringLiteral("NFATTURA=NULL,NFTPROF=NULL")
                                  : QStringLiteral("NFATTURA=NULL"),
                QStringLiteral("WHERE"), QStringLiteral("  ID=:ID")},
               {{QStringLiteral("ID"), id}}}
        .esegui(ctx.IBDatabase1, TransazionePrincipale(ctx));
    return false;
}

bool Inserisci(TTabXForm& ctx, const Serie& s, QString& id, int tipoIva, const QDate& data,
               const QString& professionista)
{
    id.clear();
    Istruzione inserimento;
    bool inserita = false;
    QString messaggio;
    // Held until the number is committed.
    std::optional<BloccoNumerazione> blocco;
    bool numerato = false;
    try {
        // The header is numbered before anything of it is committed: header and number become
        // visible together, and a numbering that cannot finish leaves no trace.
        numerato = UnitaDiLavoro(ctx, [&] {
            const qint64 chiave =
                core::ValoreGeneratoreConPasso(s.generatoreId, TransazionePrincipale(ctx), 1);
            id = QString::number(chiave);
            inserimento = InserimentoTestata(ctx, s, chiave, tipoIva, data, professionista);
            InserisciTestata(ctx, inserimento);
            inserita = true;
            blocco.emplace(ctx, s);
            NumeroScritto scritto;
            return ScriviNumero(ctx, s, chiave, data, &professionista, scritto, messaggio) &&
                   VerificaGuardia(ctx, s, chiave, scritto, s.numeroProfessionista);
        });
    } catch (const db::Error&) {
        numerato = false;
    }
    blocco.reset(); // the other operators number on while the message is shown
    if (numerato)
        return true;
    if (!inserita) {
        if (!inserimento.sql.isEmpty())
            inserimento.salvaErrore(ctx);
        ui::prompts().error(QString::fromUtf8(kMessaggioInserimento));
        return false;
    }
    ui::prompts().error(messaggio.isEmpty() ? QString::fromUtf8(kMessaggioNumerazione)
                                            : messaggio);
    return false;
}

bool AssegnaNumeroDocumento(TTabXForm& ctx, const QString& id, const Serie& s)
{
    qint64 chiave = 0;
    if (!IdDocumento(id, chiave))
        return false;
    BloccoNumerazione blocco(ctx, s);
    QDate data;
    {
        db::Query q(ctx.IBDatabase1, TransazionePrincipale(ctx));
        q.setSql(QStringList{QStringLiteral("SELECT DATAFATTURA"),
                             QStringLiteral("FROM ") + s.testata, QStringLiteral("WHERE ID=:ID")});
        q.setInt(QStringLiteral("ID"), chiave);
        q.open();
        if (q.eof())
            return false; // no such header: nothing to number
        if (!q.field(0).isNull())
            data = q.field(0).asDate();
        q.close();
    }
    // A guard found moved takes the number back, and that is committed too.
    bool numerato = false;
    UnitaDiLavoro(ctx, [&] {
        NumeroScritto scritto;
        QString messaggio;
        numerato = ScriviNumero(ctx, s, chiave, data, nullptr, scritto, messaggio) &&
                   VerificaGuardia(ctx, s, chiave, scritto, false);
    });
    return numerato;
}

QString NumeroSeguente(const Serie& s, const QString& ultimo, const QString& suffisso)
{
    const bool conSuffisso = !s.impostazioneSuffisso.isEmpty();
    if (ultimo.isEmpty())
        return Cinque(1) + (conSuffisso ? suffisso : QString());
    const Contatore c = LeggiContatore(ultimo);
    QString segue;
    if (ultimo.contains(QLatin1String("INT"))) {
        // An internal sub-document: its main number's suffix stands between the counter and
        // "INT" with its two digits.
        const qsizetype n = ultimo.size() - c.fine - 5;
        segue = n > 0 ? ultimo.mid(c.fine, n) : QString();
    } else if (conSuffisso && !suffisso.isEmpty() && ultimo.contains(suffisso)) {
        segue = suffisso;
    } else {
        segue = ultimo.mid(c.fine);
    }
    if (conSuffisso && segue.isEmpty())
        segue = suffisso;
    return Cinque((c.valido ? c.valore : 0) + 1) + segue;
}

QString NumeroDocumento(TTabXForm& ctx, const Serie& s)
{
    const QString suffisso = Suffisso(s, ctx);
    auto t = core::AvviaTransazioneNowait(ctx.IBDatabase1);
    db::Query q(ctx.IBDatabase1, *t);
    q.setSql(SqlUltimoNumero(s));
    q.setString(QStringLiteral("ANNO"), PrefissoAnno(QDate::currentDate().year()));
    q.open();
    const QString ultimo = q.eof() ? QString() : q.field(0).asString();
    q.close();
    t->commit();
    return NumeroSeguente(s, ultimo, suffisso);
}

bool NumeroProfSeguente(const QString& ultimo, QString& numero)
{
    numero.clear();
    if (ultimo.isEmpty()) {
        numero = Cinque(1);
        return true;
    }
    const Contatore c = LeggiContatore(ultimo);
    if (!c.valido)
        return false;
    numero = Cinque(c.valore + 1) + ultimo.mid(c.fine);
    return true;
}

bool NumeroFatturaProf(TTabXForm& ctx, const QString& professionista, QString& numero)
{
    const int anno = QDate::currentDate().year();
    auto t = core::AvviaTransazioneNowait(ctx.IBDatabase1);
    db::Query q(ctx.IBDatabase1, *t);
    q.setSql(QStringList{QStringLiteral("SELECT FIRST 1 NFTPROF"), QStringLiteral("FROM FTPROF"),
                         QStringLiteral("WHERE (CODICEPROFESSIONISTA=:CODICEPROFESSIONISTA)"),
                         QStringLiteral("  AND (DATAFATTURA BETWEEN :INIZIO AND :FINE)"),
                         QStringLiteral("  AND (NFTPROF <> '')"),
                         QStringLiteral("ORDER BY %1 DESC, NFTPROF DESC")
                             .arg(ClasseNumero(QStringLiteral("NFTPROF")))});
    q.setString(QStringLiteral("CODICEPROFESSIONISTA"), professionista);
    q.setDate(QStringLiteral("INIZIO"), QDate(anno, 1, 1));
    q.setDate(QStringLiteral("FINE"), QDate(anno, 12, 31));
    q.open();
    const QString ultimo = q.eof() ? QString() : q.field(0).asString();
    q.close();
    t->commit();
    return NumeroProfSeguente(ultimo, numero);
}

} // namespace documents
