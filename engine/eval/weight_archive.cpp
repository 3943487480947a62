// The weight archive reader: the member search over the archive's headers and
// the five decoding stages that turn the coefficient member back into the
// coefficient image. The stages pass the text back and forth between the
// decoder's input and output areas: arithmetic decoding (input -> output),
// run-length decoding (output -> input), move-to-front decoding (input ->
// output), inverse block sort (output -> input, using the table) and a second
// run-length decoding (input -> output).
#include "engine/eval/weight_archive.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstring>

#include "base/portable_io.h"

namespace vantel {

namespace {

// Code values of the arithmetic coder have 16 bits.
constexpr uint32_t kTopValue = 65535;
constexpr uint32_t kFirstQuarter = 16384;
constexpr uint32_t kHalf = 32768;
constexpr uint32_t kThirdQuarter = 49152;

// A progress dot is written once per this many decoded symbols.
constexpr uint64_t kSymbolsPerDot = 4096;

std::atomic<std::FILE*> gReportStream{stdout};

void reportDot() {
  if (std::FILE* out = gReportStream.load(std::memory_order_relaxed)) std::fputc('.', out);
}

uint32_t readBigEndian32(std::span<const uint8_t> bytes, size_t at) {
  return (uint32_t{bytes[at]} << 24) | (uint32_t{bytes[at + 1]} << 16) |
         (uint32_t{bytes[at + 2]} << 8) | uint32_t{bytes[at + 3]};
}

// The arithmetic code's bits in the order the decoder takes them: from each
// data byte, least significant bit first; past the end of the data, zeros.
// Bits wait left-aligned in a 64-bit window, so that k of them are taken at
// once as a k-bit number whose first bit is the most significant.
class BitWindow {
 public:
  explicit BitWindow(std::span<const uint8_t> data) : data_(data) { refill(); }

  // 1 <= count <= 16.
  uint32_t take(int count) {
    if (available_ < count) refill();
    const uint32_t bits = static_cast<uint32_t>(window_ >> (64 - count));
    window_ <<= count;
    available_ -= count;
    consumed_ += static_cast<uint64_t>(count);
    return bits;
  }
  uint64_t consumed() const { return consumed_; }

 private:
  void refill() {
    while (available_ <= 56) {
      const uint8_t byte = next_ < data_.size() ? kReversedBits[data_[next_]] : 0;
      ++next_;
      window_ |= uint64_t{byte} << (56 - available_);
      available_ += 8;
    }
  }

  static constexpr std::array<uint8_t, 256> kReversedBits = [] {
    std::array<uint8_t, 256> table{};
    for (int b = 0; b < 256; ++b) {
      int r = 0;
      for (int k = 0; k < 8; ++k) r |= ((b >> k) & 1) << (7 - k);
      table[b] = static_cast<uint8_t>(r);
    }
    return table;
  }();

  std::span<const uint8_t> data_;
  size_t next_ = 0;
  uint64_t window_ = 0;
  int available_ = 0;
  uint64_t consumed_ = 0;
};

// One member header as read from the file.
struct MemberHeader {
  int kind = 0;  // signed byte
  int nameLength = 0;
  int64_t dataLength = 0;
};

MemberHeader parseHeader(const uint8_t* bytes) {
  MemberHeader header;
  header.kind = static_cast<int8_t>(bytes[0]);
  header.nameLength = static_cast<int16_t>(static_cast<uint16_t>(bytes[2] | (bytes[3] << 8)));
  header.dataLength = static_cast<int32_t>(uint32_t{bytes[4]} | (uint32_t{bytes[5]} << 8) |
                                           (uint32_t{bytes[6]} << 16) | (uint32_t{bytes[7]} << 24));
  return header;
}

bool lengthsWithinLimits(const MemberHeader& header) {
  return header.nameLength >= 0 && header.nameLength <= kArchiveMaxNameLength &&
         header.dataLength >= 0 && header.dataLength <= kArchiveMaxDataLength;
}

bool firstHeaderValid(const MemberHeader& header) {
  return header.kind != 0 && header.kind <= 4 && lengthsWithinLimits(header);
}

// The name ends at its first zero byte; compared lower-cased, and an empty
// name never matches.
bool isCoefficientMember(const uint8_t* name, size_t length) {
  size_t end = 0;
  while (end < length && name[end] != 0) ++end;
  const size_t wanted = sizeof kCoefficientMemberName - 1;
  if (end == 0 || end != wanted) return false;
  for (size_t i = 0; i < end; ++i) {
    char c = static_cast<char>(name[i]);
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != kCoefficientMemberName[i]) return false;
  }
  return true;
}

// Byte sources for the member search: a file or bytes in memory.
class FileSource {
 public:
  explicit FileSource(std::FILE* file) : file_(file) {}
  size_t read(uint8_t* to, size_t count) {
    return count == 0 ? 0 : std::fread(to, 1, count, file_);
  }

