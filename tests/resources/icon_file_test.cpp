// The Windows icon file: its directory lists every Windows icon size, each
// bitmap image holds the renderer's pixels (colour rows bottom-up, the mask
// set exactly where the icon is transparent), the largest is the renderer's
// PNG, and the images lie one after another to the end of the file. In the
// Windows build the window program carries the icon, first of its icons, so
// that Explorer shows it.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "resources/ico_writer.h"
#include "resources/picture_render.h"
#include "resources/png_writer.h"

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <filesystem>
#include <string>
#endif

namespace vantel {
namespace {

uint32_t le16(const std::vector<uint8_t>& b, size_t at) { return b[at] | (b[at + 1] << 8); }
uint32_t le32(const std::vector<uint8_t>& b, size_t at) {
  return le16(b, at) | (le16(b, at + 2) << 16);
}

TEST(WindowsIcon, TheIconFileHoldsEverySizeAsRendered) {
  std::vector<RenderedPicture> images;
  for (int size : kWindowsIconSizes) images.push_back(renderIcon(size));
  const std::vector<uint8_t> ico = encodeIco(images);
  ASSERT_GE(ico.size(), 6u);
  EXPECT_EQ(le16(ico, 0), 0u);
  EXPECT_EQ(le16(ico, 2), 1u);  // an icon
  ASSERT_EQ(le16(ico, 4), images.size());
  size_t expectedOffset = 6 + 16 * images.size();
  for (size_t i = 0; i < images.size(); ++i) {
    const RenderedPicture& image = images[i];
    const int side = image.width;
    SCOPED_TRACE(side);
    const size_t entry = 6 + 16 * i;
    EXPECT_EQ(ico[entry], side % 256);
    EXPECT_EQ(ico[entry + 1], side % 256);
    EXPECT_EQ(le16(ico, entry + 6), 32u);
    const size_t length = le32(ico, entry + 8), offset = le32(ico, entry + 12);
    EXPECT_EQ(offset, expectedOffset);
    ASSERT_LE(offset + length, ico.size());
    expectedOffset = offset + length;
    const std::vector<uint8_t> data(ico.begin() + static_cast<long>(offset),
                                    ico.begin() + static_cast<long>(offset + length));
    if (side == 256) {
      EXPECT_EQ(data, encodePng(side, side, image.rgba, true));
      continue;
    }
    ASSERT_EQ(le32(data, 0), 40u);
    EXPECT_EQ(le32(data, 4), static_cast<uint32_t>(side));
    EXPECT_EQ(le32(data, 8), static_cast<uint32_t>(2 * side));
    EXPECT_EQ(le16(data, 14), 32u);
    const size_t maskRow = static_cast<size_t>((side + 31) / 32) * 4;
    ASSERT_EQ(data.size(), 40 + static_cast<size_t>(side) * side * 4 + maskRow * side);
    int transparent = 0;
    for (int y = 0; y < side; ++y) {
      for (int x = 0; x < side; ++x) {
        const uint8_t* want = &image.rgba[(static_cast<size_t>(y) * side + x) * 4];
        const size_t row = static_cast<size_t>(side - 1 - y);  // bottom-up
        const uint8_t* got = &data[40 + (row * side + x) * 4];
        ASSERT_EQ(got[0], want[2]) << x << "," << y;
        ASSERT_EQ(got[1], want[1]) << x << "," << y;
        ASSERT_EQ(got[2], want[0]) << x << "," << y;
        ASSERT_EQ(got[3], want[3]) << x << "," << y;
        const uint8_t maskByte =
            data[40 + static_cast<size_t>(side) * side * 4 + row * maskRow + x / 8];
        const bool masked = (maskByte & (0x80 >> (x % 8))) != 0;
        ASSERT_EQ(masked, want[3] == 0) << x << "," << y;
        transparent += masked;
      }
    }
    // A round counter on a square: the corners are see-through.
    EXPECT_GT(transparent, 0);
  }
  EXPECT_EQ(expectedOffset, ico.size());

  // Pictures an icon cannot hold.
  RenderedPicture wide = renderIcon(16);
  wide.width = 32;
  EXPECT_TRUE(encodeIco(std::vector<RenderedPicture>{wide}).empty());
  RenderedPicture large;
  large.width = large.height = 512;
  large.rgba.assign(512 * 512 * 4, 0);
  EXPECT_TRUE(encodeIco(std::vector<RenderedPicture>{large}).empty());
}

#ifdef _WIN32
BOOL CALLBACK firstName(HMODULE, LPCWSTR, LPWSTR name, LONG_PTR param) {
  auto* out = reinterpret_cast<std::wstring*>(param);
  *out = IS_INTRESOURCE(name) ? L"#" + std::to_wstring(reinterpret_cast<uintptr_t>(name)) : name;
  return FALSE;  // the first one only
}

TEST(WindowsIcon, TheWindowProgramCarriesItFirstOfItsIcons) {
  const std::wstring program = std::filesystem::path(VANTEL_WINDOW_PROGRAM).wstring();
  HMODULE module = ::LoadLibraryExW(program.c_str(), nullptr,
                                    LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
  ASSERT_NE(module, nullptr) << VANTEL_WINDOW_PROGRAM;
  std::wstring first;
  ::EnumResourceNamesW(module, MAKEINTRESOURCEW(14) /* RT_GROUP_ICON */, firstName,
                       reinterpret_cast<LONG_PTR>(&first));
  EXPECT_TRUE(first == L"VANTEL");
  for (int size : {16, 32, 48, 256}) {
    HICON icon = static_cast<HICON>(::LoadImageW(module, L"VANTEL", IMAGE_ICON, size, size, 0));
    ASSERT_NE(icon, nullptr) << size;
    ICONINFO info{};
    ASSERT_TRUE(::GetIconInfo(icon, &info));
    BITMAP bitmap{};
    ::GetObjectW(info.hbmColor, sizeof bitmap, &bitmap);
    EXPECT_EQ(bitmap.bmWidth, size);
    EXPECT_EQ(bitmap.bmHeight, size);
    ::DeleteObject(info.hbmColor);
    ::DeleteObject(info.hbmMask);
    ::DestroyIcon(icon);
  }
  ::FreeLibrary(module);
}
#endif

}  // namespace
}  // namespace vantel
