#pragma once

// A company as the host leaves it on disk: the user archive with its users and, once made,
// the company's main archive. The fixture of the tests that open calls of the library.

#include "support/archivi.h"

namespace test {

class Ditta
{
public:
    // The user archive of createUserArchive (user 1 "MARIO" of company DEMO, user 2 "LUIGI"
    // of company ALTRA); no main archive yet.
    Ditta();

    // DEMO's main archive at <base>/DEMO/archivio.fdb with every module's tables and, when
    // asked, the demo data; left detached.
    void creaArchivio(bool demo = true);
    // A company parameter of a user, stored in the user archive as the host's settings do.
    void parametro(int utente, const QString& ditta, const QString& nome, const QString& valore);
    // The main archive named as user 1's "Archivio Kestrum" of DEMO.
    void collegaArchivio() { parametro(1, "DEMO", "Archivio Kestrum", archivio); }

    BaseFolder base;
    std::unique_ptr<db::Database> utenti;
    QString archivio;
};

} // namespace test
