#include "host/common/whole_factor_rows.h"

#include <cstddef>

#if defined(__SSE2__) && (defined(__x86_64__) || defined(__i386__))
#define UNCHAINED_SSE2_ROWS 1
#include <emmintrin.h>
#endif

namespace {

// Two 0x00RRGGBB colours mixed, weight (0-256) of the second: each component rounded down.
uint32_t BlendColours(uint32_t a, uint32_t b, uint32_t weight) {
  const uint32_t keep = 256 - weight;
  // Red and blue side by side: each sum stays within its 16 bits.
  const uint32_t redBlue = (((a & 0xFF00FF) * keep + (b & 0xFF00FF) * weight) >> 8) & 0xFF00FF;
  const uint32_t green = (((a & 0x00FF00) * keep + (b & 0x00FF00) * weight) >> 8) & 0x00FF00;
  return redBlue | green;
}

// A row's pixels, one at a time or four in a vector.
struct Flat {
  const uint32_t* row;

  [[gnu::always_inline]] uint32_t One(int x) const { return row[x]; }
#ifdef UNCHAINED_SSE2_ROWS
  [[gnu::always_inline]] __m128i Four(int x) const {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + x));
  }
#endif
};

// Two rows' pixels mixed a byte at a time, in 16 bits: (a * (256 - w) + b * w) >> 8.
struct Blended {
  const uint32_t* upper;
  const uint32_t* lower;
  uint32_t weight;
#ifdef UNCHAINED_SSE2_ROWS
  __m128i keep16 = _mm_set1_epi16(static_cast<int16_t>(256 - weight));
  __m128i weight16 = _mm_set1_epi16(static_cast<int16_t>(weight));
#endif

  [[gnu::always_inline]] uint32_t One(int x) const { return BlendColours(upper[x], lower[x], weight); }
#ifdef UNCHAINED_SSE2_ROWS
  [[gnu::always_inline]] __m128i Four(int x) const {
    const __m128i zero = _mm_setzero_si128();
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(upper + x));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(lower + x));
    const __m128i low = _mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(a, zero), keep16),
                                      _mm_mullo_epi16(_mm_unpacklo_epi8(b, zero), weight16));
    const __m128i high = _mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(a, zero), keep16),
                                       _mm_mullo_epi16(_mm_unpackhi_epi8(b, zero), weight16));
    return _mm_packus_epi16(_mm_srli_epi16(low, 8), _mm_srli_epi16(high, 8));
  }
#endif
};

template <typename Pixels>
void WidenOneByOne(const Pixels& pixels, int from, int width, int factor, uint32_t* out) {
  for (int x = from; x < width; ++x) {
    const uint32_t c = pixels.One(x);
    for (int i = 0; i < factor; ++i) out[x * factor + i] = c;
  }
}

#ifdef UNCHAINED_SSE2_ROWS
// Streamed stores go around the cache: the canvas is read next by another process, most
// likely on another core, and a cached store to a line it has read must first take the line
// back from that core.
template <bool Streamed>
void Put(uint32_t* out, __m128i v) {
  if constexpr (Streamed) {
    _mm_stream_si128(reinterpret_cast<__m128i*>(out), v);
  } else {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), v);
  }
}

// Four pixels, each Factor times.
template <int Factor, bool Streamed>
[[gnu::always_inline]] inline void PutWide(uint32_t* out, __m128i v) {
  if constexpr (Factor == 1) {
    Put<Streamed>(out, v);
  } else if constexpr (Factor == 2) {
    Put<Streamed>(out, _mm_unpacklo_epi32(v, v));
    Put<Streamed>(out + 4, _mm_unpackhi_epi32(v, v));
  } else if constexpr (Factor == 3) {
    Put<Streamed>(out, _mm_shuffle_epi32(v, _MM_SHUFFLE(1, 0, 0, 0)));
    Put<Streamed>(out + 4, _mm_shuffle_epi32(v, _MM_SHUFFLE(2, 2, 1, 1)));
    Put<Streamed>(out + 8, _mm_shuffle_epi32(v, _MM_SHUFFLE(3, 3, 3, 2)));
  } else {
    static_assert(Factor == 4);
    Put<Streamed>(out, _mm_shuffle_epi32(v, 0x00));
    Put<Streamed>(out + 4, _mm_shuffle_epi32(v, 0x55));
    Put<Streamed>(out + 8, _mm_shuffle_epi32(v, 0xAA));
    Put<Streamed>(out + 12, _mm_shuffle_epi32(v, 0xFF));
  }
}

template <int Factor, bool Streamed, typename Pixels>
void WidenFrom(const Pixels& pixels, int from, int width, uint32_t* out) {
  int x = from;
  for (; x + 4 <= width; x += 4) PutWide<Factor, Streamed>(out + x * Factor, pixels.Four(x));
  WidenOneByOne(pixels, x, width, Factor, out);
}

// Streamed over whole cache lines only: a line streamed in part is merged with memory's copy
// on its way out, dearer than a cached store. The pixels before the first line that starts
// at a pixel, and after the last whole line, are stored through the cache; where no pixel
// starts a line within a few (an odd pitch at factor 2 or 4), all are.
template <int Factor, typename Pixels>
void Widen(const Pixels& pixels, int width, uint32_t* out) {
  constexpr uintptr_t kLine = 64;
  // Four pixels make 16 * Factor bytes: lines start again every period pixels.
  constexpr int kPeriod = Factor == 1 || Factor == 3 ? 16 : Factor == 2 ? 8 : 4;
  const auto startsLine = [&](int x) { return (reinterpret_cast<uintptr_t>(out + x * Factor) & (kLine - 1)) == 0; };
  int head = 0;
  while (head < kPeriod && !startsLine(head)) ++head;
  if (head == kPeriod || head + kPeriod > width) return WidenFrom<Factor, false>(pixels, 0, width, out);
  const int tail = head + (width - head) / kPeriod * kPeriod;
  WidenFrom<Factor, false>(pixels, 0, head, out);
  WidenFrom<Factor, true>(pixels, head, tail, out);
  WidenFrom<Factor, false>(pixels, tail, width, out);
}
#endif

template <typename Pixels>
void WidenAnyFactor(const Pixels& pixels, int width, int factor, uint32_t* out) {
#ifdef UNCHAINED_SSE2_ROWS
  switch (factor) {
    case 1:
      return Widen<1>(pixels, width, out);
    case 2:
      return Widen<2>(pixels, width, out);
    case 3:
      return Widen<3>(pixels, width, out);
    case 4:
      return Widen<4>(pixels, width, out);
    default:
      break;
  }
#endif
  WidenOneByOne(pixels, 0, width, factor, out);
}

}  // namespace

void FinishRows() {
#ifdef UNCHAINED_SSE2_ROWS
  _mm_sfence();
#endif
}

void WidenRow(const uint32_t* row, int width, int factor, uint32_t* out) {
  WidenAnyFactor(Flat{row}, width, factor, out);
}

void WidenBlendedRows(const uint32_t* upper, const uint32_t* lower, uint32_t weight, int width, int factor,
                      uint32_t* out) {
  WidenAnyFactor(Blended{upper, lower, weight}, width, factor, out);
}
