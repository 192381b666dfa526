#pragma once

// The libraries folder as a caller of a sibling library may find it when the library cannot
// be used: one folder without it, one where its file is another library of the build, which
// lacks its entries. Point VELMO_LIB_DIR at either (test::VariabileAmbiente).

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

namespace test {

class CartelleSenzaLibreria
{
public:
    // `file`: the name the library is loaded by ("libwumo.so"); `altra`: the library of the
    // build, beside it in the libraries folder, whose copy takes its place.
    CartelleSenzaLibreria(const QString& file, const QString& altra)
    {
        const QString librerie = QString::fromUtf8(qgetenv("VELMO_LIB_DIR"));
        pronte_ = vuota_.isValid() && altra_.isValid() &&
                  QFile::copy(librerie + QLatin1Char('/') + altra,
                              altra_.path() + QLatin1Char('/') + file);
    }
    // Whether both folders are in place; a test asserts it first.
    bool pronte() const { return pronte_; }
    // No file of the library's name.
    QString senzaLibreria() const { return vuota_.path(); }
    // A file of the library's name without the library's entries.
    QString senzaFunzioni() const { return altra_.path(); }

private:
    QTemporaryDir vuota_;
    QTemporaryDir altra_;
    bool pronte_ = false;
};

} // namespace test
