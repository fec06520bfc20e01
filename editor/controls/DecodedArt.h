#pragma once

#include <map>

#include <juce_gui_basics/juce_gui_basics.h>

namespace QMA
{

/** The editor's pictures, decoded once for the process. JUCE's image cache lets a picture go
    5 s after the last editor holding it has closed, and the next editor then decoded all the art
    again (about 50 MB of pixels); this keeps every picture from the first request on.

    The first request decodes every PNG of both resource tables at once, on as many threads as
    there are pictures and processors, and returns when all are done: no decoding thread outlives
    the call. The pictures live until JUCE shuts down, which it does when the last plug-in instance
    of this library is gone, so before the library can be unloaded and never from a static
    destructor. All editors and instances of the process share them; nothing draws into them. */
class DecodedArt : private juce::DeletedAtShutdown
{
public:
    /** The picture whose PNG bytes start at data: the bytes of one of the resource tables, which
        stay at their address for as long as the library is loaded. A null image for null data
        or bytes that do not decode. Any thread. */
    static juce::Image get (const char* data, int size);

    ~DecodedArt() override;

    JUCE_DECLARE_SINGLETON (DecodedArt, false)

private:
    DecodedArt() = default;

    /** Decodes every picture of both tables that is not held yet. */
    void decodeAllArt();

    juce::CriticalSection lock;
    std::map<const char*, juce::Image> pictures;
    bool allArtDecoded = false;

    JUCE_DECLARE_NON_COPYABLE (DecodedArt)
};

} // namespace QMA
