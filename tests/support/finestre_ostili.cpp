/*
 * Builds a company whose archives can be made to refuse writes, and fires a window's commands
 * against it. RifiutaScritture plants triggers in the archives, PremiComandi fills the fields and
 * then runs actions and buttons, and Impronta turns rows and files into one text to compare before
 * and after. Windows that block their caller are reached through the dialog driver, which has to
 * be set before LavoraLaFinestraAperta is called. CreaContabilita goes before RifiutaScritture
 * when the accounting archive must refuse too, since only archives present at that moment get the
 * triggers.
 */
#include "support/finestre_ostili.h"

#include "host/archivi_demo.h"
#include "support/archivi.h"

#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDialog>
#include <QDir>
#include <QDirIterator>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QRadioButton>
#include <QRegularExpression>
#include <QStandardItemModel>
#include <QWidget>

namespace test {

const QString kTestoOstile =
    QStringLiteral("Un titolo d'esempio lunghissimo, con accenti àèìòù e apostrofi, che nessuna "
                   "colonna dell'archivio può contenere: %1")
        .arg(QString(40, QLatin1Char('X')));

// The archive has to exist before it is linked or attached. principale is a separate connection,
// so it reads what has been committed, not what a window still holds in an open transaction.
AmbienteOstile::AmbienteOstile()
{
    ditta.creaArchivio(true);
    ditta.collegaArchivio();
    principale = attachArchive(ditta.archivio);
}

namespace {

// The names are copied out and the transaction is ended before Rifiuta starts adding triggers to
// these same tables.
QStringList Tabelle(db::Database& d)
{
    db::Transaction t(d, db::TransactionOptions::main());
    const QStringList nomi = tabelleDellArchivio(d, t);
    t.commit();
    return nomi;
}

// The exception doubles as the marker that an archive is already armed: a second call stops at the
// count instead of failing on names already taken.
void Rifiuta(db::Database& d)
{
    // Once per archive, however many windows an entry works.
    {
        db::Transaction t(d, db::TransactionOptions::main());
        db::Query q(d, t);
        q.setSql(QStringLiteral("SELECT COUNT(*) FROM RDB$EXCEPTIONS WHERE "
                                "RDB$EXCEPTION_NAME = 'SCRITTURA_RIFIUTATA'"));
        q.open();
        const bool fatto = q.field(0).asInt() > 0;
        q.close();
        t.commit();
        if (fatto)
            return;
    }
    // The trigger bodies name this exception, so it is created before them.
    d.executeImmediate(
        QStringLiteral("CREATE EXCEPTION SCRITTURA_RIFIUTATA 'scrittura rifiutata'"));
    // Triggers are numbered RIFIUTA_1, RIFIUTA_2 and so on, so a long or odd table name never has
    // to fit inside a trigger name.
    int n = 0;
    for (const QString& tabella : Tabelle(d))
        d.executeImmediate(QStringLiteral("CREATE TRIGGER RIFIUTA_%1 FOR \"%2\" BEFORE INSERT OR "
                                          "UPDATE OR DELETE POSITION 0 AS BEGIN EXCEPTION "
                                          "SCRITTURA_RIFIUTATA; END")
                               .arg(++n)
                               .arg(tabella));
}

// The files of the base folder and their contents, the archives excepted (their pages change
// whenever they are read), and the statement a refused write logs by design for the user.
QString File(const QString& cartella)
{
    QStringList righe;
    QDirIterator it(cartella, QDir::Files | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString percorso = it.next();
        // The failed statement and the engine's words kept for support are written on purpose,
        // and so are the user's clipboard of a copied document and the print options the user
        // confirmed in the query tool's print dialog.
        if (percorso.endsWith(QLatin1String(".fdb")) ||
            percorso.endsWith(QLatin1String("/marvito.ini")) ||
            percorso.contains(QLatin1String("/user/AppuntiKolfen_")) ||
            percorso.endsWith(QLatin1String("/Errore.sql")) ||
            percorso.endsWith(QLatin1String("/Errori.log")))
            continue;
        // A file that cannot be opened still gives a line, its path with an empty hash, so its
        // appearing or vanishing shows.
        QFile f(percorso);
        QByteArray hash;
        if (f.open(QIODevice::ReadOnly))
            hash = QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha1).toHex();
        righe << QDir(cartella).relativeFilePath(percorso) + QLatin1Char(' ') +
                     QString::fromLatin1(hash);
    }
    // QDirIterator promises no order; without the sort two equal folders could give different
    // texts.
    righe.sort();
    return righe.join(QLatin1Char('\n'));
}

// The whole label must match once the mnemonic, the outer spaces and the case are levelled:
// "&Chiudi" becomes CHIUDI and matches, "Chiudi tutto" does not.
bool Chiude(const QAbstractButton& b)
{
    static const QStringList kChiusura{QStringLiteral("CHIUDI"),   QStringLiteral("ANNULLA"),
                                       QStringLiteral("CANCEL"),   QStringLiteral("OK"),
                                       QStringLiteral("CONFERMA"), QStringLiteral("ESCI")};
    return kChiusura.contains(b.text().remove(QLatin1Char('&')).trimmed().toUpper());
}

// setText goes past a field's validator but is still cut at its maxLength. In the models only
// cells whose edit value is a string are overwritten, so numbers and dates keep their type.
void ScriviOvunque(QWidget& w)
{
    for (QLineEdit* e : w.findChildren<QLineEdit*>())
        if (e->isVisible() && e->isEnabled() && !e->isReadOnly())
            e->setText(kTestoOstile);
    for (QStandardItemModel* m : w.findChildren<QStandardItemModel*>())
        for (int r = 0; r < m->rowCount(); ++r)
            for (int c = 0; c < m->columnCount(); ++c)
                if (QStandardItem* i = m->item(r, c);
                    i && i->isEditable() && i->data(Qt::EditRole).typeId() == QMetaType::QString)
                    i->setText(kTestoOstile);
}

// Shared by the PremiComandi calls that run inside one another through modal loops; back at 0 when
// the outermost callback ends.
int profondita = 0;

} // namespace

