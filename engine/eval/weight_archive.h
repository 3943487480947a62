// Reading the compressed weight archive "Pattern.pwa": members (8-byte
// header, name, data) one after another; the member "newcoeff.dat" is decoded
// by five stages (adaptive arithmetic decoding, run-length decoding,
// move-to-front decoding, inverse block sort, run-length decoding) into the
// coefficient image.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace vantel {

// Looks for "newcoeff.dat" (case-insensitive, non-empty members only) in the
// archive at `archivePath` and decodes it into `destination`.
// Returns 1 on success, 0 when the archive holds no such member (or the member
// is malformed), -1 when the archive cannot be opened or its first header is
// invalid. `decodedLength`, when given, receives the decoded image's length.
int readArchiveMember(const std::string& archivePath, std::span<uint8_t> destination,
                      size_t* decodedLength = nullptr);

}  // namespace vantel
