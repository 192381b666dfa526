#include "query/storico/archivio_storico.h"

#include "core/datasets/data_set.h"
#include "core/errori/guardia.h"
#include "platform/db/catalogue.h"
#include "platform/db/database.h"
#include "platform/db/error.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"

#include <cmath>

namespace query {

namespace {

const QString kStoInt = QStringLiteral("STOINT");
const QString kStoAsp = QStringLiteral("STOASP");
const QString kStoQuer = QStringLiteral("STOQUER");

QString Virgolette(const QString& tabella)
{
    return db::quotedIdentifier(tabella);
}

void Chiave(db::Query& q, const TChiaveStorico& chiave)
{
    q.setInt(QStringLiteral("C1"), chiave.Codice1);
    q.setDouble(QStringLiteral("C2"), chiave.Codice2);
}

QStringList Seleziona(const QString& tabella, const QString& ordine)
{
    return {QStringLiteral("SELECT * FROM ") + Virgolette(tabella),
            QStringLiteral("WHERE (Codice1=:C1)AND"), QStringLiteral("(Codice2=:C2)"),
            QStringLiteral("ORDER BY ") + ordine};
}

QString Errore(const db::Error& e)
{
    return core::TestoErroreArchivio(e);
}

} // namespace

QString TestoChiave(double chiave)
{
    return QString::number(static_cast<qint64>(std::llround(chiave)));
}

double LeggiChiave(const QString& testo)
{
    QString cifre;
    for (QChar c : testo.trimmed()) {
        if (c.isDigit())
            cifre += c;
        else if (c != QLatin1Char('.') && c != QLatin1Char(' '))
            return 0;
    }
    if (cifre.isEmpty() || cifre.size() > 9)
        return 0;
    return cifre.toDouble();
}

TArchivioStorico::TArchivioStorico(db::Database& archivio) : db_(&archivio) {}

bool TArchivioStorico::Disponibile() const
{
    try {
        db::Transaction tr(*db_, db::TransactionOptions::readOnly());
        return db::tableExists(*db_, tr, kStoInt) && db::tableExists(*db_, tr, kStoAsp);
    } catch (const db::Error& e) {
        core::RegistraDettaglioTecnico(QString::fromUtf8(e.what()));
        return false;
    }
}

TDefinizione TArchivioStorico::RecuperaInterrogazione(const TChiaveStorico& chiave) const
{
    TDefinizione d;
    db::Transaction tr(*db_, db::TransactionOptions::readOnly());
    db::Query q(*db_, tr);
    q.setSql(Seleziona(kStoInt, QStringLiteral("NUMERO")));
    Chiave(q, chiave);
    for (q.open(); !q.eof(); q.next())
        d.append({q.field(QStringLiteral("NUMERO")).asInt(),
                  q.field(QStringLiteral("NOME")).asString(),
                  q.field(QStringLiteral("MOSTRA")).asInt(),
                  q.field(QStringLiteral("CONDIZIONE")).asString()});
    return d;
}

bool TArchivioStorico::ControllaInterrogazioneSalvata(const TChiaveStorico& chiave,
                                                      const TDefinizione& definizione) const
{
    const TDefinizione salvata = RecuperaInterrogazione(chiave);
    if (salvata.isEmpty() || salvata.size() != definizione.size())
        return true;
    for (int i = 0; i < salvata.size(); ++i)
        if (salvata[i] != definizione[i])
            return true;
    return false;
}

bool TArchivioStorico::SalvaInterrogazione(const TChiaveStorico& chiave,
                                           const TDefinizione& definizione, QString& errore) const
{
    for (const TRigaDefinizione& r : definizione) {
        if (r.Nome.size() > kLunghezzaNomeStorico) {
            errore = QStringLiteral("Attenzione: il nome \"%1\" supera i %2 caratteri che lo "
                                    "storico interrogazioni conserva: la query non è stata "
                                    "salvata.")
                         .arg(r.Nome)
                         .arg(kLunghezzaNomeStorico);
            return false;
        }
        if (r.Condizione.size() > kLunghezzaCondizioneStorico) {
            errore = QStringLiteral("Attenzione: la condizione del campo %1 supera i %2 "
                                    "caratteri che lo storico interrogazioni conserva: la query "
                                    "non è stata salvata.")
                         .arg(r.Nome)
                         .arg(kLunghezzaCondizioneStorico);
            return false;
        }
    }
    db::Transaction tr(*db_, db::TransactionOptions::main());
    try {
        db::Query q(*db_, tr);
        q.setSql({QStringLiteral("DELETE FROM ") + Virgolette(kStoInt),
                  QStringLiteral("WHERE (Codice1=:C1)AND"), QStringLiteral("(Codice2=:C2)")});
        Chiave(q, chiave);
        q.execute();
        q.setSql({QStringLiteral("INSERT INTO ") + Virgolette(kStoInt) +
                      QStringLiteral(" (CODICE1,CODICE2,NUMERO,NOME,MOSTRA,CONDIZIONE)"),
                  QStringLiteral("VALUES (:C1,:C2,:NUMERO,:NOME,:MOSTRA,:CONDIZIONE)")});
        for (const TRigaDefinizione& r : definizione) {
            Chiave(q, chiave);
            q.setInt(QStringLiteral("NUMERO"), r.Numero);
            q.setString(QStringLiteral("NOME"), r.Nome);
            q.setInt(QStringLiteral("MOSTRA"), r.Mostra);
            q.setValue(QStringLiteral("CONDIZIONE"),
                       r.Condizione.isEmpty() ? QVariant() : QVariant(r.Condizione));
            q.execute();
        }
        tr.commit();
        return true;
    } catch (const db::Error& e) {
        if (tr.active())
            tr.rollback();
        errore = QStringLiteral("Errore nel salvataggio dello storico interrogazioni: la query "
                                "salvata prima resta com'era.\n") +
                 Errore(e);
        return false;
    }
}

bool TArchivioStorico::Elimina(const QString& tabella, const TChiaveStorico& chiave,
                               QString& errore) const
{
    db::Transaction tr(*db_, db::TransactionOptions::main());
    try {
        db::Query q(*db_, tr);
        q.setSql({QStringLiteral("DELETE FROM ") + Virgolette(tabella),
                  QStringLiteral("WHERE (Codice1=:C1)AND"), QStringLiteral("(Codice2=:C2)")});
        Chiave(q, chiave);
        q.execute();
        tr.commit();
        return true;
    } catch (const db::Error& e) {
        if (tr.active())
            tr.rollback();
        errore =
            QStringLiteral("Errore nell'eliminazione dallo storico interrogazioni.\n") + Errore(e);
        return false;
    }
}

bool TArchivioStorico::EliminaInterrogazione(const TChiaveStorico& chiave, QString& errore) const
{
    return Elimina(kStoInt, chiave, errore);
}

bool TArchivioStorico::EliminaAspetto(const TChiaveStorico& chiave, QString& errore) const
{
    return Elimina(kStoAsp, chiave, errore);
}

TAspetto TArchivioStorico::RecuperaAspetto(const TChiaveStorico& chiave) const
{
    TAspetto a;
    db::Transaction tr(*db_, db::TransactionOptions::readOnly());
    db::Query q(*db_, tr);
    q.setSql(Seleziona(kStoAsp, QStringLiteral("NCAMPO")));
    Chiave(q, chiave);
    for (q.open(); !q.eof(); q.next())
        a.append({q.field(QStringLiteral("NCAMPO")).asInt(),
                  q.field(QStringLiteral("NOMECAMPO")).asString(),
                  q.field(QStringLiteral("DIM")).asInt(), q.field(QStringLiteral("VIS")).asInt(),
                  q.field(QStringLiteral("POS")).asInt(),
                  q.field(QStringLiteral("RAGGRUPPA")).asInt()});
    return a;
}

bool TArchivioStorico::ControllaAspettoSalvato(const TChiaveStorico& chiave,
                                               const TAspetto& aspetto) const
{
    const TAspetto salvato = RecuperaAspetto(chiave);
    if (salvato.isEmpty())
        return true;
    for (int i = 0; i < aspetto.size(); ++i)
        if (aspetto[i] != salvato[std::min(i, static_cast<int>(salvato.size()) - 1)])
            return true;
    return false;
}

bool TArchivioStorico::SalvaAspetto(const TChiaveStorico& chiave, const TAspetto& aspetto,
                                    QString& errore) const
{
    for (const TRigaAspetto& r : aspetto)
        if (r.NomeCampo.size() > kLunghezzaNomeStorico) {
            errore = QStringLiteral("Attenzione: il campo \"%1\" ha un nome più lungo di %2 "
                                    "caratteri: l'aspetto non è stato salvato.")
                         .arg(r.NomeCampo)
                         .arg(kLunghezzaNomeStorico);
            return false;
        }
    db::Transaction tr(*db_, db::TransactionOptions::main());
    try {
        db::Query q(*db_, tr);
        q.setSql({QStringLiteral("DELETE FROM ") + Virgolette(kStoAsp),
                  QStringLiteral("WHERE (Codice1=:C1)AND"), QStringLiteral("(Codice2=:C2)")});
        Chiave(q, chiave);
        q.execute();
        q.setSql(
            {QStringLiteral("INSERT INTO ") + Virgolette(kStoAsp) +
                 QStringLiteral(" (CODICE1,CODICE2,NCAMPO,NOMECAMPO,DIM,VIS,POS,RAGGRUPPA)"),
             QStringLiteral("VALUES (:C1,:C2,:NCAMPO,:NOMECAMPO,:DIM,:VIS,:POS,:RAGGRUPPA)")});
        for (const TRigaAspetto& r : aspetto) {
            Chiave(q, chiave);
            q.setInt(QStringLiteral("NCAMPO"), r.NCampo);
            q.setString(QStringLiteral("NOMECAMPO"), r.NomeCampo);
            q.setInt(QStringLiteral("DIM"), r.Dim);
            q.setInt(QStringLiteral("VIS"), r.Vis);
            q.setInt(QStringLiteral("POS"), r.Pos);
            q.setInt(QStringLiteral("RAGGRUPPA"), r.Raggruppa);
            q.execute();
        }
        tr.commit();
        return true;
    } catch (const db::Error& e) {
        if (tr.active())
            tr.rollback();
        errore =
            QStringLiteral("Errore nel salvataggio dell'aspetto della risposta.\n") + Errore(e);
        return false;
    }
}

bool TArchivioStorico::NuovaChiavePasso(double& chiave, QString& errore) const
{
    try {
        db::Transaction tr(*db_, db::TransactionOptions::main());
        db::Query gen(*db_, tr);
        gen.setSql(QStringLiteral("SELECT NEXT VALUE FOR ") + kGeneratorePassi +
                   QStringLiteral(" FROM RDB$DATABASE"));
        db::Query usata(*db_, tr);
        usata.setSql({QStringLiteral("SELECT COUNT(*) FROM ") + Virgolette(kStoInt),
                      QStringLiteral("WHERE (Codice1=:C1)AND(Codice2=:C2)")});
        // A FLOAT holds whole numbers exactly up to 2^24: the steps never go past it.
        for (int tentativi = 0; tentativi < 100000; ++tentativi) {
            gen.open();
            const qint64 k = gen.field(0).asInt64();
            gen.close();
            if (k <= 0 || k >= (1 << 24))
                break;
            Chiave(usata, {kCodice1Passo, static_cast<double>(k)});
            usata.open();
            const bool libera = usata.field(0).asInt() == 0;
            usata.close();
            if (libera) {
                tr.commit();
                chiave = static_cast<double>(k);
                return true;
            }
        }
        tr.rollback();
        errore = QStringLiteral("Attenzione: i numeri delle query successive sono esauriti.");
        return false;
    } catch (const db::Error& e) {
        errore = QStringLiteral("Errore nella numerazione delle query successive.\n") + Errore(e);
        return false;
    }
}

bool TArchivioStorico::LeggiCatalogo(int codice, TQueryCatalogo& query, QString& errore) const
{
    try {
        db::Transaction tr(*db_, db::TransactionOptions::readOnly());
        db::Query q(*db_, tr);
        q.setSql({QStringLiteral("SELECT * FROM ") + Virgolette(kStoQuer),
                  QStringLiteral("WHERE CODICE=:CODICE")});
        q.setInt(QStringLiteral("CODICE"), codice);
        q.open();
        if (q.eof()) {
            errore = QStringLiteral("Attenzione: la query memorizzata %1 non esiste.").arg(codice);
            return false;
        }
        query = {codice, q.field(QStringLiteral("TITOLO")).asString(),
                 q.field(QStringLiteral("TABELLA")).asString().trimmed(),
                 q.field(QStringLiteral("PERCORSO")).asString()};
        return true;
    } catch (const db::Error& e) {
        errore = Errore(e);
        return false;
    }
}

QVector<TQueryCatalogo> TArchivioStorico::Catalogo(QString& errore) const
{
    QVector<TQueryCatalogo> elenco;
    try {
        db::Transaction tr(*db_, db::TransactionOptions::readOnly());
        db::Query q(*db_, tr);
        q.setSql({QStringLiteral("SELECT * FROM ") + Virgolette(kStoQuer),
                  QStringLiteral("ORDER BY CODICE")});
        for (q.open(); !q.eof(); q.next())
            elenco.append({q.field(QStringLiteral("CODICE")).asInt(),
                           q.field(QStringLiteral("TITOLO")).asString(),
                           q.field(QStringLiteral("TABELLA")).asString().trimmed(),
                           q.field(QStringLiteral("PERCORSO")).asString()});
    } catch (const db::Error& e) {
        errore = Errore(e);
    }
    return elenco;
}

TChiaveStorico TArchivioStorico::ChiaveFinestra(const QString& tabella, int utente) const
{
    db::Transaction tr(*db_, db::TransactionOptions::readOnly());
    db::Query q(*db_, tr);
    q.setSql({QStringLiteral("SELECT RDB$RELATION_ID FROM RDB$RELATIONS"),
              QStringLiteral("WHERE RDB$RELATION_NAME=:NOME")});
    q.setString(QStringLiteral("NOME"), tabella.toUpper());
    q.open();
    return {kCodice1Finestra + utente, q.eof() ? 0.0 : q.field(0).asDouble()};
}

void TArchivioStorico::LiberaRisposta(core::TDataSetQuery& risposta) const
{
    risposta.Chiudi();
    risposta.SQL = QStringList{QStringLiteral("SELECT 1 FROM RDB$DATABASE")};
    try {
        risposta.Apri();
        risposta.Chiudi();
    } catch (const db::Error& e) {
        core::RegistraDettaglioTecnico(QString::fromUtf8(e.what()));
    }
}

} // namespace query
