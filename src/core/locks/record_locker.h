#pragma once

// The reusable row lock: an update of a row onto itself (every key column set to itself where
// the keys equal the given values) inside a transaction the caller keeps open for as long as
// the lock must last. Started with "no wait", a second operator's attempt fails at once.

#include "platform/db/db.h"

#include <QObject>
#include <QStringList>
#include <QVariant>

#include <memory>

namespace core {

class TDBRecordLocker : public QObject
{
    Q_OBJECT

public:
    explicit TDBRecordLocker(QObject* owner = nullptr);
    ~TDBRecordLocker() override;

    db::Database* Database = nullptr;
    db::Transaction* Transazione = nullptr;
    QString Tabella;
    QStringList CampiChiave;

    // The value of one key column of the lock statement.
    class Parametro
    {
    public:
        Parametro(db::Query& q, QString colonna) : q_(&q), colonna_(std::move(colonna)) {}
        void setValue(const QVariant& v) { q_->setValue(colonna_, v); }
        void setString(const QString& v) { q_->setValue(colonna_, v); }
        void setInt(qint64 v) { q_->setValue(colonna_, v); }

    private:
        db::Query* q_;
        QString colonna_;
    };

    // Sets the transaction; when no database is set, takes the transaction's own.
    void ImpostaTransazione(db::Transaction& transazione);
    // The parameter of a key column (prepares the statement first). Throws db::Error when the
    // statement cannot be prepared.
    Parametro ParametroChiave(const QString& colonna);
    // Built and prepared once; later changes of Tabella or CampiChiave have no effect. The
    // table and the key columns must be plain names the archive has, since they go into the
    // statement text: anything else is refused with db::Error.
    db::Query& PreparaIstruzione();
    // Runs the lock statement in Transazione (the caller has set the keys and started it):
    // 2 locked, 0 no such row, 1 busy or failed.
    int BloccaRecord();

private:
    std::unique_ptr<db::Query> istruzione_;
};

} // namespace core