 private:
  std::FILE* file_;
};

class MemorySource {
 public:
  explicit MemorySource(std::span<const uint8_t> bytes) : bytes_(bytes) {}
  size_t read(uint8_t* to, size_t count) {
    size_t n = std::min(count, bytes_.size() - position_);
    if (n > 0) std::memcpy(to, bytes_.data() + position_, n);
    position_ += n;
    return n;
  }

 private:
  std::span<const uint8_t> bytes_;
  size_t position_ = 0;
};

}  // namespace

void setArchiveReportStream(std::FILE* stream) { gReportStream.store(stream); }
std::FILE* archiveReportStream() { return gReportStream.load(); }

void ArithmeticModel::reset() {
  for (int i = 0; i < 256; ++i) {
    slotOfByte[i] = static_cast<uint16_t>(i + 1);
    byteOfSlot[i + 1] = static_cast<uint8_t>(i);
  }
  byteOfSlot[0] = 0;
  byteOfSlot[kEndSymbol] = 0;
  for (int i = 0; i <= kEndSymbol; ++i) {
    freq[i] = 1;
    cumFreq[i] = static_cast<uint32_t>(kEndSymbol - i);
  }
  freq[0] = 0;
}

void ArithmeticModel::update(int slot) {
  if (cumFreq[0] == kMaxTotal) {
    uint32_t cum = 0;
    for (int i = kEndSymbol; i >= 0; --i) {
      freq[i] = (freq[i] + 1) / 2;
      cumFreq[i] = cum;
      cum += freq[i];
    }
  }
  // Slot 0 always has frequency 0 and every other slot at least 1, so this
  // stops at slot 1 at the latest.
  int i = slot;
  while (freq[i] == freq[i - 1]) --i;
  if (i < slot) {
    uint8_t byteI = byteOfSlot[i];
    uint8_t byteS = byteOfSlot[slot];
    byteOfSlot[i] = byteS;
    byteOfSlot[slot] = byteI;
    slotOfByte[byteI] = static_cast<uint16_t>(slot);
    slotOfByte[byteS] = static_cast<uint16_t>(i);
  }
  freq[i] += 1;
  for (int j = 0; j < i; ++j) cumFreq[j] += 1;
}

