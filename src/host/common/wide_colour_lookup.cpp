#include "host/common/wide_colour_lookup.h"

#if defined(__x86_64__) && defined(__GNUC__)
#define UNCHAINED_WIDE_LOOKUP 1
#include <immintrin.h>

#include <array>
#endif

#ifdef UNCHAINED_WIDE_LOOKUP

bool WideColourLookUpWorks() {
  static const bool works =
      __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("avx512vbmi");
  return works;
}

// What follows is built for those processors only, and run only where they are found.
#ifdef __clang__
#pragma clang attribute push(__attribute__((target("avx512f,avx512bw,avx512vbmi"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx512f,avx512bw,avx512vbmi")
#endif

namespace {

// The planes of the last palette looked up in, per thread: rows mostly share one palette,
// and a palette is compared faster than it is taken apart.
struct Planes {
  alignas(64) uint32_t colours[256];
  alignas(64) uint8_t components[3][256];  // blue, green, red
  bool made = false;
};
thread_local Planes planes;

// Byte 4j of 64 colours held in two pairs of vectors, j < 64, as permute indices (each picks
// from one pair of 128 bytes).
constexpr std::array<uint8_t, 64> kLowBytes = [] {
  std::array<uint8_t, 64> bytes{};
  for (int j = 0; j < 64; ++j) bytes[j] = static_cast<uint8_t>(4 * j & 127);
  return bytes;
}();

// Where each of 64 indices goes so that, after the components are interleaved within each
// 128-bit lane (bytes, then pairs), the pixels come out in order: vector q of the four holds
// bytes 4q to 4q + 3 of each lane, and should hold pixels 16q to 16q + 15.
constexpr std::array<uint8_t, 64> kPixelOrder = [] {
  std::array<uint8_t, 64> order{};
  for (int lane = 0; lane < 4; ++lane) {
    for (int q = 0; q < 4; ++q) {
      for (int j = 0; j < 4; ++j) order[16 * lane + 4 * q + j] = static_cast<uint8_t>(16 * q + 4 * lane + j);
    }
  }
  return order;
}();

bool SameColours(const uint32_t* a, const uint32_t* b) {
  __mmask16 differ = 0;
  for (int i = 0; i < 256; i += 16) {
    differ |= _mm512_cmpneq_epi32_mask(_mm512_loadu_si512(a + i), _mm512_load_si512(b + i));
  }
  return differ == 0;
}

void MakePlanes(const uint32_t* colours) {
  const __m512i low = _mm512_loadu_si512(kLowBytes.data());
  for (int group = 0; group < 4; ++group) {
    const uint32_t* c = colours + 64 * group;
    const __m512i a = _mm512_loadu_si512(c);
    const __m512i b = _mm512_loadu_si512(c + 16);
    const __m512i d = _mm512_loadu_si512(c + 32);
    const __m512i e = _mm512_loadu_si512(c + 48);
    for (int k = 0; k < 3; ++k) {
      const __m512i pick = _mm512_add_epi8(low, _mm512_set1_epi8(static_cast<char>(k)));
      const __m512i first = _mm512_permutex2var_epi8(a, pick, b);   // colours 0-31 of the group
      const __m512i second = _mm512_permutex2var_epi8(d, pick, e);  // colours 32-63
      _mm512_storeu_si512(planes.components[k] + 64 * group, _mm512_mask_blend_epi8(~0ull << 32, first, second));
    }
    for (int i = 0; i < 64; i += 16) _mm512_store_si512(planes.colours + 64 * group + i, _mm512_loadu_si512(c + i));
  }
  planes.made = true;
}

// One component of 64 pixels from its plane: indices below 128 from the first half, the
// others from the second.
struct Plane {
  __m512i quarters[4];
  [[gnu::always_inline]] __m512i Of(__m512i indices, __mmask64 high) const {
    return _mm512_mask_blend_epi8(high, _mm512_permutex2var_epi8(quarters[0], indices, quarters[1]),
                                  _mm512_permutex2var_epi8(quarters[2], indices, quarters[3]));
  }
};

}  // namespace

void WideLookUpColours(const uint8_t* indices, const uint32_t* colours, int count, uint32_t* out) {
  if (!planes.made || !SameColours(colours, planes.colours)) MakePlanes(colours);
  Plane p[3];
  for (int k = 0; k < 3; ++k) {
    for (int q = 0; q < 4; ++q) p[k].quarters[q] = _mm512_load_si512(planes.components[k] + 64 * q);
  }
  const __m512i order = _mm512_loadu_si512(kPixelOrder.data());
  const __m512i zero = _mm512_setzero_si512();
  const auto sixtyFour = [&](int x) {
    // (In its zero-masking form, all lanes kept: the plain one trips an uninitialised-use
    // warning inside the compiler's own header.)
    const __m512i v = _mm512_maskz_permutexvar_epi8(~__mmask64{0}, order, _mm512_loadu_si512(indices + x));
    const __mmask64 high = _mm512_movepi8_mask(v);
    const __m512i blue = p[0].Of(v, high);
    const __m512i green = p[1].Of(v, high);
    const __m512i red = p[2].Of(v, high);
    const __m512i blueGreenLow = _mm512_unpacklo_epi8(blue, green);
    const __m512i blueGreenHigh = _mm512_unpackhi_epi8(blue, green);
    const __m512i redLow = _mm512_unpacklo_epi8(red, zero);
    const __m512i redHigh = _mm512_unpackhi_epi8(red, zero);
    _mm512_storeu_si512(out + x, _mm512_unpacklo_epi16(blueGreenLow, redLow));
    _mm512_storeu_si512(out + x + 16, _mm512_unpackhi_epi16(blueGreenLow, redLow));
    _mm512_storeu_si512(out + x + 32, _mm512_unpacklo_epi16(blueGreenHigh, redHigh));
    _mm512_storeu_si512(out + x + 48, _mm512_unpackhi_epi16(blueGreenHigh, redHigh));
  };
  int x = 0;
  for (; x + 64 <= count; x += 64) sixtyFour(x);
  // The rest as the last 64, some of them again.
  if (x < count) sixtyFour(count - 64);
}

#ifdef __clang__
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif

#else

bool WideColourLookUpWorks() { return false; }

void WideLookUpColours(const uint8_t*, const uint32_t*, int, uint32_t*) {}

#endif
