/*
 * Tests the kxtiff C interface by writing small pictures and reading them back with OpenImageIO,
 * an independent reader. Pictures come from makeGradient, which encodes the position in each
 * pixel, and an owning pointer releases them when a test ends. Beyond pixels and tags, one test
 * looks at the raw bytes for byte order and strip layout. The last two tests cover the formats
 * kxTiffCreate refuses and the paths where kxTiffWrite must report failure.
 */
#include <kxtiff.h>

#include <OpenImageIO/imageio.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Lets unique_ptr own the C handle, so a picture is released even when an ASSERT leaves the test
// early.
struct ImageDeleter {
    void operator()(KxTiffImage* image) const { kxTiffRelease(image); }
};
using ImagePtr = std::unique_ptr<KxTiffImage, ImageDeleter>;

class TiffWriter : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir_ = fs::temp_directory_path() /
               ("kx_tiff_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    std::string path(const char* name) const { return (dir_ / name).string(); }

    fs::path dir_;
};

// A picture whose every byte tells where it came from, so a flip or a shift shows.
ImagePtr makeGradient(int width, int height)
{
    // A refused size gives a null pointer, which is passed on so that the calling test can assert
    // on it.
    ImagePtr image(kxTiffCreate(width, height, 3, KXTIFF_UINT8, 8));
    if (!image)
        return image;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // Rows lie one after another without padding, three bytes to a pixel.
            unsigned char* p = image->pixels + 3 * (y * width + x);
            // The casts keep the low eight bits, so larger pictures wrap: x = 7 gives 280, stored
            // as 24. The check compares bytes with bytes, so wrapping does no harm.
            p[0] = static_cast<unsigned char>(x * 40);
            p[1] = static_cast<unsigned char>(y * 60);
            p[2] = static_cast<unsigned char>(200 - x - y);
        }
    return image;
}

} // namespace

TEST_F(TiffWriter, ReadsBackWithTheSamePixelsAndTags)
{
    // Width and height differ, so exchanging them anywhere shows in the tags or the pixels.
    const int width = 5, height = 3;
    ImagePtr image = makeGradient(width, height);
    ASSERT_TRUE(image);
    const std::string file = path("grid.tiff");
    ASSERT_EQ(kxTiffWrite(image.get(), file.c_str()), 0);

    auto in = OIIO::ImageInput::open(file);
    ASSERT_TRUE(in) << OIIO::geterror();
    const OIIO::ImageSpec& spec = in->spec();
    EXPECT_EQ(in->format_name(), std::string("tiff"));
    EXPECT_EQ(spec.width, width);
    EXPECT_EQ(spec.height, height);
    EXPECT_EQ(spec.nchannels, 3);
    EXPECT_EQ(spec.alpha_channel, -1);
    EXPECT_EQ(spec.format, OIIO::TypeDesc::UINT8);
    EXPECT_EQ(spec.tile_width, 0) << "strips, not tiles";
    EXPECT_EQ(spec.get_string_attribute("Software"), "Affine Toolkit Version 3C-11");
    EXPECT_EQ(spec.get_string_attribute("compression"), "none");
    // In TIFF, compression 1 means none, photometric 2 means RGB and planar configuration 1 means
    // interleaved channels.
    EXPECT_EQ(spec.get_int_attribute("tiff:Compression"), 1);
    EXPECT_EQ(spec.get_int_attribute("tiff:PhotometricInterpretation"), 2);
    EXPECT_EQ(spec.get_string_attribute("planarconfig"), "contig");
    EXPECT_EQ(spec.get_int_attribute("tiff:PlanarConfiguration"), 1);
    EXPECT_EQ(spec.get_int_attribute("oiio:BitsPerSample"), 8);
    // One strip holds the whole picture, which the raw byte comparison at the end depends on.
    EXPECT_EQ(spec.get_int_attribute("tiff:RowsPerStrip"), height);
    EXPECT_EQ(spec.get_int_attribute("Orientation"), 1);
    EXPECT_FLOAT_EQ(spec.get_float_attribute("XResolution"), 72.0f);
    EXPECT_FLOAT_EQ(spec.get_float_attribute("YResolution"), 72.0f);
    EXPECT_EQ(spec.get_string_attribute("ResolutionUnit"), "in");

    std::vector<unsigned char> read(size_t(width) * height * 3);
    ASSERT_TRUE(in->read_image(0, 0, 0, 3, OIIO::TypeDesc::UINT8, read.data())) << in->geterror();
    in->close();
    // The reader returns the top row first, so equality also shows that the writer takes its
    // pixels from the top down.
    EXPECT_EQ(read, std::vector<unsigned char>(image->pixels, image->pixels + read.size()));

    // Big-endian, and exactly one strip of raw pixels closing the file.
    std::ifstream raw(file, std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(raw)), std::istreambuf_iterator<char>());
    // Guards the iterator arithmetic below: a shorter file would put the start of the pixels
    // before the start of the buffer.
    ASSERT_GE(bytes.size(), 4u + read.size());
    // The length is given explicitly because the signature contains a zero byte, which would
    // otherwise end the string after "MM".
    EXPECT_EQ(std::string(bytes.data(), 4), std::string("MM\0*", 4));
    // Where char is signed, a byte such as 200 reads as -56, so it is cast back before comparing.
    EXPECT_TRUE(std::equal(read.begin(), read.end(), bytes.end() - long(read.size()),
                           [](unsigned char a, char b) { return a == static_cast<unsigned char>(b); }));
}

