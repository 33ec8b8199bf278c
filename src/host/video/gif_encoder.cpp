/*
 * Writes an animated GIF, each frame with its own colour table and LZW data. Add goes over the
 * changed rectangle twice: first to learn which indices are really drawn, which decides the
 * transparent index and the table's size, then to build the pixels for GifLzw. GifLzw finds known
 * strings through CodeTable and packs the codes with BitPacker, and PutSubBlocks frames the
 * result. Open must come first and Finish last, since the file ends with a trailer byte.
 */
#include "host/video/gif_encoder.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace {

constexpr int kMaxCodeBits = 12;
constexpr int kCodeLimit = 1 << kMaxCodeBits;
// Open addressing over (prefix code, next index); a prime above twice the code limit.
constexpr int kHashSize = 9973;

class BitPacker {
 public:
  explicit BitPacker(std::vector<uint8_t>* bytes) : out(bytes) {}
  void Put(uint32_t code, int bits) {
    // Codes fill each byte from its low bit. At most 7 bits wait between calls, so a 12-bit code
    // makes 19 at most, well within the 32.
    pending |= code << count;
    count += bits;
    while (count >= 8) {
      out->push_back(static_cast<uint8_t>(pending));
      pending >>= 8;
      count -= 8;
    }
  }
  void Flush() {
    if (count > 0) out->push_back(static_cast<uint8_t>(pending));
    pending = 0;
    count = 0;
  }

 private:
  std::vector<uint8_t>* out;
  uint32_t pending = 0;
  int count = 0;
};

class CodeTable {
 public:
  // -1 marks an empty slot; a real key is never negative, being a code below 4096 shifted by 8
  // with a byte below it.
  void Clear() { std::fill(std::begin(keys), std::end(keys), -1); }
  // The code for prefix followed by index, or -1.
  int Find(int prefix, uint8_t index) const {
    const int32_t key = prefix << 8 | index;
    // Probing steps to the next slot until it meets the key or a gap. GifLzw clears the table
    // before it holds 4096 entries, so there is always a gap and the loop ends.
    for (int slot = Slot(key);; slot = (slot + 1) % kHashSize) {
      if (keys[slot] == key) return codes[slot];
      if (keys[slot] < 0) return -1;
    }
  }
  // The key must not be in the table yet: GifLzw inserts only after Find has returned -1.
  void Insert(int prefix, uint8_t index, int code) {
    const int32_t key = prefix << 8 | index;
    int slot = Slot(key);
    while (keys[slot] >= 0) slot = (slot + 1) % kHashSize;
    keys[slot] = key;
    codes[slot] = static_cast<int16_t>(code);
  }

 private:
  static int Slot(int32_t key) { return static_cast<int>(static_cast<uint32_t>(key) * 2654435761u % kHashSize); }
  int32_t keys[kHashSize];
  int16_t codes[kHashSize];
};

void PutShort(std::FILE* out, int value) {
  std::fputc(value & 0xFF, out);
  std::fputc(value >> 8 & 0xFF, out);
}

// The data in sub-blocks of at most 255 bytes, then the empty block that ends them.
void PutSubBlocks(std::FILE* out, const std::vector<uint8_t>& data) {
  for (size_t at = 0; at < data.size(); at += 255) {
    const size_t length = std::min<size_t>(255, data.size() - at);
    std::fputc(static_cast<int>(length), out);
    std::fwrite(data.data() + at, 1, length, out);
  }
  std::fputc(0, out);
}

}  // namespace

std::vector<uint8_t> GifLzw(const std::vector<uint8_t>& indices, int minCodeSize) {
  std::vector<uint8_t> bytes;
  BitPacker packer(&bytes);
  // The table takes about 60 KB, so each thread keeps one off the stack and reuses it; it has to
  // be cleared on every call.
  static thread_local CodeTable table;
  // With minCodeSize 2, the indices are 0 to 3, clear is 4, end is 5, the first free code is 6 and
  // codes start 3 bits wide.
  const int clear = 1 << minCodeSize;
  const int end = clear + 1;
  int bits = minCodeSize + 1;
  int next = end + 1;
  table.Clear();
  packer.Put(clear, bits);
  // After each code the decoder, one entry behind, widens its codes as the table reaches a
  // power of two; a full table starts afresh with a clear code.
  const auto put = [&](int code) {
    packer.Put(static_cast<uint32_t>(code), bits);
    // The test runs before the caller inserts its new string. With minCodeSize 2, next is 6, 7 and
    // 8 at the first three codes, so these take 3 bits and the fourth takes 4.
    if (next >= 1 << bits && bits < kMaxCodeBits) ++bits;
  };
  if (!indices.empty()) {
    int prefix = indices[0];
    for (size_t i = 1; i < indices.size(); ++i) {
      const uint8_t index = indices[i];
      const int found = table.Find(prefix, index);
      // The string so far plus this index is already known, so it grows and nothing is written
      // yet.
      if (found >= 0) {
        prefix = found;
        continue;
      }
      put(prefix);
      // The last code handed out is 4094. The clear code still goes out at the full 12 bits, and
      // only then does the width drop back.
      if (next >= kCodeLimit - 1) {
        put(clear);
        table.Clear();
        bits = minCodeSize + 1;
        next = end + 1;
      } else {
        table.Insert(prefix, index, next++);
      }
      // The index that broke the match was not part of the written code, so it begins the next
      // string.
      prefix = index;
    }
    // The string still being matched at the end of the pixels has not been written yet.
    put(prefix);
  }
  put(end);
  packer.Flush();
  return bytes;
}

