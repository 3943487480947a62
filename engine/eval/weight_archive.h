// Reading the compressed weight archive "Pattern.pwa": members (8-byte
// header, name, data) one after another; the member "newcoeff.dat" is decoded
// by five stages (adaptive arithmetic decoding, run-length decoding,
// move-to-front decoding, inverse block sort, run-length decoding) into the
// coefficient image.
//
// Every stage works between fixed working areas owned by an ArchiveDecoder
// (an input area, an output area and a table for the inverse block sort),
// allocated once when the decoder is made. The stages never write outside
// their output area and never read outside their input.
//
// How damaged archives are treated:
// - The file cannot be opened: "%s not found \n" on standard output, -1.
// - The first header is missing, short or outside its limits (kind zero or,
//   as a signed byte, above 4; name length outside 0..512; data length
//   outside 0..900001): "[%s] Not a valid archive file\n " on standard
//   output, -1.
// - A later header outside the first header's length limits, or a member
//   whose name or data is cut short by the end of the file: the search stops,
//   result 0. A trailing piece shorter than a header (1..7 bytes) ends the
//   archive like the end of the file does.
// - The "newcoeff.dat" member fails to decode (result 0, destination
//   untouched) when: its arithmetic code yields no byte at all, runs more than
//   kMaxBitsPastEnd bits past the end of the data, or would output more bytes
//   than the output area holds; a run-length count would take the output past
//   its area, or a 255 count byte is the last input byte; the block-sort block
//   is shorter than its 4-byte length, holds a negative length, is shorter than
//   n + 13 bytes (bytes after those n + 13 are ignored), has more rows
//   (n + 1) than the table holds or than 2^23, or n more than the output
//   area, or a primary or end row outside 0..n, or the two equal; the final
//   image is longer than the destination.
// - A block-sort block with n = 0 decodes to an empty image: success with a
//   decoded length of 0.
// Every loop is bounded by the size of its input or output area, so no input
// can make the reader run forever.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <span>
#include <string>

namespace vantel {

// Limits of the archive format.
constexpr int kArchiveMaxNameLength = 512;
constexpr int32_t kArchiveMaxDataLength = 900001;
constexpr size_t kArchiveHeaderSize = 8;
// The decoder's working areas.
constexpr size_t kArchiveInputAreaSize = 1000000;
constexpr size_t kArchiveOutputAreaSize = 1000000;
constexpr size_t kArchiveTableEntries = 1000000;
// The name of the coefficient member (compared without regard to case).
inline constexpr char kCoefficientMemberName[] = "newcoeff.dat";
// How far the arithmetic decoder may read past the end of the member data
// (reading zeros) before it gives the member up as damaged. A well-formed
// stream needs fewer than 32 such bits.
constexpr size_t kMaxBitsPastEnd = 256;
// Result of a stage that could not decode its input.
constexpr int64_t kStageFailed = -1;

// Looks for "newcoeff.dat" (case-insensitive, non-empty members only) in the
// archive at `archivePath` and decodes it into `destination`.
// Returns 1 on success, 0 when the archive holds no such member (or the member
// is malformed), -1 when the archive cannot be opened or its first header is
// invalid. `decodedLength`, when given, receives the decoded image's length.
int readArchiveMember(const std::string& archivePath, std::span<uint8_t> destination,
                      size_t* decodedLength = nullptr);

// The same search over an archive already in memory; `displayName` stands in
// for the file name in the messages.
int readArchiveMemberFromBytes(std::span<const uint8_t> archive, const std::string& displayName,
                               std::span<uint8_t> destination, size_t* decodedLength = nullptr);

// Where the reader writes its messages and its progress dots: standard output
// unless changed; nullptr silences them (tools whose standard output is
// machine-readable, and tests).
void setArchiveReportStream(std::FILE* stream);
std::FILE* archiveReportStream();

// The adaptive order-0 model of the arithmetic coder: slots 1..256 stand for
// byte values, kept in order of falling frequency, slot 257 ends the stream.
// cumFreq[s] is the sum of the frequencies of the slots above s, so
// cumFreq[0] is the total. Shared by the decoder and the archive writer.
struct ArithmeticModel {
  static constexpr int kEndSymbol = 257;
  static constexpr uint32_t kMaxTotal = 16383;

  std::array<uint32_t, 258> freq{};
  std::array<uint32_t, 258> cumFreq{};
  std::array<uint8_t, 258> byteOfSlot{};
  std::array<uint16_t, 256> slotOfByte{};

  ArithmeticModel() { reset(); }
  void reset();
  // Counts one more occurrence of the byte in `slot` (1..256).
  void update(int slot);
};

// The five decoding stages. Each reads all of `input` and writes to the start
// of `output`; each returns its output length, or kStageFailed when the input
// is malformed or the output would not fit.
int64_t arithmeticDecode(std::span<const uint8_t> input, std::span<uint8_t> output);
int64_t runLengthDecode(std::span<const uint8_t> input, std::span<uint8_t> output);
int64_t moveToFrontDecode(std::span<const uint8_t> input, std::span<uint8_t> output);
int64_t inverseBlockSort(std::span<const uint8_t> input, std::span<uint8_t> output,
                         std::span<uint32_t> table);

// Owns the working areas; reusable for any number of archives.
class ArchiveDecoder {
 public:
  ArchiveDecoder();

  // Decodes one member's data (all five stages) into `destination`. Returns
  // the image length, or kStageFailed.
  int64_t decodeMember(std::span<const uint8_t> memberData, std::span<uint8_t> destination);

  // The archive search of readArchiveMember / readArchiveMemberFromBytes.
  int readFile(const std::string& archivePath, std::span<uint8_t> destination,
               size_t* decodedLength = nullptr);
  int readBytes(std::span<const uint8_t> archive, const std::string& displayName,
                std::span<uint8_t> destination, size_t* decodedLength = nullptr);

 private:
  template <class Source>
  int search(Source& source, const std::string& displayName, std::span<uint8_t> destination,
             size_t* decodedLength);

  std::unique_ptr<uint8_t[]> input_;
  std::unique_ptr<uint8_t[]> output_;
  std::unique_ptr<uint32_t[]> table_;
};

}  // namespace vantel
