// Tests of the weight archive: each decoding stage on hand-made inputs, each
// encoding stage against its decoder, the member search, whole archives
// packed and read back, a hand-derived archive fixture, and damaged archives.
#include "engine/eval/weight_archive.h"

#include <gtest/gtest.h>
#include <unistd.h>
#if __has_include(<sys/wait.h>)
#include <sys/wait.h>
#else
// Without POSIX wait statuses (Windows) std::system returns the exit code.
#define WIFEXITED(status) ((status) != -1)
#define WEXITSTATUS(status) (status)
#endif

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "base/file_io.h"
#include "engine/eval/weight_archive_writer.h"

namespace vantel {
namespace {

using Bytes = std::vector<uint8_t>;

constexpr size_t kImageSize = 879752;
constexpr size_t kDestinationSize = 1759520;

// The reader's progress dots and messages would clutter the test output.
class QuietArchiveEnvironment : public ::testing::Environment {
 public:
  void SetUp() override { setArchiveReportStream(nullptr); }
};
const auto* const kQuiet = ::testing::AddGlobalTestEnvironment(new QuietArchiveEnvironment);

Bytes bytesOf(std::string_view text) { return Bytes(text.begin(), text.end()); }

// Runs a stage into an output area of `capacity` bytes; nullopt on failure.
template <class Stage>
std::optional<Bytes> runStage(Stage stage, const Bytes& input, size_t capacity) {
  Bytes out(capacity);
  int64_t n = stage(input, out);
  if (n < 0) return std::nullopt;
  EXPECT_LE(static_cast<size_t>(n), capacity);
  out.resize(static_cast<size_t>(n));
  return out;
}

std::optional<Bytes> inverseSort(const Bytes& block, size_t capacity = 1 << 16,
                                 size_t tableEntries = 1 << 16) {
  Bytes out(capacity);
  std::vector<uint32_t> table(tableEntries);
  int64_t n = inverseBlockSort(block, out, table);
  if (n < 0) return std::nullopt;
  out.resize(static_cast<size_t>(n));
  return out;
}

Bytes repeat(uint8_t byte, size_t count) { return Bytes(count, byte); }
Bytes concat(std::initializer_list<Bytes> parts) {
  Bytes all;
  for (const Bytes& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

// Text with many runs of assorted lengths (around the 255 count boundary
// too) and a small alphabet, as a coefficient image tends to be.
Bytes runnyText(std::mt19937& rng, size_t length) {
  Bytes text;
  std::uniform_int_distribution<int> kind(0, 9);
  std::uniform_int_distribution<int> small(0, 6);
  while (text.size() < length) {
    const uint8_t byte = static_cast<uint8_t>(kind(rng) < 5 ? 128 : 120 + small(rng) * 3);
    size_t runLength = 1;
    switch (kind(rng)) {
      case 0:
        runLength = 255 + std::uniform_int_distribution<int>(0, 5)(rng);
        break;
      case 1:
        runLength = 510 + std::uniform_int_distribution<int>(0, 5)(rng);
        break;
      case 2:
        runLength = std::uniform_int_distribution<int>(1, 2000)(rng);
        break;
      default:
        runLength = std::uniform_int_distribution<int>(1, 4)(rng);
        break;
    }
    text.insert(text.end(), runLength, byte);
  }
  text.resize(length);
  return text;
}

Bytes randomBytes(std::mt19937& rng, size_t length) {
  Bytes text(length);
  for (uint8_t& b : text) b = static_cast<uint8_t>(rng());
  return text;
}

// A coefficient-like image: weights scattered around 128 with some structure,
// long stretches of unused (128) entries, four floats per stage.
Bytes realisticImage(size_t size, uint32_t seed) {
  std::mt19937 rng(seed);
  std::normal_distribution<double> spread(0.0, 9.0);
  Bytes image(size, 128);
  for (size_t i = 0; i < size; ++i) {
    if ((i / 729) % 5 == 4) continue;  // unused stretches
    const double wave = 6.0 * std::sin(static_cast<double>(i % 243) / 17.0);
    image[i] = static_cast<uint8_t>(std::clamp(128.0 + wave + spread(rng), 0.0, 255.0));
  }
  return image;
}

std::string tempPath(const std::string& leaf) {
  return (std::filesystem::temp_directory_path() /
          ("vantel-archive-" + std::to_string(::getpid()) + "-" + leaf))
      .string();
}

// Packs, reads back through the in-memory search, and checks the image.
void expectRoundTrip(const Bytes& image) {
  std::string error;
  std::optional<Bytes> archive = packCoefficientImage(image, &error);
  ASSERT_TRUE(archive.has_value()) << error;
  Bytes destination(kDestinationSize, 0xAB);
  size_t length = 0;
  ArchiveDecoder decoder;
  ASSERT_EQ(decoder.readBytes(*archive, "memory", destination, &length), 1);
  ASSERT_EQ(length, image.size());
  EXPECT_TRUE(std::equal(image.begin(), image.end(), destination.begin()));
  // Bytes past the image are left alone.
  EXPECT_EQ(destination[length], 0xAB);
}

// ---------------------------------------------------------------------------
// Stage 2 and 5: run-length decoding.

TEST(WeightArchiveRunLength, DecodesHandMadeInputs) {
  struct Case {
    const char* what;
    Bytes input;
    Bytes expected;
  };
  const std::vector<Case> cases = {
      {"history starts 1, 0: two leading zeros take a count", {0, 0, 5}, repeat(0, 7)},
      {"history starts 1, 0: a leading 1 does not", {1, 1, 1, 2}, repeat(1, 5)},
      {"a count of 255 takes another count", {7, 7, 7, 255, 2}, repeat(7, 260)},
      {"two counts of 255 then zero", {7, 7, 7, 255, 255, 0}, repeat(7, 3 + 510)},
      {"a pair at the end has no count", {9, 4, 4}, {9, 4, 4}},
      {"a trigger at the very end reads no count", {5, 5, 5}, repeat(5, 3)},
      {"after a run the history holds the run byte twice",
       {9, 9, 9, 0, 9, 4},
       repeat(9, 3 + 0 + 1 + 4)},
      {"count bytes do not enter the history", {10, 10, 10, 0, 0, 0, 5}, {10, 10, 10, 0, 0, 5}},
      {"a count byte equal to the run byte is still a count",
       {3, 3, 3, 3, 3},
       concat({repeat(3, 6), Bytes{3}})},
      {"empty input", {}, {}},
  };
  for (const Case& c : cases) {
    std::optional<Bytes> out = runStage(runLengthDecode, c.input, 4096);
    ASSERT_TRUE(out.has_value()) << c.what;
    EXPECT_EQ(*out, c.expected) << c.what;
  }
}

TEST(WeightArchiveRunLength, RefusesMalformedOrOversizedInput) {
  // A 255 count must be followed by another count byte.
  EXPECT_FALSE(runStage(runLengthDecode, Bytes{7, 7, 7, 255}, 4096).has_value());
  // A run that would pass the end of the output area, by one byte.
  EXPECT_FALSE(runStage(runLengthDecode, Bytes{0, 0, 8}, 9).has_value());
  EXPECT_TRUE(runStage(runLengthDecode, Bytes{0, 0, 8}, 10).has_value());
  // Plain bytes past the end of the output area.
  EXPECT_FALSE(runStage(runLengthDecode, Bytes{1, 2, 3}, 2).has_value());
}

TEST(WeightArchiveRunLength, EncoderAndDecoderAgree) {
  std::mt19937 rng(17);
  std::vector<Bytes> texts = {Bytes{}, Bytes{0}, Bytes{0, 0}, Bytes{0, 0, 0}, Bytes{1, 1, 1}};
  for (size_t length : {257u, 258u, 259u, 260u, 512u, 513u, 514u, 515u, 766u}) {
    texts.push_back(repeat(0, length));
    texts.push_back(concat({Bytes{4}, repeat(200, length), Bytes{4}}));
  }
  for (int i = 0; i < 40; ++i) texts.push_back(runnyText(rng, 1 + rng() % 5000));
  for (int i = 0; i < 10; ++i) texts.push_back(randomBytes(rng, 1 + rng() % 3000));
  for (const Bytes& text : texts) {
    const Bytes coded = runLengthEncode(text);
    std::optional<Bytes> decoded = runStage(runLengthDecode, coded, text.size() + 8);
    ASSERT_TRUE(decoded.has_value());
    EXPECT_EQ(*decoded, text);
  }
}

// ---------------------------------------------------------------------------
// Stage 3: move-to-front.

TEST(WeightArchiveMoveToFront, DecodesByHandAndAgreesWithEncoder) {
  // Table 0,1,2,...: 1 -> 1 (table 1,0,2), 1 -> 0 (table 0,1,2), 0 -> 0,
  // 2 -> 2 (table 2,0,1), 2 -> 1 (table 1,2,0), 255 -> 255.
  std::optional<Bytes> out = runStage(moveToFrontDecode, Bytes{1, 1, 0, 2, 2, 255}, 16);
  ASSERT_TRUE(out.has_value());
  EXPECT_EQ(*out, (Bytes{1, 0, 0, 2, 1, 255}));
  EXPECT_FALSE(runStage(moveToFrontDecode, Bytes{1, 2, 3}, 2).has_value());

  std::mt19937 rng(5);
  for (int i = 0; i < 20; ++i) {
    const Bytes text = i % 2 ? runnyText(rng, 3000) : randomBytes(rng, 3000);
    const Bytes coded = moveToFrontEncode(text);
    EXPECT_EQ(runStage(moveToFrontDecode, coded, text.size()), text);
  }
}

// ---------------------------------------------------------------------------
// Stage 4: block sort.

// Rotations of text + end symbol sorted by plain comparison.
std::vector<uint32_t> naiveRotationOrder(const Bytes& text) {
  const size_t count = text.size() + 1;
  auto at = [&](size_t i) -> int { return i == text.size() ? 256 : text[i]; };
  std::vector<uint32_t> order(count);
  std::iota(order.begin(), order.end(), 0u);
  std::sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) {
    for (size_t k = 0; k < count; ++k) {
      const int x = at((a + k) % count);
      const int y = at((b + k) % count);
      if (x != y) return x < y;
    }
    return false;
  });
  return order;
}

TEST(WeightArchiveBlockSort, RotationOrderMatchesPlainSort) {
  std::mt19937 rng(99);
  std::vector<Bytes> texts = {Bytes{},
                              Bytes{255},
                              Bytes{255, 255, 255},
                              Bytes{0, 255, 0, 255},
                              bytesOf("banana"),
                              bytesOf("abababababab"),
                              repeat(7, 64)};
  for (int i = 0; i < 200; ++i) {
    Bytes text(rng() % 60);
    const uint32_t alphabet = 1 + rng() % 3;
    for (uint8_t& b : text) b = static_cast<uint8_t>(253 + rng() % alphabet);
    texts.push_back(text);
  }
  for (const Bytes& text : texts) {
    EXPECT_EQ(sortRotations(text), naiveRotationOrder(text));
  }
}

TEST(WeightArchiveBlockSort, InverseOfHandMadeBlock) {
  // "ba" + end: rotations "a$b" (row 0), "ba$" (row 1, the end row, its last
  // symbol is the end symbol, here the placeholder 'b'), "$ba" (row 2).
  // Primary is row 0, whose last byte 'b' is the text's first byte.
  const Bytes block = {0, 0, 0, 2, 'b', 'b', 'a', 0, 0, 0, 0, 0, 0, 0, 1};
  EXPECT_EQ(blockSort(bytesOf("ba")), block);
  EXPECT_EQ(inverseSort(block), bytesOf("ba"));
  // The placeholder's value does not matter.
  Bytes other = block;
  other[5] = 0x99;
  EXPECT_EQ(inverseSort(other), bytesOf("ba"));
}

TEST(WeightArchiveBlockSort, InverseAgreesWithSortOnVariedTexts) {
  std::mt19937 rng(3);
  std::vector<Bytes> texts = {Bytes{},           Bytes{0},        Bytes{255},
                              repeat(255, 1000), repeat(0, 1000), bytesOf("mississippi")};
  for (int i = 0; i < 30; ++i) texts.push_back(runnyText(rng, 1 + rng() % 8000));
  for (int i = 0; i < 10; ++i) texts.push_back(randomBytes(rng, 1 + rng() % 8000));
  for (const Bytes& text : texts) {
    const Bytes block = blockSort(text);
    ASSERT_EQ(block.size(), text.size() + 13);
    EXPECT_EQ(inverseSort(block), text);
  }
}

TEST(WeightArchiveBlockSort, RefusesBlocksOutOfRange) {
  const Bytes good = blockSort(bytesOf("weights"));  // n = 7, 8 rows
  ASSERT_EQ(inverseSort(good), bytesOf("weights"));
  auto withWord = [&](size_t at, uint32_t value) {
    Bytes b = good;
    b[at] = static_cast<uint8_t>(value >> 24);
    b[at + 1] = static_cast<uint8_t>(value >> 16);
    b[at + 2] = static_cast<uint8_t>(value >> 8);
    b[at + 3] = static_cast<uint8_t>(value);
    return b;
  };
  const size_t primaryAt = 7 + 5;
  const size_t endRowAt = 7 + 9;
  const uint32_t endRow = (uint32_t{good[endRowAt + 2]} << 8) | good[endRowAt + 3];
  struct Case {
    const char* what;
    Bytes block;
  };
  const std::vector<Case> cases = {
      {"negative length", withWord(0, 0xFFFFFFFFu)},
      {"length past the block", withWord(0, 8)},
      {"huge length", withWord(0, 0x7FFFFFFFu)},
      {"primary past the last row", withWord(primaryAt, 8)},
      {"primary negative", withWord(primaryAt, 0x80000000u)},
      {"end row past the last row", withWord(endRowAt, 8)},
      {"primary equal to the end row", withWord(primaryAt, endRow)},
      {"shorter than its length word", Bytes{0, 0, 0}},
      {"cut before the end row", Bytes(good.begin(), good.end() - 1)},
  };
  for (const Case& c : cases) EXPECT_FALSE(inverseSort(c.block).has_value()) << c.what;

  // Room for the text and rows for the table are checked too.
  EXPECT_FALSE(inverseSort(good, 6).has_value());
  EXPECT_TRUE(inverseSort(good, 7).has_value());
  EXPECT_FALSE(inverseSort(good, 64, 7).has_value());
  EXPECT_TRUE(inverseSort(good, 64, 8).has_value());

  // n = 0 is an empty text, whatever follows the length word.
  EXPECT_EQ(inverseSort(Bytes{0, 0, 0, 0}), Bytes{});
  EXPECT_EQ(inverseSort(blockSort(Bytes{})), Bytes{});
}

// The inverse block sort as plainly described: count the symbols of L (the
// end row's as the end symbol 256), base[c] = how many are smaller, T[base[c]
// + earlier rows with c] = i, then n times output L[p], p = T[p].
Bytes referenceInverseSort(const Bytes& block) {
  const size_t n =
      (size_t{block[0]} << 24) | (size_t{block[1]} << 16) | (size_t{block[2]} << 8) | block[3];
  auto word = [&](size_t at) {
    return (uint32_t{block[at]} << 24) | (uint32_t{block[at + 1]} << 16) |
           (uint32_t{block[at + 2]} << 8) | block[at + 3];
  };
  const uint32_t primary = word(n + 5);
  const uint32_t endRow = word(n + 9);
  auto symbol = [&](size_t row) { return row == endRow ? 256 : block[4 + row]; };
  std::vector<uint32_t> count(257, 0);
  for (size_t i = 0; i <= n; ++i) ++count[symbol(i)];
  std::vector<uint32_t> base(257, 0);
  for (int c = 1; c < 257; ++c) base[c] = base[c - 1] + count[c - 1];
  std::vector<uint32_t> t(n + 1);
  for (size_t i = 0; i <= n; ++i) t[base[symbol(i)]++] = static_cast<uint32_t>(i);
  Bytes text;
  uint32_t p = primary;
  for (size_t k = 0; k < n; ++k) {
    text.push_back(block[4 + p]);
    p = t[p];
  }
  return text;
}

TEST(WeightArchiveBlockSort, LongBlocksMatchThePlainWalkEvenWhenDamaged) {
  // Long blocks take the decoder's parallel walk; damaged ones, whose rows
  // form several cycles, must still decode exactly as the plain walk does.
  std::mt19937 rng(31);
  const size_t sizes[] = {65536, 65537, 200000};
  for (size_t size : sizes) {
    const Bytes text = runnyText(rng, size);
    const Bytes block = blockSort(text);
    std::optional<Bytes> decoded = inverseSort(block, size, size + 1);
    ASSERT_TRUE(decoded.has_value());
    EXPECT_EQ(*decoded, text);

    for (int damage = 0; damage < 12; ++damage) {
      Bytes broken = block;
      const int kind = damage % 3;
      if (kind == 0) {
        // Swap a few bytes of L: same counts, different cycles.
        for (int k = 0; k < 1 + damage; ++k) {
          std::swap(broken[4 + rng() % (size + 1)], broken[4 + rng() % (size + 1)]);
        }
      } else if (kind == 1) {
        broken[4 + rng() % (size + 1)] = static_cast<uint8_t>(rng());
      } else {
        // Random last column, primary and end row.
        for (size_t k = 4; k < size + 5; ++k) broken[k] = static_cast<uint8_t>(rng() % 4);
        uint32_t primary = static_cast<uint32_t>(rng() % (size + 1));
        uint32_t endRow = static_cast<uint32_t>(rng() % (size + 1));
        if (endRow == primary) endRow = (endRow + 1) % static_cast<uint32_t>(size + 1);
        for (int b = 0; b < 4; ++b) {
          broken[size + 5 + b] = static_cast<uint8_t>(primary >> (24 - 8 * b));
          broken[size + 9 + b] = static_cast<uint8_t>(endRow >> (24 - 8 * b));
        }
      }
      std::optional<Bytes> got = inverseSort(broken, size, size + 1);
      ASSERT_TRUE(got.has_value());
      EXPECT_EQ(*got, referenceInverseSort(broken)) << "size " << size << " damage " << damage;
    }
  }
}

// ---------------------------------------------------------------------------
// Stage 1: arithmetic coding.

TEST(WeightArchiveArithmetic, TrailingByteIsDroppedAndModelRescales) {
  std::mt19937 rng(11);
  std::vector<Bytes> texts = {Bytes{}, Bytes{0}, Bytes{255}, repeat(0, 40000), repeat(255, 20000)};
  // Long skewed texts push the total to its limit many times over.
  for (int i = 0; i < 6; ++i) {
    Bytes text(20000 + rng() % 30000);
    std::geometric_distribution<int> skew(0.3 + 0.1 * i);
    for (uint8_t& b : text) b = static_cast<uint8_t>(std::min(skew(rng), 255));
    texts.push_back(text);
  }
  texts.push_back(randomBytes(rng, 30000));
  for (const Bytes& text : texts) {
    for (uint8_t trailing : {uint8_t{0}, uint8_t{77}, uint8_t{255}}) {
      const Bytes coded = arithmeticEncode(text, trailing);
      std::optional<Bytes> decoded = runStage(arithmeticDecode, coded, text.size() + 1);
      ASSERT_TRUE(decoded.has_value());
      EXPECT_EQ(*decoded, text);
    }
  }
}

TEST(WeightArchiveArithmetic, RefusesStreamsThatDoNotFit) {
  const Bytes text = bytesOf("some text to code");
  const Bytes coded = arithmeticEncode(text);
  // The output area must hold the text and the trailing byte.
  EXPECT_FALSE(runStage(arithmeticDecode, coded, text.size()).has_value());
  EXPECT_TRUE(runStage(arithmeticDecode, coded, text.size() + 1).has_value());

  // A stream whose first symbol is the end symbol holds not even the
  // trailing byte. With total 257 the end symbol's code values are those
  // with (value + 1) * 257 - 1 < 65536, i.e. value <= 254: all-zero data.
  EXPECT_FALSE(runStage(arithmeticDecode, Bytes{0, 0, 0}, 100).has_value());
  EXPECT_FALSE(runStage(arithmeticDecode, Bytes{}, 100).has_value());
}

TEST(WeightArchiveArithmetic, StopsWhenTheOutputIsFull) {
  // All-one data decodes byte 0 (slot 1, the top of the code range) over and
  // over, never the end symbol while the data lasts: the first 100 symbols
  // need about 300 of its 512 bits, so a 100-byte area fills and the stage
  // gives up instead of writing on.
  EXPECT_FALSE(runStage(arithmeticDecode, repeat(0xFF, 64), 100).has_value());
}

// The arithmetic decoder as plainly described, one bit and one scaling step
// at a time, with its own model tables; it gives up under the same rules as
// the decoder (output full, more than kMaxBitsPastEnd bits past the end, no
// byte before the end symbol).
std::optional<Bytes> referenceArithmeticDecode(const Bytes& data, size_t capacity) {
  std::vector<uint32_t> freq(258, 1);
  std::vector<uint32_t> cumFreq(258);
  std::vector<int> byteOf(258, 0);
  for (int s = 0; s <= 257; ++s) cumFreq[s] = static_cast<uint32_t>(257 - s);
  freq[0] = 0;
  for (int s = 1; s <= 256; ++s) byteOf[s] = s - 1;
  size_t position = 0;
  auto bit = [&]() -> uint32_t {
    const uint32_t b = position < data.size() * 8 ? (data[position / 8] >> (position % 8)) & 1 : 0;
    ++position;
    return b;
  };
  uint32_t value = 0;
  for (int i = 0; i < 16; ++i) value = 2 * value + bit();
  uint32_t low = 0;
  uint32_t high = 65535;
  Bytes out;
  for (;;) {
    if (position > data.size() * 8 + kMaxBitsPastEnd) return std::nullopt;
    const uint32_t range = high - low + 1;
    const uint32_t total = cumFreq[0];
    const uint32_t cum = ((value - low + 1) * total - 1) / range;
    int s = 1;
    while (cumFreq[s] > cum) ++s;
    high = low + range * cumFreq[s - 1] / total - 1;
    low = low + range * cumFreq[s] / total;
    for (;;) {
      if (high < 32768) {
      } else if (low >= 32768) {
        value -= 32768, low -= 32768, high -= 32768;
      } else if (low >= 16384 && high < 49152) {
        value -= 16384, low -= 16384, high -= 16384;
      } else {
        break;
      }
      low = 2 * low;
      high = 2 * high + 1;
      value = 2 * value + bit();
    }
    if (s == 257) break;
    if (out.size() == capacity) return std::nullopt;
    out.push_back(static_cast<uint8_t>(byteOf[s]));
    if (cumFreq[0] == 16383) {
      uint32_t running = 0;
      for (int k = 257; k >= 0; --k) {
        freq[k] = (freq[k] + 1) / 2;
        cumFreq[k] = running;
        running += freq[k];
      }
    }
    int i = s;
    while (freq[i] == freq[i - 1]) --i;
    std::swap(byteOf[i], byteOf[s]);
    ++freq[i];
    while (i > 0) ++cumFreq[--i];
  }
  if (out.empty()) return std::nullopt;
  out.pop_back();
  return out;
}

TEST(WeightArchiveArithmetic, MatchesThePlainDecoderOnValidAndGarbageStreams) {
  std::mt19937 rng(123);
  std::vector<Bytes> streams;
  for (int i = 0; i < 10; ++i) {
    Bytes text(1 + rng() % 30000);
    std::geometric_distribution<int> skew(0.05 + 0.1 * i);
    for (uint8_t& b : text) b = static_cast<uint8_t>(std::min(skew(rng), 255));
    streams.push_back(arithmeticEncode(text, static_cast<uint8_t>(rng())));
  }
  for (int i = 0; i < 300; ++i) {
    Bytes garbage = randomBytes(rng, rng() % 200);
    // Some with long runs of set bits, which keep the top slot coming.
    if (i % 3 == 0) {
      for (uint8_t& b : garbage) b |= static_cast<uint8_t>(rng() | rng());
    }
    streams.push_back(garbage);
  }
  for (const Bytes& stream : streams) {
    for (size_t capacity : {size_t{64}, size_t{100000}}) {
      EXPECT_EQ(runStage(arithmeticDecode, stream, capacity),
                referenceArithmeticDecode(stream, capacity));
    }
  }
}

// ---------------------------------------------------------------------------
// The hand-derived fixture.
//
// tests/fixtures/archive/ba.pwa holds the image "ba" (62 61), worked through
// the encoding stages by hand:
// 1. Run-length coding: no byte repeats; the text stays 62 61.
// 2. Block sort (end symbol $ after every byte): rows "a$b", "ba$", "$ba";
//    last column b, $, a with the placeholder 'b' for $; primary 0 (its
//    last byte is the text's first), end row 1. Block:
//    00 00 00 02 | 62 62 61 | 00 00 00 00 | 00 00 00 01.
// 3. Move-to-front over that block, table starting 0..255:
//    00 00 00 02 62 00 62 03 00 00 00 00 00 00 04.
// 4. Run-length coding (history 1, 0): 00 00 takes a count 01 for the third
//    zero; the six zeros before 04 become 00 00 00 and a count 03:
//    00 00 01 02 62 00 62 03 00 00 00 03 04 (13 bytes).
// 5. Arithmetic coding of those 13 bytes, a trailing 00 and the end symbol.
//    Per symbol: slot, cumFreq[slot - 1], cumFreq[slot], total, the new
//    low/high before scaling, and the bits sent (F = a pending opposite bit
//    was queued by a middle-half scaling):
//     00 slot 1   257/256 of 257  low 65280 high 65535  11111111
//     00 slot 1   258/256 of 258  low 65027 high 65535  1111111
//     01 slot 2   256/255 of 259  low 64529 high 64780  1111110
//     02 slot 3   255/254 of 260  low 33687 high 33810  10000 FFF
//     62 slot 99  159/158 of 261  low 25104 high 25225  0111 110001 0
//        (62 moves to slot 4, byte 03 to slot 99)
//     00 slot 1   262/259 of 262  low 34970 high 35327  1000100
//     62 slot 4   255/253 of 263  low 63793 high 64141  111110 F
//        (62 moves to slot 2, byte 01 to slot 4)
//     03 slot 99  159/158 of 264  low 33007 high 33175  10 000000
//        (03 moves to slot 5, byte 04 to slot 99)
//     00 slot 1   265/261 of 265  low 51897 high 52223  1100101
//     00 slot 1   266/261 of 266  low 64749 high 65535  111111
//     00 slot 1   267/261 of 267  low 64404 high 65535  11111
//     03 slot 5   254/252 of 268  low 63373 high 63642  1111 FFF
//        (03 moves to slot 3, byte 02 to slot 5)
//     04 slot 99  159/158 of 269  low 38347 high 38474  1000 0 01 01 FF
//     00 slot 1   270/263 of 270  low 51118 high 51967  100 1 0 0 F
//     end slot 257  1/0 of 271    low 30144 high 30243  01 1 1 1 01 FFF
//    and the final two bits select the first quarter: 0 then the three
//    pending 1s: 01111. 108 bits, packed from each byte's least significant
//    bit up and padded with zeros:
//    FF FF 5F F0 51 E4 0B 98 FE FF 83 26 5E 0F.
// The archive: header 01 00 0C 00 0E 00 00 00, "newcoeff.dat", the 14 bytes.

const Bytes kFixtureMemberData = {0xFF, 0xFF, 0x5F, 0xF0, 0x51, 0xE4, 0x0B,
                                  0x98, 0xFE, 0xFF, 0x83, 0x26, 0x5E, 0x0F};

TEST(WeightArchiveFixture, HandDerivedArchiveDecodes) {
  const std::string path = std::string(VANTEL_FIXTURES_DIR) + "/archive/ba.pwa";
  Bytes destination(kDestinationSize, 0);
  size_t length = 0;
  ASSERT_EQ(readArchiveMember(path, destination, &length), 1);
  ASSERT_EQ(length, 2u);
  EXPECT_EQ(destination[0], 'b');
  EXPECT_EQ(destination[1], 'a');

  // Stage by stage, the intermediate texts of the derivation.
  std::optional<Bytes> text = runStage(arithmeticDecode, kFixtureMemberData, 100);
  ASSERT_TRUE(text.has_value());
  EXPECT_EQ(*text, (Bytes{0, 0, 1, 2, 0x62, 0, 0x62, 3, 0, 0, 0, 3, 4}));
  std::optional<Bytes> moved = runStage(runLengthDecode, *text, 100);
  ASSERT_TRUE(moved.has_value());
  EXPECT_EQ(*moved, (Bytes{0, 0, 0, 2, 0x62, 0, 0x62, 3, 0, 0, 0, 0, 0, 0, 4}));
  EXPECT_EQ(runStage(moveToFrontDecode, *moved, 100),
            (Bytes{0, 0, 0, 2, 0x62, 0x62, 0x61, 0, 0, 0, 0, 0, 0, 0, 1}));
}

TEST(WeightArchiveFixture, WriterReproducesTheHandDerivedBytes) {
  const std::optional<Bytes> fixture =
      readWholeFile(std::string(VANTEL_FIXTURES_DIR) + "/archive/ba.pwa");
  ASSERT_TRUE(fixture.has_value());
  EXPECT_EQ(packCoefficientImage(bytesOf("ba")), fixture);
}

// ---------------------------------------------------------------------------
// The member search.

ArchiveMember coefficientMember(const std::string& name, const Bytes& image) {
  std::optional<Bytes> data = encodeArchiveMember(image);
  EXPECT_TRUE(data.has_value());
  return ArchiveMember{name, data.value_or(Bytes{})};
}

Bytes header(int kind, int nameLength, int32_t dataLength) {
  return {static_cast<uint8_t>(kind),
          0,
          static_cast<uint8_t>(nameLength),
          static_cast<uint8_t>(nameLength >> 8),
          static_cast<uint8_t>(dataLength),
          static_cast<uint8_t>(dataLength >> 8),
          static_cast<uint8_t>(dataLength >> 16),
          static_cast<uint8_t>(dataLength >> 24)};
}

struct SearchResult {
  int result;
  Bytes image;
};

SearchResult searchBytes(const Bytes& archive) {
  Bytes destination(kDestinationSize, 0);
  size_t length = 0;
  ArchiveDecoder decoder;
  int result = decoder.readBytes(archive, "test.pwa", destination, &length);
  if (result != 1) length = 0;
  return {result, Bytes(destination.begin(), destination.begin() + length)};
}

TEST(WeightArchiveSearch, FindsTheMemberByNameIgnoringCaseAndSkipsEmptyOnes) {
  const Bytes first = bytesOf("first image");
  const Bytes second = bytesOf("second image");
  const Bytes other = bytesOf("some other file's bytes");
  auto archive = [](std::vector<ArchiveMember> members) { return buildArchive(members); };
  struct Case {
    const char* what;
    Bytes archive;
    int result;
    Bytes image;
  };
  const std::vector<Case> cases = {
      {"another file, then the member in capitals",
       archive({{"readme.txt", other}, coefficientMember("NEWCOEFF.DAT", first)}), 1, first},
      {"mixed case", archive({coefficientMember("NewCoeff.Dat", first)}), 1, first},
      {"a first match with no data is skipped",
       archive({{"newcoeff.dat", {}}, coefficientMember("newcoeff.dat", second)}), 1, second},
      {"the first of two matches wins",
       archive(
           {coefficientMember("newcoeff.dat", first), coefficientMember("newcoeff.dat", second)}),
       1, first},
      {"an empty name never matches", archive({coefficientMember("", first)}), 0, {}},
      {"a longer name does not match", archive({coefficientMember("newcoeff.dat2", first)}), 0, {}},
      {"a shorter name does not match", archive({coefficientMember("newcoeff.da", first)}), 0, {}},
      {"a name ends at its zero byte",
       archive({coefficientMember(std::string("newcoeff.dat\0old", 16), first)}), 1, first},
      {"a zero byte first makes the name empty",
       archive({coefficientMember(std::string("\0newcoeff.dat", 13), first)}),
       0,
       {}},
      {"only other members", archive({{"a", other}, {"b", other}}), 0, {}},
      {"only an empty match", archive({{"newcoeff.dat", {}}}), 0, {}},
      {"the empty image (block length 0) is a success",
       archive({coefficientMember("newcoeff.dat", {})}),
       1,
       {}},
  };
  for (const Case& c : cases) {
    SearchResult r = searchBytes(c.archive);
    EXPECT_EQ(r.result, c.result) << c.what;
    EXPECT_EQ(r.image, c.image) << c.what;
  }
}

TEST(WeightArchiveSearch, HeaderRulesAndDamagedMembers) {
  const ArchiveMember good = coefficientMember("newcoeff.dat", bytesOf("payload"));
  const Bytes goodArchive = buildArchive(std::vector<ArchiveMember>{good});
  auto withFirstHeader = [&](Bytes h) {
    Bytes a = goodArchive;
    std::copy(h.begin(), h.end(), a.begin());
    return a;
  };
  const int nameLength = 12;
  const int32_t dataLength = static_cast<int32_t>(good.data.size());
  const Bytes otherThenGood = concat({header(1, 5, 3), bytesOf("otherxyz"), goodArchive});
  auto withSecondHeader = [&](Bytes h) {
    Bytes a = otherThenGood;
    std::copy(h.begin(), h.end(), a.begin() + 16);
    return a;
  };
  struct Case {
    const char* what;
    Bytes archive;
    int result;
  };
  const std::vector<Case> cases = {
      {"well formed", goodArchive, 1},
      {"empty file", {}, -1},
      {"shorter than a header", Bytes{1, 0, 0}, -1},
      {"kind 0", withFirstHeader(header(0, nameLength, dataLength)), -1},
      {"kind 5", withFirstHeader(header(5, nameLength, dataLength)), -1},
      {"kind 4", withFirstHeader(header(4, nameLength, dataLength)), 1},
      {"kind 0x80 is negative as a signed byte",
       withFirstHeader(header(0x80, nameLength, dataLength)), 1},
      {"name length 513", withFirstHeader(header(1, 513, dataLength)), -1},
      {"name length negative", withFirstHeader(header(1, -1, dataLength)), -1},
      {"data length 900002", withFirstHeader(header(1, nameLength, 900002)), -1},
      {"data length negative", withFirstHeader(header(1, nameLength, -5)), -1},
      {"second member found", otherThenGood, 1},
      {"second header's kind is not checked", withSecondHeader(header(0, nameLength, dataLength)),
       1},
      {"second header's name too long", withSecondHeader(header(1, 513, dataLength)), 0},
      {"second header's data too long", withSecondHeader(header(1, nameLength, 900002)), 0},
      {"second header's data negative", withSecondHeader(header(1, nameLength, -1)), 0},
      {"data cut short", Bytes(goodArchive.begin(), goodArchive.end() - 1), 0},
      {"name cut short", Bytes(goodArchive.begin(), goodArchive.begin() + 14), 0},
      {"a partial header after the last member", concat({goodArchive, Bytes{1, 0, 3}}), 1},
      {"a partial header after another member", concat({header(1, 1, 1), bytesOf("ab"), Bytes{1}}),
       0},
      {"the member's data is damaged", withFirstHeader(header(1, nameLength, dataLength - 4)), 0},
  };
  for (const Case& c : cases) EXPECT_EQ(searchBytes(c.archive).result, c.result) << c.what;
}

TEST(WeightArchiveSearch, LeavesTheDestinationAloneOnFailureAndRefusesSmallOnes) {
  const Bytes image = bytesOf("0123456789");
  const Bytes archive = *packCoefficientImage(image);
  ArchiveDecoder decoder;
  Bytes small(9, 0xEE);
  size_t length = 12345;
  EXPECT_EQ(decoder.readBytes(archive, "x", small, &length), 0);
  EXPECT_EQ(small, Bytes(9, 0xEE));
  EXPECT_EQ(length, 12345u);
  Bytes exact(10, 0xEE);
  EXPECT_EQ(decoder.readBytes(archive, "x", exact, &length), 1);
  EXPECT_EQ(exact, image);
  EXPECT_EQ(length, 10u);
}

// Reads everything written to a temporary report stream.
class ReportCapture {
 public:
  ReportCapture() : file_(std::tmpfile()) { setArchiveReportStream(file_); }
  ~ReportCapture() {
    setArchiveReportStream(nullptr);
    if (file_) std::fclose(file_);
  }
  std::string text() {
    std::fflush(file_);
    std::rewind(file_);
    std::string all;
    char buffer[256];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, file_)) > 0) all.append(buffer, n);
    return all;
  }

 private:
  std::FILE* file_;
};

