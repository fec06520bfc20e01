#pragma once

#include "dsp/BaseDsp.h"
#include "dsp/BiquadCoefficients.h"
#include "dsp/DelayRing.h"

#include <atomic>
#include <cstdint>
#include <cstring>

namespace QMA
{

/** Indexes of the engine's smoothed values (current[] follows target[] once per base sample with a
    50 ms one-pole step). A coefficient set occupies five entries in BiquadCoefficients order. */
namespace Smoothed
{
    enum : int
    {
        powerMix = 0,           // 1 Power on, 0 off: dry -> processed
        polarity = 1,           // 1 "In", 0 "Out"; input times 2 x - 1
        lineBlend = 2,          // 1 Line, 0 Mic
        networkG = 3,           // input network state-variable filter: frequency coefficient
        networkR = 4,           // damping
        networkHighPassMix = 5, // output weights
        networkBandPassMix = 6,
        networkLowPassMix = 7,
        mix = 8, // dry -> processed; 9..20 unused
        outputLevel = 21,
        interstageGain = 22,          // between the tone stack and stage 3
        bassCoefficients = 23,        // 23..27
        midCoefficients = 28,         // 28..32
        trebleCoefficients = 33,      // 33..37
        outputEq700Coefficients = 38, // 38..42
        outputEq150Coefficients = 43, // 43..47
        outputEq26kCoefficients = 48, // 48..52
        tubeGain = 53,                // read from target[], never smoothed in use
        switchRamp = 54,              // 54..61, one per channel: gates the switch countdown
        outputFade = 62,              // processed-signal mute during a tube switch
        count = 63
    };

    /** The bits of `count` entries from `first` in a mask of entries. */
    constexpr std::uint64_t entries (int first, int count) noexcept
    {
        return ((std::uint64_t{ 1 } << count) - 1) << first;
    }
} // namespace Smoothed

/** The valve preamplifier engine: input transformer, four valve stages with cathode feedback run at
    up to four times the base rate, input network, tone stack, output equaliser and output
    transformer, with a dry path delayed by the same 32 samples as the processed path.

    Per-channel state lives in fixed arrays of maxChannels; memory is allocated only at construction
    and in prepare(). The members are public so that tests can observe the model's internals.
*/
class Lumora20CDsp : public BaseDsp
{
public:
    static constexpr int maxChannels = 8;

    Lumora20CDsp();
    ~Lumora20CDsp() override;

    Lumora20CDsp (const Lumora20CDsp&) = delete;
    Lumora20CDsp& operator= (const Lumora20CDsp&) = delete;

    void prepare (double newSampleRate, int newBlockSize, int newNumInputChannels, int newNumOutputChannels) override;
    void setParameter (int index, float value) override;
    void process (int numSamples, float** inputs, float** outputs) override;
    void process (int numSamples, double** inputs, double** outputs) override;
    void processBypassed (int numSamples, float** inputs, float** outputs) override;
    void processBypassed (int numSamples, double** inputs, double** outputs) override;
    double getMeterValue (int meterIndex) override;

    /** The engine's two ways through a block. The sample-by-sample path runs the model one base
        sample at a time in its own order: it is the reference. The pipelined path runs the stages
        of a whole run of base samples side by side and must give the same bits; since a tube
        switch's take-over changes the states that the next base sample starts from, it ends its
        run before that base sample and hands it to the sample-by-sample path. process() takes
        the pipelined path. */
    enum class Path
    {
        sampleBySample,
        pipelined
    };

    /** The pipelined path's kernel sets: the two-lane one (SSE2, or plain arithmetic where the
        target has no SSE2) and, where the processor has AVX2, the wide one, and where it has
        AVX-512 too, the wide one built for that. Each gives the same bits; the engine takes the
        widest there is. */
    enum class Kernels
    {
        twoLane,
        wide,
        wide512
    };
    /** Makes the pipelined path use the kernel set `set` (for the tests that hold each set to the
        others); false, changing nothing, where this processor or build has no such set. */
    bool useKernels (Kernels set) noexcept;

    /** A block through one path alone, for the tests that hold the two paths equal. */
    void processThrough (Path path, int numSamples, float** inputs, float** outputs) noexcept;
    void processThrough (Path path, int numSamples, double** inputs, double** outputs) noexcept;

