/*
 * Exercises MImage reading, creating and writing against real files in a temporary directory.
 * Input files are made by OpenImageIO, or by the kxtiff writer when a damaged TIFF is needed, so
 * MImage is not checked only against its own output. Files here hold their top row first while
 * MImage keeps the bottom row first, so the pixel checks count y from the bottom. Failing calls
 * are checked for their status, the text they send to stderr and the empty state they leave
 * behind.
 */
#include <maya/MImage.h>

#include <kxtiff.h>

#include <OpenImageIO/imageio.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Gives each test a directory of its own, named after the test, so that files of the same name in
// two tests cannot meet.
class MImageFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir_ = fs::temp_directory_path() /
               ("kx_mimage_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        // Clears what a run that died before TearDown may have left; removing a directory that is
        // not there does nothing.
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    std::string path(const std::string& name) const { return (dir_ / name).string(); }

    // Writes top-down pixels through the image library, as another application would.
    void writeFile(const std::string& file, int width, int height, int channels,
                   const std::vector<unsigned char>& topDown, int orientation = 1)
    {
        // The ASSERT macros below return from this helper, not from the test that called it, so
        // the test goes on to its read after a failed write.
        auto out = OIIO::ImageOutput::create(file);
        ASSERT_TRUE(out) << OIIO::geterror();
        OIIO::ImageSpec spec(width, height, channels, OIIO::TypeDesc::UINT8);
        // Declares the colours as not multiplied by alpha. Without it the library would divide
        // them by alpha when writing PNG, and a pixel such as {1, 2, 3, 4} would not be stored as
        // given.
        spec.attribute("oiio:UnassociatedAlpha", 1);
        if (orientation != 1)
            spec.attribute("Orientation", orientation);
        ASSERT_TRUE(out->open(file, spec)) << out->geterror();
        ASSERT_TRUE(out->write_image(OIIO::TypeDesc::UINT8, topDown.data())) << out->geterror();
        // Closing can still write data, so its result counts as part of the write.
        ASSERT_TRUE(out->close());
    }

    void writeBytes(const std::string& file, const std::string& bytes)
    {
        // The temporary stream closes at the end of the statement, so the bytes are on disk before
        // anyone reads them.
        std::ofstream(file, std::ios::binary) << bytes;
    }

    fs::path dir_;
};

// Pixel (x, y) of a bottom-up RGBA buffer, y counted from the bottom.
const unsigned char* at(const MImage& image, unsigned x, unsigned y)
{
    // The image must hold a picture. Rows have no padding: in a picture 24 wide, pixel (3, 2)
    // starts at byte 4 * (2 * 24 + 3) = 204.
    unsigned w = 0, h = 0;
    image.getSize(w, h);
    return image.pixels() + 4 * (size_t(y) * w + x);
}

// 3 x 2 blocks of 8 x 8 pixels (block-sized so that JPEG keeps the colours): top row red, green,
// blue; bottom row white, black, grey.
constexpr int kBlock = 8;
// Returns 24 x 16 RGB pixels, 1152 bytes. Integer division picks the block: x = 17, y = 9 gives
// colours[1][2], the grey one.
std::vector<unsigned char> blocksTopDown()
{
    const unsigned char colours[2][3][3] = {{{255, 0, 0}, {0, 255, 0}, {0, 0, 255}},
                                            {{255, 255, 255}, {0, 0, 0}, {128, 128, 128}}};
    std::vector<unsigned char> pixels;
    for (int y = 0; y < 2 * kBlock; ++y)
        for (int x = 0; x < 3 * kBlock; ++x)
            pixels.insert(pixels.end(), colours[y / kBlock][x / kBlock], colours[y / kBlock][x / kBlock] + 3);
    return pixels;
}

// rgba needs four entries. The tolerance applies to each channel separately, and the default of 0
// asks for equality.
void expectPixel(const MImage& image, unsigned x, unsigned y, std::vector<int> rgba, int tolerance = 0)
{
    const unsigned char* p = at(image, x, y);
    for (int c = 0; c < 4; ++c)
        EXPECT_NEAR(int(p[c]), rgba[c], tolerance) << "pixel " << x << "," << y << " channel " << c;
}

} // namespace