TEST(WeightArchiveSearch, ReportsMissingAndInvalidFilesWithTheProgramsTexts) {
  const std::string missing = tempPath("missing.pwa");
  std::filesystem::remove(missing);
  {
    ReportCapture capture;
    Bytes destination(16);
    EXPECT_EQ(readArchiveMember(missing, destination), -1);
    EXPECT_EQ(capture.text(), missing + " not found \n");
  }
  const std::string invalid = tempPath("invalid.pwa");
  ASSERT_TRUE(writeFileAtomically(invalid, std::string("\0\0\0\0\0\0\0\0", 8)));
  {
    ReportCapture capture;
    Bytes destination(16);
    EXPECT_EQ(readArchiveMember(invalid, destination), -1);
    EXPECT_EQ(capture.text(), "[" + invalid + "] Not a valid archive file\n ");
  }
  std::filesystem::remove(invalid);
}

TEST(WeightArchiveSearch, WritesOneProgressDotPer4096Symbols) {
  // The member's arithmetic code carries the 13-byte block text, a trailing
  // byte and the end symbol for the empty image; longer images give
  // ceil(symbols / 4096) dots.
  for (size_t length : {0u, 4080u, 20000u}) {
    std::mt19937 rng(static_cast<uint32_t>(length));
    const Bytes image = randomBytes(rng, length);
    const Bytes data = *encodeArchiveMember(image);
    // Symbols decoded: the stage-1 text, the trailing byte and the end.
    const Bytes text = runLengthEncode(moveToFrontEncode(blockSort(runLengthEncode(image))));
    const size_t symbols = text.size() + 2;
    ReportCapture capture;
    Bytes destination(kDestinationSize);
    ArchiveDecoder decoder;
    ASSERT_EQ(decoder.readBytes(buildArchive(std::vector<ArchiveMember>{{"newcoeff.dat", data}}),
                                "x", destination),
              1);
    EXPECT_EQ(capture.text(), std::string((symbols + 4095) / 4096, '.')) << length;
  }
}

