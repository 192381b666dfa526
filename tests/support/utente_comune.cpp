#include "support/utente_comune.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

#include <grp.h>
#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

namespace test {

namespace {

enum Uscita { Vero = 0, Falso = 1, SenzaRinuncia = 2, Eccezione = 3 };

} // namespace

std::optional<bool> ComeUtenteComune(const std::function<bool()>& prova)
{
    if (::geteuid() != 0)
        return prova();

    // Looked up before the fork: the child of a process with threads does no more than give up
    // its rights and run the check.
    uid_t utente = 65534;
    gid_t gruppo = 65534;
    if (const passwd* p = ::getpwnam("nobody")) {
        utente = p->pw_uid;
        gruppo = p->pw_gid;
    }
    const pid_t figlio = ::fork();
    if (figlio < 0) {
        ADD_FAILURE() << "fork: " << std::strerror(errno);
        return std::nullopt;
    }
    if (figlio == 0) {
        // The superuser's extra groups go first, while the child may still drop them: it would
        // otherwise keep their rights as "nobody".
        if (::setgroups(0, nullptr) != 0 || ::setgid(gruppo) != 0 || ::setuid(utente) != 0)
            ::_exit(SenzaRinuncia);
        // An exception must not carry the child back into the test program.
        try {
            ::_exit(prova() ? Vero : Falso);
        } catch (...) {
            ::_exit(Eccezione);
        }
    }
    int stato = 0;
    pid_t atteso;
    while ((atteso = ::waitpid(figlio, &stato, 0)) < 0 && errno == EINTR) {
    }
    if (atteso != figlio) {
        ADD_FAILURE() << "waitpid: " << std::strerror(errno);
        return std::nullopt;
    }
    if (!WIFEXITED(stato)) {
        ADD_FAILURE() << "the check died as an ordinary user, signal " << WTERMSIG(stato);
        return std::nullopt;
    }
    switch (WEXITSTATUS(stato)) {
    case Vero:
        return true;
    case Falso:
        return false;
    case SenzaRinuncia:
        ADD_FAILURE() << "the child could not give up the superuser's rights";
        return std::nullopt;
    default:
        ADD_FAILURE() << "the check threw as an ordinary user";
        return std::nullopt;
    }
}

} // namespace test