void AmbienteOstile::CreaContabilita()
{
    // A window opened again finds the archive made the first time.
    if (contabilita)
        return;
    const QString cartella = ditta.base.path(QStringLiteral("DEMO/contabilita"));
    QDir().mkpath(cartella);
    const QString file = cartella + QStringLiteral("/contabilita.fdb");
    contabilita = createArchive(file, host::SchemiArchivio(QStringLiteral("contabilita")) +
                                          host::SchemiArchivio(QStringLiteral("democontabilita")));
    ditta.parametro(1, QStringLiteral("DEMO"), QStringLiteral("Archivio Brelona FB"), file);
}

// The triggers live in the archives themselves, so writes from the windows' own connections are
// refused as well as those of these attachments.
void AmbienteOstile::RifiutaScritture()
{
    Rifiuta(*ditta.utenti);
    Rifiuta(*principale);
    if (contabilita)
        Rifiuta(*contabilita);
}

// The separators stay when there is no accounting archive. Two fingerprints compare only if both
// are taken with it or both without it.
QString AmbienteOstile::Impronta()
{
    return righeDellArchivio(*ditta.utenti) + QStringLiteral("\n--\n") +
           righeDellArchivio(*principale) + QStringLiteral("\n--\n") +
           (contabilita ? righeDellArchivio(*contabilita) : QString()) + QStringLiteral("\n--\n") +
           File(ditta.base.path());
}

