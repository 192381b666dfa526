#pragma once

// Replacements behind the program's seams, for one scope: each puts back what was installed
// before when the scope ends, also when a failed assertion ends the test early.

#include "core/context/connessione_archivio.h"
#include "core/lookup/ricerca_qor.h"
#include "platform/ui/progress.h"
#include "support/installato.h"

#include <QStringList>

#include <map>

namespace test {

// The connector through which the connect routine opens and creates databases.
class ConnettoreInstallato : public Installato<core::TConnettoreArchivi*>
{
public:
    explicit ConnettoreInstallato(core::TConnettoreArchivi* connettore)
        : Installato(&core::TConnettoreArchivi::Installa, connettore)
    {
    }
};

// Who answers when the connect routine asks for the server of an archive: by default nobody
// (the question is cancelled).
class RichiestaServerInstallata : public Installato<core::TRichiestaServer>
{
public:
    explicit RichiestaServerInstallata(core::TRichiestaServer risposta = nessunaRisposta)
        : Installato(&core::InstallaRichiestaServer, std::move(risposta))
    {
    }

private:
    static bool nessunaRisposta(QObject*, QString&, QString&) { return false; }
};

// The call into the lookup library: sees each request and gives the answer.
class ChiamataRicercaInstallata : public Installato<core::TChiamataRicerca>
{
public:
    explicit ChiamataRicercaInstallata(core::TChiamataRicerca chiamata)
        : Installato(&core::InstallaChiamataRicerca, std::move(chiamata))
    {
    }
};

// Progress windows: records the lines they show.
class AvanzamentoRegistrato : public Installato<ui::ProgressMaker>
{
public:
    AvanzamentoRegistrato() : Installato(&ui::installProgress, [this] { return crea(); }) {}

    QStringList testi;    // every line shown, oldest first
    QStringList titoli;   // every title shown, oldest first
    QList<int> posizioni; // every position of the bar, oldest first
    int aperti = 0;       // windows shown
    int chiusi = 0;       // windows gone

private:
    std::unique_ptr<ui::Progress> crea();
};

// Records the names the connect routine tries to open and to create; opens only the names it
// is told, each on the real archive file given for it, and creates nothing.
class ConnettoreRegistra : public core::TConnettoreArchivi
{
public:
    QStringList aperti, creati;
    std::map<QString, QString> raggiungibili; // name tried -> archive file

    // A name it is not told is a missing database.
    core::TEsitoApertura Apri(db::Database& database, const QString& nome, const QString& utente,
                              const QString& password) override;
    bool Crea(db::Database& database, const QString& nome, const QString& utente,
              const QString& password) override;
};

} // namespace test