TEST_F(MImageFiles, ReadsEveryUsualFormatBottomRowFirst)
{
    // The tolerance allows for what the format loses: EXR holds the bytes as floating-point
    // values, and JPEG compression is lossy.
    struct Case { const char* name; int tolerance; };
    const Case formats[] = {{"pic.png", 0}, {"pic.tif", 0}, {"pic.exr", 1}, {"pic.iff", 0},
                            {"pic.tga", 0}, {"pic.jpg", 12}};
    for (const Case& c : formats) {
        SCOPED_TRACE(c.name);
        writeFile(path(c.name), 3 * kBlock, 2 * kBlock, 3, blocksTopDown());
        MImage image;
        // The files have three channels, yet the buffer has four, so the expected alpha below is
        // always 255.
        ASSERT_EQ(image.readFromFile(path(c.name), MImage::kByte), MS::kSuccess);
        unsigned w = 0, h = 0;
        ASSERT_EQ(image.getSize(w, h), MS::kSuccess);
        EXPECT_EQ(w, 3u * kBlock);
        EXPECT_EQ(h, 2u * kBlock);
        // The file's top row is the buffer's last row: the top blocks are the upper rows.
        const unsigned top = 2 * kBlock - 3, bottom = 2, left = 3, right = 3 * kBlock - 3;
        // With y = 13 from the bottom this is file row 15 - 13 = 2, inside the top blocks; y = 2
        // is file row 13, inside the bottom ones. The columns 3 and 21 fall in the first and third
        // block, away from edges where JPEG may blend colours.
        expectPixel(image, left, top, {255, 0, 0, 255}, c.tolerance);
        expectPixel(image, right, top, {0, 0, 255, 255}, c.tolerance);
        expectPixel(image, left, bottom, {255, 255, 255, 255}, c.tolerance);
        expectPixel(image, right, bottom, {128, 128, 128, 255}, c.tolerance);
    }
}

TEST_F(MImageFiles, GreyAndAlphaChannelsSpreadOverRgba)
{
    writeFile(path("grey.png"), 2, 1, 1, {10, 200});
    writeFile(path("greyalpha.png"), 2, 1, 2, {10, 0, 200, 77});
    writeFile(path("rgba.png"), 1, 1, 4, {1, 2, 3, 4});
    // One object takes all three reads, so each read has to replace the picture before it.
    MImage image;
    ASSERT_TRUE(image.readFromFile(path("grey.png")));
    expectPixel(image, 0, 0, {10, 10, 10, 255});
    expectPixel(image, 1, 0, {200, 200, 200, 255});
    ASSERT_TRUE(image.readFromFile(path("greyalpha.png")));
    // The grey value stays 200 beside alpha 77. Multiplied by alpha it would be about 60.
    expectPixel(image, 1, 0, {200, 200, 200, 77});
    ASSERT_TRUE(image.readFromFile(path("rgba.png")));
    expectPixel(image, 0, 0, {1, 2, 3, 4});
}

TEST_F(MImageFiles, OrientationTagIsHonoured)
{
    // Stored bottom row first (orientation 4): red on white reads as red above white.
    const std::vector<unsigned char> whiteThenRed = {255, 255, 255, 255, 0, 0};
    // The first stored row is white. A reader that ignored the tag would put white at y = 1 and
    // fail both checks below.
    writeFile(path("flipped.tif"), 1, 2, 3, whiteThenRed, 4);
    MImage image;
    ASSERT_TRUE(image.readFromFile(path("flipped.tif")));
    expectPixel(image, 0, 1, {255, 0, 0, 255});
    expectPixel(image, 0, 0, {255, 255, 255, 255});

    // Rotated a quarter turn (orientation 6): width and height swap.
    writeFile(path("turned.tif"), 3, 2, 3, std::vector<unsigned char>(18, 9), 6);
    ASSERT_TRUE(image.readFromFile(path("turned.tif")));
    unsigned w = 0, h = 0;
    image.getSize(w, h);
    // All 18 bytes of the file are equal, so this part checks the swapped size and not the
    // direction of the turn.
    EXPECT_EQ(w, 2u);
    EXPECT_EQ(h, 3u);
}

