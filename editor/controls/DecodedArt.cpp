#include "editor/controls/DecodedArt.h"

#include <algorithm>
#include <atomic>
#include <system_error>
#include <thread>
#include <vector>

#if JUCE_LINUX
#include <sched.h>
#endif

#include "ProductResources.h"
#include "SharedResources.h"
#include "editor/controls/PngDecoder.h"

namespace QMA
{

namespace
{
    struct EncodedPicture
    {
        const char* data;
        int size;
    };

    /** Appends the PNGs of one table that are not in found yet; names that share their bytes
        share one picture. */
    void addPngs (std::vector<EncodedPicture>& found, int count, const char* const* names, const char* const* fileNames,
                  const char* (*lookUp) (const char*, int&))
    {
        for (int i = 0; i < count; ++i)
        {
            if (!juce::String (fileNames[i]).endsWithIgnoreCase (".png"))
                continue;

            int size = 0;
            const char* data = lookUp (names[i], size);
            const bool known =
                std::any_of (found.begin(), found.end(), [data] (const EncodedPicture& p) { return p.data == data; });
            if (data != nullptr && size > 0 && !known)
                found.push_back ({ data, size });
        }
    }

    /** Width x height from the PNG's header (the first chunk, IHDR, which every PNG starts with). */
    juce::uint64 pixelCount (const EncodedPicture& picture)
    {
        if (picture.size < 24)
            return 0;
        const auto* header = reinterpret_cast<const juce::uint8*> (picture.data) + 16;
        const auto bigEndian = [] (const juce::uint8* p)
        { return juce::uint64 (p[0]) << 24 | juce::uint64 (p[1]) << 16 | juce::uint64 (p[2]) << 8 | p[3]; };
        return bigEndian (header) * bigEndian (header + 4);
    }

    /** The processors this process may run on: more threads than that only cost memory, since
        each decoder keeps its own buffers. */
    size_t processorsToRunOn()
    {
#if JUCE_LINUX
        cpu_set_t allowed;
        if (sched_getaffinity (0, sizeof (allowed), &allowed) == 0 && CPU_COUNT (&allowed) > 0)
            return static_cast<size_t> (CPU_COUNT (&allowed));
#endif
        return static_cast<size_t> (std::max (1u, std::thread::hardware_concurrency()));
    }
} // namespace

JUCE_IMPLEMENT_SINGLETON (DecodedArt)

DecodedArt::~DecodedArt()
{
    clearSingletonInstance();
}

juce::Image DecodedArt::get (const char* data, int size)
{
    if (data == nullptr || size <= 0)
        return {};

    auto& art = *getInstance();
    const juce::ScopedLock held (art.lock);

    if (!art.allArtDecoded)
        art.decodeAllArt();

    auto& picture = art.pictures[data];
    if (picture.isNull())
        picture = PngDecoder().decode (data, static_cast<size_t> (size));
    return picture;
}

void DecodedArt::decodeAllArt()
{
    std::vector<EncodedPicture> encoded;
    addPngs (encoded, ProductResources::namedResourceListSize, ProductResources::namedResourceList,
             ProductResources::originalFilenames, &ProductResources::getNamedResource);
    addPngs (encoded, SharedResources::namedResourceListSize, SharedResources::namedResourceList,
             SharedResources::originalFilenames, &SharedResources::getNamedResource);

    // Most pixels first, so that the longest decoding starts at once.
    std::sort (encoded.begin(), encoded.end(),
               [] (const EncodedPicture& a, const EncodedPicture& b) { return pixelCount (a) > pixelCount (b); });

    std::vector<juce::Image> decoded (encoded.size());
    std::atomic<size_t> next{ 0 };
    const auto decodeRemaining = [&]
    {
        PngDecoder decoder;
        for (size_t i = next++; i < encoded.size(); i = next++)
            decoded[i] = decoder.decode (encoded[i].data, static_cast<size_t> (encoded[i].size));
    };

    // The calling thread decodes too; the helpers are joined before anything is returned.
    const auto processors = processorsToRunOn();
    std::vector<std::thread> helpers;
    try
    {
        while (helpers.size() + 1 < std::min (processors, encoded.size()))
            helpers.emplace_back (decodeRemaining);
    }
    catch (const std::system_error&)
    {
        // Fewer helpers than hoped for: the ones there are, and this thread, do all of it.
    }
    decodeRemaining();
    for (auto& helper : helpers)
        helper.join();

    for (size_t i = 0; i < encoded.size(); ++i)
        pictures[encoded[i].data] = decoded[i];
    allArtDecoded = true;
}

} // namespace QMA
