#pragma once

// The checks of a document's client before it prints: the tax identifier, the completeness of
// the personal data a fiscal document needs (TVerificatore, read by the completeness dialog),
// and, once the print goes ahead, the warning about an invoice paid by bank receipt (RiBa)
// whose due dates the accounting archive lacks. Values are bound; the accounting tables are
// read only.

#include <QDate>
#include <QObject>
#include <QString>
#include <QStringList>

namespace db {
class Database;
}
namespace core {
class TTabXForm;
class TDataModuleKestrumF;
} // namespace core

namespace documents {

// The setting ControlliCliStFt: 0 none, 1 tax identifier, 2 complete data; empty, not a number
// or another value counts as 0.
int ImpostazioneControlliCliente(core::TTabXForm& contesto);

// Setting 1: true unless the client's fiscal code and VAT number are both empty, or the client
// is not in the register (each said in a warning).
bool VerificaCFPICliente(core::TTabXForm& contesto, const QString& codice);

// Whether a nation code is Italian: it contains "IT" in any letter case.
bool ClienteItaliano(const QString& siglaNazione);

// The completeness check of one client's data.
class TVerificatore : public QObject
{
    Q_OBJECT
public:
    // Reads `database` (none: every client is missing).
    TVerificatore(QObject* owner, db::Database* database);

    // 0 complete, 1 only the nation code missing, 2 a field missing or wrong, 3 no such client.
    // The result lines describe each field.
    int VerificaCliente(const QString& codice);
    const QStringList& Righe() const { return righe_; }

private:
    db::Database* database_;
    QStringList righe_;
};

// Writes the Italian nation code on the client, under the client's row lock. False after the
// message ("Operazione fallita" and why).
bool AssegnaSiglaNazioneIT(core::TDataModuleKestrumF& dm, const QString& codice);

// The bank-receipt check of an invoice (client, date, number): a warning when the client pays
// by RiBa and the accounting archive holds no due dates for the document. An accounting table
// that cannot be read is said in a warning; the print goes on in every case.
void ControlloScadenzeRiba(core::TTabXForm& contesto, const QString& cliente, const QDate& data,
                           const QString& numero);
// The entry of a ";" list a payment code matches, or -1: entries are compared exactly (blanks
// kept) and the list ends at its first empty entry.
int VoceRiBa(const QString& lista, const QString& codice);

} // namespace documents
