// The block passes of the engine as templates over one vector instruction set.
//
// This file is included once per instruction set (see BlockKernelsSse2.cpp and
// BlockKernelsAvx2.cpp) with TESS_IMPL_SIMD naming the vector type, TESS_IMPL_TARGET the
// function attribute for that set and TESS_IMPL_NAMESPACE a namespace of its own. All
// functions have internal linkage, so the two copies never mix.
//
// Every pass evaluates exactly the operations of the scalar formulas in Kernels.h, in the
// same order, lane by lane. The only approximations are the sine, tangent, exponential
// and sine/cosine functions below, each accurate to a unit in the last place or better.

#include "BlockKernels.h"
#include "Kernels.h"
#include "Simd.h"
#include "Waves.h"

#include <cmath>

namespace tessdsp::TESS_IMPL_NAMESPACE
{
namespace
{
using S = simd::TESS_IMPL_SIMD;
using V = S::V;
using I = S::I;
using D = S::D;
constexpr int L = S::width;

using namespace kernels;

#define TT TESS_IMPL_TARGET

//==============================================================================
// Elementary functions

// sin (6.2831855f * x): the argument is formed in float as the scalar formula does,
// reduced by the nearest multiple of pi and evaluated in double precision with the
// Taylor series to the 17th power, then rounded once to float; so the result is the
// correctly rounded sine but for the rarest double-rounding cases.
TT inline D sinReduced (D a, D k)
{
    const D r = S::dsub (S::dsub (a, S::dmul (k, S::dset1 (3.141592653589793))), S::dmul (k, S::dset1 (1.2246467991473532e-16)));
    const D r2 = S::dmul (r, r);
    D p = S::dset1 (2.8114572543455206e-15);
    p = S::dsub (S::dmul (p, r2), S::dset1 (7.647163731819816e-13));
    p = S::dadd (S::dmul (p, r2), S::dset1 (1.6059043836821613e-10));
    p = S::dsub (S::dmul (p, r2), S::dset1 (2.505210838544172e-08));
    p = S::dadd (S::dmul (p, r2), S::dset1 (2.755731922398589e-06));
    p = S::dsub (S::dmul (p, r2), S::dset1 (0.0001984126984126984));
    p = S::dadd (S::dmul (p, r2), S::dset1 (0.008333333333333333));
    p = S::dsub (S::dmul (p, r2), S::dset1 (0.16666666666666666));
    return S::dadd (r, S::dmul (S::dmul (r, r2), p));
}

TT inline V sinTwoPi (V x)
{
    const V a = S::mul (S::set1 (kTwoPi), x);
    const I k = S::roundToInt (S::mul (a, S::set1 (0.31830987f)));
    D aLow, aHigh, kLow, kHigh;
    S::toDouble (a, aLow, aHigh);
    S::toDouble (S::toFloat (k), kLow, kHigh);
    V s = S::fromDouble (sinReduced (aLow, kLow), sinReduced (aHigh, kHigh));
    // An odd multiple of pi flips the sign.
    s = S::bitXor (s, S::asFloat (S::shiftLeft (k, 31)));
    return S::min (S::max (s, S::set1 (-1.0f)), S::set1 (1.0f));
}

TT inline D sinSeries (D u, D u2)
{
    D p = S::dset1 (7.647163731819816e-13);
    p = S::dadd (S::dmul (p, u2), S::dset1 (-1.6059043836821613e-10));
    p = S::dadd (S::dmul (p, u2), S::dset1 (2.505210838544172e-08));
    p = S::dadd (S::dmul (p, u2), S::dset1 (-2.755731922398589e-06));
    p = S::dadd (S::dmul (p, u2), S::dset1 (0.0001984126984126984));
    p = S::dadd (S::dmul (p, u2), S::dset1 (-0.008333333333333333));
    p = S::dadd (S::dmul (p, u2), S::dset1 (0.16666666666666666));
    return S::dsub (u, S::dmul (S::dmul (u, u2), p));
}

TT inline D cosSeries (D u2)
{
    D p = S::dset1 (4.779477332387385e-14);
    p = S::dadd (S::dmul (p, u2), S::dset1 (-1.1470745597729725e-11));
    p = S::dadd (S::dmul (p, u2), S::dset1 (2.08767569878681e-09));
    p = S::dadd (S::dmul (p, u2), S::dset1 (-2.755731922398589e-07));
    p = S::dadd (S::dmul (p, u2), S::dset1 (2.48015873015873e-05));
    p = S::dadd (S::dmul (p, u2), S::dset1 (-0.001388888888888889));
    p = S::dadd (S::dmul (p, u2), S::dset1 (0.041666666666666664));
    p = S::dadd (S::dmul (p, u2), S::dset1 (-0.5));
    return S::dadd (S::dmul (p, u2), S::dset1 (1.0));
}

// tan (z) for z in [0, 0.45 pi], in double precision and rounded once to float: above
// pi/4 it is the cotangent of pi/2 - z, so both series stay on [0, pi/4].
TT inline D tanDouble (D z)
{
    const D upper = S::dgreaterThan (z, S::dset1 (0.7853981633974483));
    const D u = S::dselect (upper, z, S::dsub (S::dset1 (1.5707963267948966), z));
    const D u2 = S::dmul (u, u);
    const D s = sinSeries (u, u2);
    const D c = cosSeries (u2);
    return S::dselect (upper, S::ddiv (s, c), S::ddiv (c, s));
}

TT inline V tanOf (V z)
{
    D low, high;
    S::toDouble (z, low, high);
    return S::fromDouble (tanDouble (low), tanDouble (high));
}

TT inline D exp2Fraction (D f)
{
    // 2^f = e^(f ln 2) for f in [-0.5, 0.5]: the Taylor series to the 10th power is exact
    // to about 1e-11, far below a float's precision.
    D p = S::dset1 (7.054911620801121e-09);
    p = S::dadd (S::dmul (p, f), S::dset1 (1.0178086009239696e-07));
    p = S::dadd (S::dmul (p, f), S::dset1 (1.3215486790144305e-06));
    p = S::dadd (S::dmul (p, f), S::dset1 (1.5252733804059838e-05));
    p = S::dadd (S::dmul (p, f), S::dset1 (0.00015403530393381606));
    p = S::dadd (S::dmul (p, f), S::dset1 (0.0013333558146428441));
    p = S::dadd (S::dmul (p, f), S::dset1 (0.009618129107628477));
    p = S::dadd (S::dmul (p, f), S::dset1 (0.055504108664821576));
    p = S::dadd (S::dmul (p, f), S::dset1 (0.2402265069591007));
    p = S::dadd (S::dmul (p, f), S::dset1 (0.6931471805599453));
    return S::dadd (S::dmul (p, f), S::dset1 (1.0));
}

// 2^y for y in [0, 8]: 2 to the fractional part in double, rounded once to float, then
// scaled by the whole power of two (exact).
TT inline V exp2Of (V y)
{
    const I n = S::roundToInt (y);
    const V f = S::sub (y, S::toFloat (n));
    D low, high;
    S::toDouble (f, low, high);
    const V fraction = S::fromDouble (exp2Fraction (low), exp2Fraction (high));
    const V scale = S::asFloat (S::shiftLeft (S::iadd (n, S::iset1 (127)), 23));
    return S::mul (fraction, scale);
}

// sin and cos of theta in [0, pi/2]. Above pi/4 the complement pi/2 - theta (formed
// exactly) is used, so both series run on [0, pi/4] where they are at their most
// accurate, in double precision with one rounding to float.
TT inline void sinCosQuarter (V theta, V& sine, V& cosine)
{
    D parts[2];
    S::toDouble (theta, parts[0], parts[1]);
    D sines[2], cosines[2];
    for (int h = 0; h < 2; ++h)
    {
        const D upper = S::dgreaterThan (parts[h], S::dset1 (0.7853981633974483));
        const D u = S::dselect (upper, parts[h], S::dsub (S::dset1 (1.5707963267948966), parts[h]));
        const D u2 = S::dmul (u, u);
        const D s = sinSeries (u, u2);
        const D c = cosSeries (u2);
        sines[h] = S::dselect (upper, s, c);
        cosines[h] = S::dselect (upper, c, s);
    }
    sine = S::fromDouble (sines[0], sines[1]);
    cosine = S::fromDouble (cosines[0], cosines[1]);
}

TT inline V wrap (V x) { return S::sub (x, S::floor (x)); }

TT inline V waveOf (int wave, V x)
{
    switch (wave)
    {
        case triangle:
        {
            const V up = S::sub (S::mul (S::set1 (4.0f), x), S::set1 (1.0f));
            const V down = S::sub (S::set1 (3.0f), S::mul (S::set1 (4.0f), x));
            return S::select (S::lessThan (x, S::set1 (0.5f)), down, up);
        }
        case ramp:
        {
            const V value = S::sub (S::mul (S::set1 (2.0f), x), S::set1 (1.0f));
            const V s = S::div (S::sub (x, S::set1 (0.97f)), S::set1 (0.03f));
            const V blended = S::sub (S::mul (value, S::sub (S::set1 (1.0f), s)), s);
            return S::select (S::greaterThan (x, S::set1 (0.97f)), value, blended);
        }
        default:
            return sinTwoPi (x);
    }
}

//==============================================================================
// Delay lines

inline void mirrorStart (float* line)
{
    for (int i = 0; i < kDelayGuard; ++i)
        line[kDelayLength + i] = line[i];
}

// What the feedback paths write into a delay line is kept finite: a NaN or infinity
// arriving in the input is written as silence, so it cannot circulate through the
// feedback. Finite values are written unchanged.
inline float finiteOrZero (float value) { return std::isfinite (value) ? value : 0.0f; }

inline void writeSample (float* line, int index, float value)
{
    line[index] = value;
    if (index < kDelayGuard)
        line[kDelayLength + index] = value;
}

TT inline V finiteOrZero (V values)
{
    // x - x is 0 exactly when x is finite.
    return S::bitAnd (values, S::equal (S::sub (values, values), S::zero()));
}

// Writes L samples as they are. Only the feedback paths need finiteOrZero first: what
// feeds back must stay finite, while raw input leaves the line on its own.
TT inline void writeVector (float* line, int index, V values)
{
    if (index + L <= kDelayLength)
    {
        S::store (line + index, values);
        if (index < kDelayGuard)
            mirrorStart (line);
        return;
    }
    alignas (32) float lanes[L];
    S::store (lanes, values);
    for (int j = 0; j < L; ++j)
        writeSample (line, (index + j) & kDelayMask, lanes[j]);
}

TT inline V catmullRomV (V ym1, V y0, V y1, V y2, V t)
{
    const V half = S::set1 (0.5f);
    const V c1 = S::mul (half, S::sub (y1, ym1));
    const V c2 = S::sub (S::add (S::sub (ym1, S::mul (S::set1 (2.5f), y0)), S::mul (S::set1 (2.0f), y1)), S::mul (half, y2));
    const V c3 = S::add (S::mul (half, S::sub (y2, ym1)), S::mul (S::set1 (1.5f), S::sub (y0, y1)));
    return S::add (S::mul (S::add (S::mul (S::add (S::mul (c3, t), c2), t), c1), t), y0);
}

// Reads, for every lane, `delay` samples behind that lane's slot.
TT inline V readDelayV (const float* line, I slots, V delay)
{
    const V clamped = S::min (S::max (delay, S::set1 (kMinDelay)), S::set1 (kMaxDelay));
    const V position = S::sub (S::toFloat (slots), clamped);
    const V base = S::floor (position);
    const I first = S::iand (S::isub (S::roundToInt (base), S::iset1 (1)), S::iset1 (kDelayMask));
    V ym1, y0, y1, y2;
    S::taps (line, first, ym1, y0, y1, y2);
    return catmullRomV (ym1, y0, y1, y2, S::sub (position, base));
}

// The slot of every lane of a vector of samples, advanced a vector at a time.
struct Slots
{
    TT explicit Slots (int writeIndex) : scalar (writeIndex & kDelayMask), lanes (S::iand (S::iadd (S::iset1 (writeIndex), S::ramp()), S::iset1 (kDelayMask))) {}
    TT void advance()
    {
        scalar = (scalar + L) & kDelayMask;
        lanes = S::iand (S::iadd (lanes, S::iset1 (L)), S::iset1 (kDelayMask));
    }
    int scalar;
    I lanes;
};

// The delay kernels read L samples before writing them. That equals the sample-by-sample
// order (write, then read) whenever no read reaches a slot written within the same
// vector, which holds for delays of at least L + 2 samples; shorter delays (only at
// unusually low sample rates) take the sample-by-sample path.
inline bool vectorReadsAreSafe (float minimumDelay) { return minimumDelay >= static_cast<float> (L + 2); }

// Writes a vector of samples into the line: the dry input plus the previous wet sample
// times the feedback gain, as the sample-by-sample kernel does. Without feedback the sum
// is the dry input itself, so it is stored directly.
TT inline void writeWithFeedback (float* line, int slot, const float* dry, const float* feedback, bool noFeedback,
                                  float gainScale, float& memory, V wet)
{
    if (noFeedback)
    {
        writeVector (line, slot, S::load (dry));
        return;
    }
    const V gain = S::mul (S::set1 (gainScale), S::load (feedback));
    writeVector (line, slot, finiteOrZero (S::add (S::load (dry), S::mul (S::shiftIn (memory, wet), gain))));
    memory = S::lastLane (wet);
}

TT void flanger (DelayChannel& channel, int writeIndex, const float* dry, const float* lfo, const float* depth,
                 const float* feedback, bool noFeedback, float samplesPerMs, float* wet, int n)
{
    float* const line = channel.line;
    float memory = channel.feedbackMemory;
    int i = 0;
    if (vectorReadsAreSafe (0.25f * samplesPerMs))
    {
        Slots slots (writeIndex);
        for (; i + L <= n; i += L, slots.advance())
        {
            const V q = S::load (lfo + i);
            const V delayMs = S::add (S::mul (S::mul (S::add (q, S::set1 (1.0f)), S::set1 (3.75f)), S::load (depth + i)), S::set1 (0.25f));
            const V w = readDelayV (line, slots.lanes, S::mul (delayMs, S::set1 (samplesPerMs)));
            writeWithFeedback (line, slots.scalar, dry + i, feedback + i, noFeedback, kFlangerFeedback, memory, w);
            S::store (wet + i, w);
        }
        if (i > 0)
            memory = wet[i - 1];
    }
    for (; i < n; ++i)
    {
        const int slot = (writeIndex + i) & kDelayMask;
        writeSample (line, slot, finiteOrZero (dry[i] + memory * (kFlangerFeedback * feedback[i])));
        memory = readDelay (line, slot, flangerDelay (lfo[i], depth[i], samplesPerMs));
        wet[i] = memory;
    }
    channel.feedbackMemory = memory;
}

TT void chorus (DelayChannel& channel, int writeIndex, const float* dry, const float* const* voiceWaves,
                const float* depth, const float* feedback, bool noFeedback, float samplesPerMs, float* wet, int n)
{
    float* const line = channel.line;
    float memory = channel.feedbackMemory;
    int i = 0;
    if (vectorReadsAreSafe (kChorusBaseMs[0] * samplesPerMs))
    {
        Slots slots (writeIndex);
        for (; i + L <= n; i += L, slots.advance())
        {
            const V d = S::load (depth + i);
            V sum = S::zero();
            for (int voice = 0; voice < 3; ++voice)
            {
                const V v = S::load (voiceWaves[voice] + i);
                const V delayMs = S::add (S::mul (S::mul (S::add (v, S::set1 (1.0f)), S::set1 (3.5f)), d), S::set1 (kChorusBaseMs[voice]));
                sum = S::add (sum, readDelayV (line, slots.lanes, S::mul (delayMs, S::set1 (samplesPerMs))));
            }
            const V w = S::mul (sum, S::set1 (kChorusVoiceGain));
            writeWithFeedback (line, slots.scalar, dry + i, feedback + i, noFeedback, kChorusFeedback, memory, w);
            S::store (wet + i, w);
        }
        if (i > 0)
            memory = wet[i - 1];
    }
    for (; i < n; ++i)
    {
        const int slot = (writeIndex + i) & kDelayMask;
        writeSample (line, slot, finiteOrZero (dry[i] + memory * (kChorusFeedback * feedback[i])));
        float sum = 0.0f;
        for (int voice = 0; voice < 3; ++voice)
            sum += readDelay (line, slot, chorusDelay (voiceWaves[voice][i], depth[i], voice, samplesPerMs));
        memory = sum * kChorusVoiceGain;
        wet[i] = memory;
    }
    channel.feedbackMemory = memory;
}

TT void vibrato (DelayChannel& channel, int writeIndex, const float* dry, const float* lfo, const float* depth,
                 float twoPiRate, float sampleRate, float samplesPerMs, float* wet, int n)
{
    float* const line = channel.line;
    int i = 0;
    if (vectorReadsAreSafe (samplesPerMs))
    {
        Slots slots (writeIndex);
        for (; i + L <= n; i += L, slots.advance())
        {
            V amplitude = S::div (S::mul (S::set1 (0.0285f), S::load (depth + i)), S::set1 (twoPiRate));
            amplitude = S::mul (S::mul (amplitude, S::set1 (sampleRate)), S::set1 (0.5f));
            amplitude = S::min (amplitude, S::set1 (12.0f * samplesPerMs));
            const V delay = S::add (S::mul (S::add (S::load (lfo + i), S::set1 (1.0f)), amplitude), S::set1 (samplesPerMs));
            const V w = readDelayV (line, slots.lanes, delay);
            writeVector (line, slots.scalar, S::load (dry + i));
            S::store (wet + i, w);
        }
    }
    for (; i < n; ++i)
    {
        const int slot = (writeIndex + i) & kDelayMask;
        writeSample (line, slot, dry[i]);
        const float amplitude = vibratoAmplitude (depth[i], twoPiRate, sampleRate, samplesPerMs);
        wet[i] = readDelay (line, slot, vibratoDelay (lfo[i], amplitude, samplesPerMs));
    }
}

//==============================================================================
// Map passes (n is a multiple of 8, the arrays are padded accordingly)

TT void wrapPhases (const float* in, float offset, float* out, int n)
{
    const V o = S::set1 (offset);
    for (int i = 0; i < n; i += L)
        S::store (out + i, wrap (S::add (S::load (in + i), o)));
}

TT void waves (int wave, const float* phase, float* out, int n, float tanh6)
{
    // One loop per shape, so that each loop keeps its constants in registers.
    switch (wave)
    {
        case triangle:
            for (int i = 0; i < n; i += L)
                S::store (out + i, waveOf (triangle, S::load (phase + i)));
            return;
        case ramp:
            for (int i = 0; i < n; i += L)
                S::store (out + i, waveOf (ramp, S::load (phase + i)));
            return;
        case square:
            for (int i = 0; i < n; i += L)
                S::store (out + i, sinTwoPi (S::load (phase + i)));
            for (int i = 0; i < n; ++i)
                out[i] = tanhFloat (6.0f * out[i]) / tanh6;
            return;
        default:
            for (int i = 0; i < n; i += L)
                S::store (out + i, sinTwoPi (S::load (phase + i)));
            return;
    }
}

TT void phaserCoefficients (const float* lfo, const float* depth, float sampleRate, float* coefficients, int n)
{
    const V one = S::set1 (1.0f);
    for (int i = 0; i < n; i += L)
    {
        const V q = S::load (lfo + i);
        const V octaves = S::mul (S::add (S::mul (S::set1 (0.5f), q), S::set1 (0.5f)),
                                  S::add (S::mul (S::set1 (3.8f), S::load (depth + i)), one));
        const V corner = S::min (S::mul (S::set1 (150.0f), exp2Of (octaves)), S::set1 (0.45f * sampleRate));
        const V k = tanOf (S::div (S::mul (S::set1 (kPi), corner), S::set1 (sampleRate)));
        S::store (coefficients + i, S::div (S::sub (k, one), S::add (k, one)));
    }
}

TT void tremolo (const float* dry, const float* lfo, const float* depth, float* wet, int n)
{
    int i = 0;
    for (; i + L <= n; i += L)
    {
        const V gain = S::sub (S::set1 (1.0f), S::mul (S::mul (S::set1 (0.5f), S::load (depth + i)),
                                                       S::sub (S::set1 (1.0f), S::load (lfo + i))));
        S::store (wet + i, S::mul (S::load (dry + i), gain));
    }
    for (; i < n; ++i)
        wet[i] = dry[i] * tremoloGain (lfo[i], depth[i]);
}

TT void autoPanGains (const float* lfo, const float* depth, float* cosine, float* sine, int n)
{
    for (int i = 0; i < n; i += L)
    {
        const V v = S::mul (S::load (lfo + i), S::load (depth + i));
        const V angle = S::mul (S::add (S::min (v, S::set1 (1.0f)), S::set1 (1.0f)), S::set1 (kPiOverFour));
        V s, c;
        sinCosQuarter (S::select (S::lessThan (v, S::set1 (-1.0f)), angle, S::zero()), s, c);
        S::store (cosine + i, c);
        S::store (sine + i, s);
    }
}

TT void autoPanApply (const float* dry, const float* gain, float* wet, int n)
{
    int i = 0;
    for (; i + L <= n; i += L)
        S::store (wet + i, S::mul (S::mul (S::load (dry + i), S::set1 (kSqrtTwo)), S::load (gain + i)));
    for (; i < n; ++i)
        wet[i] = dry[i] * kSqrtTwo * gain[i];
}

//==============================================================================
// Sample-by-sample passes

void phaserChains (const float* dryLeft, const float* dryRight, const float* coefficientsLeft,
                   const float* coefficientsRight, const float* feedback, float* allpassLeft, float* allpassRight,
                   float* feedbackMemories, float* wetLeft, float* wetRight, int n)
{
    // Both channels side by side in the two low lanes of one vector: the same operations
    // as the scalar chain, for two channels at once.
    __m128 memories[kAllpassStages];
    for (int j = 0; j < kAllpassStages; ++j)
        memories[j] = _mm_setr_ps (allpassLeft[j], allpassRight[j], 0.0f, 0.0f);
    __m128 last = _mm_setr_ps (feedbackMemories[0], feedbackMemories[1], 0.0f, 0.0f);
    const __m128 gainScale = _mm_set1_ps (kPhaserFeedback);

    for (int i = 0; i < n; ++i)
    {
        const __m128 x = _mm_unpacklo_ps (_mm_load_ss (dryLeft + i), _mm_load_ss (dryRight + i));
        const __m128 a = _mm_unpacklo_ps (_mm_load_ss (coefficientsLeft + i), _mm_load_ss (coefficientsRight + i));
        __m128 u = _mm_add_ps (x, _mm_mul_ps (last, _mm_mul_ps (gainScale, _mm_set1_ps (feedback[i]))));
        for (auto& s : memories)
        {
            const __m128 y = _mm_add_ps (_mm_mul_ps (a, u), s);
            s = _mm_sub_ps (u, _mm_mul_ps (a, y));
            u = y;
        }
        last = u;
        _mm_store_ss (wetLeft + i, u);
        _mm_store_ss (wetRight + i, _mm_shuffle_ps (u, u, _MM_SHUFFLE (1, 1, 1, 1)));
    }

    alignas (16) float lanes[4];
    for (int j = 0; j < kAllpassStages; ++j)
    {
        _mm_store_ps (lanes, memories[j]);
        allpassLeft[j] = lanes[0];
        allpassRight[j] = lanes[1];
    }
    _mm_store_ps (lanes, last);
    feedbackMemories[0] = lanes[0];
    feedbackMemories[1] = lanes[1];
}

TT float output (float* out, const float* wet, const float* mix, bool mixesDry, float wetCompensation,
                 float outputGain, float peak, int n)
{
    int i = 0;
    V peaks = S::set1 (peak);
    const V gain = S::set1 (outputGain);
    if (mixesDry)
    {
        const V compensation = S::set1 (wetCompensation);
        for (; i + L <= n; i += L)
        {
            const V m = S::load (mix + i);
            const V dryGain = S::sub (S::set1 (1.0f), S::mul (S::set1 (0.5f), m));
            const V y = S::mul (S::add (S::mul (S::mul (S::load (wet + i), m), compensation), S::mul (S::load (out + i), dryGain)), gain);
            S::store (out + i, y);
            peaks = S::max (S::abs (y), peaks); // a NaN sample leaves the peak alone
        }
        peak = S::maxLane (peaks);
        for (; i < n; ++i)
        {
            out[i] = (wet[i] * mix[i] * wetCompensation + out[i] * (1.0f - 0.5f * mix[i])) * outputGain;
            peak = std::max (peak, std::abs (out[i]));
        }
        return peak;
    }
    for (; i + L <= n; i += L)
    {
        const V y = S::mul (S::load (wet + i), gain);
        S::store (out + i, y);
        peaks = S::max (S::abs (y), peaks); // a NaN sample leaves the peak alone
    }
    peak = S::maxLane (peaks);
    for (; i < n; ++i)
    {
        out[i] = wet[i] * outputGain;
        peak = std::max (peak, std::abs (out[i]));
    }
    return peak;
}

#undef TT
} // namespace

const BlockKernels& kernelTable()
{
    static const BlockKernels table { TESS_IMPL_NAME,        wrapPhases, waves,   chorus, flanger, vibrato,
                                      phaserCoefficients,       phaserChains, tremolo, autoPanGains, autoPanApply, output };
    return table;
}
} // namespace tessdsp::TESS_IMPL_NAMESPACE