// ---------------------------------------------------------------------------
// Whole archives.

TEST(WeightArchiveRoundTrip, RandomRunnyAndZeroImages) {
  std::mt19937 rng(2024);
  expectRoundTrip(Bytes{});
  expectRoundTrip(Bytes{128});
  expectRoundTrip(repeat(0, kImageSize));
  expectRoundTrip(repeat(128, 100000));
  for (int i = 0; i < 4; ++i) expectRoundTrip(randomBytes(rng, 1 + rng() % 50000));
  for (int i = 0; i < 4; ++i) expectRoundTrip(runnyText(rng, 1 + rng() % 200000));
  // Runs around the count byte boundaries at both run-length stages.
  expectRoundTrip(concat({repeat(1, 258), repeat(2, 257), repeat(3, 513), Bytes{4}}));
}

TEST(WeightArchiveRoundTrip, FullSizeImageThroughAFile) {
  const Bytes image = realisticImage(kImageSize, 7);
  std::string error;
  std::optional<Bytes> archive = packCoefficientImage(image, &error);
  ASSERT_TRUE(archive.has_value()) << error;
  const std::string path = tempPath("full.pwa");
  ASSERT_TRUE(writeFileAtomically(
      path, std::string_view(reinterpret_cast<const char*>(archive->data()), archive->size())));
  Bytes destination(kDestinationSize, 0);
  size_t length = 0;
  EXPECT_EQ(readArchiveMember(path, destination, &length), 1);
  std::filesystem::remove(path);
  ASSERT_EQ(length, kImageSize);
  EXPECT_TRUE(std::equal(image.begin(), image.end(), destination.begin()));
  EXPECT_TRUE(std::all_of(destination.begin() + kImageSize, destination.end(),
                          [](uint8_t b) { return b == 0; }));
}

