#pragma once

#include <QString>

#include <memory>

namespace db {
class Database;
class Query;
class Transaction;
} // namespace db

namespace core {

// Starts the image viewer OstScanViewer (in the host program's folder) on a patient, after
// logging the call in OSTVIEWERCALL: the viewer finds the request by the row's ID, which it
// receives on its command line. One object serves one click.
class TOstPhotoDlg
{
public:
    TOstPhotoDlg();
    ~TOstPhotoDlg();
    TOstPhotoDlg(const TOstPhotoDlg&) = delete;
    TOstPhotoDlg& operator=(const TOstPhotoDlg&) = delete;

    // Logs the call, starts the viewer and waits for it to end; the caller's windows keep
    // painting meanwhile. A missing viewer ends the call quietly after the row is logged.
    // Failures throw ErroreUtente with the message for the user.
    void ApriVisualizzatore();

    db::Database* Database = nullptr; // the main archive
    int Operatore = 0;                // the user number
    QString Ditta;                    // the current company
    QString CodiceItem;               // the patient code

    // The ID of the row the last call logged, or 0.
    qint64 UltimaChiamata() const { return ultima_; }

private:
    std::unique_ptr<db::Transaction> transazione_;
    std::unique_ptr<db::Query> inserimento_;
    qint64 ultima_ = 0;
};

// The viewer's path: OstScanViewer in the host program's folder.
QString PercorsoVisualizzatore();

} // namespace core
