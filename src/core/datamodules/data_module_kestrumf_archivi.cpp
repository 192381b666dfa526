// Connections of the business data module to the further archives: alternative company,
// recommended services and imaging. These archives often sit on a network volume reached
// under different names from different workstations, so a failed connection is retried on
// up to two alternative units; when one works, the stored paths of every enabled further
// archive move onto it.
//
// A unit is what a stored path begins with. For a Windows-style path ("X:\...") it is the
// drive letter: the settings UnitaDiscoAlt1 and UnitaDiscoAlt2 hold the letter, which takes
// the place of the path's first character. For a path of this machine ("/mnt/nas/...") it is
// a mount prefix: the settings MontaggioDiscoAlt1 and MontaggioDiscoAlt2 hold a folder such as
// "/media/nas", which takes the place of as many leading folders of the path as it has itself.

#include "core/datamodules/data_module_kestrumf.h"

#include "platform/ui/progress.h"
#include "platform/ui/prompts.h"

#include <QRegularExpression>

namespace core {

namespace {

struct ArchivioUlteriore
{
    db::Database TTabXForm::*connessione;
    void (TTabXForm::*connetti)(const QString&);
    const char* chiave;
    const char* abilitazione;
    const char* rigaResoconto;
    const char* nome; // as the progress window names it
    int altri[2];     // the other archives, in the order their paths are moved
};

const ArchivioUlteriore kArchivi[3] = {
    {&TTabXForm::IBDatabase2,
     &TTabXForm::ConnettiDatabase2,
     "ArchivioAlt",
     "AbilitaArchiviAlt",
     "- Archivio ditta alternativa",
     "archivio ditta alternativa",
     {1, 2}},
    {&TTabXForm::IBDatabase3,
     &TTabXForm::ConnettiDatabase3,
     "ArchivioPrestazConsigliate",
     "AbilitaPrestazConsigliate",
     "- Archivio prestazioni consigliate",
     "archivio prestazioni consigliate",
     {0, 2}},
    {&TTabXForm::IBDatabase4,
     &TTabXForm::ConnettiDatabase4,
     "ArchivioFuji",
     "AbilitaFuji",
     "- Archivio Fuji",
     "archivio Fuji",
     {1, 0}},
};

bool percorsoConLettera(const QString& p)
{
    static const QRegularExpression re(QStringLiteral("^[A-Za-z]:"));
    return re.match(p).hasMatch();
}

// The path moved onto the unit, or empty when the unit does not apply to this kind of path.
QString spostaSuUnita(const QString& percorso, const QString& unita)
{
    if (unita.isEmpty() || percorso.isEmpty())
        return {};
    if (unita.startsWith(QLatin1Char('/'))) {
        if (!percorso.startsWith(QLatin1Char('/')))
            return {};
        const QStringList prefisso = unita.split(QLatin1Char('/'), Qt::SkipEmptyParts);
        const QStringList parti = percorso.split(QLatin1Char('/'), Qt::SkipEmptyParts);
        // The file itself never belongs to the unit.
        if (prefisso.isEmpty() || parti.size() <= prefisso.size())
            return {};
        return QLatin1Char('/') + (prefisso + parti.mid(prefisso.size())).join(QLatin1Char('/'));
    }
    if (!percorsoConLettera(percorso))
        return {};
    return unita + percorso.mid(1);
}

QString leggiImpostazione(TTabXForm& ctx, const QString& nome)
{
    try {
        return ctx.ValoreTabX(nome);
    } catch (const db::Error&) {
        return {};
    }
}

// The n-th alternative unit for a path of this kind.
QString unitaAlternativa(TTabXForm& ctx, const QString& percorso, int n)
{
    const QString base = percorso.startsWith(QLatin1Char('/'))
                             ? QStringLiteral("MontaggioDiscoAlt")
                             : QStringLiteral("UnitaDiscoAlt");
    return leggiImpostazione(ctx, base + QString::number(n)).trimmed();
}

// Connected, and the server answers on it.
bool risponde(db::Database& d)
{
    if (!d.connected())
        return false;
    try {
        db::Transaction t(d, db::TransactionOptions::readOnly());
        db::Query q(d, t);
        q.setSql(QStringLiteral("SELECT 1 FROM RDB$DATABASE"));
        q.open();
        q.close();
        t.commit();
        return true;
    } catch (const db::Error&) {
        return false;
    }
}

} // namespace

bool TDataModuleKestrumF::ConnettiConTentativi(int archivio)
{
    TTabXForm* ctx = Contesto();
    if (!ctx)
        return false;
    const ArchivioUlteriore& a = kArchivi[archivio];
    const QString chiave = QString::fromLatin1(a.chiave);
    const QString nome = QString::fromUtf8(a.nome);
    db::Database& d = ctx->*a.connessione;

    std::unique_ptr<ui::Progress> info = ui::showProgress();
    info->setText(QStringLiteral("Connessione all'") + nome);

    if (risponde(d))
        d.detach();
    (ctx->*a.connetti)(chiave);
    if (!risponde(d)) {
        const QString percorso = leggiImpostazione(*ctx, chiave);
        const char* const tentativi[] = {"2° tentativo di connessione all'",
                                         "3° tentativo di connessione all'"};
        for (int n = 1; n <= 2; ++n) {
            const QString unita = unitaAlternativa(*ctx, percorso, n);
            if (unita.isEmpty())
                break;
            const QString spostato = spostaSuUnita(percorso, unita);
            if (spostato.isEmpty())
                break;
            info->setText(QString::fromUtf8(tentativi[n - 1]) + nome);
            ctx->SetV(chiave, spostato);
            (ctx->*a.connetti)(chiave);
            if (risponde(d)) {
                ReimpostaPercorsiArchivi(archivio, unita);
                break;
            }
        }
    }
    info.reset();
    // Answering true after every attempt failed would let a caller work on a closed archive.
    return risponde(d);
}

bool TDataModuleKestrumF::ConnettiArchivioAlt()
{
    return ConnettiConTentativi(0);
}

bool TDataModuleKestrumF::ConnettiArchiviPrestazConsigliate()
{
    return ConnettiConTentativi(1);
}

bool TDataModuleKestrumF::ConnettiArchiviFuji()
{
    return ConnettiConTentativi(2);
}

void TDataModuleKestrumF::ReimpostaPercorsiArchivi(int archivio, const QString& unita)
{
    TTabXForm* ctx = Contesto();
    if (!ctx || archivio < 0 || archivio > 2)
        return;
    const ArchivioUlteriore& a = kArchivi[archivio];
    const QString chiave = QString::fromLatin1(a.chiave);
    ctx->SettaValoreTabX(chiave, ctx->GetV(chiave));

    QString resoconto =
        QStringLiteral("Reimpostazione dei seguenti percorsi sulla base della prima unità disco "
                       "alternativa:\r") +
        QString::fromUtf8(a.rigaResoconto);
    for (int altro : a.altri) {
        const ArchivioUlteriore& b = kArchivi[altro];
        if (leggiImpostazione(*ctx, QString::fromLatin1(b.abilitazione)) != QLatin1String("1"))
            continue;
        const QString chiaveB = QString::fromLatin1(b.chiave);
        const QString percorso = leggiImpostazione(*ctx, chiaveB);
        const QString spostato = spostaSuUnita(percorso, unita);
        if (spostato.isEmpty() || spostato == percorso)
            continue;
        ctx->SettaValoreTabX(chiaveB, spostato);
        ctx->SetV(chiaveB, spostato);
        resoconto += QLatin1Char('\r') + QString::fromUtf8(b.rigaResoconto);
    }
    ui::prompts().information(resoconto);
}

} // namespace core