TEST(WeightArchiveRoundTrip, WriterRefusesWhatTheReaderCouldNotHold) {
  std::string error;
  EXPECT_FALSE(packCoefficientImage(Bytes(kArchiveOutputAreaSize + 1, 1), &error).has_value());
  EXPECT_FALSE(error.empty());
  // Random bytes grow a little under run-length coding and barely compress:
  // 990,000 of them overflow the block area.
  std::mt19937 rng(8);
  error.clear();
  EXPECT_FALSE(packCoefficientImage(randomBytes(rng, 999990), &error).has_value());
  EXPECT_FALSE(error.empty());
}

TEST(WeightArchiveList, NamesAndLengthsInOrder) {
  const Bytes archive = buildArchive(std::vector<ArchiveMember>{
      {"readme.txt", bytesOf("hello")}, {"", {}}, {std::string("new\0x", 5), bytesOf("ab")}});
  std::optional<std::vector<ArchiveMemberInfo>> members = listArchiveMembers(archive);
  ASSERT_TRUE(members.has_value());
  ASSERT_EQ(members->size(), 3u);
  EXPECT_EQ((*members)[0].name, "readme.txt");
  EXPECT_EQ((*members)[0].dataLength, 5);
  EXPECT_EQ((*members)[1].name, "");
  EXPECT_EQ((*members)[1].dataLength, 0);
  EXPECT_EQ((*members)[2].name, "new");
  EXPECT_EQ((*members)[2].dataLength, 2);
  std::string error;
  EXPECT_FALSE(listArchiveMembers(Bytes(archive.begin(), archive.end() - 1), &error));
  EXPECT_FALSE(error.empty());
  EXPECT_FALSE(listArchiveMembers(concat({header(0, 0, 0)}), &error));
}

