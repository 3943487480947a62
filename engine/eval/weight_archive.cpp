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
#include <cstring>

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
  while (i > 0) cumFreq[--i] += 1;
}

int64_t arithmeticDecode(std::span<const uint8_t> input, std::span<uint8_t> output) {
  ArithmeticModel model;
  const size_t dataBits = input.size() * 8;
  size_t bitPosition = 0;
  // Bits are taken from each byte starting with its least significant bit;
  // past the end of the data they read as 0.
  auto nextBit = [&]() -> uint32_t {
    uint32_t bit = 0;
    if (bitPosition < dataBits) bit = (input[bitPosition >> 3] >> (bitPosition & 7)) & 1u;
    ++bitPosition;
    return bit;
  };

  uint32_t value = 0;
  for (int i = 0; i < 16; ++i) value = 2 * value + nextBit();
  uint32_t low = 0;
  uint32_t high = kTopValue;
  size_t written = 0;
  uint64_t symbols = 0;

  for (;;) {
    if (bitPosition > dataBits + kMaxBitsPastEnd) return kStageFailed;
    if (value < low || value > high) return kStageFailed;  // cannot happen; kept as a guard
    const uint32_t range = high - low + 1;
    const uint32_t total = model.cumFreq[0];
    const uint32_t cum = ((value - low + 1) * total - 1) / range;
    int symbol = 1;
    while (model.cumFreq[symbol] > cum) ++symbol;  // cumFreq[257] is 0
    high = low + range * model.cumFreq[symbol - 1] / total - 1;
    low = low + range * model.cumFreq[symbol] / total;
    for (;;) {
      if (high < kHalf) {
        // nothing to subtract
      } else if (low >= kHalf) {
        value -= kHalf;
        low -= kHalf;
        high -= kHalf;
      } else if (low >= kFirstQuarter && high < kThirdQuarter) {
        value -= kFirstQuarter;
        low -= kFirstQuarter;
        high -= kFirstQuarter;
      } else {
        break;
      }
      low = 2 * low;
      high = 2 * high + 1;
      value = 2 * value + nextBit();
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

int64_t inverseBlockSort(std::span<const uint8_t> input, std::span<uint8_t> output,
                         std::span<uint32_t> table) {
  if (input.size() < 4) return kStageFailed;
  const int32_t signedLength = static_cast<int32_t>(readBigEndian32(input, 0));
  if (signedLength < 0) return kStageFailed;
  if (signedLength == 0) return 0;
  const size_t n = static_cast<size_t>(signedLength);
  const size_t rows = n + 1;
  if (input.size() < n + 13 || rows > table.size() || n > output.size()) return kStageFailed;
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
  for (size_t i = 0; i < rows; ++i)
    table[next[i == endRow ? 256 : last[i]]++] = static_cast<uint32_t>(i);

  uint32_t p = primary;
  for (size_t k = 0; k < n; ++k) {
    output[k] = last[p];
    p = table[p];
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
  std::FILE* file = std::fopen(archivePath.c_str(), "rb");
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
