// vantel-pwa: the weight archive tool.
//
//   vantel-pwa pack IMAGE ARCHIVE   packs a coefficient image as "newcoeff.dat"
//   vantel-pwa list ARCHIVE         prints each member's name and data length
//   vantel-pwa unpack ARCHIVE OUT   decodes "newcoeff.dat" into OUT
//
// Packing checks its own result with the program's reader before writing, so
// an archive this tool writes is one the program loads. Files are written
// atomically. Exit codes: 0 success, 1 runtime error (one line on stderr),
// 2 usage error.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/file_io.h"
#include "base/portable_io.h"
#include "engine/eval/weight_archive.h"
#include "engine/eval/weight_archive_writer.h"
#include "vantel_version.h"

namespace {

using namespace vantel;

// The coefficient image of four stages, and the room the program decodes it
// into.
constexpr size_t kCoefficientImageSize = 879752;
constexpr size_t kWeightBlockSize = 1759520;
// Larger inputs cannot be packed; reading is refused beyond this.
constexpr size_t kMaxInputFile = 16u << 20;

const char* const kUsage =
    "usage: vantel-pwa pack IMAGE ARCHIVE\n"
    "       vantel-pwa list ARCHIVE\n"
    "       vantel-pwa unpack ARCHIVE OUT\n"
    "       vantel-pwa --help | --version\n";

int usage(const char* why = nullptr) {
  if (why) std::fprintf(stderr, "vantel-pwa: %s\n", why);
  std::fputs(kUsage, stderr);
  return 2;
}

int runtimeError(const std::string& message) {
  std::fprintf(stderr, "vantel-pwa: %s\n", message.c_str());
  return 1;
}

std::string_view asText(const std::vector<uint8_t>& bytes) {
  return std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

int pack(const std::string& imagePath, const std::string& archivePath) {
  FileReadError readError;
  std::optional<std::vector<uint8_t>> image = readWholeFile(imagePath, kMaxInputFile, &readError);
  if (!image) return runtimeError(readError.message);
  if (image->size() != kCoefficientImageSize) {
    std::fprintf(stderr, "vantel-pwa: note: %s is %zu bytes; a coefficient image is %zu bytes\n",
                 imagePath.c_str(), image->size(), kCoefficientImageSize);
  }
  std::string error;
  std::optional<std::vector<uint8_t>> archive = packCoefficientImage(*image, &error);
  if (!archive) return runtimeError("cannot pack " + imagePath + ": " + error);

  std::vector<uint8_t> check(std::max(kWeightBlockSize, image->size()));
  size_t decoded = 0;
  ArchiveDecoder decoder;
  if (decoder.readBytes(*archive, archivePath, check, &decoded) != 1 || decoded != image->size() ||
      std::memcmp(check.data(), image->data(), decoded) != 0) {
    return runtimeError("internal error: the packed archive does not read back; nothing written");
  }
  if (!writeFileAtomically(archivePath, asText(*archive), &error)) return runtimeError(error);
  std::printf("%s: %zu bytes packed into %zu bytes\n", archivePath.c_str(), image->size(),
              archive->size());
  return 0;
}

int list(const std::string& archivePath) {
  FileReadError readError;
  std::optional<std::vector<uint8_t>> archive =
      readWholeFile(archivePath, kMaxInputFile, &readError);
  if (!archive) return runtimeError(readError.message);
  std::string error;
  std::optional<std::vector<ArchiveMemberInfo>> members = listArchiveMembers(*archive, &error);
  if (!members) return runtimeError(archivePath + ": " + error);
  for (const ArchiveMemberInfo& member : *members) {
    std::string name = member.name;
    for (char& c : name) {
      if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
    }
    std::printf("%s %d\n", name.empty() ? "(unnamed)" : name.c_str(), member.dataLength);
  }
  return 0;
}

int unpack(const std::string& archivePath, const std::string& outPath) {
  std::vector<uint8_t> image(kWeightBlockSize);
  size_t decoded = 0;
  ArchiveDecoder decoder;
  const int result = decoder.readFile(archivePath, image, &decoded);
  if (result == -1) {
    std::FILE* probe = vantel::portable::openFile(archivePath, "rb");
    if (probe == nullptr) return runtimeError("cannot open " + archivePath);
    std::fclose(probe);
    return runtimeError(archivePath + " is not a valid archive file");
  }
  if (result != 1) {
    return runtimeError(archivePath + " holds no readable \"" + kCoefficientMemberName +
                        "\" member");
  }
  std::string error;
  if (!writeFileAtomically(outPath,
                           std::string_view(reinterpret_cast<const char*>(image.data()), decoded),
                           &error)) {
    return runtimeError(error);
  }
  std::printf("%s: %zu bytes\n", outPath.c_str(), decoded);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // The reader's own messages and progress dots would mix with this tool's
  // output; the tool reports failures itself.
  vantel::setArchiveReportStream(nullptr);
  // UTF-8 on every system, like every path in the program.
  const std::vector<std::string> args = vantel::portable::commandLineArguments(argc, argv);
  if (args.empty()) return usage();
  // --help and --version answer wherever they stand.
  for (const std::string& arg : args) {
    if (arg == "--help" || arg == "-h") {
      std::fputs(kUsage, stdout);
      return 0;
    }
    if (arg == "--version") {
      std::printf("vantel-pwa %s\n", vantel::kVantelVersion);
      return 0;
    }
  }
  const std::string& command = args[0];
  if (command == "pack") {
    if (args.size() != 3) return usage("pack takes IMAGE and ARCHIVE");
    return pack(args[1], args[2]);
  }
  if (command == "list") {
    if (args.size() != 2) return usage("list takes ARCHIVE");
    return list(args[1]);
  }
  if (command == "unpack") {
    if (args.size() != 3) return usage("unpack takes ARCHIVE and OUT");
    return unpack(args[1], args[2]);
  }
  if (command == "help") {
    std::fputs(kUsage, stdout);
    return 0;
  }
  return usage(("unknown command \"" + command + "\"").c_str());
}
