#pragma once

// The fields of a professional (PROFESS), each with the width of its text, in the order the
// register's frames show them (two to a row) and its print's work table holds them. The frames
// show and edit those with a caption, each held to its width; the print copies every one into
// its work table; the stamp a document bears writes those the professional ticked.

#include <QLatin1String>
#include <QString>
#include <QStringList>

namespace core {

struct TCampoProfess
{
    const char* nome;
    // A text's width: what the frames let the user type, and its length in the print's work
    // table; 0 for a field that is no text.
    int caratteri;
    // The work table's type of a field that is no text; nullptr for a text.
    const char* tipo;
    // The column of its tick, for a field the stamp writes when ticked ("TTELCEL"); nullptr
    // for one the stamp never writes.
    const char* spunta;
    // What stands before it on a stamp line of its own (the phone numbers); nullptr elsewhere.
    const char* etichetta;
    // Its caption in the frames, and the name its widgets take there ("Edit" + it, "Button" +
    // it); nullptr for a field the frames do not show among these.
    const char* didascalia;
    const char* oggetto;
};

inline constexpr TCampoProfess kCampiProfess[] = {
    {"CODICE", 10, nullptr, nullptr, nullptr, nullptr, nullptr},
    {"TITOLO", 5, nullptr, "TTITOLO", nullptr, "Titolo", "Titolo"},
    {"RAGSOC", 64, nullptr, "TRAGSOC", nullptr, "Rag.Soc.", "RagSoc"},
    {"SPECIALITA", 70, nullptr, "TSPECIALITA", nullptr, "Specialità", "Specialita"},
    {"ISCROM", 10, nullptr, "TISCROM", nullptr, "Iscr.O.M.", "IscrOM"},
    {"PI", 11, nullptr, "TPI", nullptr, "P.Iva", "Pi"},
    {"CF", 16, nullptr, "TCF", nullptr, "CF", "Cf"},
    {"INDIRIZZO", 32, nullptr, "TINDIRIZZO", nullptr, "Indirizzo", "Indirizzo"},
    {"CAP", 6, nullptr, "TCAP", nullptr, "Cap", "Cap"},
    {"CITTA", 32, nullptr, "TCITTA", nullptr, "Città", "Citta"},
    {"PROVINCIA", 4, nullptr, "TPROVINCIA", nullptr, "Provincia", "Provincia"},
    {"TELEFONO", 40, nullptr, "TTELEFONO", "Telefono: ", "Telefono", "Telefono"},
    {"TELAB", 15, nullptr, "TTELAB", "Telefono abitazione: ", "Tel.Ab.", "TelAb"},
    {"TELUFF", 15, nullptr, "TTELUFF", "Telefono ufficio: ", "Tel.Uff.", "TelUff"},
    {"TELCEL", 15, nullptr, "TTELCEL", "Telefono cellulare: ", "Tel.Cell.", "TelCel"},
    {"TELFAX", 15, nullptr, "TTELFAX", "Fax: ", "Tel.Fax", "TelFax"},
    {"NOTE", 0, "BLOB SUB_TYPE 1", nullptr, nullptr, nullptr, nullptr},
    {"DATANASCITA", 0, "DATE", nullptr, nullptr, nullptr, nullptr},
    {"LUOGONASCITA", 32, nullptr, nullptr, nullptr, "Luogo Nasc.", "LuogoNascita"},
};

// The columns the print reads, in their order.
inline QStringList ColonneStampaProfess()
{
    QStringList colonne;
    for (const TCampoProfess& c : kCampiProfess)
        colonne << QLatin1String(c.nome);
    return colonne;
}

// The columns the stamp reads: each field it may write after its tick ("TRAGSOC", "RAGSOC",
// ...).
inline QStringList ColonneTimbroProfess()
{
    QStringList colonne;
    for (const TCampoProfess& c : kCampiProfess)
        if (c.spunta)
            colonne << QLatin1String(c.spunta) << QLatin1String(c.nome);
    return colonne;
}

} // namespace core
