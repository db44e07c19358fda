// The missions' contact sheet as a picture: frames scaled into their cells in
// reading order, captions drawn in the strip under each tile and kept inside
// their cell, a bad frame not shifting the others, and the PNG it writes.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/GameCommands.h"
#include "game/ContactSheet.h"
#include "support/EngineFixture.h"

namespace {

// A frame of one colour per half: left and right.
std::vector<std::uint8_t> Halves(int w, int h, engine::Color left, engine::Color right) {
  // Four bytes per pixel, rows one after another, with alpha fixed at 255. The sizes are widened
  // to size_t before multiplying, so the product is not computed in int.
  std::vector<std::uint8_t> px(std::size_t(w) * std::size_t(h) * 4);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // An odd width gives its spare column to the right half: at w = 5, x = 0 and 1 are left and
      // 2 to 4 are right.
      const engine::Color c = x < w / 2 ? left : right;
      std::uint8_t* p = &px[(std::size_t(y) * std::size_t(w) + std::size_t(x)) * 4];
      p[0] = std::uint8_t(c.r * 255);
      p[1] = std::uint8_t(c.g * 255);
      p[2] = std::uint8_t(c.b * 255);
      p[3] = 255;
    }
  return px;
}

// The tolerance of 0.02 is about 5 of 255 steps per channel, enough for rounding while scaling.
// Alpha is not compared.
bool Near(engine::Color a, engine::Color b) {
  return std::abs(a.r - b.r) < 0.02f && std::abs(a.g - b.g) < 0.02f && std::abs(a.b - b.b) < 0.02f;
}

const engine::Color kRed{1, 0, 0}, kBlue{0, 0, 1}, kGreen{0, 1, 0}, kWhite{1, 1, 1}, kBlack{0, 0, 0};

class ContactSheetTest : public testing_support::EngineFixture {
 protected:
  // The base fixture comes up first. A fatal failure here makes gtest skip the test body, so no
  // caption test runs without its fonts.
  void SetUp() override {
    EngineFixture::SetUp();
    ASSERT_GT(GameCommands::PrepareAssets(), 1);  // the caption fonts live under the assets folder
  }
  // Cells repeat every 40 + 4 = 44 pixels across and 20 + 30 + 4 = 54 down, which the expected
  // sizes and positions below rely on.
  ContactSheet::Layout Small() {
    ContactSheet::Layout l;
    l.columns = 2;
    l.tileWidth = 40;
    l.tileHeight = 20;
    l.captionHeight = 30;
    l.gap = 4;
    return l;
  }
};

TEST_F(ContactSheetTest, FramesAreScaledIntoTheirCellsInReadingOrder) {
  // Every frame here is 2:1 like the 40 x 20 tile, so scaling by 4 or by 2 fills the tile without
  // changing its proportions.
  ContactSheet sheet(Small());
  sheet.Add(160, 80, Halves(160, 80, kRed, kBlue), "", "");
  sheet.Add(80, 40, Halves(80, 40, kGreen, kGreen), "", "");
  // A fine checker averages to grey.
  std::vector<std::uint8_t> checker(std::size_t(80) * 40 * 4, 255);
  // Each 2 x 2 block of the source becomes one tile pixel: two white and two black average to
  // about 0.5. Picking a single source pixel instead would give pure black or white and fail the
  // grey check.
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 80; ++x)
      if ((x + y) % 2)
        for (int k = 0; k < 3; ++k) checker[(std::size_t(y) * 80 + std::size_t(x)) * 4 + std::size_t(k)] = 0;
  sheet.Add(80, 40, checker, "", "");
  const ContactSheet::Image img = sheet.Compose();
  // One leading gap plus a gap after each cell: 4 + 2 * 44 = 92 wide and 4 + 2 * 54 = 112 high.
  EXPECT_EQ(img.width, 4 + 2 * (40 + 4));
  EXPECT_EQ(img.height, 4 + 2 * (20 + 30 + 4)) << "three tiles in two columns: two rows";
  struct Row {
    int cell, x, y;
    engine::Color expected;
  };
  // The two samples of cell 0 lie well away from the colour seam at x = 20, where scaling may
  // blend red and blue.
  const Row rows[] = {{0, 2, 10, kRed}, {0, 37, 10, kBlue}, {1, 20, 5, kGreen}, {2, 20, 10, {0.5f, 0.5f, 0.5f}}};
  for (const Row& r : rows) {
    const engine::Color c = img.Pixel(sheet.CellX(r.cell) + r.x, sheet.CellY(r.cell) + r.y);
    EXPECT_TRUE(Near(c, r.expected)) << "cell " << r.cell << " at " << r.x << "," << r.y << ": " << c.r << " " << c.g
                                     << " " << c.b;
  }
  EXPECT_EQ(sheet.CellX(2), sheet.CellX(0));
  EXPECT_GT(sheet.CellY(2), sheet.CellY(1) + 20 + 30) << "the third cell starts a new row below the captions";
}