int64_t arithmeticDecode(std::span<const uint8_t> input, std::span<uint8_t> output) {
  ArithmeticModel model;
  BitWindow bits(input);
  uint32_t value = bits.take(16);
  uint32_t low = 0;
  uint32_t high = kTopValue;
  size_t written = 0;
  uint64_t symbols = 0;
  const uint64_t bitLimit = uint64_t{input.size()} * 8 + kMaxBitsPastEnd;

  for (;;) {
    if (bits.consumed() > bitLimit) return kStageFailed;
    if (value < low || value > high) return kStageFailed;  // cannot happen; kept as a guard
    const uint32_t range = high - low + 1;
    const uint32_t total = model.cumFreq[0];
    const uint32_t cum = ((value - low + 1) * total - 1) / range;
    int symbol = 1;
    while (model.cumFreq[symbol] > cum) ++symbol;  // cumFreq[257] is 0
    high = low + range * model.cumFreq[symbol - 1] / total - 1;
    low = low + range * model.cumFreq[symbol] / total;

    // Scaling, done in two runs of shifts rather than one at a time. First
    // the shifts while low and high share their top bit (high below half, or
    // low at or above it): each drops that bit, so k of them shift all three
    // values left by k bits, k being the number of leading bits low and high
    // share.
    const uint32_t differing = (low ^ high) & kTopValue;
    const int shared = differing == 0 ? 16 : std::countl_zero(static_cast<uint16_t>(differing));
    if (shared > 0) {
      const uint32_t mask = (1u << shared) - 1;
      low = (low << shared) & kTopValue;
      high = ((high << shared) | mask) & kTopValue;
      value = ((value << shared) | bits.take(shared)) & kTopValue;
    }
    // Now low < half <= high. Then the middle-half shifts, while low >= a
    // quarter and high < three quarters: each keeps bit 15 and drops bit 14,
    // so k of them drop bits 14..15-k, k being how many of those bits are
    // 1 in low and 0 in high. Afterwards low < half <= high still holds, so
    // no shift of the first kind can follow.
    const int lowOnes = std::countl_one(static_cast<uint16_t>(low << 1));
    const int highZeros = std::countl_zero(static_cast<uint16_t>(high << 1));
    const int middle = std::min(lowOnes, highZeros);
    if (middle > 0) {
      const uint32_t mask = (1u << middle) - 1;
      low = (low << middle) & 0x7FFFu;
      high = (((high << middle) | mask) & 0x7FFFu) | kHalf;
      value = (value & kHalf) | ((value << middle) & 0x7FFFu) | bits.take(middle);
    }

    if (symbols % kSymbolsPerDot == 0) reportDot();
    ++symbols;
    if (symbol == ArithmeticModel::kEndSymbol) break;
    if (written == output.size()) return kStageFailed;
    output[written++] = model.byteOfSlot[symbol];
    model.update(symbol);
  }
  // The last byte before the end symbol is padding and not part of the text.
  if (written == 0) return kStageFailed;
  return static_cast<int64_t>(written - 1);
}

int64_t runLengthDecode(std::span<const uint8_t> input, std::span<uint8_t> output) {
  const size_t n = input.size();
  size_t i = 0;
  size_t written = 0;
  uint8_t older = 1;
  uint8_t newer = 0;
  while (i < n) {
    const uint8_t byte = input[i++];
    if (written == output.size()) return kStageFailed;
    output[written++] = byte;
    const bool runFollows = byte == older && byte == newer;
    older = newer;
    newer = byte;
    if (runFollows && i < n) {
      size_t extra = 0;
      for (;;) {
        const uint8_t count = input[i++];
        extra += count;
        if (count != 255) break;
        if (i == n) return kStageFailed;  // a 255 count must be followed by another
      }
      if (extra > output.size() - written) return kStageFailed;
      std::memset(output.data() + written, byte, extra);
      written += extra;
    }
  }
  return static_cast<int64_t>(written);
}

int64_t moveToFrontDecode(std::span<const uint8_t> input, std::span<uint8_t> output) {
  if (input.size() > output.size()) return kStageFailed;
  std::array<uint8_t, 256> table;
  for (int i = 0; i < 256; ++i) table[i] = static_cast<uint8_t>(i);
  for (size_t i = 0; i < input.size(); ++i) {
    const uint8_t k = input[i];
    const uint8_t byte = table[k];
    std::memmove(table.data() + 1, table.data(), k);
    table[0] = byte;
    output[i] = byte;
  }
  return static_cast<int64_t>(input.size());
}

