#pragma once

#include <QString>
#include <QStringList>
#include <memory>

namespace ini {

// An INI file with the classic Windows semantics: sections and keys looked up without regard
// to case, their order and spelling kept, plain `key=value` lines with no escaping, values
// taken to the end of the line. Every write goes to disk at once, written beside the file and
// swapped in, so a file is never left half written; the file is created on the first write
// (its folder must exist and be writable). A file keeps the form it was read in: the Windows
// code page, UTF-8 or UTF-16 (with its byte-order mark), and its line ends; a new file gets the
// Windows peers' form, the Windows code page with CR LF. Characters the code page lacks are
// written as '?', as the peers' own writes do.
class IniFile
{
public:
    explicit IniFile(const QString& path);
    ~IniFile();
    IniFile(const IniFile&) = delete;
    IniFile& operator=(const IniFile&) = delete;

    const QString& path() const;

    QString readString(const QString& section, const QString& key,
                       const QString& defaultValue = {}) const;
    int readInteger(const QString& section, const QString& key, int defaultValue = 0) const;
    bool readBool(const QString& section, const QString& key, bool defaultValue = false) const;
    // False when the file could not be written, or when a name would change the file's
    // structure (see isValidSectionName, isValidKeyName). Line breaks in a value become
    // spaces.
    bool writeString(const QString& section, const QString& key, const QString& value);
    bool writeInteger(const QString& section, const QString& key, int value);
    bool writeBool(const QString& section, const QString& key, bool value);

    QStringList sections() const; // in file order, as spelled
    QStringList keys(const QString& section) const;
    bool sectionExists(const QString& section) const;
    bool valueExists(const QString& section, const QString& key) const;
    bool eraseSection(const QString& section);
    bool deleteKey(const QString& section, const QString& key);

    // Reads the file again from disk (another program may have written it).
    void reload();

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

// A section name that can be written as it is: not empty, no ']' and no line break.
bool isValidSectionName(const QString& name);
// A key name that can be written as it is: not empty, no '=' and no line break, not starting
// with '[' or ';'.
bool isValidKeyName(const QString& name);
// A value as one line of a file: line breaks become spaces.
QString oneLineValue(const QString& value);

} // namespace ini
