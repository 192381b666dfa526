/*
 * Offers the visible-fields dialog over local tables by giving the base a callback that finds each
 * table's folder by name. The folders are worked out once, at construction, and the callback keeps
 * its own copy.
 */
#include "query/locale/campi_visibili.h"

#include "query/locale/motore_locale.h"

#include <QHash>

namespace query {

namespace {

// The folder of each table the definition reads, by its name in capitals.
QHash<QString, QString> CartelleTabelle(TFunzQuerForm& m, const TDefinizione& d)
{
    // Keys are in capitals and the lookup converts the same way, so case never matters. Linked
    // rows without " = " carry no letter and are passed over.
    QHash<QString, QString> c;
    c.insert(m.TabellaPrincipale().toUpper(), m.CartellaTabellaPrincipale());
    for (const TRigaDefinizione& r : d)
        if (r.Mostra == RigaTabellaCollegata && r.Nome.contains(QStringLiteral(" = ")))
            c.insert(NomeTabellaRiga(r).toUpper(), m.CartellaDaTesto(r.Condizione));
    return c;
}

} // namespace

TCampiVisForm::TCampiVisForm(TFunzQuerForm& motore, const QString& ditta,
                             const TDefinizione& definizione, QWidget* parent)
    : TIBCamVisForm(
          motore.TabellaPrincipale(),
          [cartelle = CartelleTabelle(motore, definizione)](const QString& tabella) {
              return TFunzQuerForm::CampiTabella(cartelle.value(tabella.toUpper()), tabella);
          },
          ditta, definizione, parent)
{
    setObjectName(QStringLiteral("TCampiVisForm"));
}

} // namespace query
