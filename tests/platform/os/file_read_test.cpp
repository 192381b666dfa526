/*
 * Builds one temporary folder holding a small file, an empty one, a named pipe, a link to a device
 * and a subfolder, then runs a table of paths and limits through os::readRegularFile. Each row
 * checks the result, the bytes and the exact reason text, and compares os::isRegularFile on the
 * same path.
 */
#include "platform/os/file_read.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// Whatever a name points at, only a regular file within the limit is read, and nothing waits:
// a device would be read without end, a pipe would wait for a writer.
TEST(ReadRegularFile, OnlyARegularFileWithinTheLimitIsRead)
{
    QTemporaryDir dir;
    const auto at = [&](const char* n) { return dir.filePath(QLatin1String(n)); };
    {
        // The scope closes the file, so its ten bytes are on disk before the table reads them.
        QFile f(at("dieci.txt"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("0123456789");
        QFile(at("vuoto.txt")).open(QIODevice::WriteOnly);
    }
    ASSERT_EQ(::mkfifo(QFile::encodeName(at("tubo")).constData(), 0600), 0);
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), at("zeri.txt")));
    ASSERT_TRUE(QDir().mkpath(at("cartella")));

    struct Caso
    {
        QString percorso;
        qint64 limite;
        const char* letto; // nullptr: refused with `motivo`
        const char* motivo;
    };
    // The limit is inclusive: ten bytes pass with limit 10 and are refused with 9, and an empty
    // file passes with limit 0.
    const Caso casi[] = {
        {at("dieci.txt"), 10, "0123456789", ""},
        {at("dieci.txt"), 9, nullptr, "il file supera la dimensione massima di 9 byte"},
        {at("vuoto.txt"), 0, "", ""},
        {QStringLiteral("/dev/zero"), 1024, nullptr, "non è un file ordinario"},
        {at("zeri.txt"), 1024, nullptr, "non è un file ordinario"},
        {at("tubo"), 1024, nullptr, "non è un file ordinario"},
        {at("cartella"), 1024, nullptr, "è una cartella, non un file"},
        {at("manca.txt"), 1024, nullptr, "il file non esiste"},
        {QString(), 1024, nullptr, "nome del file non indicato"},
    };
    for (const Caso& c : casi) {
        // Starts non-empty so that a refusal must clear it: stale bytes left behind would fail the
        // comparison with "".
        QByteArray byte("resto di prima");
        QString motivo;
        const bool letto = os::readRegularFile(c.percorso, c.limite, byte, motivo);
        EXPECT_EQ(letto, c.letto != nullptr) << ::testing::PrintToString(c.percorso);
        EXPECT_EQ(byte, QByteArray(c.letto ? c.letto : ""))
            << ::testing::PrintToString(c.percorso);
        EXPECT_EQ(motivo, QString::fromUtf8(c.motivo)) << ::testing::PrintToString(c.percorso);
        // The limit plays no part here: dieci.txt is a regular file even in the row where 9 bytes
        // are too few to read it.
        EXPECT_EQ(os::isRegularFile(c.percorso),
                  c.letto != nullptr || c.percorso == at("dieci.txt"))
            << ::testing::PrintToString(c.percorso);
    }
}

} // namespace
