#pragma once

// The fields of a professional (PROFESS) that go on paper, in the order they go there: the
// register's print copies them into its work table, and the stamp a document bears writes
// those the professional ticked.

#include <QLatin1String>
#include <QString>
#include <QStringList>

namespace core {

struct TCampoProfessStampabile
{
    const char* nome;
    // A text's length in the print's work table; 0 for a field that is no text.
    int caratteri;
    // The work table's type of a field that is no text; nullptr for a text.
    const char* tipo;
    // The column of its tick, for a field the stamp writes when ticked ("TTELCEL"); nullptr
    // for one the stamp never writes.
    const char* spunta;
    // What stands before it on a stamp line of its own (the phone numbers); nullptr elsewhere.
    const char* etichetta;
};

inline constexpr TCampoProfessStampabile kCampiProfessStampabili[] = {
    {"CODICE", 10, nullptr, nullptr, nullptr},
    {"RAGSOC", 64, nullptr, "TRAGSOC", nullptr},
    {"TITOLO", 5, nullptr, "TTITOLO", nullptr},
    {"SPECIALITA", 70, nullptr, "TSPECIALITA", nullptr},
    {"ISCROM", 10, nullptr, "TISCROM", nullptr},
    {"PI", 11, nullptr, "TPI", nullptr},
    {"CF", 16, nullptr, "TCF", nullptr},
    {"INDIRIZZO", 32, nullptr, "TINDIRIZZO", nullptr},
    {"CAP", 6, nullptr, "TCAP", nullptr},
    {"CITTA", 32, nullptr, "TCITTA", nullptr},
    {"PROVINCIA", 4, nullptr, "TPROVINCIA", nullptr},
    {"TELEFONO", 40, nullptr, "TTELEFONO", "Telefono: "},
    {"TELAB", 15, nullptr, "TTELAB", "Telefono abitazione: "},
    {"TELUFF", 15, nullptr, "TTELUFF", "Telefono ufficio: "},
    {"TELCEL", 15, nullptr, "TTELCEL", "Telefono cellulare: "},
    {"TELFAX", 15, nullptr, "TTELFAX", "Fax: "},
    {"NOTE", 0, "BLOB SUB_TYPE 1", nullptr, nullptr},
    {"DATANASCITA", 0, "DATE", nullptr, nullptr},
    {"LUOGONASCITA", 32, nullptr, nullptr, nullptr},
};

// The columns the print reads, in their order.
inline QStringList ColonneStampaProfess()
{
    QStringList colonne;
    for (const TCampoProfessStampabile& c : kCampiProfessStampabili)
        colonne << QLatin1String(c.nome);
    return colonne;
}

// The columns the stamp reads: each field it may write after its tick ("TRAGSOC", "RAGSOC",
// ...).
inline QStringList ColonneTimbroProfess()
{
    QStringList colonne;
    for (const TCampoProfessStampabile& c : kCampiProfessStampabili)
        if (c.spunta)
            colonne << QLatin1String(c.spunta) << QLatin1String(c.nome);
    return colonne;
}

} // namespace core
