// Writing and reading saved games.
#include "records/saved_game.h"

#include <algorithm>

#include "records/record_common.h"

namespace vantel {

namespace {

constexpr size_t kMoveBytes = 124;  // move number, reserved byte, pairs 1..61
constexpr size_t kBoardOffset = 124;
// The board takes 65 bytes, 64 squares and the side to move, so the names start at 124 + 65 = 189.
constexpr size_t kNamesOffset = 189;
constexpr size_t kNameLimit = kPlayerNameSize - 1;  // 199 characters
constexpr size_t kCommentLimit = kCommentSize - 1;  // 999 characters

std::string cleanName(std::string_view name) {
  std::string out(name.substr(0, std::min(name.size(), kNameLimit)));
  // Each name is one line of the file. A line break left inside the black name would make its
  // remainder read as the white name and shift everything after it.
  for (char& ch : out)
    if (ch == '\n' || ch == '\r') ch = ' ';
  return out;
}

// Low byte first: 999 is 0x03E7 and is written as E7 03. Values above 65535 would lose their upper
// bits.
void putU16(std::string& out, unsigned v) {
  out.push_back(static_cast<char>(v & 0xff));
  out.push_back(static_cast<char>((v >> 8) & 0xff));
}

unsigned getU16(std::string_view in, size_t at) {
  // The cast to uint8_t comes first because char may be signed, and a byte such as E7 would then
  // widen to a negative number. The caller makes sure that at + 1 is inside the text.
  return static_cast<unsigned>(static_cast<uint8_t>(in[at])) |
         (static_cast<unsigned>(static_cast<uint8_t>(in[at + 1])) << 8);
}

// One name line starting at `pos`. Returns false when the file has ended.
bool readNameLine(std::string_view bytes, size_t& pos, std::string& name, bool& truncated) {
  if (pos >= bytes.size()) return false;
  size_t end = bytes.find('\n', pos);
  bool hasLineEnd = end != std::string_view::npos;
  if (!hasLineEnd) {
    end = bytes.size();
    truncated = true;
  }
  std::string_view line = bytes.substr(pos, end - pos);
  name.assign(line.substr(0, std::min(line.size(), kNameLimit)));
  // The position moves past the whole line even when the name was cut to 199 characters, so the
  // next field starts in the right place.
  pos = hasLineEnd ? end + 1 : end;
  return true;
}

}  // namespace

SavedGame savedGameOf(const CurrentGame& game) {
  SavedGame saved;
  saved.moves = game.moves;
  saved.startBoard = game.startBoard;
  saved.blackName = game.blackName.str();
  saved.whiteName = game.whiteName.str();
  for (int i = 0; i < kCommentCount; ++i)
    saved.comments[static_cast<size_t>(i)] = game.comments[static_cast<size_t>(i)].str();
  return saved;
}

std::string encodeSavedGame(const SavedGame& game) {
  std::string out;
  // The move bytes are copied as they lie in memory, so the layout of MoveList's first 124 bytes
  // is part of the file format.
  out.append(reinterpret_cast<const char*>(game.moves.bytes.data()), kMoveBytes);
  out.append(reinterpret_cast<const char*>(game.startBoard.bytes.data()), 65);
  out += cleanName(game.blackName);
  out += '\n';
  out += cleanName(game.whiteName);
  out += '\n';
  for (int n = 0; n <= kLastSavedComment; ++n) {
    const std::string& text = game.comments[static_cast<size_t>(n)];
    // Without a NUL, find returns npos, the largest size_t, and min picks the full length.
    size_t length = std::min(text.find('\0'), text.size());
    length = std::min(length, kCommentLimit);
    // An empty comment gets no record; decoding clears all comments first, so it reads back as
    // empty.
    if (length == 0) continue;
    putU16(out, static_cast<unsigned>(n));
    putU16(out, static_cast<unsigned>(length));
    out.append(text, 0, length);
  }
  return out;
}

// Every refusal returns before `game` is written to, so a rejected file leaves the caller's game
// as it was.
SavedGameDecode decodeSavedGame(std::string_view bytes, SavedGame& game) {
  SavedGameDecode result;
  if (bytes.size() < kSavedGameFixedBytes) {
    result.error = "not a Vantel game file (too short)";
    return result;
  }
  GameBoard board;
  for (size_t i = 0; i < 65; ++i) board.bytes[i] = static_cast<uint8_t>(bytes[kBoardOffset + i]);
  for (int sq = 0; sq < 64; ++sq) {
    if (board[sq] > 2) {
      result.error = "not a Vantel game file (bad start board)";
      return result;
    }
  }
  if (board[64] != kWhite && board[64] != kBlack) {
    result.error = "not a Vantel game file (bad side to move)";
    return result;
  }
  DiscCount discs = countDiscs(board);
  // A start board with exactly four discs is replaced by the standard initial board, wherever its
  // discs stood.
  if (discs.white + discs.black == 4) board = initialBoard();

  // The recorded line: valid pairs up to the first empty or malformed one,
  // at most 60; everything after it is cleared.
  MoveList raw{};
  for (size_t i = 0; i < kMoveBytes; ++i) raw.bytes[i] = static_cast<uint8_t>(bytes[i]);
  MoveList moves{};
  std::vector<int> squares = recordedSquares(raw);
  setRecordedSquares(moves, squares);
  int n = raw.current();
  int count = static_cast<int>(squares.size());
  // This must follow setRecordedSquares, which resets the move number. A stored number of 35 with
  // only 20 valid moves becomes 20.
  moves.setCurrent(std::clamp(n, 0, count));

  game.moves = moves;
  game.startBoard = board;
  for (std::string& comment : game.comments) comment.clear();

  size_t pos = kNamesOffset;
  readNameLine(bytes, pos, game.blackName, result.truncated);
  readNameLine(bytes, pos, game.whiteName, result.truncated);

  // The subtraction is unsigned and relies on `pos` never passing the end; readNameLine and the
  // `available` limit below both ensure that.
  while (bytes.size() - pos >= 4) {
    unsigned number = getU16(bytes, pos);
    unsigned length = getU16(bytes, pos + 2);
    pos += 4;
    // A record that claims 50 bytes with 30 left yields those 30 and is marked truncated.
    size_t available = std::min<size_t>(length, bytes.size() - pos);
    if (available < length) result.truncated = true;
    // Records with a higher number are stepped over, though still counted. If a number occurs
    // twice, the later text replaces the earlier one.
    if (number <= static_cast<unsigned>(kLastSavedComment)) {
      std::string_view text = bytes.substr(pos, std::min(available, kCommentLimit));
      text = text.substr(0, std::min(text.find('\0'), text.size()));
      game.comments[number].assign(text);
    }
    // Advances by the stored length, not by the shortened text, to land on the next record.
    pos += available;
    ++result.commentRecords;
  }
  // One to three leftover bytes are too few for a record's four-byte head.
  if (pos < bytes.size()) result.truncated = true;
  result.ok = true;
  return result;
}

}  // namespace vantel
