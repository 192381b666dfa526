#pragma once

#include <functional>

namespace test {

// The helper every scoped replacement goes through: `installa` puts a value in place and
// answers the one that was there; the scope's end puts that one back, also when a failed
// assertion ends the test early.
template <typename T> class Installato
{
public:
    Installato(std::function<T(T)> installa, T sostituto)
        : installa_(std::move(installa)), prima_(installa_(std::move(sostituto)))
    {
    }
    ~Installato() { installa_(std::move(prima_)); }
    Installato(const Installato&) = delete;
    Installato& operator=(const Installato&) = delete;

private:
    std::function<T(T)> installa_;
    T prima_;
};

} // namespace test