namespace {

// Table entries for the inverse block sort: the row an entry leads to in bits
// 8..30, that row's last-column byte in bits 0..7, and in bit 31 a mark set
// when the row led to is one where a walk must stop (see walkChainsInParallel).
constexpr uint32_t kStopMark = 0x80000000u;
constexpr uint32_t kRowMask = 0x7FFFFFu;
constexpr size_t kMaxRows = size_t{1} << 23;

uint32_t rowOf(uint32_t entry) { return (entry >> 8) & kRowMask; }

// The plain walk: output L[p], then p = T[p], n times.
void walkChain(std::span<const uint8_t> last, std::span<const uint32_t> table, uint32_t primary,
               std::span<uint8_t> output) {
  output[0] = last[primary];
  uint32_t entry = table[primary];
  for (size_t k = 1; k < output.size(); ++k) {
    output[k] = static_cast<uint8_t>(entry);
    entry = table[rowOf(entry)];
  }
}

// The walk is one chain of dependent loads from a table far larger than the
// processor's caches, so it waits on memory at every step. Cutting the cycle
// of rows into segments at a few chosen rows lets that many walks run side by
// side, their loads overlapping: a first round measures each segment, the
// chosen rows' order along the cycle then gives each segment's place in the
// text, and a second round writes the bytes there. Returns false, having
// written nothing, when the rows do not form the single cycle a well-formed
// block has (the plain walk then decodes the block as it stands).
constexpr int kChains = 12;
// Below this many bytes the plain walk is fast enough.
constexpr size_t kParallelWalkMinimum = 1 << 16;

// The chain starts: the primary row, then rows spread evenly over the table,
// none of them the end row and no two alike.
std::array<uint32_t, kChains> chooseChainStarts(size_t rows, uint32_t primary, uint32_t endRow) {
  std::array<uint32_t, kChains> start{};
  start[0] = primary;
  for (int c = 1; c < kChains; ++c) {
    uint32_t row = static_cast<uint32_t>(c * rows / kChains);
    auto taken = [&](uint32_t r) {
      if (r == endRow) return true;
      for (int d = 0; d < c; ++d) {
        if (start[d] == r) return true;
      }
      return false;
    };
    while (taken(row)) row = static_cast<uint32_t>((row + 1) % rows);
    start[c] = row;
  }
  return start;
}

// Expects the entries leading to the start rows and to the end row to carry
// kStopMark.
bool walkChainsInParallel(std::span<const uint8_t> last, std::span<const uint32_t> table,
                          const std::array<uint32_t, kChains>& start, uint32_t endRow,
                          std::span<uint8_t> output) {
  const size_t rows = last.size();
  const size_t n = output.size();

  // First round: each segment's length and the start row it runs into.
  std::array<uint32_t, kChains> current = start;
  std::array<uint32_t, kChains> length;
  std::array<uint32_t, kChains> stop;
  length.fill(1);
  stop.fill(0);
  uint32_t activeMask = (1u << kChains) - 1;
  for (size_t round = 0; activeMask != 0; ++round) {
    if (round > rows) return false;  // some walk circles without meeting a stop
    for (int c = 0; c < kChains; ++c) {
      if (!(activeMask & (1u << c))) continue;
      const uint32_t entry = table[current[c]];
      if (entry & kStopMark) {
        stop[c] = rowOf(entry);
        activeMask &= ~(1u << c);
      } else {
        current[c] = rowOf(entry);
        ++length[c];
      }
    }
  }

  // Follow the segments from the primary row's; together they must cover
  // exactly n bytes and end at the end row.
  std::array<size_t, kChains> offset;
  uint32_t usedMask = 0;
  size_t covered = 0;
  int c = 0;
  for (;;) {
    if (usedMask & (1u << c)) return false;
    usedMask |= 1u << c;
    offset[c] = covered;
    covered += length[c];
    if (covered > n) return false;
    if (stop[c] == endRow) break;
    int nextChain = -1;
    for (int d = 0; d < kChains; ++d) {
      if (start[d] == stop[c]) nextChain = d;
    }
    if (nextChain < 0) return false;
    c = nextChain;
  }
  if (covered != n) return false;

  // Second round: write the segments in place.
  std::array<uint32_t, kChains> remaining{};
  for (int d = 0; d < kChains; ++d) {
    if (!(usedMask & (1u << d))) continue;
    current[d] = start[d];
    output[offset[d]] = last[start[d]];
    remaining[d] = length[d] - 1;
  }
  uint32_t busyMask = usedMask;
  while (busyMask != 0) {
    for (int d = 0; d < kChains; ++d) {
      if (!(busyMask & (1u << d))) continue;
      if (remaining[d] == 0) {
        busyMask &= ~(1u << d);
        continue;
      }
      const uint32_t entry = table[current[d]];
      output[++offset[d]] = static_cast<uint8_t>(entry);
      current[d] = rowOf(entry);
      --remaining[d];
    }
  }
  return true;
}

}  // namespace

