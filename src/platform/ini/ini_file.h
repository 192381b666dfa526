#pragma once

#include <QString>
#include <QStringList>
#include <memory>

namespace ini {

// An INI file with the classic Windows semantics: sections and keys looked up without regard
// to case, their order and spelling kept, plain `key=value` lines with no escaping, values
// taken to the end of the line. Every write goes to disk at once; the file is created on the
// first write (its folder must exist). Read as UTF-8, or as Windows-1252 when the bytes are
// not valid UTF-8; written as UTF-8.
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
    // False when the file could not be written.
    bool writeString(const QString& section, const QString& key, const QString& value);
    bool writeInteger(const QString& section, const QString& key, int value);
    bool writeBool(const QString& section, const QString& key, bool value);

    QStringList sections() const;              // in file order, as spelled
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

} // namespace ini
