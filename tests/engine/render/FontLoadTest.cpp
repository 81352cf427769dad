/*
 * Loads fonts from library archives and checks what the hub holds afterwards. Each test packs a
 * font.dat and page pictures, passes the archive path to LoadFont and inspects the font, its
 * pages, the log and the hub's resource counts. LoadFont returns a font object even when the
 * description is missing or refused, so failure shows in an empty font and in the log, not in a
 * null pointer.
 */
#include "tests/engine/render/FontFixture.h"

#include <cmath>
#include <limits>

namespace {

using Quorvane::QVFont;
using Quorvane::QVMaterial;
using Quorvane::QVTexture;

TEST_F(FontTest, LoadsTheDescriptionAndMakesEachPageATextureAndAMaterial) {
    const std::string path = Archive("Sample.pft", SampleEntries());
    QVFont* font = QV.LoadFont(path);
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->name, path);
    EXPECT_EQ(QV.FindResource(path, Quorvane::QV_RESOURCE_FONT), font);
    EXPECT_STREQ(font->fontName, "sample");
    EXPECT_EQ(font->lowest, 'A');
    EXPECT_EQ(font->highest, 'D');
    EXPECT_EQ(font->pageCount, 2);
    const Quorvane::QVFontFile written = Sample();
    // Compares the whole glyph table byte for byte, which includes the codes that have no glyph.
    EXPECT_EQ(std::memcmp(font->glyphs, written.glyphs, sizeof written.glyphs), 0);
    ASSERT_EQ(font->pages.size(), 2u);

    const int32_t sizes[2][2] = {{32, 16}, {64, 8}};
    for (int32_t page = 0; page < 2; ++page) {
        const QVTexture* texture = font->pages[page].texture;
        ASSERT_NE(texture, nullptr);
        // Textures are named after the font name stored in font.dat, but materials after the
        // archive path, so the two differ even for the same page.
        EXPECT_EQ(texture->name, "sampletp" + std::to_string(page) + ".tga");
        EXPECT_EQ(texture->width, sizes[page][0]);
        EXPECT_EQ(texture->height, sizes[page][1]);
        // Pages get format 4 although the hub's own setting is 0, and that setting must still be 0
        // after the load.
        EXPECT_EQ(texture->format, 4);
        EXPECT_NE(texture->texture, nullptr);
        const QVMaterial* material = font->pages[page].material;
        ASSERT_NE(material, nullptr);
        EXPECT_EQ(material->name, path + "mat" + std::to_string(page));
        EXPECT_EQ(material->renderMethod, 20);
        EXPECT_EQ(material->textures[0], texture);
        EXPECT_EQ(material->environmentMap[0], 0);
        EXPECT_EQ(material->diffuse[0] + material->diffuse[1] + material->diffuse[2], 0.0f);
        EXPECT_EQ(material->diffuse[3], 255.0f);
    }
    EXPECT_EQ(QV.textureFormat, 0);
    EXPECT_FALSE(QV.fileSystem.IsLibraryOpen());
    EXPECT_TRUE(LogLines("font").empty());
}

TEST_F(FontTest, DeletingAFontDeletesItsPagesAndStopsItsPrinting) {
    QVFont* font = QV.LoadFont(Archive("sample.pft", SampleEntries()));
    QV.fontEngine.SetFont(font);
    EXPECT_EQ(Materials(), 2);
    EXPECT_EQ(Textures(), 2);
    QV.DeleteResource(font);
    EXPECT_EQ(Materials(), 0);
    EXPECT_EQ(Textures(), 0);
    // The printer must let go of the deleted font, or the measuring call below would read through
    // a dangling pointer.
    EXPECT_EQ(QV.fontEngine.font, nullptr);
    EXPECT_EQ(QV.fontEngine.GetStringWidth("ABC"), 0);
}

TEST_F(FontTest, LoadingAgainReplacesThePages) {
    const std::string path = Archive("sample.pft", SampleEntries());
    QVFont* font = QV.LoadFont(path);
    font->Load(path);
    // Two of each, not four: the second load has to remove the materials and textures of the
    // first.
    EXPECT_EQ(font->pages.size(), 2u);
    EXPECT_EQ(Materials(), 2);
    EXPECT_EQ(Textures(), 2);
}

