#include "standin/InterruptCleanup.h"

#include <atomic>
#include <climits>
#include <csignal>
#include <cstring>
#include <unistd.h>

namespace QMA
{
namespace
{
    enum SlotState : int
    {
        freeSlot,
        filling,
        marked
    };

    // Fixed storage: the handler may touch nothing that could be half-built or freed.
    struct Slot
    {
        std::atomic<int> state{ freeSlot };
        char path[PATH_MAX];
    };

    Slot slots[InterruptCleanup::maxFiles];

    static_assert (std::atomic<int>::is_always_lock_free, "the signal handler reads these flags");

    extern "C" void removeMarkedFilesAndStop (int signalNumber)
    {
        for (auto& slot : slots)
            if (slot.state.load (std::memory_order_acquire) == marked)
                unlink (slot.path);

        // The handler was installed to run once (SA_RESETHAND): this ends the program as the
        // signal would have, and its parent sees which signal it was.
        raise (signalNumber);
    }
} // namespace

void InterruptCleanup::install()
{
    struct sigaction action = {};
    action.sa_handler = removeMarkedFilesAndStop;
    action.sa_flags = SA_RESETHAND;
    sigfillset (&action.sa_mask);

    for (const int signalNumber : { SIGINT, SIGTERM })
        sigaction (signalNumber, &action, nullptr);
}

InterruptCleanup::ScopedFile::ScopedFile (const juce::File& file)
{
    const auto path = file.getFullPathName();
    const auto numBytes = path.getNumBytesAsUTF8();

    if (numBytes >= PATH_MAX)
        return;

    for (int i = 0; i < maxFiles; ++i)
    {
        int expected = freeSlot;

        if (slots[i].state.compare_exchange_strong (expected, filling, std::memory_order_acquire))
        {
            std::memcpy (slots[i].path, path.toRawUTF8(), numBytes + 1);
            slots[i].state.store (marked, std::memory_order_release);
            slot = i;
            return;
        }
    }
}

InterruptCleanup::ScopedFile::~ScopedFile()
{
    if (slot >= 0)
        slots[slot].state.store (freeSlot, std::memory_order_release);
}
} // namespace QMA