int64_t inverseBlockSort(std::span<const uint8_t> input, std::span<uint8_t> output,
                         std::span<uint32_t> table) {
  if (input.size() < 4) return kStageFailed;
  const int32_t signedLength = static_cast<int32_t>(readBigEndian32(input, 0));
  if (signedLength < 0) return kStageFailed;
  if (signedLength == 0) return 0;
  const size_t n = static_cast<size_t>(signedLength);
  const size_t rows = n + 1;
  if (input.size() < n + 13 || rows > table.size() || rows > kMaxRows || n > output.size()) {
    return kStageFailed;
  }
  const std::span<const uint8_t> last = input.subspan(4, rows);
  const uint32_t primary = readBigEndian32(input, n + 5);
  const uint32_t endRow = readBigEndian32(input, n + 9);
  if (primary > n || endRow > n || primary == endRow) return kStageFailed;

  // Symbol 256 is the end symbol, which sorts after every byte.
  std::array<uint32_t, 257> next{};
  for (size_t i = 0; i < rows; ++i) ++next[i == endRow ? 256 : last[i]];
  uint32_t sum = 0;
  for (uint32_t& entry : next) {
    const uint32_t count = entry;
    entry = sum;
    sum += count;
  }
  // T[base[c] + rank] = i, each entry also carrying row i's last-column byte
  // so that a step of the walk is one memory access, not two. For the
  // parallel walk, the entries leading to its start rows and to the end row
  // are marked; the table is built in pieces between those rows.
  const bool parallel = n >= kParallelWalkMinimum;
  std::array<uint32_t, kChains> start{};
  std::array<uint32_t, kChains + 1> stopRows{};
  size_t stopCount = 0;
  if (parallel) {
    start = chooseChainStarts(rows, primary, endRow);
    std::copy(start.begin(), start.end(), stopRows.begin());
    stopRows[kChains] = endRow;
    stopCount = stopRows.size();
    std::sort(stopRows.begin(), stopRows.end());
  }
  size_t i = 0;
  auto buildUpTo = [&](size_t end) {
    for (; i < end; ++i) {
      const uint32_t entry = static_cast<uint32_t>(i << 8) | last[i];
      table[next[i == endRow ? 256 : last[i]]++] = entry;
    }
  };
  for (size_t k = 0; k < stopCount; ++k) {
    buildUpTo(stopRows[k]);
    const uint32_t entry = static_cast<uint32_t>(i << 8) | last[i] | kStopMark;
    table[next[i == endRow ? 256 : last[i]]++] = entry;
    ++i;
  }
  buildUpTo(rows);

  const std::span<uint8_t> text = output.first(n);
  if (!parallel || !walkChainsInParallel(last, table.first(rows), start, endRow, text)) {
    walkChain(last, table.first(rows), primary, text);
  }
  return static_cast<int64_t>(n);
}

ArchiveDecoder::ArchiveDecoder()
    : input_(std::make_unique_for_overwrite<uint8_t[]>(kArchiveInputAreaSize)),
      output_(std::make_unique_for_overwrite<uint8_t[]>(kArchiveOutputAreaSize)),
      table_(std::make_unique_for_overwrite<uint32_t[]>(kArchiveTableEntries)) {}