TEST_F(MImageFiles, BadFilesFailWithAMessageAndLeaveTheImageEmpty)
{
    writeBytes(path("empty.png"), "");
    writeBytes(path("garbage.png"), std::string(1000, 'x'));
    writeFile(path("good.png"), 3 * kBlock, 2 * kBlock, 3, blocksTopDown());
    // (A PNG cut short fails as well, but this image library version leaks its message string
    // on the way, which the sanitizer build would report.)
    // A TIFF cut short in its pixels.
    {
        // The pixels take 64 * 64 * 3 = 12288 bytes, far more than the tags, so half the file
        // still has a readable header but lacks pixel rows.
        KxTiffImage* tiff = kxTiffCreate(64, 64, 3, KXTIFF_UINT8, 8);
        ASSERT_EQ(kxTiffWrite(tiff, path("cut.tif").c_str()), 0);
        kxTiffRelease(tiff);
        fs::resize_file(path("cut.tif"), fs::file_size(path("cut.tif")) / 2);
    }
    // A TIFF whose header promises billions of pixels: refused before anything is allocated.
    auto forgeTiff = [&](const std::string& name, uint32_t width, uint32_t height) {
        KxTiffImage* tiny = kxTiffCreate(2, 2, 3, KXTIFF_UINT8, 8);
        ASSERT_EQ(kxTiffWrite(tiny, path(name).c_str()), 0);
        kxTiffRelease(tiny);
        // Opening for both input and output keeps the existing contents, so only the eight bytes
        // written below change.
        std::fstream f(path(name), std::ios::in | std::ios::out | std::ios::binary);
        // Most significant byte first, because the TIFF writer produces big-endian files: 100000
        // becomes 00 01 86 A0.
        const unsigned char w[4] = {uint8_t(width >> 24), uint8_t(width >> 16), uint8_t(width >> 8), uint8_t(width)};
        const unsigned char h[4] = {uint8_t(height >> 24), uint8_t(height >> 16), uint8_t(height >> 8), uint8_t(height)};
        // The directory follows the 8-byte header and starts with a 2-byte count. An entry is 12
        // bytes with its value in the last four, so the values lie at 8 + 2 + 8 = 18 and 18 + 12 =
        // 30.
        f.seekp(18); // value of the first directory entry, ImageWidth
        f.write(reinterpret_cast<const char*>(w), 4);
        f.seekp(30); // ImageLength
        f.write(reinterpret_cast<const char*>(h), 4);
    };
    // The product is 10,000,000,000 pixels, which would wrap to 1,410,065,408 in 32 bits, so a
    // size check has to multiply in a wider type.
    forgeTiff("huge.tif", 100000, 100000);

    const std::string cases[] = {path("missing.png"), "", dir_.string(), path("empty.png"),
                                 path("garbage.png"), path("cut.tif"),
                                 path("huge.tif")};
    for (const std::string& file : cases) {
        SCOPED_TRACE(file);
        MImage image;
        // Loads a valid picture first, so that the failed read has something to drop; an image
        // that was empty from the start would prove nothing.
        ASSERT_TRUE(image.readFromFile(path("good.png")));
        ::testing::internal::CaptureStderr();
        // No ASSERT may stand between starting and ending the capture, since its early return
        // would leave stderr redirected.
        const MStatus status = image.readFromFile(file.c_str());
        const std::string message = ::testing::internal::GetCapturedStderr();
        EXPECT_FALSE(status);
        EXPECT_NE(message.find("cannot read image"), std::string::npos) << message;
        // Starting from 1 shows that the failing getSize sets both values to zero.
        unsigned w = 1, h = 1;
        EXPECT_FALSE(image.getSize(w, h));
        EXPECT_EQ(w, 0u);
        EXPECT_EQ(h, 0u);
        EXPECT_EQ(image.pixels(), nullptr);
    }

    MImage image;
    ::testing::internal::CaptureStderr();
    // The file itself is readable, so the refusal comes from the requested pixel type. The
    // captured text is dropped to keep the test log quiet.
    EXPECT_EQ(image.readFromFile(path("good.png"), MImage::kFloat), MS::kInvalidParameter);
    ::testing::internal::GetCapturedStderr();
}