TEST_F(TiffWriter, OnePixelAndLargeOddSizesRoundTrip)
{
    // A row of 251 pixels takes 753 bytes, an odd number, so rows padded to an even length would
    // shift the pixels. The name is reused, so each write must also replace the previous file.
    for (auto size : {std::pair{1, 1}, std::pair{251, 3}, std::pair{3, 251}}) {
        ImagePtr image = makeGradient(size.first, size.second);
        ASSERT_TRUE(image);
        const std::string file = path("odd.tiff");
        ASSERT_EQ(kxTiffWrite(image.get(), file.c_str()), 0);
        auto in = OIIO::ImageInput::open(file);
        ASSERT_TRUE(in) << OIIO::geterror();
        std::vector<unsigned char> read(size_t(size.first) * size.second * 3);
        ASSERT_TRUE(in->read_image(0, 0, 0, 3, OIIO::TypeDesc::UINT8, read.data()));
        EXPECT_EQ(read, std::vector<unsigned char>(image->pixels, image->pixels + read.size()))
            << size.first << "x" << size.second;
    }
}

TEST_F(TiffWriter, RefusesFormatsOtherThan8BitRgb)
{
    struct Case { int width, height, samples, type, depth; };
    // Most rows break a single condition of an otherwise accepted request. In the last one the
    // product of the sides is 2^60, which would come out as 0 in 32-bit arithmetic.
    const Case refused[] = {
        {0, 4, 3, KXTIFF_UINT8, 8},     {4, -1, 3, KXTIFF_UINT8, 8},
        {4, 4, 4, KXTIFF_UINT8, 8},     {4, 4, 1, KXTIFF_UINT8, 8},
        {4, 4, 3, KXTIFF_UINT8, 16},    {4, 4, 3, KXTIFF_UINT8 + 1, 8},
        {1 << 30, 1 << 30, 3, KXTIFF_UINT8, 8}, // would overflow a classic TIFF file
    };
    for (const Case& c : refused)
        EXPECT_EQ(kxTiffCreate(c.width, c.height, c.samples, c.type, c.depth), nullptr)
            << c.width << "x" << c.height << " spp " << c.samples << " depth " << c.depth;
    // Tested directly, because unique_ptr does not call its deleter for a null pointer.
    kxTiffRelease(nullptr);
}

TEST_F(TiffWriter, UnwritablePathFailsAndLeavesNoFile)
{
    ImagePtr image = makeGradient(4, 4);
    ASSERT_TRUE(image);
    const std::string missingDir = path("no/such/dir/a.tiff");
    EXPECT_NE(kxTiffWrite(image.get(), missingDir.c_str()), 0);
    // The write must not create the missing directories on its way to failing.
    EXPECT_FALSE(fs::exists(missingDir));
    EXPECT_NE(kxTiffWrite(image.get(), dir_.string().c_str()), 0) << "a directory is not a file";
    EXPECT_NE(kxTiffWrite(image.get(), ""), 0);
    EXPECT_NE(kxTiffWrite(image.get(), nullptr), 0);
    EXPECT_NE(kxTiffWrite(nullptr, path("x.tiff").c_str()), 0);
    // This device exists on Linux but not everywhere. It opens normally and fails on writing; the
    // pixels are only 48 bytes, so with buffered output the error may first appear on flush or
    // close, and those results have to count too.
    if (fs::exists("/dev/full")) {
        EXPECT_NE(kxTiffWrite(image.get(), "/dev/full"), 0) << "a full disk is a failure";
    }
}
