#pragma once

// Named semaphores between operators: a semaphore is one row of SEMAFORI_SITUAZIONI, held by
// the operator whose lock transaction has updated that row and not yet ended. Every attempt is
// written to SEMAFORI_LOG (when, who, which situation, whether it was found occupied) and a
// release stamps its log row with the release time.

#include "core/locks/record_locker.h"
#include "platform/db/db.h"

#include <QObject>

namespace core {

class TSemaforiSituazioni : public QObject
{
    Q_OBJECT

public:
    TSemaforiSituazioni(QObject* owner, qint16 operatore, db::Database& database);
    // Ends the lock transaction (rollback) first: the situation is freed, its log row keeps
    // no release time.
    ~TSemaforiSituazioni() override;

    db::Database* Database;
    db::Transaction TransazioneBlocco; // concurrency, no wait; never committed
    TDBRecordLocker Locker;            // SEMAFORI_SITUAZIONI by NOMESITUAZIONE
    qint16 Operatore;
    bool Occupata = false;
    qint32 IDLog = 0;

    // Creates the two tables and the generator when missing. On failure `messaggio` says
    // which object and why.
    bool CreaTabelleSemafori(QString& messaggio);
    // Takes the situation (releasing the one held before); false when another operator
    // holds it. Both outcomes are logged.
    bool OccupaSituazione(const QString& nome, const QString& dettaglio);
    void LiberaSituazione();

    bool BloccaSemaforo(const QString& nome);
    bool InserisciSemaforo(const QString& nome);
    void ScriviLogSemaforo(const QString& nome, const QString& dettaglio, qint32& idLog,
                           bool occupata);
    void RegistraEventoSemaforo(const QString& nome, const QString& dettaglio, bool occupata);
    void RegistraLiberazione(qint32 id);
};

} // namespace core
