// The icon generator: draws the program's icon at each of the desktop's
// icon sizes into an icon-theme tree, DIR/<N>x<N>/apps/NAME.png, for
// installing under share/icons/hicolor; or, for Windows, at the Windows icon
// sizes into one icon file that the window program carries as a resource.
//
//   make_icons DIR NAME
//   make_icons --ico FILE
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "resources/ico_writer.h"
#include "resources/picture_render.h"
#include "resources/png_writer.h"

namespace {

int writeIconTheme(const std::string& root, const std::string& name) {
  for (int size : {16, 22, 24, 32, 48, 64, 128, 256, 512}) {
    const std::string side = std::to_string(size);
    const std::filesystem::path dir = std::filesystem::path(root) / (side + "x" + side) / "apps";
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    const vantel::RenderedPicture icon = vantel::renderIcon(size);
    const std::string path = (dir / (name + ".png")).string();
    if (ec || !vantel::writePngFile(path, icon.width, icon.height, icon.rgba, true)) {
      std::fprintf(stderr, "make_icons: cannot write %s\n", path.c_str());
      return 1;
    }
  }
  return 0;
}

int writeWindowsIcon(const std::string& path) {
  std::vector<vantel::RenderedPicture> images;
  for (int size : vantel::kWindowsIconSizes) images.push_back(vantel::renderIcon(size));
  if (!vantel::writeIcoFile(path, images)) {
    std::fprintf(stderr, "make_icons: cannot write %s\n", path.c_str());
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::string(argv[1]) == "--ico") return writeWindowsIcon(argv[2]);
  if (argc != 3) {
    std::fprintf(stderr, "usage: make_icons DIR NAME\n       make_icons --ico FILE\n");
    return 2;
  }
  return writeIconTheme(argv[1], argv[2]);
}
