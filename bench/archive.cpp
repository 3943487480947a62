// Decoding speed of the weight archive: packs a synthetic coefficient image of
// full size (879,752 bytes: weights scattered around 128 with smooth
// structure, unused stretches and padding, as trained tables look), writes
// the archive to a temporary file and times the program's reader on it.
// Prints the median over several runs of the whole read (open, search,
// five stages, copy) and of the five stages alone, in milliseconds.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "base/file_io.h"
#include "engine/eval/weight_archive.h"
#include "engine/eval/weight_archive_writer.h"

namespace {

using namespace vantel;
using Clock = std::chrono::steady_clock;

constexpr size_t kImageSize = 879752;
constexpr size_t kStageSize = 219938;
constexpr size_t kDestinationSize = 1759520;
constexpr int kRuns = 15;

// Four stages of tables; each table's used entries hold weights around 128
// that drift smoothly with the index plus noise, and the stage's later
// tables are smaller; a share of entries (never-seen patterns) stay 128.
std::vector<uint8_t> syntheticImage() {
  std::mt19937 rng(20240611);
  std::normal_distribution<double> noise(0.0, 6.0);
  std::uniform_int_distribution<int> unseen(0, 99);
  std::vector<uint8_t> image(kImageSize, 128);
  const size_t tableSizes[] = {59100, 59100, 19684, 59100, 6562, 6562, 6562, 2200, 730, 245, 85};
  const size_t usedEntries[] = {59050, 59050, 19683, 59049, 6561, 6561, 6561, 2187, 729, 243, 81};
  for (size_t stage = 0; stage < 4; ++stage) {
    size_t at = stage * kStageSize;
    for (size_t t = 0; t < std::size(tableSizes); ++t) {
      for (size_t i = 0; i < usedEntries[t]; ++i) {
        if (unseen(rng) < 15 + 10 * static_cast<int>(3 - stage)) continue;
        const double drift = 10.0 * std::sin(static_cast<double>(i % 729) / 40.0 + t) +
                             4.0 * static_cast<double>(stage);
        image[at + i] = static_cast<uint8_t>(std::clamp(128.0 + drift + noise(rng), 0.0, 255.0));
      }
      at += tableSizes[t];
    }
    // Two floats at the stage's end.
    const float weights[2] = {1.5f + stage, -0.75f * stage};
    std::memcpy(image.data() + at, weights, sizeof weights);
  }
  return image;
}

double millisecondsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Processor time of this thread, which a busy machine does not inflate the
// way it inflates wall time.
double threadCpuMilliseconds() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) / 1e6;
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// Wall and processor times of repeated runs.
struct Timings {
  std::vector<double> wall;
  std::vector<double> cpu;

  template <class F>
  auto measure(F&& run) {
    const double cpuStart = threadCpuMilliseconds();
    const auto wallStart = Clock::now();
    auto result = run();
    wall.push_back(millisecondsSince(wallStart));
    cpu.push_back(threadCpuMilliseconds() - cpuStart);
    return result;
  }
  std::string summary() const {
    char text[160];
    std::snprintf(text, sizeof text, "median %7.2f ms wall, %7.2f ms cpu (best %.2f ms wall)",
                  median(wall), median(cpu), *std::min_element(wall.begin(), wall.end()));
    return text;
  }
};

}  // namespace

int main() {
  setArchiveReportStream(nullptr);
  const std::vector<uint8_t> image = syntheticImage();

  Timings pack;
  std::string error;
  std::optional<std::vector<uint8_t>> archive =
      pack.measure([&] { return packCoefficientImage(image, &error); });
  if (!archive) {
    std::fprintf(stderr, "bench-archive: cannot pack: %s\n", error.c_str());
    return 1;
  }
  const std::string path = (std::filesystem::temp_directory_path() /
                            ("bench-archive-" + std::to_string(::getpid()) + ".pwa"))
                               .string();
  if (!writeFileAtomically(
          path, std::string_view(reinterpret_cast<const char*>(archive->data()), archive->size()),
          &error)) {
    std::fprintf(stderr, "bench-archive: %s\n", error.c_str());
    return 1;
  }

  std::vector<uint8_t> destination(kDestinationSize);
  Timings wholeRead;
  Timings stagesOnly;
  bool ok = true;
  for (int run = 0; run < kRuns && ok; ++run) {
    std::fill(destination.begin(), destination.end(), 0);
    size_t length = 0;
    const int result =
        wholeRead.measure([&] { return readArchiveMember(path, destination, &length); });
    ok = result == 1 && length == image.size() &&
         std::equal(image.begin(), image.end(), destination.begin());
  }
  ArchiveDecoder decoder;
  const std::span<const uint8_t> member(archive->data() + 8 + 12, archive->size() - 20);
  for (int run = 0; run < kRuns && ok; ++run) {
    const int64_t length =
        stagesOnly.measure([&] { return decoder.decodeMember(member, destination); });
    ok = length == static_cast<int64_t>(image.size());
  }
  std::filesystem::remove(path);
  if (!ok) {
    std::fprintf(stderr, "bench-archive: the archive did not read back\n");
    return 1;
  }

  // Each stage alone, on the texts the pipeline hands it.
  std::vector<uint8_t> bufferA(kArchiveInputAreaSize);
  std::vector<uint8_t> bufferB(kArchiveOutputAreaSize);
  std::vector<uint32_t> table(kArchiveTableEntries);
  const int64_t arithmeticLength = arithmeticDecode(member, bufferB);
  const std::vector<uint8_t> arithmeticText(bufferB.begin(), bufferB.begin() + arithmeticLength);
  const int64_t runLength = runLengthDecode(arithmeticText, bufferA);
  const std::vector<uint8_t> runText(bufferA.begin(), bufferA.begin() + runLength);
  const int64_t moveLength = moveToFrontDecode(runText, bufferB);
  const std::vector<uint8_t> block(bufferB.begin(), bufferB.begin() + moveLength);
  const int64_t sortLength = inverseBlockSort(block, bufferA, table);
  const std::vector<uint8_t> sortedText(bufferA.begin(), bufferA.begin() + sortLength);
  struct Stage {
    const char* name;
    std::function<int64_t()> run;
    Timings timings;
  };
  Stage stages[] = {
      {"arithmeticDecode", [&] { return arithmeticDecode(member, bufferB); }, {}},
      {"runLengthDecode (1st)", [&] { return runLengthDecode(arithmeticText, bufferA); }, {}},
      {"moveToFrontDecode", [&] { return moveToFrontDecode(runText, bufferB); }, {}},
      {"inverseBlockSort", [&] { return inverseBlockSort(block, bufferA, table); }, {}},
      {"runLengthDecode (2nd)", [&] { return runLengthDecode(sortedText, bufferB); }, {}},
  };
  for (int run = 0; run < kRuns && ok; ++run) {
    for (Stage& stage : stages) ok = stage.timings.measure(stage.run) >= 0 && ok;
  }
  if (!ok) {
    std::fprintf(stderr, "bench-archive: a stage failed on its own\n");
    return 1;
  }

  std::printf("image %zu bytes, archive %zu bytes (%.1f%%), pack %.1f ms\n", image.size(),
              archive->size(), 100.0 * static_cast<double>(archive->size()) / image.size(),
              pack.wall[0]);
  std::printf("readArchiveMember (file, %d runs): %s\n", kRuns, wholeRead.summary().c_str());
  std::printf("five stages only  (%d runs):       %s\n", kRuns, stagesOnly.summary().c_str());
  for (const Stage& stage : stages) {
    std::printf("  %-22s %s\n", stage.name, stage.timings.summary().c_str());
  }
  return 0;
}
