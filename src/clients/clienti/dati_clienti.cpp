#include "clients/clienti/dati_clienti.h"

#include "core/text/layout_testo.h"
#include "core/text/stringhe.h"
#include "documents/contabilita/contabilita.h"
#include "platform/db/db.h"
#include "platform/localtables/local_table.h"
#include "platform/os/paths.h"
#include "platform/ui/prompts.h"

#include <QSet>

namespace clients {

namespace {

// A first column read on its own read-only transaction.
QStringList Leggi(db::Database& archivio, const QStringList& sql, const QVariantMap& valori = {})
{
    db::Transaction t(archivio, db::TransactionOptions::readOnly());
    db::Query q(archivio, t);
    q.setSql(sql);
    for (auto it = valori.cbegin(); it != valori.cend(); ++it)
        q.setValue(it.key(), it.value());
    QStringList righe;
    for (q.open(); !q.eof(); q.next()) {
        QStringList campi;
        for (int i = 0; i < q.fieldCount(); ++i)
            campi << q.field(i).asString();
        righe << campi.join(QChar(0x1F));
    }
    q.close();
    t.commit();
    return righe;
}

QString MessaggioCopia(const QString& codice, const QString& errore)
{
    return QStringLiteral("Errore interno durante l'aggiornamento dei dati del cliente ") +
           codice + QStringLiteral(" nell'anagrafica della contabilità:\r") + errore;
}

} // namespace

QString TDatiClienti::Impostazione(const QString& nome)
{
    return ctx_.ValoreTabX(nome, false);
}

QStringList TDatiClienti::Descrizioni(const QString& tabella)
{
    static const QSet<QString> liste{QStringLiteral("STATUS"), QStringLiteral("MOTIVI"),
                                     QStringLiteral("AZIONE"), QStringLiteral("CLCLI1"),
                                     QStringLiteral("CLCLI2"), QStringLiteral("INFORTUNISTICA")};
    if (!liste.contains(tabella))
        throw db::Error(QStringLiteral("Lista sconosciuta: ") + tabella);
    return Leggi(ctx_.IBDatabase1, {QStringLiteral("SELECT DESCRIZIONE FROM ") + tabella,
                                    QStringLiteral("ORDER BY DESCRIZIONE")});
}

bool TDatiClienti::DecodificaPersona(const QString& codice, QString& ragsoc)
{
    if (codice.isEmpty())
        return false;
    const QStringList r = Leggi(
        ctx_.IBDatabase1,
        {QStringLiteral("SELECT RAGSOC FROM PERSONE"), QStringLiteral("WHERE CODICE=:CODICE")},
        {{QStringLiteral("CODICE"), core::ConAccentoAcuto(codice)}});
    if (r.isEmpty())
        return false;
    ragsoc = r.first();
    return true;
}

bool TDatiClienti::DecodificaCliente(const QString& codice, QString& ragsoc)
{
    if (codice.isEmpty())
        return false;
    const QStringList r = Leggi(ctx_.IBDatabase1,
                                {QStringLiteral("SELECT"), QStringLiteral("  RAGSOC"),
                                 QStringLiteral("FROM"), QStringLiteral("  CLIENTI"),
                                 QStringLiteral("WHERE"), QStringLiteral("  CODICE=:CODICE")},
                                {{QStringLiteral("CODICE"), core::ConAccentoAcuto(codice)}});
    if (r.isEmpty())
        return false;
    ragsoc = r.first();
    return true;
}

bool TDatiClienti::DecodificaAsl(const QString& codice, QString& descrizione, QString& istat)
{
    if (codice.isEmpty())
        return false;
    const QStringList r = Leggi(ctx_.IBDatabase1,
                                {QStringLiteral("SELECT DESCRIZIONE,CODICEISTAT FROM ASL"),
                                 QStringLiteral("WHERE CODICE=:CODICE")},
                                {{QStringLiteral("CODICE"), core::ConAccentoAcuto(codice)}});
    if (r.isEmpty())
        return false;
    descrizione = r.first().section(QChar(0x1F), 0, 0);
    istat = r.first().section(QChar(0x1F), 1, 1);
    return true;
}

bool TDatiClienti::EsisteCliente(const QString& codice)
{
    return !codice.isEmpty() &&
           Leggi(ctx_.IBDatabase1,
                 {QStringLiteral("SELECT"), QStringLiteral("  COUNT(*) AS TOT"),
                  QStringLiteral("FROM"), QStringLiteral("  CLIENTI"), QStringLiteral("WHERE"),
                  QStringLiteral("  CODICE=:CODICE")},
                 {{QStringLiteral("CODICE"), core::ConAccentoAcuto(codice)}})
                   .value(0)
                   .toInt() > 0;
}

int TDatiClienti::AltriClientiConCodiceFiscale(const QString& cf, const QString& escluso)
{
    return Leggi(ctx_.IBDatabase1,
                 {QStringLiteral("SELECT"), QStringLiteral("   COUNT(*) AS TOT"),
                  QStringLiteral("FROM"), QStringLiteral("   CLIENTI"), QStringLiteral("WHERE"),
                  QStringLiteral("   (CF=:CF)"), QStringLiteral("   AND(CODICE<>:CODICE)")},
                 {{QStringLiteral("CF"), cf}, {QStringLiteral("CODICE"), escluso}})
        .value(0)
        .toInt();
}

QVariantMap TDatiClienti::Cliente(const QString& codice)
{
    QVariantMap riga;
    db::Transaction t(ctx_.IBDatabase1, db::TransactionOptions::readOnly());
    db::Query q(ctx_.IBDatabase1, t);
    q.setSql(QStringLiteral("SELECT * FROM CLIENTI WHERE CODICE=:CODICE"));
    q.setString(QStringLiteral("CODICE"), codice);
    q.open();
    if (!q.eof())
        for (int i = 0; i < q.fieldCount(); ++i)
            riga.insert(q.fieldName(i).toUpper(), q.field(i).asVariant());
    q.close();
    t.commit();
    return riga;
}

bool TDatiClienti::ContabilitaRelazionale() const
{
    return ctx_.GetV(QStringLiteral("StandardContabilita")) == QStringLiteral("FB");
}

bool TDatiClienti::ModoContabScad()
{
    if (!ctx_.IBDatabase5.connected())
        return false;
    return Leggi(ctx_.IBDatabase5,
                 {QStringLiteral("SELECT"), QStringLiteral("  TESTO"), QStringLiteral("FROM"),
                  QStringLiteral("  TABX"), QStringLiteral("WHERE"),
                  QStringLiteral("  NOME='ModoContabScad'")})
               .value(0) == QStringLiteral("1");
}

bool TDatiClienti::ClientiContabilitaApribili()
{
    if (!ContabilitaRelazionale()) {
        try {
            localtables::Table t(
                os::joinPath(os::nativePath(ctx_.GetV(QStringLiteral("ContabDir"))),
                             QStringLiteral("CLIENTI")),
                QStringLiteral("CLIENTI.DB"));
            t.open();
            t.close();
            return true;
        } catch (const localtables::Error&) {
            ui::prompts().warning(QStringLiteral(
                "Attenzione: Problema con l'apertura della tabella Clienti della contabilita!"));
            return false;
        }
    }
    try {
        if (!ctx_.IBDatabase5.connected())
            throw db::Error(QStringLiteral("archivio contabile non collegato"));
        Leggi(ctx_.IBDatabase5, {QStringLiteral("SELECT FIRST 1"), QStringLiteral("   CODICE"),
                                 QStringLiteral("FROM"), QStringLiteral("   CLIENTI")});
        return true;
    } catch (const db::Error&) {
        ui::prompts().warning(
            QStringLiteral("Attenzione: Problema con l'apertura dei Clienti della contabilita!"));
        return false;
    }
}

bool TDatiClienti::SincronizzaDatiContabili(const QString& codice)
{
    const QVariantMap cliente = Cliente(codice);
    if (cliente.isEmpty()) {
        ui::prompts().warning(MessaggioCopia(
            codice, QStringLiteral("il cliente non è più nell'anagrafica principale")));
        return false;
    }
    if (!ContabilitaRelazionale()) {
        try {
            documents::ScriviClienteContabileLocale(ctx_.GetV(QStringLiteral("ContabDir")),
                                                    cliente);
            return true;
        } catch (const localtables::Error& e) {
            ui::prompts().warning(MessaggioCopia(codice, e.message()));
            return false;
        }
    }
    try {
        if (!ctx_.IBDatabase5.connected())
            throw db::Error(QStringLiteral("archivio contabile non collegato"));
        // A transaction of its own, read committed: a customer the accounting program changed
        // since an older snapshot is written over, not refused as a conflict.
        db::Transaction t(ctx_.IBDatabase5, db::TransactionOptions::waitAtMost(
                                                documents::kAttesaRiversamentoSecondi));
        documents::ScriviClienteContabile(ctx_, t, cliente);
        t.commit();
        return true;
    } catch (const db::Error& e) {
        ui::prompts().warning(MessaggioCopia(codice, e.text()));
        return false;
    }
}

QString TDatiClienti::CodiceContoAutomatico(const QString& mastro, const QString& codiceCliente)
{
    const QString parte = codiceCliente.size() <= 6
                              ? codiceCliente.rightJustified(6, QLatin1Char('0'))
                              : codiceCliente.right(6);
    return mastro + parte;
}

bool TDatiClienti::CreaContoAutomatico(const QString& codiceCliente)
{
    const QString mastro = Impostazione(QStringLiteral("MastroContoAuto"));
    const QString conto = CodiceContoAutomatico(mastro, codiceCliente);
    const QString ragsoc = Cliente(codiceCliente).value(QStringLiteral("RAGSOC")).toString();
    QString descrizione;
    core::SpezzaRigaTesto(ragsoc, descrizione, 0, 30);

    // Read committed in a transaction of its own: the accounts and clients other operators
    // have stored count.
    const QStringList esistente = Leggi(
        ctx_.IBDatabase5,
        {QStringLiteral("SELECT"), QStringLiteral("  COUNT(*) AS TOT"), QStringLiteral("FROM"),
         QStringLiteral("  PCONTI"), QStringLiteral("WHERE"), QStringLiteral("  CODICE=:CONTO")},
        {{QStringLiteral("CONTO"), conto}});
    // Two client codes with the same last six characters (10000001 and 20000001) give the
    // same account: it is never given to a second client.
    const QStringList altri =
        Leggi(ctx_.IBDatabase5,
              {QStringLiteral("SELECT CODICE FROM CLIENTI"),
               QStringLiteral("WHERE CONTO=:CONTO AND CODICE<>:CODICE"),
               QStringLiteral("ORDER BY CODICE")},
              {{QStringLiteral("CONTO"), conto}, {QStringLiteral("CODICE"), codiceCliente}});
    if (!altri.isEmpty()) {
        ui::prompts().warning(QStringLiteral("Attenzione: il conto ") + conto +
                              QStringLiteral(" è già abbinato al cliente ") + altri.first() +
                              QStringLiteral(" in contabilità: al cliente corrente non è stato "
                                             "abbinato alcun conto"));
        return false;
    }
    const bool presente = esistente.value(0).toInt() > 0;
    if (presente)
        ui::prompts().warning(
            QStringLiteral("Esiste già un conto abbinato al codice del cliente corrente"));
    bool assegnazione = false;
    try {
        // The account and its assignment are one unit: both or neither.
        db::Transaction t(ctx_.IBDatabase5, db::TransactionOptions::waitAtMost(
                                                documents::kAttesaRiversamentoSecondi));
        {
            if (!presente) {
                db::Query q(ctx_.IBDatabase5, t);
                q.setSql(QStringList{
                    QStringLiteral("INSERT INTO PCONTI("),
                    QStringLiteral("CODICE,MASTRO,CONTO,SOTTOCONTO,DESCRIZIONE,NATURA,TIPO,"),
                    QStringLiteral("DATAULTIMOAGGIORNAMENTO,PROGRDARE,PROGRAVERE,TOTALEAPDARE,"),
                    QStringLiteral("TOTALEAPAVERE,SALDOAPERTURADARE,SALDOAPERTURAAVERE"),
                    QStringLiteral(")"), QStringLiteral("VALUES("),
                    QStringLiteral(":CODICE,:MASTRO,:CONTO,:SOTTOCONTO,:DESCRIZIONE,'PA',3,"),
                    QStringLiteral("CURRENT_DATE,0,0,0,0,0,0"), QStringLiteral(")")});
                q.setString(QStringLiteral("CODICE"), conto);
                q.setString(QStringLiteral("MASTRO"), conto.mid(0, 2));
                q.setString(QStringLiteral("CONTO"), conto.mid(2, 3));
                q.setString(QStringLiteral("SOTTOCONTO"), conto.mid(5, 6));
                q.setValue(QStringLiteral("DESCRIZIONE"),
                           descrizione.isEmpty() ? QVariant()
                                                 : QVariant(core::ConAccentoAcuto(descrizione)));
                q.execute();
            }
            assegnazione = true;
            db::Query a(ctx_.IBDatabase5, t);
            a.setSql(QStringList{QStringLiteral("UPDATE CLIENTI SET"),
                                 QStringLiteral("CONTO=:CONTO"), QStringLiteral("WHERE"),
                                 QStringLiteral("  CODICE=:CODICE")});
            a.setString(QStringLiteral("CONTO"), conto);
            a.setString(QStringLiteral("CODICE"), codiceCliente);
            a.execute();
            if (a.rowsAffected() != 1)
                throw db::Error(QStringLiteral("il cliente ") + codiceCliente +
                                QStringLiteral(" non è nell'anagrafica della contabilità"));
        }
        t.commit();
    } catch (const db::Error& e) {
        ui::prompts().error(
            (!assegnazione
                 ? QStringLiteral("Errore interno durante la creazione del conto del paziente "
                                  "in contabilità:\r")
                 : QStringLiteral("Errore interno durante l'assegnazione del conto paziente al "
                                  "corrispondente cliente in contabilità:\r")) +
            e.text());
        return false;
    }
    return true;
}

namespace {

core::TRichiestaQor SempreSu(core::TRichiestaQor r, const QString& testo)
{
    r.PosizionaCampo = {{QStringLiteral("CODICE"), core::ConAccentoAcuto(testo)}};
    return r;
}

} // namespace

core::TRichiestaQor RichiestaPersonaCliente(int progetto, const QString& testo)
{
    return SempreSu(core::RichiestaPersone(core::TCodiciRicerca{progetto, 21, 22}, {}), testo);
}

core::TRichiestaQor RichiestaAslCliente(int progetto, const QString& testo)
{
    return SempreSu(core::RichiestaAsl(core::TCodiciRicerca{progetto, 23, 24}, {}), testo);
}

core::TRichiestaQor RichiestaClienteCollegato(int progetto, const QString& testo)
{
    return core::RichiestaClienti(core::TCodiciRicerca{progetto, 0, 0},
                                  core::ConAccentoAcuto(testo), true);
}

} // namespace clients
