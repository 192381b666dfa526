#pragma once

// The demo installation as the host prepares it on first use, made once for every process of a
// test program's build and copied for each case: making it runs the schemas of four archives,
// a copy costs a fraction of that.

#include "host/archivi_demo.h"

#include <QDate>
#include <QString>

#include <functional>
#include <memory>

namespace test {

// The installation of this test program's build, made by host::PreparaArchiviDemo where it
// stays (its archives keep the folder they were made in), under the tests' output folder, or
// under `radice` when one is given. The demo's dates stand around the day of its making as
// around "today": an installation is made for one build and one day, and one of another day is
// made again. The first process that needs it makes it, the others wait for it and read the day
// again once they have waited; a mark written last tells that it is whole. Each object uses its
// installation for as long as it lives (a shared lock on `<installazione>.uso`, which the system
// gives back however the process ends): what earlier builds or days left there goes when nobody
// uses it any more, on a later start if someone still does.
class InstallazioneDemo
{
public:
    // The day is read from `oggi`, the system's date when none is given (a test moves the clock
    // so; the archives of an installation it makes still count from the system's date).
    explicit InstallazioneDemo(const QString& radice = {}, std::function<QDate()> oggi = {});
    // The folder this build's installation made on `giorno` has under `radice` (the tests'
    // output folder when empty).
    static QString CartellaDelGiorno(const QDate& giorno, const QString& radice = {});
    // Why the installation could not be made; empty when it is there.
    const QString& Errori() const { return errori_; }
    // The folder of the installation.
    const QString& Cartella() const { return cartella_; }
    // The day its archives were made in: their "today", the day their relative dates count from.
    QDate Giorno() const { return giorno_; }
    // Copies the installation into `cartella` (made when missing), so that cases side by side
    // never share one: its stored paths still name the installation, and the host's preparation
    // brings them into the copy as it does for any copied base. False, with the reason in
    // `errore`, when the copy could not be made or found no file to copy.
    bool Copia(const QString& cartella, QString* errore = nullptr) const;

private:
    QString cartella_;
    QDate giorno_;
    QString errori_;
    // The shared lock on the installation's use, given back with the last copy of the object.
    std::shared_ptr<const void> uso_;
};

// The installation of this process, made (or found) by the first case that needs it; every
// later case of the process copies it, on whatever day it runs.
const InstallazioneDemo& InstallazioneDelProgramma();

// The demo installation under `cartellaBase` (the base folder the library sees,
// os::baseFolder()), as host::PreparaArchiviDemo leaves it on a first start: the copy of this
// process's installation, then the host's own preparation, which finds it whole and opens the
// user archive. The answer is the host's, with the copy's error among its errors. Its dates
// count from InstallazioneDelProgramma().Giorno().
host::StatoArchivi PreparaDemo(const QString& cartellaBase);

} // namespace test