// Whatever is wrong with the description, the font comes back empty, the
// library is closed again and nothing is printed or measured.
TEST_F(FontTest, AMissingShortOrLyingDescriptionLeavesTheFontEmpty) {
    // One byte short of a full description, which is therefore 5260 bytes long.
    Bytes shortFile = Sample().Bytes();
    shortFile.pop_back();
    Quorvane::QVFontFile negative = Sample();
    negative.pageCount = -1;
    Quorvane::QVFontFile huge = Sample();
    huge.pageCount = 257;
    const struct {
        const char* name;
        Entries entries;
        // Null means that the case must log no line containing "font"; otherwise exactly one line
        // with this text is expected.
        const char* logged;
    } cases[] = {
        {"nofontdat.pft", {{"fontp0.tga", Picture(8, 8)}}, nullptr},
        {"short.pft", {{"font.dat", shortFile}}, "font.dat holds 5259 bytes"},
        {"negative.pft", {{"font.dat", negative.Bytes()}}, "font.dat gives -1 pages"},
        {"huge.pft", {{"font.dat", huge.Bytes()}}, "font.dat gives 257 pages"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QV.log.Clear();
        // A value other than the usual 0, so a load that fails halfway and resets the format, or
        // leaves it changed, is noticed.
        QV.SetTextureFormat(7);
        QVFont* font = QV.LoadFont(Archive(c.name, c.entries));
        ASSERT_NE(font, nullptr);
        EXPECT_EQ(font->pageCount, 0);
        EXPECT_TRUE(font->pages.empty());
        // With both ends at 0 the codes 'A' to 'D' fall outside the range, so they neither measure
        // nor advance.
        EXPECT_EQ(font->lowest, 0);
        EXPECT_EQ(font->highest, 0);
        EXPECT_FALSE(QV.fileSystem.IsLibraryOpen());
        EXPECT_EQ(QV.textureFormat, 7);
        EXPECT_EQ(LogLines(c.logged ? c.logged : "font").size(), c.logged ? 1u : 0u);
        QV.fontEngine.SetFont(font);
        EXPECT_EQ(QV.fontEngine.GetStringWidth("ABCD"), 0);
        EXPECT_EQ(QV.fontEngine.PrintChar(0, 0, 1.0f, 'A'), 0);
    }
    // The first archive did contain a page picture, but without a description no picture becomes a
    // texture.
    EXPECT_EQ(Textures(), 0);
    EXPECT_NE(QV.LoadFont(dir.path() + "/absent.pft"), nullptr);
    EXPECT_FALSE(QV.fileSystem.IsLibraryOpen());
}

TEST_F(FontTest, APagePictureThatIsMissingLeavesItsPageEmptyButItsGlyphsMeasured) {
    QVFont* font = QV.LoadFont(
        Archive("half.pft", {{"font.dat", Sample().Bytes()}, {"fontp1.tga", Picture(64, 8)}}));
    ASSERT_EQ(font->pages.size(), 2u);
    // The missing page keeps its place as an empty entry, so that page number 1 in the glyphs 'C'
    // and 'D' still finds the second picture.
    EXPECT_EQ(font->pages[0].texture, nullptr);
    EXPECT_EQ(font->pages[0].material, nullptr);
    EXPECT_NE(font->pages[1].material, nullptr);
    EXPECT_EQ(LogLines("font page fontp0.tga cannot be read").size(), 1u);
    QV.fontEngine.SetFont(font);
    QV.fontEngine.SetSpacing(1);
    // The advance comes from the glyph's rectangle, not from the picture: 7 + 1 for 'A', and 3 + 1
    // for 'C' below.
    EXPECT_EQ(QV.fontEngine.PrintChar(0, 0, 1.0f, 'A'), 8);
    EXPECT_EQ(QV.fontEngine.GetStringWidth("AC"), 8 + 4);
}

TEST_F(FontTest, GlyphsWithoutAPageOrANumericRectangleAreReportedAndStaySafe) {
    Quorvane::QVFontFile file = Sample();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The font has only pages 0 and 1, so this number names none. The glyph loses its page but
    // keeps its rectangle, and still advances by 16 - 1 = 15.
    file.glyphs['B'].page = 5;
    file.glyphs['C'].right = nan;
    file.glyphs['Z'] = {9, nan, nan, nan, nan}; // outside the range: ignored
    QVFont* font = QV.LoadFont(Archive("lying.pft", {{"font.dat", file.Bytes()},
                                                     {"fontp0.tga", Picture(32, 16)},
                                                     {"fontp1.tga", Picture(64, 8)}}));
    // The count covers 'B' and 'C'; 'Z' lies above the highest code 'D' and is left out.
    EXPECT_EQ(LogLines("2 font glyphs name no page or no rectangle").size(), 1u);
    EXPECT_EQ(font->GlyphPage('B'), nullptr);
    EXPECT_EQ(font->glyphs['C'].right, 0.0f);
    QV.fontEngine.SetFont(font);
    EXPECT_EQ(QV.fontEngine.PrintChar(0, 0, 1.0f, 'B'), 15);
    // The right edge that was not a number has become 0. With the left edge also at 0 the
    // rectangle is 0 pixels wide, and the usual one less gives -1.
    EXPECT_EQ(QV.fontEngine.GetLetterWidth('C'), -1);
}

TEST_F(FontTest, AFontNameWithoutItsEndIsCutToTheField) {
    Quorvane::QVFontFile file = Sample();
    // Fills the whole field and leaves no terminating NUL. The loader has to set one itself, which
    // costs the last character and leaves 127.
    std::memset(file.fontName, 'n', sizeof file.fontName);
    QVFont* font = QV.LoadFont(Archive("long.pft", {{"font.dat", file.Bytes()},
                                                    {"fontp0.tga", Picture(32, 16)},
                                                    {"fontp1.tga", Picture(64, 8)}}));
    EXPECT_EQ(std::string(font->fontName), std::string(127, 'n'));
    // The page names are built from the name after it has been cut.
    EXPECT_EQ(font->pages[0].texture->name, std::string(127, 'n') + "tp0.tga");
}

} // namespace
