/*
 * Creates the user archive when a Ditta is built and writes parameters into it, while the main
 * archive stays a mere path until creaArchivio makes its file.
 */
#include "support/ditta.h"

#include <QDir>

namespace test {

// base is declared first, so it is ready when the other two members are made from it.
Ditta::Ditta() : utenti(createUserArchive(base)), archivio(base.path("DEMO/archivio.fdb")) {}

void Ditta::creaArchivio(bool demo)
{
    QDir().mkpath(base.path("DEMO"));
    createMainArchive(archivio, demo)->detach();
}

void Ditta::parametro(int utente, const QString& ditta, const QString& nome, const QString& valore)
{
    db::Transaction t(*utenti, db::TransactionOptions::main());
    db::Query q(*utenti, t);
    q.setSql(QStringLiteral("INSERT INTO TABMARVITO (UTENTE, INTESTAZIONE, PARAMETRO, VALORE)"
                            " VALUES (:U, :I, :P, :V)"));
    q.setString(QStringLiteral("U"), QString::number(utente));
    q.setString(QStringLiteral("I"), ditta);
    q.setString(QStringLiteral("P"), nome);
    q.setString(QStringLiteral("V"), valore);
    q.execute();
    t.commit();
}

} // namespace test
