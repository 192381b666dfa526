#pragma once

// A full disk for the files this process writes: while the object lives, no file grows past
// `byte` (a write beyond fails as on a full disk), and the signal that would end the process
// is ignored. Only for tests that run no archive meanwhile: the engine's own files are bound by
// the same limit.

#include <csignal>

#include <sys/resource.h>

namespace test {

class DiscoPieno
{
public:
    explicit DiscoPieno(rlim_t byte)
    {
        ::getrlimit(RLIMIT_FSIZE, &prima_);
        segnale_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit r = prima_;
        r.rlim_cur = byte;
        ::setrlimit(RLIMIT_FSIZE, &r);
    }
    ~DiscoPieno()
    {
        ::setrlimit(RLIMIT_FSIZE, &prima_);
        std::signal(SIGXFSZ, segnale_);
    }
    DiscoPieno(const DiscoPieno&) = delete;
    DiscoPieno& operator=(const DiscoPieno&) = delete;

private:
    rlimit prima_{};
    void (*segnale_)(int) = SIG_DFL;
};

} // namespace test