bool GifEncoder::Open(std::FILE* file, int width, int height, std::string* error) {
  // The format stores width and height in 16 bits.
  if (width > 0xFFFF || height > 0xFFFF) {
    *error = "a GIF is at most 65535 pixels across";
    return false;
  }
  out = file;
  std::fputs("GIF89a", out);
  PutShort(out, width);
  PutShort(out, height);
  const uint8_t screen[] = {0x00, 0x00, 0x00};  // no global colour table, background 0, square pixels
  std::fwrite(screen, 1, sizeof screen, out);
  // Loop for ever.
  const uint8_t loop[] = {0x21, 0xFF, 0x0B, 'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0', 0x03, 0x01, 0x00, 0x00, 0x00};
  std::fwrite(loop, 1, sizeof loop, out);
  return true;
}

bool GifEncoder::Add(const ClipPicture& picture, const ClipPicture* before, const ClipRect& changed, uint32_t duration,
                     std::string*) {
  // An unchanged picture shown on for longer still needs a frame: one pixel, drawn again.
  const ClipRect rect = changed.Empty() ? ClipRect{0, 0, 1, 1} : changed;
  bool used[257] = {};
  bool keeps = false;
  pixels.resize(static_cast<size_t>(rect.width) * rect.height);
  for (int y = 0; y < rect.height; ++y) {
    for (int x = 0; x < rect.width; ++x) {
      const int px = rect.x + x;
      const int py = rect.y + y;
      const uint8_t index = picture.indices[static_cast<size_t>(py) * picture.width + px];
      // Colours are compared, not indices, as the two pictures may have different palettes. For an
      // empty change nothing counts as kept, so the single pixel is really drawn.
      const bool kept = before != nullptr && !changed.Empty() && before->Colour(px, py) == picture.colours[index];
      keeps |= kept;
      if (!kept) used[index] = true;
    }
  }
  // Transparent: the first index no drawn pixel uses.
  const int transparent = keeps ? static_cast<int>(std::find(used, used + 256, false) - used) : 256;
  // When the drawn pixels use all 256 indices the search ends at 256: no index is free, and every
  // pixel is drawn, even the unchanged ones.
  const bool transparency = transparent < 256;
  int highest = transparency ? transparent : 0;
  for (int i = 255; i > highest; --i) {
    if (used[i]) {
      highest = i;
      break;
    }
  }
  // The table has to reach the highest index in use. If pixels use 0, 1 and 5 and some are kept, 2
  // is transparent, 5 is the highest, and 3 bits give 8 entries.
  const int tableBits = std::max(1, static_cast<int>(std::bit_width(static_cast<unsigned>(highest))));
  for (int y = 0; y < rect.height; ++y) {
    for (int x = 0; x < rect.width; ++x) {
      const int px = rect.x + x;
      const int py = rect.y + y;
      const uint8_t index = picture.indices[static_cast<size_t>(py) * picture.width + px];
      // Transparency implies that some pixel was kept, which needs a picture before, so before is
      // not null here.
      const bool kept = transparency && before->Colour(px, py) == picture.colours[index];
      pixels[static_cast<size_t>(y) * rect.width + x] = kept ? static_cast<uint8_t>(transparent) : index;
    }
  }
  // Graphic control: leave the frame in place, the delay, the transparent index.
  const uint8_t control[] = {0x21, 0xF9, 0x04, static_cast<uint8_t>(1 << 2 | (transparency ? 1 : 0))};
  std::fwrite(control, 1, sizeof control, out);
  // The delay field is 16 bits wide, so a longer duration has to be split by the caller.
  PutShort(out, static_cast<int>(duration));
  std::fputc(transparency ? transparent : 0, out);
  std::fputc(0, out);
  // Image descriptor with a local colour table of 2^tableBits entries.
  std::fputc(0x2C, out);
  PutShort(out, rect.x);
  PutShort(out, rect.y);
  PutShort(out, rect.width);
  PutShort(out, rect.height);
  // The size field holds one less than the bits: 2 stands for 8 entries. The high bit says that a
  // local table follows.
  std::fputc(0x80 | (tableBits - 1), out);
  for (int i = 0; i < 1 << tableBits; ++i) {
    const uint32_t colour = picture.colours[i];
    const uint8_t rgb[] = {static_cast<uint8_t>(colour >> 16), static_cast<uint8_t>(colour >> 8), static_cast<uint8_t>(colour)};
    std::fwrite(rgb, 1, sizeof rgb, out);
  }
  // GIF allows no LZW code size below 2, even for a table of two colours.
  const int minCodeSize = std::max(2, tableBits);
  std::fputc(minCodeSize, out);
  PutSubBlocks(out, GifLzw(pixels, minCodeSize));
  return true;
}

bool GifEncoder::Finish(std::string*) {
  std::fputc(0x3B, out);
  return true;
}