TEST_F(ContactSheetTest, CaptionsAreDrawnUnderTheirTileAndStayInsideTheCell) {
  ContactSheet::Layout l;
  l.columns = 2;
  l.tileWidth = 120;
  l.tileHeight = 40;
  l.captionHeight = 40;
  ContactSheet sheet(l);
  // 200 letters in 120 pixels would leave under one pixel each, so the line has to be cut.
  const std::string long_line(200, 'W');
  sheet.Add(120, 40, Halves(120, 40, kBlack, kBlack), "MISSION 7", long_line);
  sheet.Add(120, 40, Halves(120, 40, kBlack, kBlack), "", "");
  const ContactSheet::Image img = sheet.Compose();
  // Light text pixels in a region of the sheet.
  const auto lit = [&](int x0, int y0, int w, int h) {
    int n = 0;
    for (int y = y0; y < y0 + h; ++y)
      for (int x = x0; x < x0 + w; ++x) {
        const engine::Color c = img.Pixel(x, y);
        // The channels must average above 0.6, so mid grey (sum 1.5) and faint glyph edges do not
        // count as text.
        if (c.r + c.g + c.b > 1.8f) ++n;
      }
    return n;
  };
  const int captionY = sheet.CellY(0) + l.tileHeight;
  EXPECT_GT(lit(sheet.CellX(0), captionY, l.tileWidth, l.captionHeight / 2), 20) << "the title";
  EXPECT_GT(lit(sheet.CellX(0), captionY + l.captionHeight / 2, l.tileWidth, l.captionHeight / 2), 20) << "the line";
  // The frame is pure black, so a lit pixel here could only come from a caption.
  EXPECT_EQ(lit(sheet.CellX(0), sheet.CellY(0), l.tileWidth, l.tileHeight), 0) << "nothing is written over the frame";
  EXPECT_EQ(lit(sheet.CellX(0) + l.tileWidth, captionY, l.gap, l.captionHeight), 0)
      << "the long line is cut at the cell";
  // Both cells share the first row, so cell 0's captionY holds for cell 1 too. This also catches a
  // long line running past the gap.
  EXPECT_EQ(lit(sheet.CellX(1), captionY, l.tileWidth, l.captionHeight), 0) << "an empty caption stays empty";
  EXPECT_TRUE(Near(img.Pixel(sheet.CellX(1) + 5, sheet.CellY(1) + 5), kBlack));
}

TEST_F(ContactSheetTest, ABadFrameGivesAGreyTileAndTheNextOnesKeepTheirCells) {
  ContactSheet sheet(Small());
  // A 100 x 50 frame needs 20000 bytes; ten are given.
  sheet.Add(100, 50, std::vector<std::uint8_t>(10, 0), "", "");  // too few bytes for 100 x 50
  sheet.Add(80, 40, Halves(80, 40, kWhite, kWhite), "", "");
  const ContactSheet::Image img = sheet.Compose();
  // Grey differs from the black of the supplied zeros and from the white of the next frame, so
  // neither drawing the short buffer nor moving the second frame into cell 0 would pass.
  EXPECT_TRUE(Near(img.Pixel(sheet.CellX(0) + 20, sheet.CellY(0) + 10), {0.5f, 0.5f, 0.5f}));
  EXPECT_TRUE(Near(img.Pixel(sheet.CellX(1) + 20, sheet.CellY(1) + 10), kWhite));
}

TEST_F(ContactSheetTest, TheSheetIsWrittenAsAPngOfItsSize) {
  ContactSheet sheet(Small());
  for (int i = 0; i < 3; ++i) sheet.Add(80, 40, Halves(80, 40, kRed, kGreen), "MISSION " + std::to_string(i), "a line");
  // The process id keeps test processes running at the same time from sharing one file.
  const auto path = std::filesystem::temp_directory_path() / ("contact_sheet_" + std::to_string(::getpid()) + ".png");
  ASSERT_TRUE(sheet.WritePng(path.string()));
  std::ifstream in(path, std::ios::binary);
  // A PNG starts with an 8-byte signature, then the IHDR chunk's length and type, 4 bytes each.
  // Width follows at byte 16 and height at byte 20, so 24 bytes suffice.
  std::vector<unsigned char> head(24);
  in.read(reinterpret_cast<char*>(head.data()), 24);
  ASSERT_TRUE(in);
  EXPECT_EQ(std::string(head.begin() + 1, head.begin() + 4), "PNG");
  // PNG integers are big-endian. The unsigned bytes keep values above 127 from turning negative
  // when widened to int.
  const auto be32 = [&](int at) {
    return (head[at] << 24) | (head[at + 1] << 16) | (head[at + 2] << 8) | head[at + 3];
  };
  const ContactSheet::Image img = sheet.Compose();
  EXPECT_EQ(be32(16), img.width);
  EXPECT_EQ(be32(20), img.height);
  std::filesystem::remove(path);
  // A path that cannot be opened is reported through the return value.
  EXPECT_FALSE(sheet.WritePng("/nonexistent-folder/sheet.png"));
}

}  // namespace
