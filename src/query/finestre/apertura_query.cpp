#include "query/finestre/apertura_query.h"

#include "core/context/connessione_archivio.h"
#include "core/files/cartelle.h"
#include "platform/db/database.h"
#include "platform/ini/ini_file.h"
#include "query/finestre/query_form.h"
#include "query/finestre/storico_finestra.h"

#include <QApplication>
#include <QDir>

namespace query {

namespace {

const QString kFileImpostazioniPredefinito = QStringLiteral("c:\\windows\\marvito.ini");

} // namespace

QString CartellaLavoroPredefinita()
{
    return QDir(QDir::tempPath()).filePath(QStringLiteral("velmo-query"));
}

void ApriQueryArchivio(const core::TRichiestaQuery& r)
{
    // A connection of the window's own, so that its reads never touch the caller's
    // transactions.
    db::Database archivio;
    archivio.setName(r.BaseDati->name());
    archivio.attach(core::UtenteAmministratore(), core::PasswordAmministratore());

    QString impostazioni = r.FileImpostazioni;
    if (impostazioni.isEmpty() || impostazioni == kFileImpostazioniPredefinito)
        impostazioni = core::PercorsoIniMarvito(QCoreApplication::applicationFilePath());
    QString lavoro = r.DirectoryLavoro, bin = r.DirectoryBin;
    if (lavoro.isEmpty() || bin.isEmpty()) {
        const ini::IniFile ini(impostazioni);
        if (lavoro.isEmpty())
            lavoro = ini.readString(r.Sezione, QStringLiteral("Directory di lavoro"));
        if (bin.isEmpty())
            bin = ini.readString(r.Sezione, QStringLiteral("Directory bin"));
    }
    // Every opener passes the company's temporary tables folder; a call without one works in
    // a folder of the system's temporary folder, never in a folder named after another
    // system's path below the program's current folder.
    if (lavoro.trimmed().isEmpty())
        lavoro = CartellaLavoroPredefinita();
    {
        TIBLQueryForm f(archivio, r.Tabella, bin, lavoro, r.Sezione, r.Utente,
                        QApplication::activeWindow());
        f.EseguiSubito = r.EseguiSubito;
        f.FileImpostazioni = impostazioni;
        f.NomeFileEsportazione = r.NomeFileEsportazione;
        ImpostaStoricoFinestra(f, archivio, r.Tabella, r.Utente);
        f.exec();
    }
    archivio.detach();
}

void InstallaStrumentoQuery()
{
    static bool installato = false;
    if (installato)
        return;
    installato = true;
    core::InstallaStrumentoQuery([](const core::TRichiestaQuery& r) { ApriQueryArchivio(r); });
}

} // namespace query