int64_t ArchiveDecoder::decodeMember(std::span<const uint8_t> memberData,
                                     std::span<uint8_t> destination) {
  const std::span<uint8_t> inputArea(input_.get(), kArchiveInputAreaSize);
  const std::span<uint8_t> outputArea(output_.get(), kArchiveOutputAreaSize);
  const std::span<uint32_t> table(table_.get(), kArchiveTableEntries);

  int64_t length = arithmeticDecode(memberData, outputArea);
  if (length < 0) return kStageFailed;
  length = runLengthDecode(outputArea.first(static_cast<size_t>(length)), inputArea);
  if (length < 0) return kStageFailed;
  length = moveToFrontDecode(inputArea.first(static_cast<size_t>(length)), outputArea);
  if (length < 0) return kStageFailed;
  length = inverseBlockSort(outputArea.first(static_cast<size_t>(length)), inputArea, table);
  if (length < 0) return kStageFailed;
  length = runLengthDecode(inputArea.first(static_cast<size_t>(length)), outputArea);
  if (length < 0 || static_cast<size_t>(length) > destination.size()) return kStageFailed;
  std::memcpy(destination.data(), outputArea.data(), static_cast<size_t>(length));
  return length;
}

template <class Source>
int ArchiveDecoder::search(Source& source, const std::string& displayName,
                           std::span<uint8_t> destination, size_t* decodedLength) {
  uint8_t headerBytes[kArchiveHeaderSize];
  MemberHeader header;
  if (source.read(headerBytes, kArchiveHeaderSize) == kArchiveHeaderSize) {
    header = parseHeader(headerBytes);
  }
  if (!firstHeaderValid(header)) {
    if (std::FILE* out = gReportStream.load()) {
      std::fprintf(out, "[%s] Not a valid archive file\n ", displayName.c_str());
    }
    return -1;
  }

  uint8_t name[kArchiveMaxNameLength];
  for (;;) {
    const size_t nameLength = static_cast<size_t>(header.nameLength);
    const size_t dataLength = static_cast<size_t>(header.dataLength);
    if (source.read(name, nameLength) != nameLength) return 0;
    if (source.read(input_.get(), dataLength) != dataLength) return 0;
    const bool more = source.read(headerBytes, kArchiveHeaderSize) == kArchiveHeaderSize;

    if (dataLength != 0 && isCoefficientMember(name, nameLength)) {
      // The data sits in the input area; stage 1 reads it from there.
      int64_t length =
          decodeMember(std::span<const uint8_t>(input_.get(), dataLength), destination);
      if (length < 0) return 0;
      if (decodedLength != nullptr) *decodedLength = static_cast<size_t>(length);
      return 1;
    }
    if (!more) return 0;
    header = parseHeader(headerBytes);
    if (!lengthsWithinLimits(header)) return 0;
  }
}

int ArchiveDecoder::readFile(const std::string& archivePath, std::span<uint8_t> destination,
                             size_t* decodedLength) {
  std::FILE* file = portable::openFile(archivePath, "rb");
  if (file == nullptr) {
    if (std::FILE* out = gReportStream.load()) {
      std::fprintf(out, "%s not found \n", archivePath.c_str());
    }
    return -1;
  }
  FileSource source(file);
  int result = search(source, archivePath, destination, decodedLength);
  std::fclose(file);
  return result;
}

int ArchiveDecoder::readBytes(std::span<const uint8_t> archive, const std::string& displayName,
                              std::span<uint8_t> destination, size_t* decodedLength) {
  MemorySource source(archive);
  return search(source, displayName, destination, decodedLength);
}

int readArchiveMember(const std::string& archivePath, std::span<uint8_t> destination,
                      size_t* decodedLength) {
  ArchiveDecoder decoder;
  return decoder.readFile(archivePath, destination, decodedLength);
}

int readArchiveMemberFromBytes(std::span<const uint8_t> archive, const std::string& displayName,
                               std::span<uint8_t> destination, size_t* decodedLength) {
  ArchiveDecoder decoder;
  return decoder.readBytes(archive, displayName, destination, decodedLength);
}

}  // namespace vantel
