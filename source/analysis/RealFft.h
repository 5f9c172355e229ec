#pragma once

#include <complex>
#include <memory>

/** A forward transform of N real samples (N = 2^order) into the N/2 + 1 complex bins 0 .. N/2,
    unscaled. Built on FFTW (single precision) when the build found it, else on the framework's
    own engine; both give the same numbers to float precision.

    Construct and destroy on one thread at a time (plan creation is serialised inside); forward()
    allocates nothing and may run on any one thread per instance.
*/
class RealFft
{
public:
    explicit RealFft (int order);
    ~RealFft();

    int getOrder() const noexcept { return order; }
    int getSize() const noexcept { return 1 << order; }

    /** input: getSize() samples; output: getSize() / 2 + 1 bins. */
    void forward (const float* input, std::complex<float>* output) noexcept;

    /** True when the transforms run on FFTW. */
    static bool usesFftw() noexcept;

private:
    struct Engine;
    const int order;
    std::unique_ptr<Engine> engine;

    RealFft (const RealFft&) = delete;
    RealFft& operator= (const RealFft&) = delete;
};
