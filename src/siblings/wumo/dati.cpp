/*
 * Looks names up in the data of a print: a column among the rows of a document, or a value among
 * its variables, the constants and the title. ChiaveNome makes the shared key that lets names
 * spelled differently meet.
 */
#include "siblings/wumo/dati.h"

namespace wumo {

QString ChiaveNome(const QString& nome)
{
    QString n = nome.trimmed();
    const qsizetype punto = n.lastIndexOf(u'.');
    if (punto >= 0)
        n = n.mid(punto + 1);
    return n.toUpper();
}

int Tabella::Colonna(const QString& nome) const
{
    const QString esatto = nome.trimmed();
    for (int i = 0; i < colonne.size(); ++i)
        if (colonne[i].compare(esatto, Qt::CaseInsensitive) == 0)
            return i;
    // Tried after the full spelling, so with columns T1.COD and T2.COD the name T2.COD finds its
    // own column, while COD finds the first.
    const QString chiave = ChiaveNome(nome);
    for (int i = 0; i < colonne.size(); ++i)
        if (ChiaveNome(colonne[i]) == chiave)
            return i;
    return -1;
}

int DatiStampa::NumeroRighe() const
{
    int n = 0;
    for (const Documento& d : documenti)
        n += static_cast<int>(d.righe.righe.size());
    return n;
}

std::optional<QString> DatiStampa::Variabile(const Documento& d, const QString& nome) const
{
    const QString chiave = ChiaveNome(nome);
    if (auto it = d.variabili.constFind(chiave); it != d.variabili.constEnd())
        return *it;
    if (auto it = costanti.constFind(chiave); it != costanti.constEnd())
        return *it;
    if (chiave == u"TITOLOSTAMPA")
        return titolo;
    return std::nullopt;
}

} // namespace wumo