    /** Control values back to the parameter defaults, with their designs, and the tube switch armed. */
    void initialiseDefaults() noexcept;
    /** The Input pot's analog network, converted to the state-variable filter's targets 3..7. */
    void designInputNetwork (float inputValue) noexcept;
    /** Starts the mute / take-over / fade-in sequence on every channel. */
    void armTubeSwitch() noexcept;
    /** Counts channel c's switch sequence down and takes the pending tube and bias over. (Inline,
        as it is called for every base sample and mostly has nothing to do.) */
    void stepTubeSwitch (int channel) noexcept
    {
        if (current[Smoothed::switchRamp + channel] > 0.05)
            countTubeSwitchDown (channel);
    }
    /** Channel c's filter, transformer and bias states to the resting point of the active row. */
    void loadOperatingPoint (int channel) noexcept;

    // Control values
    std::atomic<bool> powerOn{ false };
    int tube = 0;
    int bias = 0;
    float micLine = 0.0f;
    float bass = 0.0f, mid = 0.0f, treble = 0.0f, input = 0.0f, output = 0.0f;

    // Smoothing
    std::uint64_t numSmoothed = 0;
    // The switch ramps of the channels past the processed ones: nothing reads them, so the
    // smoothing leaves them where they are (each switch would otherwise move them all).
    std::uint64_t idleRamps = 0;
    double smoothingCoefficient = 0.0;
    double current[Smoothed::count]{};
    double target[Smoothed::count]{};

    // Rate
    double inverseSampleRate = 0.0;
    int oversamplingFactor = 0;

    // Resampling: polyphase interpolation (row = sub-sample phase) and decimation FIRs
    double interpolationTable[4][33]{};
    double interpolationTaps[33][8]{}; // the same transposed, as the resampling sums read it
    double decimationTable[129]{};

    // Transformers
    double transformerInputGain = 0.0;
    double transformerOutputGain = 0.0;
    double transformerInputDrive = 0.0;
    double transformerOutputDrive = 0.0;
    double transformerLeak = 0.0;
    double inputTransformerFlux[maxChannels]{};
    double outputTransformerFlux[maxChannels]{};
    BiquadCoefficients transformerHighPass{};
    double inputTransformerState[maxChannels]{};
    double outputTransformerState[maxChannels]{};

    // Mode and switch
    int lineMode = 0;
    int activeBias = 0;
    int activeTubeSlot = 0; // 2 x tube; curve index = activeTubeSlot + activeBias
    int pendingBias = 0;
    int pendingTubeSlot = 0;

    // Output equaliser
    double outputEq700State[maxChannels][2]{};
    double outputEq150State[maxChannels][2]{};
    double outputEq26kState[maxChannels][2]{};

    // Stage 1
    double stage1BiasCoefficient = 0.0;
    double stage1BiasRatio = 0.0;
    double stage1Bias[maxChannels]{};

    // Input network
    double lineNetworkState[maxChannels][2]{};
    double micNetworkState[maxChannels][2]{};

    // Tone stack
    BiquadCoefficients couplingHighPass1{};
    double couplingHighPass1State[maxChannels][2]{};
    double bassState[maxChannels][2]{};
    double midState[maxChannels][2]{};
    double trebleState[maxChannels][2]{};
    BiquadCoefficients couplingHighPass2{};
    double couplingHighPass2State[maxChannels][2]{};
    BiquadCoefficients couplingHighPass3{};
    double couplingHighPass3State[maxChannels][2]{};
    BiquadCoefficients couplingHighPass4{};
    double couplingHighPass4State[maxChannels][2]{};

    // Stages 3 and 4
    double stage3Bias[maxChannels]{};
    double stage3BiasRatio = 0.0;
    double stage4Bias[maxChannels]{};
    double stage4BiasRatio = 0.0;
    double stage4BiasCoefficient = 0.0;

    // Tube switch
    bool switchPending[maxChannels]{};
    int switchCountdown[maxChannels]{};

    // Meter
    BiquadCoefficients meterFilter{};
    double meterHistory[4]{}; // x1, x2, y1, y2
    std::atomic<double> meterValue{ 0.0 };

