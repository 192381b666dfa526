#pragma once

#include "core/archivio/completa_archivio.h"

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
    QString archivioUtenti;     // <base>/user/user.fdb
    QString archivioDitta;      // <base>/DEMO/archivio.fdb
    QString archivioContabile;  // <base>/DEMO/contabilita/contabilita.fdb
    QString archivioDitta2;     // <base>/DEMO2/archivio.fdb
    QString cartellaContabile2; // <base>/DEMO2/contabilita/: the file-based accounting tables
    bool utentiCreato = false;
    bool dittaCreata = false;
    bool contabilitaCreata = false;
    bool ditta2Creata = false;
    bool contabilita2Creata = false;
    // Demo archives of an earlier build of this program, in a form the library no longer
    // reads: put aside under another name and made again. One line each, for the user.
    QStringList rifatti;
    // The base folders the stored paths named before this start, when the base was copied or
    // moved since they were written: those paths now name the same places in this base.
    QStringList basiPrecedenti;
    // Those of basiPrecedenti whose every store (the archives' settings, the INI files, the
    // users' parameters) was brought into this base; a start stopped half way leaves the rest
    // to the next one, and the store it stopped at is among the errors.
    QStringList basiRiportate;
    // Stored values left naming the base they came from, each with the reason, for the user: a
    // value the INI file's form cannot hold, a file or an archive that is a link out of this
    // base (written through, the link would change the other base).
    QStringList percorsiRimasti;
    QStringList utenti; // "1 DEMO (ditta DEMO)"
    QStringList errori;
    // The host's one attachment to the user archive, kept for the host's own rows (its window
    // table); none when the archive could not be reached.
    std::shared_ptr<db::Database> archivioUtentiAperto;
};

// The demo companies and their user: DEMO keeps its accounting in the accounting program's
// archive (Firebird), DEMO2 in the accounting program's local tables (Paradox files).
inline const QString kDittaDemo = QStringLiteral("DEMO");
inline const QString kDittaDemo2 = QStringLiteral("DEMO2");

// The form of the demo archives this build makes: the setting VersioneArchivioDemo of their
// TABX. A demo archive with an older one (or none, from the builds before it) is made again.
inline constexpr int kVersioneArchiviDemo = 12;

// Creates what is missing under `cartellaBase`, which must be the base folder the library
// sees (os::baseFolder()), and brings the paths stored in it (the users' parameters, the
// archives' settings, the INI files) into that folder when they name another one, as a copied or
// moved base has them; answers what it found and did. Never throws.
StatoArchivi PreparaArchiviDemo(const QString& cartellaBase);

// The schema compiled into the program, as the core reads it for every archive.
using core::SchemiArchivio;
using core::TestoSchema;

// Puts the user in a company (its name, or 1 and 2 for the two demo companies), as the host
// does when the user chooses one; the library's windows then open on that company. False, with
// the reason, when the user or the company is not known.
// The users with their companies, one line each: "1 DEMO (ditta DEMO)".
QStringList ElencoUtenti(db::Database& archivioUtenti);

bool ScegliDitta(db::Database& archivioUtenti, int utente, const QString& ditta, QString* errore);

} // namespace host
