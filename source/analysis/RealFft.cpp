/*
 * Computes the spectrum of 2^order real samples through an Engine chosen at compile time: FFTW
 * when KORVANE_USE_FFTW is set, otherwise JUCE's FFT. Either engine copies the input into its own
 * work buffer and writes size / 2 + 1 bins, for example 513 for order 10. Because of that buffer,
 * two threads must not call forward on one instance at once.
 */
#include "analysis/RealFft.h"

#include <juce_dsp/juce_dsp.h>

#include <cstring>
#include <mutex>
#include <vector>

#if KORVANE_USE_FFTW
    #include <fftw3.h>

struct RealFft::Engine
{
    explicit Engine (int n)
        : size (n)
    {
        // The planner is not thread-safe; executing a made plan is.
        const std::lock_guard<std::mutex> lock (plannerMutex());
        in = fftwf_alloc_real ((size_t) size);
        out = fftwf_alloc_complex ((size_t) size / 2 + 1);
        // The plan stays bound to these two arrays, which is why forward copies into and out of
        // them.
        plan = fftwf_plan_dft_r2c_1d (size, in, out, FFTW_ESTIMATE);
    }

    ~Engine()
    {
        // Destroying a plan touches planner state too, so it takes the same lock.
        const std::lock_guard<std::mutex> lock (plannerMutex());
        fftwf_destroy_plan (plan);
        fftwf_free (in);
        fftwf_free (out);
    }

    void forward (const float* input, std::complex<float>* output) noexcept
    {
        std::memcpy (in, input, sizeof (float) * (size_t) size);
        fftwf_execute (plan);
        std::memcpy ((void*) output, out, sizeof (fftwf_complex) * ((size_t) size / 2 + 1));
    }

    static std::mutex& plannerMutex()
    {
        static std::mutex m;
        return m;
    }

    const int size;
    float* in = nullptr;
    fftwf_complex* out = nullptr;
    fftwf_plan plan = nullptr;
};

bool RealFft::usesFftw() noexcept
{
    return true;
}
#else
struct RealFft::Engine
{
    explicit Engine (int n)
        : size (n), fft (juce::roundToInt (std::log2 ((double) n))), buffer ((size_t) n * 2, 0.0f)
    {
    }

    void forward (const float* input, std::complex<float>* output) noexcept
    {
        std::memcpy (buffer.data(), input, sizeof (float) * (size_t) size);
        std::fill (buffer.begin() + size, buffer.end(), 0.0f);
        // Works in place, hence the buffer of 2 * size floats; true leaves out the negative
        // frequencies.
        fft.performRealOnlyForwardTransform (buffer.data(), true);
        for (int k = 0; k <= size / 2; ++k)
            output[k] = { buffer[(size_t) (2 * k)], buffer[(size_t) (2 * k + 1)] };
    }

    const int size;
    juce::dsp::FFT fft;
    std::vector<float> buffer;
};

bool RealFft::usesFftw() noexcept
{
    return false;
}
#endif

RealFft::RealFft (int fftOrder)
    : order (fftOrder), engine (std::make_unique<Engine> (1 << fftOrder))
{
}

// Defined here because unique_ptr needs the complete Engine type to delete it.
RealFft::~RealFft() = default;

void RealFft::forward (const float* input, std::complex<float>* output) noexcept
{
    engine->forward (input, output);
}