// Each list of commands is taken before its first press and held by QPointer, because a command
// may delete controls or the window itself. The work stops as soon as the window is hidden or
// gone.
void PremiComandi(QWidget& w, PilotaDialoghi& pilota, bool chiudendo)
{
    // The modal windows the commands open are worked too, a few levels down; Qt's own
    // dialogs (colours, files, print preview) are only closed.
    pilota.perOgniAltra([&pilota](QWidget& d) {
        // Dialogs are worked at depths 0, 1 and 2; a fourth nested one is not, or a dialog that
        // keeps opening others would never end.
        if (profondita >= 3 || QString::fromLatin1(d.metaObject()->className()).startsWith('Q'))
            return;
        ++profondita;
        PremiComandi(d, pilota, true);
        --profondita;
    });
    QPointer<QWidget> finestra(&w);
    auto aperta = [&] { return finestra && finestra->isVisible(); };
    ScriviOvunque(w);

    // The menus enable their items as they open.
    for (QMenu* m : w.findChildren<QMenu*>())
        emit m->aboutToShow();
    QList<QPointer<QAction>> azioni;
    for (QAction* a : w.findChildren<QAction*>())
        if (!a->text().isEmpty() && !a->isSeparator() && !a->menu())
            azioni << a;
    for (const QPointer<QAction>& a : azioni) {
        if (!aperta())
            return;
        if (a && a->isEnabled()) {
            a->trigger();
            // Lets queued slots run, so the next check sees the state this command left.
            QCoreApplication::processEvents();
        }
    }

    QList<QPointer<QAbstractButton>> pulsanti, chiusure;
    for (QAbstractButton* b : w.findChildren<QAbstractButton*>()) {
        // Check boxes and radio buttons set options rather than run commands.
        if (qobject_cast<QCheckBox*>(b) || qobject_cast<QRadioButton*>(b))
            continue;
        (Chiude(*b) ? chiusure : pulsanti) << b;
    }
    // An early closing button would end the run, so Salva, Annulla, Stampa are pressed as Salva,
    // Stampa, Annulla. Closing actions are not put last in this way.
    if (chiudendo)
        pulsanti += chiusure;
    for (const QPointer<QAbstractButton>& b : pulsanti) {
        if (!aperta())
            return;
        if (b && b->isVisible() && b->isEnabled()) {
            b->click();
            QCoreApplication::processEvents();
        }
    }
}

// The first pattern is anchored and minds case: "Error opening" is caught, "Errore di lettura" is
// not, because "Error " needs the space. Blank texts are caught too. The second pattern finds
// "Scrittura fallita: deadlock" by its ending.
QStringList TestiNonItaliani(const QStringList& testi)
{
    // The engine's and the libraries' own words start so; the system's start with an Italian
    // word, capitalised.
    static const QRegularExpression kEstraneo(
        QStringLiteral("^(\\s*$|[a-z]|std::|terminate|Dynamic SQL|Statement|Unsuccessful|"
                       "Arithmetic|Lock|Deadlock|Attempt|Violation|Cannot|Unable|Error |"
                       "Exception|Invalid|Update|Conversion|Unknown|Table |Column |"
                       "Expression|Token|String)"));
    // Appended after an Italian heading, they are looked for in the whole text: the engine's,
    // the XML reader's and the system's own phrases.
    static const QRegularExpression kEstraneoOvunque(
        QStringLiteral(
            "Dynamic SQL|SQL error|SQLSTATE|Unexpected end|Token unknown|Malformed|"
            "cannot be repeated|attempted update|read-only transaction|"
            "Premature end|tag expected|Unknown error|lock conflict|deadlock|"
            "violation of|Statement failed|Unsuccessful|arithmetic exception|"
            "right truncation|conversion error|No space left|File too large|"
            "Permission denied|No such file|Error while|I/O error|At trigger|At procedure"),
        QRegularExpression::CaseInsensitiveOption);
    QStringList estranei;
    for (const QString& t : testi)
        if (kEstraneo.match(t).hasMatch() || kEstraneoOvunque.match(t).hasMatch())
            estranei << t;
    return estranei;
}

bool LavoraLaFinestraAperta(AmbienteOstile& a, const QString& classe,
                            const std::function<void(QWidget&)>& lavora,
                            const std::function<void()>& apri)
{
    bool vista = false;
    // Queued before apri runs, since for a modal window apri returns only after the window has
    // closed.
    a.pilota->accodaPasso(classe, [&](QWidget& w) {
        // Set before lavora, so a window closed by its own commands still counts as opened.
        vista = true;
        lavora(w);
        if (!w.isVisible())
            return;
        // Without this close the modal loop would go on and apri would not return.
        if (auto* d = qobject_cast<QDialog*>(&w))
            d->reject();
        else
            w.close();
    });
    apri();
    return vista;
}

} // namespace test