    // Histories
    DelayRing* interpolatorHistory = nullptr; // 33 base samples per channel
    DelayRing* decimatorHistory = nullptr;    // 32 x OS + 1 sub-samples per channel
    DelayRing* dryDelay = nullptr;            // 32 base samples per channel

private:
    void prepareFormat (double newSampleRate, int newBlockSize, int newNumInputChannels, int newNumOutputChannels);
    void designResamplingFilters() noexcept;
    void designBassShelf() noexcept;
    void applyTreble (float value) noexcept;
    /** The treble shelf of tube `tubeIndex` at `value`, for the raised rate fsOS. */
    static BiquadCoefficients designTreble (int tubeIndex, float value, double fsOS) noexcept;
    /** Designs the pending switch's treble shelf in an earlier block of its window, so that its
        take-over (applyTreble()) only stores it: the design is the dearest part of a take-over. */
    void prepareSwitchTreble() noexcept;
    struct PreparedTreble
    {
        BiquadCoefficients shelf{};
        int tube = -1; // none yet
        float value = 0.0f;
        double rate = 0.0;

        bool isFor (int tubeIndex, float trebleValue, double fsOS) const noexcept
        {
            return tube == tubeIndex && std::memcmp (&value, &trebleValue, sizeof value) == 0 &&
                   std::memcmp (&rate, &fsOS, sizeof rate) == 0;
        }
    };
    PreparedTreble preparedTreble;
    void storeTarget (int index, const BiquadCoefficients& coefficients) noexcept;
    int getNumProcessedChannels() const noexcept;
    void countTubeSwitchDown (int channel) noexcept;
    void stepMeter (double peak) noexcept;
    /** One smoothing step (inline for the same reason as stepTubeSwitch()); returns the entries
        whose value changed. */
    std::uint64_t advanceSmoothing() noexcept { return (smoothingMoving & ~idleRamps) == 0 ? 0 : stepSmoothing(); }
    std::uint64_t stepSmoothing() noexcept;
    void noteSmoothingInputs() noexcept;

    // Entries that may still move: one that a pass leaves bit for bit unchanged stays so until its
    // target, its current value or the coefficient is written. Writes between blocks are found by
    // comparing with the values the last block left (tests and the controls write them directly).
    std::uint64_t smoothingMoving = ~std::uint64_t{ 0 };
    std::uint64_t leftNumSmoothed = 0;
    double leftCoefficient = 0.0;
    double leftCurrent[Smoothed::count]{};
    double leftTarget[Smoothed::count]{};

    // Set by a take-over for the rest of its base sample (each path clears it after the sample).
    bool tookOverThisSample = false;

    // Sub-samples per run of the pipelined path at OS times oversampling. At 4x a run's own costs
    // (the pipeline's first and last steps, its states in and out, the resampling histories)
    // would weigh on only 32 base samples; 256 there keeps the largest stack frame, 1x's, as it is.
    template <int OS> static constexpr int pipelinedSubSamples = OS == 4 ? 256 : 128;

    // The two paths (SampleBySamplePath.cpp, PipelinedPath.cpp), for OS 1, 2 and 4.
    template <int OS, typename Sample>
    void runSampleBySample (int numSamples, Sample* const* inputs, Sample* const* outputs) noexcept;
    template <int OS, typename Sample>
    void runPipelined (int numSamples, Sample* const* inputs, Sample* const* outputs) noexcept;
    // Its kernel sets, each built for its instruction set, with the resampling sums in the lanes of
    // V; and its forms: more than two channels run by run, each to a take-over; one or two
    // overlapped.
    template <int OS, typename Sample>
    void runPipelinedWide (int numSamples, Sample* const* inputs, Sample* const* outputs) noexcept;
    template <int OS, typename Sample>
    void runPipelinedWide512 (int numSamples, Sample* const* inputs, Sample* const* outputs) noexcept;
    template <int OS, typename V, typename Sample>
    void runPipelinedWith (int numSamples, Sample* const* inputs, Sample* const* outputs) noexcept;
    template <int OS, typename V, typename Sample>
    int runPipelinedToTakeOver (int numSamples, Sample* const* inputs, Sample* const* outputs) noexcept;
    template <int OS, typename V, typename Sample>
    void runPipelinedOverlapped (int numSamples, Sample* const* inputs, Sample* const* outputs) noexcept;
    template <typename Front> bool runFrontControls (Front& front, int n, int numChannels) noexcept;
    Kernels kernels = Kernels::twoLane; // the widest the processor has, set by the constructor
    bool takesOverAtThisSample (int numChannels) const noexcept;
    template <typename Sample>
    void processRuns (Path path, int numSamples, Sample* const* inputs, Sample* const* outputs) noexcept;
    template <typename Sample>
    void processDispatch (Path path, int numSamples, Sample* const* inputs, Sample* const* outputs) noexcept;
    template <typename Sample>
    void bypassBlock (int numSamples, Sample* const* inputs, Sample* const* outputs) noexcept;
};

} // namespace QMA
