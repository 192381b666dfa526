/*
 * Links a further table, picked from disk, to a local query. A chosen path goes through
 * ScegliFile, which turns its folder into the text kept in the definition, turns away the starting
 * table and tables already linked, and hands the file name to the base dialog. The base asks for
 * field names through a callback that reads cartella_, so that member must be current before a
 * table is chosen; on acceptance done copies it into the new row.
 */
#include "query/locale/aggiungi_tabella.h"

#include "core/ui/campo_testo.h"
#include "platform/os/paths.h"
#include "platform/ui/prompts.h"
#include "query/locale/motore_locale.h"

#include <QDir>
#include <QFileInfo>
#include <QLayout>
#include <QLineEdit>
#include <QRadioButton>

namespace query {

TAggiungiForm::TAggiungiForm(const QString& ditta, const QString& cartellaDati,
                             const QString& cartellaTabella, const QString& tabella,
                             const TDefinizione& definizione, QWidget* parent)
    : TIBAggForm(
          [this](const QString& t) {
              // Reads cartella_ at the moment of the call, not at construction. The base is built
              // before this class's members, so it must not call this from its own constructor.
              return TFunzQuerForm::CampiTabella(CartellaAssoluta(cartella_), t);
          },
          ditta, definizione, parent),
      dati_(os::nativePath(cartellaDati)), cartellaTabella_(os::nativePath(cartellaTabella)),
      tabella_(tabella)
{
    setObjectName(QStringLiteral("TAggiungiForm"));
    EditCartella = new core::TCampoTesto(this);
    EditCartella->setObjectName(QStringLiteral("EditCartella"));
    EditCartella->setReadOnly(true);
    if (auto* riga = EditTabella->parentWidget(); riga && riga->layout())
        riga->layout()->addWidget(EditCartella);
    // Local tables are always linked keeping every row of the query.
    for (QRadioButton* r : {RadioLeft, RadioRight, RadioLeftPrima})
        r->hide();
    RadioLeft->setChecked(true);
}

QString TAggiungiForm::CartellaAssoluta(const QString& testo) const
{
    const QString n = os::nativePath(testo);
    if (testo.contains(QLatin1Char(':')) || QDir::isAbsolutePath(n))
        return n;
    return n.isEmpty() ? dati_ : os::joinPath(dati_, n);
}

void TAggiungiForm::ButtonTabellaClick()
{
    const QString scelto = ui::prompts().openFile(QStringLiteral("Tabella da aggiungere"),
                                                  os::joinPath(dati_, QStringLiteral("*.db")),
                                                  QStringLiteral("Tabelle (*.db)"));
    // The dialog starts on the pattern "*.db"; getting that pattern back as the file name means no
    // file was picked.
    if (!scelto.isEmpty() &&
        QFileInfo(scelto).fileName().compare(QLatin1String("*.db"), Qt::CaseInsensitive) != 0)
        ScegliFile(scelto);
}

void TAggiungiForm::ScegliFile(const QString& percorso)
{
    const QFileInfo f(percorso);
    const QString nome = f.fileName();
    // Both paths end in a slash before the comparison, so a sibling such as "/dati2/" is not taken
    // for a folder below "/dati/".
    QString cartella = QDir::cleanPath(f.absolutePath()) + QLatin1Char('/');
    const QString dati = QDir::cleanPath(dati_) + QLatin1Char('/');
    if (cartella.startsWith(dati, Qt::CaseInsensitive))
        cartella = cartella.mid(dati.size());
    const auto vuota = [this] {
        EditTabella->clear();
        EditCartella->clear();
    };
    if (nome.compare(tabella_, Qt::CaseInsensitive) == 0 &&
        QDir::cleanPath(f.absolutePath())
                .compare(QDir::cleanPath(cartellaTabella_), Qt::CaseInsensitive) == 0) {
        ui::prompts().warning(
            QStringLiteral("Tabella gia presente nella Query come tabella principale!"));
        vuota();
        return;
    }
    // A linked row's name ends in " = " and a letter: dropping four characters turns "CLIENTI.DB =
    // B" into "CLIENTI.DB". Folders are compared in absolute form because rows may hold relative
    // ones.
    for (const TRigaDefinizione& r : Definizione)
        if (r.Mostra == RigaTabellaCollegata && r.Nome.size() > 4 &&
            r.Nome.chopped(4).compare(nome, Qt::CaseInsensitive) == 0 &&
            QDir::cleanPath(CartellaAssoluta(r.Condizione))
                    .compare(QDir::cleanPath(CartellaAssoluta(cartella)), Qt::CaseInsensitive) ==
                0) {
            ui::prompts().warning(QStringLiteral("Tabella gia presente nella Query!"));
            vuota();
            return;
        }
    // Set before ScegliTabella, since the field callback looks in this folder.
    cartella_ = cartella;
    EditCartella->setText(cartella);
    ScegliTabella(nome);
}

// The search runs from the end, so it stops at the last linked table row and leaves earlier ones
// alone.
void TAggiungiForm::done(int esito)
{
    // The new table row names the file's folder.
    if (esito == QDialog::Accepted && Esito == 1)
        for (int i = static_cast<int>(Definizione.size()) - 1; i >= 0; --i)
            if (Definizione[i].Mostra == RigaTabellaCollegata) {
                Definizione[i].Condizione = cartella_;
                break;
            }
    TIBAggForm::done(esito);
}

} // namespace query
