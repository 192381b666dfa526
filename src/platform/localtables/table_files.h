#pragma once

// Inside the local-table room: the readers and writers of each file format and the code page
// conversions. Nothing outside src/platform/localtables includes this header.

#include "platform/localtables/local_table.h"

#include <QByteArray>
#include <QString>

namespace localtables::detail {

// Everything a table holds, as read from or to be written to its files.
struct TableData
{
    Format format = Format::Paradox;
    QVector<Field> fields;
    int keyFields = 0;
    int codePage = 0;    // as the file states it; 0 when it does not
    int fileVersion = 0; // Paradox header version (70 = 7.0)
    int blockSizeKb = 0; // Paradox data block size
    bool encrypted = false;
    QVector<Record> records;
};

// The file names that make up one table, relative to its folder.
struct FileSet
{
    QString table; // .DB or .DBF
    QString index; // .PX (Paradox keyed tables)
    QString memo;  // .MB (Paradox tables with memo fields)
};

// Readers throw Error(Damaged) for a file that is not a readable table of their kind;
// `shown` names the table in messages.
TableData readParadox(const QString& dbPath, const QString& mbPath, const QString& shown);
TableData readDBase(const QString& dbfPath, const QString& shown);

// Writers make new files at the given paths (empty index / memo path: none is made). They
// throw Error(Refused) for values the format cannot hold and Error(Io) when writing fails.
void writeParadox(const TableData& data, const QString& dbPath, const QString& pxPath,
                  const QString& mbPath, const QString& tableName, const QString& shown);
void writeDBase(const TableData& data, const QString& dbfPath, const QString& shown);

// Whether a writer can rewrite a table of this layout faithfully; the reason otherwise.
bool canWrite(const TableData& data, const QString& shown, QString* why);

bool needsMemoFile(const QVector<Field>& fields);

// Code page conversions (0 is taken as 1252, the Windows code page the tables come from).
QString decodeText(const QByteArray& bytes, int codePage);
// False when a character has no place in the code page.
bool encodeText(const QString& text, int codePage, QByteArray* bytes);

// Values compared the way they come back from the files (for the read-back check).
QString canonical(const QVariant& value, const Field& field);

} // namespace localtables::detail