// ---------------------------------------------------------------------------
// Damaged archives: the reader must neither crash nor read or write out of
// bounds nor hang, and must answer the same way every time.

TEST(WeightArchiveDamage, MutatedArchivesNeverCrash) {
  std::mt19937 rng(4242);
  const Bytes image = concat({runnyText(rng, 6000), randomBytes(rng, 500)});
  const Bytes original = *packCoefficientImage(image);
  ArchiveDecoder decoder;
  Bytes destination(kDestinationSize);
  Bytes again(kDestinationSize);
  int counts[3] = {0, 0, 0};

  for (int trial = 0; trial < 3000; ++trial) {
    Bytes archive = original;
    switch (trial % 6) {
      case 0:  // bit flips in the data
      case 1: {
        const int flips = 1 + static_cast<int>(rng() % 4);
        for (int f = 0; f < flips; ++f) {
          const size_t at = 20 + rng() % (archive.size() - 20);
          archive[at] ^= static_cast<uint8_t>(1u << (rng() % 8));
        }
        break;
      }
      case 2:  // truncation anywhere
        archive.resize(rng() % archive.size());
        break;
      case 3: {  // length fields
        const size_t at = 2 + rng() % 6;
        archive[at] = static_cast<uint8_t>(rng());
        break;
      }
      case 4: {  // garbage run over the data
        const size_t at = 20 + rng() % (archive.size() - 20);
        const size_t n = std::min<size_t>(1 + rng() % 64, archive.size() - at);
        for (size_t k = 0; k < n; ++k) archive[at + k] = static_cast<uint8_t>(rng());
        break;
      }
      default: {  // bytes inserted or removed
        const size_t at = rng() % archive.size();
        if (rng() % 2) {
          archive.insert(archive.begin() + at, static_cast<uint8_t>(rng()));
        } else {
          archive.erase(archive.begin() + at);
        }
        break;
      }
    }
    size_t length = 0;
    size_t lengthAgain = 0;
    const int result = decoder.readBytes(archive, "fuzz", destination, &length);
    ASSERT_TRUE(result == -1 || result == 0 || result == 1) << trial;
    ++counts[result + 1];
    if (result == 1) {
      ASSERT_LE(length, kArchiveOutputAreaSize);
      ASSERT_EQ(decoder.readBytes(archive, "fuzz", again, &lengthAgain), 1) << trial;
      ASSERT_EQ(length, lengthAgain);
      ASSERT_TRUE(std::equal(destination.begin(), destination.begin() + length, again.begin()));
    }
  }
  // The mutations reach every outcome.
  EXPECT_GT(counts[0], 0);
  EXPECT_GT(counts[1], 0);
  EXPECT_GT(counts[2], 0);
}

