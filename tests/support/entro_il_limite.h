#pragma once

// A call that has to end by a bound of its own (a statement stopped at its time, its work or
// by the user) watched from a thread of its own: past its limit the program ends at once as
// failed, naming the case and the call, instead of holding its group until the group's
// time-out. Nothing else can be done there: the call that did not return still works on the
// case's objects, so the case can neither go on nor be left.

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <utility>

namespace test {

class EntroIlLimite
{
public:
    EntroIlLimite(std::chrono::seconds limite, std::string chiamata)
    {
        const ::testing::TestInfo* caso = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string nome =
            caso ? std::string(caso->test_suite_name()) + "." + caso->name() : std::string("?");
        sentinella_ =
            std::thread([this, limite, nome = std::move(nome), chiamata = std::move(chiamata)] {
                std::unique_lock<std::mutex> l(mutex_);
                if (finita_.wait_for(l, limite, [this] { return fine_; }))
                    return;
                std::fflush(stdout);
                std::fprintf(stderr, "%s: FAILED: %s did not end within %lld s\n", nome.c_str(),
                             chiamata.c_str(), static_cast<long long>(limite.count()));
                std::fflush(stderr);
                std::_Exit(1);
            });
    }
    ~EntroIlLimite()
    {
        {
            const std::lock_guard<std::mutex> l(mutex_);
            fine_ = true;
        }
        finita_.notify_all();
        sentinella_.join();
    }
    EntroIlLimite(const EntroIlLimite&) = delete;
    EntroIlLimite& operator=(const EntroIlLimite&) = delete;

private:
    std::mutex mutex_;
    std::condition_variable finita_;
    bool fine_ = false;
    std::thread sentinella_;
};

// `f()` watched so for `limite`; its result.
template <typename F>
auto EntroIlLimiteDi(std::chrono::seconds limite, const char* chiamata, F&& f)
{
    const EntroIlLimite sentinella(limite, chiamata);
    return std::forward<F>(f)();
}

} // namespace test
