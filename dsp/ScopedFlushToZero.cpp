/*
 * Turns on the processor's flushing of denormal floats for the lifetime of an object and then puts
 * the caller's mode back. The preprocessor picks one register access, and the constructor and
 * destructor share its mask. The mode belongs to the thread, so both must run on the same one.
 */
#include "dsp/ScopedFlushToZero.h"

#if defined(__SSE2__) || defined(_M_X64) || (defined(_M_IX86_FP) && _M_IX86_FP >= 2)
#include <xmmintrin.h>
#define LUMORA_FTZ_MXCSR 1
#elif (defined(__aarch64__) || (defined(__arm__) && defined(__ARM_FP))) && (defined(__GNUC__) || defined(__clang__))
#define LUMORA_FTZ_ARM 1
#endif

namespace QMA
{

namespace
{
#if LUMORA_FTZ_MXCSR
    constexpr std::uint64_t flushBits = 0x8040; // FTZ (bit 15) and DAZ (bit 6)

    std::uint64_t readMode() noexcept
    {
        return _mm_getcsr();
    }
    void writeMode (std::uint64_t mode) noexcept
    {
        _mm_setcsr (static_cast<unsigned int> (mode));
    }
#elif LUMORA_FTZ_ARM
    constexpr std::uint64_t flushBits = std::uint64_t{ 1 } << 24; // FZ: flushes inputs and results

#if defined(__aarch64__)
    std::uint64_t readMode() noexcept
    {
        std::uint64_t mode;
        __asm__ __volatile__("mrs %0, fpcr" : "=r"(mode));
        return mode;
    }
    void writeMode (std::uint64_t mode) noexcept
    {
        __asm__ __volatile__("msr fpcr, %0" : : "r"(mode));
    }
#else
    std::uint64_t readMode() noexcept
    {
        std::uint32_t mode;
        __asm__ __volatile__("vmrs %0, fpscr" : "=r"(mode));
        return mode;
    }
    void writeMode (std::uint64_t mode) noexcept
    {
        __asm__ __volatile__("vmsr fpscr, %0" : : "r"(static_cast<std::uint32_t> (mode)));
    }
#endif
#else
    // With an empty mask both tests below compare 0 with 0, so nothing is written.
    constexpr std::uint64_t flushBits = 0;

    std::uint64_t readMode() noexcept
    {
        return 0;
    }
    void writeMode (std::uint64_t) noexcept {}
#endif
} // namespace

ScopedFlushToZero::ScopedFlushToZero() noexcept
    : callersMode (readMode())
{
    // Writes unless all mask bits are already set: 0x1F80 becomes 0x9FC0 on x86.
    if ((callersMode & flushBits) != flushBits)
        writeMode (callersMode | flushBits);
}

ScopedFlushToZero::~ScopedFlushToZero()
{
    // Tests the saved mode, so it writes exactly when the constructor did, restoring the whole
    // register, including x86 exception flags.
    if ((callersMode & flushBits) != flushBits)
        writeMode (callersMode);
}

} // namespace QMA
