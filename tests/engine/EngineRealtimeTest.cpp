// The audio-thread calls of the engine allocate nothing. Global operator new and delete are
// replaced in this file (for the whole test program) with versions that count while a
// thread-local flag is set.

#include "tests/engine/EngineTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace
{
// Thread-local, so allocations made by other threads of the test program never reach the count.
thread_local bool countingAllocations = false;
std::atomic<int> allocationCount{ 0 };

// Serves the operator new forms without an alignment. The count rises before malloc is tried, so a
// failed request counts too.
void* allocate (std::size_t size)
{
    if (countingAllocations)
        ++allocationCount;
    // malloc may return null for zero bytes, but operator new must return a usable pointer, so a
    // zero size asks for one byte.
    if (void* p = std::malloc (size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}

void* allocateAligned (std::size_t size, std::align_val_t alignment)
{
    if (countingAllocations)
        ++allocationCount;
    const auto a = static_cast<std::size_t> (alignment);
    // aligned_alloc expects a size that is a multiple of the alignment: 100 bytes at 64 become
    // (100 + 63) / 64 * 64 = 128.
    if (void* p = std::aligned_alloc (a, (size + a - 1) / a * a))
        return p;
    throw std::bad_alloc();
}

// Frees count as well, but deleting null does not. Memory from malloc and from aligned_alloc both
// goes back through free, so one function serves every delete form here.
void release (void* p) noexcept
{
    if (p != nullptr && countingAllocations)
        ++allocationCount;
    std::free (p);
}
} // namespace

void* operator new (std::size_t size)
{
    return allocate (size);
}
void* operator new[] (std::size_t size)
{
    return allocate (size);
}
void* operator new (std::size_t size, const std::nothrow_t&) noexcept
{
    // An exception leaving a noexcept function would end the program, so bad_alloc becomes the
    // null that nothrow callers expect.
    try
    {
        return allocate (size);
    }
    catch (...)
    {
        return nullptr;
    }
}
void* operator new[] (std::size_t size, const std::nothrow_t& tag) noexcept
{
    return operator new (size, tag);
}
void* operator new (std::size_t size, std::align_val_t a)
{
    return allocateAligned (size, a);
}
void* operator new[] (std::size_t size, std::align_val_t a)
{
    return allocateAligned (size, a);
}
void operator delete (void* p) noexcept
{
    release (p);
}
void operator delete[] (void* p) noexcept
{
    release (p);
}
void operator delete (void* p, std::size_t) noexcept
{
    release (p);
}
void operator delete[] (void* p, std::size_t) noexcept
{
    release (p);
}
void operator delete (void* p, std::align_val_t) noexcept
{
    release (p);
}
void operator delete[] (void* p, std::align_val_t) noexcept
{
    release (p);
}
void operator delete (void* p, std::size_t, std::align_val_t) noexcept
{
    release (p);
}
void operator delete[] (void* p, std::size_t, std::align_val_t) noexcept
{
    release (p);
}

namespace QMA::testing
{
namespace
{

    // Counts for as long as it lives, on its own thread. Scopes must not nest: an inner one would
    // zero the shared count and switch counting off at its end.
    struct CountAllocations
    {
        CountAllocations()
        {
            allocationCount = 0;
            countingAllocations = true;
        }
        ~CountAllocations() { countingAllocations = false; }
        int count() const { return allocationCount.load(); }
    };

    TEST (EngineRealtime, AudioThreadCallsAllocateNothing)
    {
        // The counter itself must see allocations, or the test proves nothing.
        {
            CountAllocations counter;
            auto probe = std::make_unique<int> (3);
            EXPECT_GE (counter.count(), 1);
        }

        for (double rate : { 44100.0, 96000.0, 192000.0 })
        {
            Lumora20CDsp e;
            e.prepare (rate, 256, 2, 2);
            std::vector<float> left (256), right (256);
            std::vector<double> leftD (256), rightD (256);
            float* f[] = { left.data(), right.data() };
            double* d[] = { leftD.data(), rightD.data() };

            // Declared after the engine and the buffers, so their set-up is not counted, and
            // destroyed before them, so neither are their frees.
            CountAllocations counter;
            for (int block = 0; block < 200; ++block)
            {
                for (int i = 0; i < 256; ++i)
                    left[static_cast<size_t> (i)] = right[static_cast<size_t> (i)] =
                        static_cast<float> (0.3 * std::sin (0.01 * (block * 256 + i)));
                // Sweeps the controls through tenths from 0 to 1: block 3, index 5 gives 26 % 11 =
                // 4, so 0.4.
                for (int index = 0; index <= 10; ++index)
                    e.setParameter (index, static_cast<float> ((block * 7 + index) % 11) / 10.0f);
                // The sweep also moves Power, so it is switched back on before the block runs.
                e.setParameter (0, 1.0f);
                if (block % 50 == 0)
                    e.setParameter (3, static_cast<float> (block / 50 % 3)); // a tube switch every 50 blocks
                // Blocks 0 to 5 run as float, double, bypassed, double, float, bypassed, so the
                // two sample formats and the bypass alternate while the controls move.
                if (block % 3 == 2)
                    e.processBypassed (256, f, f);
                else if (block % 2 == 0)
                    e.process (256, f, f);
                else
                    e.process (256, d, d);
                static_cast<void> (e.getMeterValue (0));
            }
            EXPECT_EQ (counter.count(), 0) << rate;
        }
    }

} // namespace
} // namespace QMA::testing
