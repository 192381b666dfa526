#pragma once

// Another operator waiting for a row that this one is editing: from an attachment and a thread
// of his own he tries the row's lock over and over, and the moment it is free he does what a
// register's save does (lets the lock go and writes his value in a transaction of his own).
// Armed, he takes his chance once; he never waits for the row, so he only gets in where this
// operator's edit lets its lock go.

#include "core/locks/blocco_riga.h"
#include "platform/db/db.h"
#include "support/archivi.h"

#include <QString>
#include <QVariant>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <thread>

namespace test {

class OperatoreInAgguato
{
public:
    // The row of `tabella` whose `chiave` is `codice`, and the column he writes.
    OperatoreInAgguato(const QString& archivio, const QString& tabella, const QString& chiave,
                       const QVariant& codice, const QString& colonna)
        : archivio_(attachArchive(archivio)),
          blocco_(std::make_unique<core::TBloccoRiga>(*archivio_, tabella, chiave)),
          sql_(
              QStringLiteral("UPDATE %1 SET %2 = :V WHERE %3 = :K").arg(tabella, colonna, chiave)),
          codice_(codice), filo_([this] { Aspetta(); })
    {
    }
    ~OperatoreInAgguato()
    {
        fine_ = true;
        filo_.join();
    }
    OperatoreInAgguato(const OperatoreInAgguato&) = delete;
    OperatoreInAgguato& operator=(const OperatoreInAgguato&) = delete;

    // From now on he writes `valore`, once, as soon as the row is free.
    void arma(const QString& valore)
    {
        std::lock_guard<std::mutex> g(turno_);
        valore_ = valore;
        scritto_ = false;
        armato_ = true;
    }
    // He stops waiting (a try under way ends first); answers whether he committed his value.
    bool disarma()
    {
        armato_ = false;
        std::lock_guard<std::mutex> g(turno_);
        return scritto_;
    }

private:
    void Aspetta()
    {
        while (!fine_) {
            if (!armato_) {
                std::this_thread::sleep_for(std::chrono::microseconds(200));
                continue;
            }
            std::lock_guard<std::mutex> g(turno_);
            if (!armato_ || !blocco_->Blocca(codice_, true))
                continue;
            blocco_->Blocca(QVariant(), false);
            try {
                // Without waiting: a row this operator holds again refuses the write at once.
                db::Transaction t(*archivio_, db::TransactionOptions::lock());
                db::Query q(*archivio_, t);
                q.setSql(sql_);
                q.setValue(QStringLiteral("V"), valore_);
                q.setValue(QStringLiteral("K"), codice_);
                q.execute();
                t.commit();
                scritto_ = true;
            } catch (const db::Error&) {
                // This operator had the row back first: his save is refused, as a window's is.
            }
            armato_ = false;
        }
    }

    std::unique_ptr<db::Database> archivio_;
    std::unique_ptr<core::TBloccoRiga> blocco_;
    const QString sql_;
    const QVariant codice_;
    QString valore_;
    bool scritto_ = false;
    std::atomic<bool> armato_{false};
    std::atomic<bool> fine_{false};
    std::mutex turno_;
    std::thread filo_;
};

} // namespace test
