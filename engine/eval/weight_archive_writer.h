// Making weight archives: the encoder that is the exact inverse of the
// archive reader, and the member framing. A coefficient image is run-length
// coded, block sorted (rotations of the text followed by an end symbol that
// sorts after every byte), move-to-front coded, run-length coded again and
// finally arithmetic coded with one extra trailing byte and the end symbol.
// Used by the archive tool (vantel-pwa) and the tests; the program itself
// only reads archives.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace vantel {

// The encoding stages, each the inverse of the decoding stage of the same
// name in weight_archive.h.

// Copies the text; after two equal bytes (history starting 1, 0) that are
// followed by a third, writes the third and then a count of further copies
// (255 per full count byte, then the remainder below 255).
std::vector<uint8_t> runLengthEncode(std::span<const uint8_t> text);

// The block-sort block of `text`: n (big-endian), the last column of the
// n + 1 sorted rotations of text + end symbol (the end symbol's row holds a
// placeholder byte), the primary row and the end row (both big-endian).
std::vector<uint8_t> blockSort(std::span<const uint8_t> text);

// Sorted start positions of the rotations of text + end symbol (the end
// symbol sorting after every byte). Suffix-array construction by prefix
// doubling with counting sorts, O(n log n).
std::vector<uint32_t> sortRotations(std::span<const uint8_t> text);

std::vector<uint8_t> moveToFrontEncode(std::span<const uint8_t> text);

// Adaptive arithmetic code of text + `trailingByte`, then the end symbol;
// bits packed from each byte's least significant bit up.
std::vector<uint8_t> arithmeticEncode(std::span<const uint8_t> text, uint8_t trailingByte = 0);

// All five stages. Fails (nullopt, `error` set) when the image or any
// intermediate text would not fit the reader's working areas, or the result
// is longer than a member may be.
std::optional<std::vector<uint8_t>> encodeArchiveMember(std::span<const uint8_t> image,
                                                        std::string* error = nullptr);

// One member of an archive as written or listed.
struct ArchiveMember {
  std::string name;
  std::vector<uint8_t> data;
};

// Frames members into an archive: for each, the 8-byte header (kind, a
// reserved zero byte, name length and data length little-endian), the name
// and the data.
std::vector<uint8_t> buildArchive(std::span<const ArchiveMember> members, uint8_t kind = 1);

// An archive with the single member "newcoeff.dat" holding `image`.
std::optional<std::vector<uint8_t>> packCoefficientImage(std::span<const uint8_t> image,
                                                         std::string* error = nullptr);

// Name and data length of each member, in file order. Fails on a first
// header the reader would refuse, a later header outside its limits, or a
// member cut short by the end of the archive.
struct ArchiveMemberInfo {
  std::string name;
  int32_t dataLength = 0;
};
std::optional<std::vector<ArchiveMemberInfo>> listArchiveMembers(std::span<const uint8_t> archive,
                                                                 std::string* error = nullptr);

}  // namespace vantel
