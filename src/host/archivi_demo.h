#pragma once

#include <QString>
#include <QStringList>

#include <memory>

namespace db {
class Database;
}

namespace host {

// What the stand-in host prepares under its base folder on first use, as a real installation
// would have it: the user archive with its users, the demo company's main archive with a small
// data set, the accounting program's archive beside it, and the company parameters that tell
// the library where those archives are.
struct StatoArchivi
{
    QString cartellaBase;
    QString archivioUtenti;   // <base>/user/user.fdb
    QString archivioDitta;    // <base>/DEMO/archivio.fdb
    QString archivioContabile; // <base>/DEMO/contabilita/contabilita.fdb
    bool utentiCreato = false;
    bool dittaCreata = false;
    bool contabilitaCreata = false;
    QStringList utenti;       // "1 DEMO (ditta DEMO)"
    QStringList errori;
    // The host's one attachment to the user archive, kept for the host's own rows (its window
    // table); none when the archive could not be reached.
    std::shared_ptr<db::Database> archivioUtentiAperto;
};

// The demo company and its user.
inline const QString kDittaDemo = QStringLiteral("DEMO");

// Creates what is missing under `cartellaBase`, which must be the base folder the library
// sees (os::baseFolder()); answers what it found and did. Never throws.
StatoArchivi PreparaArchiviDemo(const QString& cartellaBase);

// Text of a schema file compiled into the program ("utenti.sql", "principale.sql", ...).
QString TestoSchema(const QString& nome);
// The schema files of one archive in the order they run: "principale" gives principale.sql
// and then every principale_<modulo>.sql in name order.
QStringList SchemiArchivio(const QString& prefisso);

} // namespace host
