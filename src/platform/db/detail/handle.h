#pragma once

// Private to the db layer: included only by its .cpp files, which see the Firebird headers.

#include <firebird/Interface.h>

#include <type_traits>
#include <utility>

namespace db::detail {

// Owns one Firebird interface pointer and gives it back when it goes out of scope: release()
// for reference-counted interfaces (attachment, transaction, statement, ...), dispose() for the
// others (status, parameter-block builder). No code of the layer releases an interface by hand.
template <typename T> class Handle
{
public:
    Handle() = default;
    explicit Handle(T* p) noexcept : p_(p) {}
    ~Handle() { reset(); }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    Handle(Handle&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
    Handle& operator=(Handle&& o) noexcept
    {
        if (this != &o)
            reset(std::exchange(o.p_, nullptr));
        return *this;
    }

    T* get() const noexcept { return p_; }
    T* operator->() const noexcept { return p_; }
    explicit operator bool() const noexcept { return p_ != nullptr; }

    // Gives the interface back now and holds `p` instead.
    void reset(T* p = nullptr) noexcept
    {
        if (T* old = std::exchange(p_, p))
            giveBack(old);
    }

    // Runs the call that ends the object (commit, rollback, detach, close, drop): when it
    // succeeds Firebird has given the interface back itself and the holder forgets it; when it
    // throws, the holder still owns the interface.
    template <typename F> void end(F&& call)
    {
        call(p_);
        p_ = nullptr;
    }

private:
    static void giveBack(T* p) noexcept
    {
        if constexpr (std::is_base_of_v<Firebird::IReferenceCounted, T>)
            p->release();
        else
            p->dispose();
    }

    T* p_ = nullptr;
};

} // namespace db::detail
