#pragma once

#include <cstdint>

namespace QMA
{

/** Flush-to-zero and denormals-are-zero for the object's lifetime, the caller's mode restored
    after; where the target has no such mode, nothing. Decaying filter states would otherwise turn
    subnormal in silence and slow every operation on them, whatever the caller's own mode. */
class ScopedFlushToZero
{
public:
    ScopedFlushToZero() noexcept;
    ~ScopedFlushToZero();

    ScopedFlushToZero (const ScopedFlushToZero&) = delete;
    ScopedFlushToZero& operator= (const ScopedFlushToZero&) = delete;

private:
    std::uint64_t callersMode = 0;
};

} // namespace QMA