TEST_F(MImageFiles, CreatedPicturesWriteAndReadBack)
{
    MImage image;
    ASSERT_TRUE(image.create(4, 3));
    EXPECT_EQ(image.pixelType(), MImage::kByte);
    unsigned char* p = image.pixels();
    // Every pixel differs, and alpha runs from 100 to 111, so a row flip or a multiplication by
    // alpha changes the bytes: red 220 at alpha 111 would become about 96.
    for (unsigned i = 0; i < 4 * 3; ++i) {
        p[4 * i + 0] = static_cast<unsigned char>(i * 20);
        p[4 * i + 1] = static_cast<unsigned char>(255 - i);
        p[4 * i + 2] = static_cast<unsigned char>(i);
        p[4 * i + 3] = static_cast<unsigned char>(100 + i);
    }
    const std::vector<unsigned char> written(p, p + 4 * 4 * 3);

    for (const char* format : {"iff", "png", "tif", ""}) {
        SCOPED_TRACE(format);
        const std::string file = path(std::string("out.") + (*format ? format : "tga"));
        ASSERT_TRUE(image.writeToFile(file.c_str(), format));
        MImage back;
        ASSERT_TRUE(back.readFromFile(file.c_str()));
        unsigned w = 0, h = 0;
        back.getSize(w, h);
        // Must stop the test on failure, because the comparison below reads 48 bytes from the
        // buffer.
        ASSERT_EQ(w * h, 12u);
        EXPECT_EQ(std::vector<unsigned char>(back.pixels(), back.pixels() + written.size()), written);
    }

    // The file's top row is our last row.
    {
        // Asks the reader for colours as stored; by default it would multiply them by alpha and
        // the comparison would fail.
        OIIO::ImageSpec asStored;
        asStored.attribute("oiio:UnassociatedAlpha", 1);
        auto in = OIIO::ImageInput::open(path("out.png"), &asStored);
        ASSERT_TRUE(in);
        std::vector<unsigned char> top(4 * 4);
        ASSERT_TRUE(in->read_scanline(0, 0, OIIO::TypeDesc::UINT8, top.data()));
        // The last 16 bytes are the four pixels of row y = 2, the topmost in bottom-up order.
        EXPECT_EQ(top, std::vector<unsigned char>(written.end() - 16, written.end()));
    }

    // JPEG has no alpha: the colours survive, alpha reads back opaque.
    ASSERT_TRUE(image.writeToFile(path("out.jpg").c_str(), "jpg"));
    MImage jpeg;
    ASSERT_TRUE(jpeg.readFromFile(path("out.jpg").c_str()));
    EXPECT_EQ(at(jpeg, 0, 0)[3], 255);
}

TEST_F(MImageFiles, CreateAndWriteRefuseWhatTheyCannotDo)
{
    MImage image;
    EXPECT_FALSE(image.create(0, 4));
    EXPECT_FALSE(image.create(4, 4, 3));
    EXPECT_FALSE(image.create(4, 4, 4, MImage::kFloat));
    // Refused for its size alone, as the channel count and pixel type are the defaults that other
    // calls here use successfully.
    EXPECT_FALSE(image.create(100000, 100000));
    EXPECT_EQ(image.pixels(), nullptr);

    ::testing::internal::CaptureStderr();
    // Has to come before the create below, while the image is still without a picture.
    EXPECT_FALSE(image.writeToFile(path("nothing.png").c_str(), "png")) << "no picture";
    ASSERT_TRUE(image.create(2, 2));
    EXPECT_FALSE(image.writeToFile(path("no/such/dir/a.png").c_str(), "png"));
    EXPECT_FALSE(image.writeToFile(path("a.png").c_str(), "no-such-format"));
    const std::string messages = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(messages.find("cannot write image"), std::string::npos);
    EXPECT_FALSE(fs::exists(path("nothing.png")));

    // Brings the image back to the state before create: no pixels and no size.
    image.release();
    EXPECT_EQ(image.pixels(), nullptr);
    unsigned w = 9, h = 9;
    EXPECT_FALSE(image.getSize(w, h));
}
