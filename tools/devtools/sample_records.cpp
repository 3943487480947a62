// Decoding, encoding and streaming the 19-byte position records.
#include "tools/devtools/sample_records.h"

#include "base/file_io.h"
#include "base/portable_io.h"

namespace vantel {

// Converts between GameBoard and the packed record, and moves records between memory and disk.
// Each row is a base-3 number stored low byte first; decoding peels digits off from column 0
// upward, and encoding builds them from column 7 downward. SampleReader owns one file handle,
// which open replaces and close releases.
int recordRowCode(const SampleRecord& r, int row) {
  return r[static_cast<size_t>(2 * row)] | (r[static_cast<size_t>(2 * row + 1)] << 8);
}

std::optional<GameBoard> decodeSampleBoard(const SampleRecord& record) {
  const int side = recordSide(record);
  if (side != kWhite && side != kBlack) return std::nullopt;
  GameBoard board{};
  for (int row = 0; row < 8; ++row) {
    int code = recordRowCode(record, row);
    // Eight base-3 digits reach at most 3^8 - 1 = 6560. Without this test 6561 would decode as an
    // empty row.
    if (code > 6560) return std::nullopt;
    for (int column = 0; column < 8; ++column) {
      board[squareOf(column, row)] = static_cast<uint8_t>(code % 3);
      code /= 3;
    }
  }
  board[64] = static_cast<uint8_t>(side);
  return board;
}

SampleRecord encodeSampleBoard(const GameBoard& board, uint8_t value) {
  SampleRecord record{};
  int discs = 0;
  for (int row = 0; row < 8; ++row) {
    int code = 0;
    // Going down from column 7 leaves column 0 as the lowest digit: white (1) in column 0 and
    // black (2) in column 1 give 2 * 3 + 1 = 7.
    for (int column = 7; column >= 0; --column) {
      const int v = board[squareOf(column, row)];
      code = code * 3 + v;
      if (v != kEmpty) ++discs;
    }
    record[static_cast<size_t>(2 * row)] = static_cast<uint8_t>(code & 0xFF);
    record[static_cast<size_t>(2 * row + 1)] = static_cast<uint8_t>(code >> 8);
  }
  record[16] = static_cast<uint8_t>(discs);
  record[17] = board[64];
  record[18] = value;
  return record;
}

SampleReader::~SampleReader() { close(); }

bool SampleReader::open(const std::string& path) {
  close();
  file_ = portable::openFile(path, "rb");
  return file_ != nullptr;
}

// After a false result the record may be partly overwritten, so its contents must not be used.
bool SampleReader::next(SampleRecord& record) {
  if (file_ == nullptr) return false;
  return std::fread(record.data(), 1, record.size(), file_) == record.size();
}

void SampleReader::close() {
  if (file_ != nullptr) std::fclose(file_);
  file_ = nullptr;
}

bool appendRecords(const std::string& path, const SampleRecord* records, size_t count) {
  // One write of whole records; a short write is cut back (see appendWhole).
  std::string bytes;
  bytes.reserve(count * sizeof(SampleRecord));
  for (size_t i = 0; i < count; ++i)
    bytes.append(reinterpret_cast<const char*>(records[i].data()), records[i].size());
  return appendWhole(path, bytes);
}

}  // namespace vantel
