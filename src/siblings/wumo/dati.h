#pragma once

// What a print is filled with, whatever the source: documents (one per header), each with
// its variables and its rows. Every value is already the text that prints.

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace wumo {

struct Tabella
{
    QStringList colonne; // field names as the source spells them
    QList<QStringList> righe;

    // Index of a field (case-insensitive; "TABLE.FIELD" also finds FIELD), -1 when none.
    int Colonna(const QString& nome) const;
};

struct Documento
{
    QHash<QString, QString> variabili; // keys in upper case
    Tabella righe;
};

struct DatiStampa
{
    QString titolo;
    QHash<QString, QString> costanti; // keys in upper case
    QList<Documento> documenti;

    int NumeroRighe() const;
    // A variable or constant by name (case-insensitive), TitoloStampa included.
    std::optional<QString> Variabile(const Documento& d, const QString& nome) const;
};

// The key under which names are looked up: upper case, without a leading "TABLE.".
QString ChiaveNome(const QString& nome);

} // namespace wumo
