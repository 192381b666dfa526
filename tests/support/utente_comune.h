#pragma once

// Checks that permissions keep a user out of a file or a folder. They bind every user but the
// superuser, who reads and writes whatever they say; the tests run as the superuser here and on
// the build machines, so there the check is made by a child process that has given up its
// rights and become an ordinary user ("nobody").

#include <functional>
#include <optional>

namespace test {

// Runs `prova` as an ordinary user and answers what it answered: in this process when it is
// one already, otherwise in a forked child turned into "nobody", owner of nothing a test makes.
// In the child whatever `prova` changes in memory stays there, and a failed assertion inside it
// is lost: `prova` answers, the test asserts. nullopt, with the reason added to the test's
// failures, when the child could not give up its rights or did not end by answering.
std::optional<bool> ComeUtenteComune(const std::function<bool()>& prova);

} // namespace test
