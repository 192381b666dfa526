#pragma once

// The demo installation as the host prepares it on first use, made once for every process of a
// test program's build and copied for each case: making it runs the schemas of four archives,
// a copy costs a fraction of that.

#include "host/archivi_demo.h"

#include <QString>

namespace test {

// The installation of this test program's build, made by host::PreparaArchiviDemo where it
// stays (its archives keep the folder they were made in), under the tests' output folder. The
// first process that needs it makes it, the others wait for it; a mark written last tells that
// it is whole. What earlier builds of the program left there goes.
class InstallazioneDemo
{
public:
    InstallazioneDemo();
    // Why the installation could not be made; empty when it is there.
    const QString& Errori() const { return errori_; }
    // Copies the installation into `cartella` (made when missing), so that cases side by side
    // never share one: its stored paths still name the installation, and the host's preparation
    // brings them into the copy as it does for any copied base. False, with the reason in
    // `errore`, when the copy could not be made.
    bool Copia(const QString& cartella, QString* errore = nullptr) const;

private:
    QString cartella_;
    QString errori_;
};

// The demo installation under `cartellaBase` (the base folder the library sees,
// os::baseFolder()), as host::PreparaArchiviDemo leaves it on a first start: the copy of this
// build's installation, then the host's own preparation, which finds it whole and opens the
// user archive. The answer is the host's, with the copy's error among its errors.
host::StatoArchivi PreparaDemo(const QString& cartellaBase);

} // namespace test