TEST(WeightArchiveDamage, StagesOnGarbageStayInBounds) {
  // Each stage on random input and tight output areas: any answer is fine as
  // long as it fits and the sanitizers see nothing.
  std::mt19937 rng(77);
  std::vector<uint32_t> table(512);
  for (int trial = 0; trial < 2000; ++trial) {
    Bytes input = randomBytes(rng, rng() % 400);
    if (trial % 3 == 0 && input.size() >= 4) {
      // Plausible block lengths so the inverse sort gets past its first check.
      input[0] = input[1] = 0;
      input[2] = static_cast<uint8_t>(rng() % 2);
    }
    Bytes out(rng() % 600);
    for (int64_t n : {arithmeticDecode(input, out), runLengthDecode(input, out),
                      moveToFrontDecode(input, out), inverseBlockSort(input, out, table)}) {
      ASSERT_TRUE(n == kStageFailed || (n >= 0 && static_cast<size_t>(n) <= out.size()));
    }
  }
}

// ---------------------------------------------------------------------------
// The archive tool.

TEST(WeightArchiveTool, PackListUnpackAndErrors) {
  const std::string tool = std::string(VANTEL_BINARY_DIR) + "/tools/pwa/vantel-pwa";
  if (!std::filesystem::exists(tool)) GTEST_SKIP() << "vantel-pwa not built";
  const std::string image = tempPath("tool.img");
  const std::string archive = tempPath("tool.pwa");
  const std::string out = tempPath("tool.out");
  const std::string listing = tempPath("tool.txt");
  const Bytes bytes = realisticImage(30000, 3);
  ASSERT_TRUE(writeFileAtomically(
      image, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size())));
  auto run = [&](const std::string& args) {
    const int status = std::system((tool + " " + args + " >" + listing + " 2>/dev/null").c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  };
  EXPECT_EQ(run("pack " + image + " " + archive), 0);
  EXPECT_EQ(run("list " + archive), 0);
  const std::optional<Bytes> listed = readWholeFile(listing);
  const Bytes member = *encodeArchiveMember(bytes);
  EXPECT_EQ(listed, bytesOf("newcoeff.dat " + std::to_string(member.size()) + "\n"));
  EXPECT_EQ(run("unpack " + archive + " " + out), 0);
  EXPECT_EQ(readWholeFile(out), bytes);

  EXPECT_EQ(run(""), 2);
  EXPECT_EQ(run("pack " + image), 2);
  EXPECT_EQ(run("frobnicate " + image), 2);
  EXPECT_EQ(run("unpack " + image + " " + out), 1);  // not an archive
  EXPECT_EQ(run("unpack " + tempPath("nothing.pwa") + " " + out), 1);
  EXPECT_EQ(run("pack " + tempPath("nothing.img") + " " + archive), 1);
  for (const std::string& p : {image, archive, out, listing}) std::filesystem::remove(p);
}

}  // namespace
}  // namespace vantel
