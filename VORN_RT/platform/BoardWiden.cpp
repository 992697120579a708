/*
 * Turns a row of RGB565 pixels into 32-bit ones, eight at a time where SSE2 is built in and one at
 * a time for the rest. Both paths must give the same bits: the vector code repeats WidenPixel's
 * arithmetic in four lanes, so a change to one belongs in the other too. Neither row needs
 * alignment.
 */
#include "VORN_RT/platform/BoardWiden.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

void WidenRow(const uint16_t* src, uint32_t* dst, int n, const TWideFormat& f, bool doubled) {
    int x = 0;
#if defined(__SSE2__)
    // Eight pixels a step; the shifts are the same for all lanes.
    const __m128i zero = _mm_setzero_si128(), m5 = _mm_set1_epi32(31), m6 = _mm_set1_epi32(63);
    const __m128i alpha = _mm_set1_epi32(static_cast<int>(f.AMask));
    const __m128i rs = _mm_cvtsi32_si128(static_cast<int>(f.RShift));
    const __m128i gs = _mm_cvtsi32_si128(static_cast<int>(f.GShift));
    const __m128i bs = _mm_cvtsi32_si128(static_cast<int>(f.BShift));
    auto widen4 = [&](__m128i v) {
        __m128i r = _mm_srli_epi32(v, 11), g = _mm_and_si128(_mm_srli_epi32(v, 5), m6), b = _mm_and_si128(v, m5);
        r = _mm_or_si128(_mm_slli_epi32(r, 3), _mm_srli_epi32(r, 2));
        g = _mm_or_si128(_mm_slli_epi32(g, 2), _mm_srli_epi32(g, 4));
        b = _mm_or_si128(_mm_slli_epi32(b, 3), _mm_srli_epi32(b, 2));
        return _mm_or_si128(_mm_or_si128(_mm_sll_epi32(r, rs), _mm_sll_epi32(g, gs)),
                            _mm_or_si128(_mm_sll_epi32(b, bs), alpha));
    };
    auto store = [&](int at, __m128i w) {
        if (!doubled) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + at), w);
            return;
        }
        // Interleaving w with itself turns A B C D into A A B B and C C D D, so the output index
        // is twice the input's.
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + 2 * at), _mm_unpacklo_epi32(w, w));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + 2 * at + 4), _mm_unpackhi_epi32(w, w));
    };
    for (; x + 8 <= n; x += 8) {
        const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + x));
        store(x, widen4(_mm_unpacklo_epi16(p, zero)));
        store(x + 4, widen4(_mm_unpackhi_epi16(p, zero)));
    }
#endif
    // A row of 19 leaves 3 pixels here after two vector steps; without SSE2 the whole row comes
    // this way.
    for (; x < n; ++x) {
        const uint32_t w = WidenPixel(src[x], f);
        if (doubled) {
            dst[2 * x] = w;
            dst[2 * x + 1] = w;
        } else {
            dst[x] = w;
        }
    }
}
