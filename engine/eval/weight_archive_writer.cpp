// The archive encoder. Each stage mirrors its decoding stage exactly, so that
// anything written here reads back bit for bit; encodeArchiveMember also
// checks that every intermediate text fits the reader's fixed working areas.
#include "engine/eval/weight_archive_writer.h"

#include <algorithm>
#include <array>
#include <numeric>

#include "engine/eval/weight_archive.h"

namespace vantel {

namespace {

// Turns a coefficient image into archive bytes by running five coding stages, each undone by one
// decoding stage: run-length, block sort, move-to-front, run-length again, arithmetic coding.
// packCoefficientImage calls encodeArchiveMember for this chain and then buildArchive, which puts
// the header and name in front of the data. The stages hand whole vectors to one another and keep
// nothing between calls. The arithmetic stage uses the same ArithmeticModel as the decoder, so
// both have to update it at the same points. listArchiveMembers goes the other way and reads
// member headers without decoding any data.
constexpr uint32_t kTopValue = 65535;
constexpr uint32_t kFirstQuarter = 16384;
constexpr uint32_t kHalf = 32768;
constexpr uint32_t kThirdQuarter = 49152;

// The end symbol of the block sort, after every byte value.
constexpr uint32_t kBlockEndSymbol = 256;

void appendBigEndian32(std::vector<uint8_t>& out, uint32_t value) {
  out.push_back(static_cast<uint8_t>(value >> 24));
  out.push_back(static_cast<uint8_t>(value >> 16));
  out.push_back(static_cast<uint8_t>(value >> 8));
  out.push_back(static_cast<uint8_t>(value));
}

// At most 4 for `bytes`, since shifting a 32-bit value by 32 is undefined. With `bytes` = 2 the
// value 300 is stored as 2C 01.
void appendLittleEndian(std::vector<uint8_t>& out, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// Packs bits from each byte's least significant bit up.
class BitWriter {
 public:
  // Putting 1, 0, 1 leaves buffer_ at 5 and count_ at 3; the eighth bit moves the byte to bytes_.
  void put(uint32_t bit) {
    if (bit) buffer_ = static_cast<uint8_t>(buffer_ | (1u << count_));
    if (++count_ == 8) {
      bytes_.push_back(buffer_);
      buffer_ = 0;
      count_ = 0;
    }
  }
  std::vector<uint8_t> finish() {
    // The unused high bits of a partial last byte stay zero, matching the zeros the decoder reads
    // past the end.
    if (count_ > 0) bytes_.push_back(buffer_);
    count_ = 0;
    buffer_ = 0;
    return std::move(bytes_);
  }

 private:
  std::vector<uint8_t> bytes_;
  uint8_t buffer_ = 0;
  int count_ = 0;
};

// Holds the current interval as the inclusive bounds low_ and high_. Between calls it spans more
// than a quarter of the 65536 values, so with a total of at most kMaxTotal a symbol of nonzero
// frequency keeps at least one value.
class ArithmeticEncoder {
 public:
  void encode(int symbol, const ArithmeticModel& model) {
    const uint32_t range = high_ - low_ + 1;
    const uint32_t total = model.cumFreq[0];
    // high_ is set first because it needs the old low_. The product fits 32 bits, as the range is
    // at most 65536 and the total at most 16383. From 0..65535 with total 4 and cumulative values
    // 3 and 2, the interval becomes 32768..49151; the loop then emits 1 and 0 and is back at
    // 0..65535.
    high_ = low_ + range * model.cumFreq[symbol - 1] / total - 1;
    low_ = low_ + range * model.cumFreq[symbol] / total;
    for (;;) {
      if (high_ < kHalf) {
        bitPlusFollow(0);
      } else if (low_ >= kHalf) {
        bitPlusFollow(1);
        low_ -= kHalf;
        high_ -= kHalf;
      } else if (low_ >= kFirstQuarter && high_ < kThirdQuarter) {
        // The interval straddles the midpoint, so the next bit is still open, but the one after it
        // will be its opposite. With two such bits pending, a later 1 comes out as 1, 0, 0.
        ++bitsToFollow_;
        low_ -= kFirstQuarter;
        high_ -= kFirstQuarter;
      } else {
        break;
      }
      low_ = 2 * low_;
      high_ = 2 * high_ + 1;
    }
  }
  // Two more bits select a quarter that lies inside the final range; the
  // decoder reads whatever follows as zeros.
  std::vector<uint8_t> finish() {
    ++bitsToFollow_;
    // If low_ is below the first quarter, high_ is at least kHalf, so 0 then 1 picks 16384..32767.
    // Otherwise high_ is at least kThirdQuarter, and 1 then 0 picks 32768..49151.
    bitPlusFollow(low_ < kFirstQuarter ? 0 : 1);
    return bits_.finish();
  }

 private:
  void bitPlusFollow(uint32_t bit) {
    bits_.put(bit);
    for (; bitsToFollow_ > 0; --bitsToFollow_) bits_.put(bit ^ 1u);
  }

  BitWriter bits_;
  uint32_t low_ = 0;
  uint32_t high_ = kTopValue;
  uint64_t bitsToFollow_ = 0;
};

bool fail(std::string* error, const std::string& why) {
  if (error) *error = why;
  return false;
}

}  // namespace

// Puts a count of further repeats after the third equal byte in a row: 5,5,5,5,5 becomes 5,5,5,2,
// and 5,5,5 becomes 5,5,5,0. The starting pair 1, 0 is part of the format: a text that begins 0,0
// gets its count after the second byte already, so 0,0,0,0 becomes 0,0,2.
std::vector<uint8_t> runLengthEncode(std::span<const uint8_t> text) {
  std::vector<uint8_t> out;
  out.reserve(text.size() + text.size() / 64 + 16);
  uint8_t older = 1;
  uint8_t newer = 0;
  size_t i = 0;
  while (i < text.size()) {
    const uint8_t byte = text[i++];
    out.push_back(byte);
    const bool runFollows = byte == older && byte == newer;
    older = newer;
    newer = byte;
    if (runFollows) {
      // The reader takes a count after this byte only when more input
      // follows, which the count byte itself guarantees.
      size_t extra = 0;
      while (i < text.size() && text[i] == byte) {
        ++extra;
        ++i;
      }
      // A count byte of 255 means that another follows, so the last one is always below 255: 300
      // is written as 255, 45 and exactly 255 as 255, 0.
      for (; extra >= 255; extra -= 255) out.push_back(255);
      out.push_back(static_cast<uint8_t>(extra));
    }
  }
  return out;
}

// Returns the start positions of all n + 1 rotations of the text plus its end symbol, in sorted
// order. The end symbol occurs once, so no two rotations are equal and the order is unique. An
// empty text gives the single row 0.
std::vector<uint32_t> sortRotations(std::span<const uint8_t> text) {
  const size_t count = text.size() + 1;
  auto symbolAt = [&](size_t i) -> uint32_t {
    return i == text.size() ? kBlockEndSymbol : text[i];
  };

  std::vector<uint32_t> order(count);
  std::vector<uint32_t> rank(count);
  std::vector<uint32_t> scratch(count);
  std::vector<uint32_t> newRank(count);
  std::vector<uint32_t> bucket(std::max<size_t>(count, kBlockEndSymbol + 1) + 1);

  // Rotations ordered by their first symbol.
  std::fill(bucket.begin(), bucket.begin() + kBlockEndSymbol + 2, 0);
  for (size_t i = 0; i < count; ++i) ++bucket[symbolAt(i) + 1];
  for (size_t c = 1; c <= kBlockEndSymbol + 1; ++c) bucket[c] += bucket[c - 1];
  for (size_t i = 0; i < count; ++i) order[bucket[symbolAt(i)]++] = static_cast<uint32_t>(i);
  uint32_t classes = 1;
  rank[order[0]] = 0;
  for (size_t i = 1; i < count; ++i) {
    if (symbolAt(order[i]) != symbolAt(order[i - 1])) ++classes;
    rank[order[i]] = classes - 1;
  }

  // Doubling: rotations ordered by their first 2h symbols from the order by
  // the first h, sorting on (rank of first half, rank of second half).
  for (size_t h = 1; classes < count && h < count; h *= 2) {
    // Ordering by the second half is the current order shifted back by h.
    for (size_t i = 0; i < count; ++i) {
      scratch[i] = static_cast<uint32_t>((order[i] + count - h) % count);
    }
    // Stable counting sort by the rank of the first half.
    std::fill(bucket.begin(), bucket.begin() + classes + 1, 0);
    // Counting one place up makes bucket[c], after the running sum, the first row for rank c.
    for (size_t i = 0; i < count; ++i) ++bucket[rank[scratch[i]] + 1];
    for (size_t c = 1; c <= classes; ++c) bucket[c] += bucket[c - 1];
    for (size_t i = 0; i < count; ++i) order[bucket[rank[scratch[i]]]++] = scratch[i];

    uint32_t newClasses = 1;
    newRank[order[0]] = 0;
    for (size_t i = 1; i < count; ++i) {
      const uint32_t a = order[i];
      const uint32_t b = order[i - 1];
      // Both halves are compared by the old ranks, which is why the new ones go to a separate
      // array until the swap.
      if (rank[a] != rank[b] || rank[(a + h) % count] != rank[(b + h) % count]) ++newClasses;
      newRank[a] = newClasses - 1;
    }
    rank.swap(newRank);
    classes = newClasses;
  }
  return order;
}

// Layout: n (4 bytes, big-endian), n + 1 row bytes, primary row, end row, so n + 13 bytes. For the
// text 1,1 the rows start at 0, 1, 2, giving row bytes 0,1,1 with primary 1 and end row 0.
std::vector<uint8_t> blockSort(std::span<const uint8_t> text) {
  const size_t n = text.size();
  const std::vector<uint32_t> order = sortRotations(text);
  std::vector<uint8_t> block;
  block.reserve(n + 13);
  appendBigEndian32(block, static_cast<uint32_t>(n));
  uint32_t primary = 0;
  uint32_t endRow = 0;
  for (size_t row = 0; row <= n; ++row) {
    const uint32_t start = order[row];
    if (start == 0) {
      // The end symbol's place: repeat the byte above so that it costs the
      // move-to-front stage a zero.
      endRow = static_cast<uint32_t>(row);
      block.push_back(row == 0 ? 0 : block.back());
    } else {
      // The row starting at 1 stores text[0], so primary marks where the text's first byte sits.
      if (start == 1) primary = static_cast<uint32_t>(row);
      block.push_back(text[start - 1]);
    }
  }
  appendBigEndian32(block, primary);
  appendBigEndian32(block, endRow);
  return block;
}

// Replaces each byte by its current position in the table, then moves it to the front: 2,2,0
// becomes 2,0,1. The table remains a permutation of all byte values, so the search always ends.
std::vector<uint8_t> moveToFrontEncode(std::span<const uint8_t> text) {
  std::array<uint8_t, 256> table;
  std::iota(table.begin(), table.end(), uint8_t{0});
  std::vector<uint8_t> out(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    const uint8_t byte = text[i];
    size_t k = 0;
    while (table[k] != byte) ++k;
    std::copy_backward(table.begin(), table.begin() + k, table.begin() + k + 1);
    table[0] = byte;
    out[i] = static_cast<uint8_t>(k);
  }
  return out;
}

std::vector<uint8_t> arithmeticEncode(std::span<const uint8_t> text, uint8_t trailingByte) {
  ArithmeticModel model;
  ArithmeticEncoder encoder;
  auto encodeByte = [&](uint8_t byte) {
    // The slot is looked up afresh for each byte because update may reorder the slots. Encoding
    // comes before the update, as the decoder can only count a byte once it has decoded it.
    const int slot = model.slotOfByte[byte];
    encoder.encode(slot, model);
    model.update(slot);
  };
  for (uint8_t byte : text) encodeByte(byte);
  encodeByte(trailingByte);
  encoder.encode(ArithmeticModel::kEndSymbol, model);
  return encoder.finish();
}

// Checks sizes between the stages, so an image that cannot be read back yields nullopt and a
// message instead of data. The size of the caller's destination is not checked here.
std::optional<std::vector<uint8_t>> encodeArchiveMember(std::span<const uint8_t> image,
                                                        std::string* error) {
  auto tooLong = [&](const char* what, size_t length, size_t limit) {
    fail(error, std::string(what) + " is " + std::to_string(length) +
                    " bytes, more than the reader's limit of " + std::to_string(limit));
    return std::nullopt;
  };
  if (image.size() > kArchiveOutputAreaSize) {
    return tooLong("the image", image.size(), kArchiveOutputAreaSize);
  }
  const std::vector<uint8_t> runs = runLengthEncode(image);
  // The block (n + 13 bytes) must fit the output area, its n + 1 rows the
  // table, and its text of n bytes the input area.
  const size_t blockLimit =
      std::min({kArchiveOutputAreaSize, kArchiveTableEntries + 12, kArchiveInputAreaSize + 13});
  // The output area is the tightest of the three bounds, so the first run-length text may have at
  // most 999987 bytes.
  if (runs.size() + 13 > blockLimit) {
    return tooLong("the block-sort block", runs.size() + 13, blockLimit);
  }
  const std::vector<uint8_t> block = blockSort(runs);
  const std::vector<uint8_t> moved = moveToFrontEncode(block);
  const std::vector<uint8_t> text = runLengthEncode(moved);
  // The arithmetic decoder writes the text and the trailing byte.
  if (text.size() + 1 > kArchiveOutputAreaSize) {
    return tooLong("the run-length coded block", text.size() + 1, kArchiveOutputAreaSize);
  }
  std::vector<uint8_t> data = arithmeticEncode(text);
  if (data.size() > static_cast<size_t>(kArchiveMaxDataLength)) {
    return tooLong("the compressed member", data.size(), kArchiveMaxDataLength);
  }
  return data;
}

// Header layout: kind, a zero byte, name length in 2 bytes, data length in 4. For "newcoeff.dat"
// with 300 data bytes the lengths are 0C 00 and 2C 01 00 00. Names and data must already be within
// the reader's limits.
std::vector<uint8_t> buildArchive(std::span<const ArchiveMember> members, uint8_t kind) {
  std::vector<uint8_t> archive;
  for (const ArchiveMember& member : members) {
    archive.push_back(kind);
    archive.push_back(0);
    appendLittleEndian(archive, static_cast<uint32_t>(member.name.size()), 2);
    appendLittleEndian(archive, static_cast<uint32_t>(member.data.size()), 4);
    archive.insert(archive.end(), member.name.begin(), member.name.end());
    archive.insert(archive.end(), member.data.begin(), member.data.end());
  }
  return archive;
}

std::optional<std::vector<uint8_t>> packCoefficientImage(std::span<const uint8_t> image,
                                                         std::string* error) {
  std::optional<std::vector<uint8_t>> data = encodeArchiveMember(image, error);
  if (!data) return std::nullopt;
  const ArchiveMember member{kCoefficientMemberName, std::move(*data)};
  return buildArchive(std::span<const ArchiveMember>(&member, 1));
}

// Stricter than the reader: a bad later header or a cut-off member is an error here, not a quiet
// stop. Only the first header's kind is checked.
std::optional<std::vector<ArchiveMemberInfo>> listArchiveMembers(std::span<const uint8_t> archive,
                                                                 std::string* error) {
  std::vector<ArchiveMemberInfo> members;
  size_t at = 0;
  while (at < archive.size()) {
    if (archive.size() - at < kArchiveHeaderSize) {
      // A piece shorter than a header ends the archive, as for the reader.
      if (at == 0) break;
      return members;
    }
    const uint8_t* h = archive.data() + at;
    // Read as signed, so a kind byte of 0x85 is -123 and passes the check, while a name length of
    // FF FF is -1 and is refused.
    const int kind = static_cast<int8_t>(h[0]);
    const int nameLength = static_cast<int16_t>(static_cast<uint16_t>(h[2] | (h[3] << 8)));
    const int32_t dataLength = static_cast<int32_t>(
        uint32_t{h[4]} | (uint32_t{h[5]} << 8) | (uint32_t{h[6]} << 16) | (uint32_t{h[7]} << 24));
    if (at == 0 && (kind == 0 || kind > 4)) {
      fail(error, "not a valid archive file (first header's kind is " + std::to_string(kind) + ")");
      return std::nullopt;
    }
    if (nameLength < 0 || nameLength > kArchiveMaxNameLength || dataLength < 0 ||
        dataLength > kArchiveMaxDataLength) {
      fail(error, "member header at offset " + std::to_string(at) + " is outside the limits");
      return std::nullopt;
    }
    at += kArchiveHeaderSize;
    // Computed after the limit checks, so neither length is negative and the sum stays small.
    const size_t need = static_cast<size_t>(nameLength) + static_cast<size_t>(dataLength);
    if (archive.size() - at < need) {
      fail(error, "the archive ends inside the member at offset " +
                      std::to_string(at - kArchiveHeaderSize));
      return std::nullopt;
    }
    ArchiveMemberInfo info;
    // The name ends at its first zero byte, but the position still advances by the full stored
    // length.
    for (int i = 0; i < nameLength && archive[at + i] != 0; ++i) {
      info.name.push_back(static_cast<char>(archive[at + i]));
    }
    info.dataLength = dataLength;
    members.push_back(std::move(info));
    at += need;
  }
  // Reached with no members when the archive is empty or shorter than one header.
  if (members.empty()) {
    fail(error, "not a valid archive file (no member header)");
    return std::nullopt;
  }
  return members;
}

}  // namespace vantel
