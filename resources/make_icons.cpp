// The icon generator: draws the program's icon at each of the desktop's
// icon sizes into an icon-theme tree, DIR/<N>x<N>/apps/NAME.png, for
// installing under share/icons/hicolor.
//
//   make_icons DIR NAME
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

#include "resources/picture_render.h"
#include "resources/png_writer.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: make_icons DIR NAME\n");
    return 2;
  }
  const std::string root = argv[1];
  const std::string name = argv[2];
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
