// Picture files from anywhere: only the usual texture formats are read, a declared size past the
// cap is refused before anything is allocated, and IFF files are checked chunk by chunk before
// the image library's reader sees them.
#include <maya/MImage.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include <OpenImageIO/imageio.h>

namespace fs = std::filesystem;

namespace {

class ImageHardening : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir_ = fs::temp_directory_path() /
               ("kx_imgguard_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }
    std::string path(const std::string& name) const { return (dir_ / name).string(); }

    // A picture written by the image library; `flat` gives long runs (run-length coded tiles).
    std::vector<unsigned char> writeWithLibrary(const std::string& name, int width, int height, bool flat)
    {
        auto out = OIIO::ImageOutput::create(path(name));
        EXPECT_TRUE(out) << OIIO::geterror();
        if (!out) return {};
        OIIO::ImageSpec spec(width, height, 4, OIIO::TypeDesc::UINT8);
        std::vector<unsigned char> pixels(size_t(width) * height * 4);
        for (size_t k = 0; k < pixels.size(); ++k)
            pixels[k] = flat ? static_cast<unsigned char>(k / 4 / 200 * 30) : static_cast<unsigned char>(k * 37);
        EXPECT_TRUE(out->open(path(name), spec)) << out->geterror();
        EXPECT_TRUE(out->write_image(OIIO::TypeDesc::UINT8, pixels.data()));
        out->close();
        std::ifstream in(path(name), std::ios::binary);
        return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), {});
    }
    void writeBytes(const std::string& name, const std::vector<unsigned char>& bytes)
    {
        std::ofstream(path(name), std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    }
    // Reads and expects failure with `reason` in the message, the image left empty.
    void expectRefused(const std::string& name, const std::string& reason)
    {
        SCOPED_TRACE(name);
        MImage image;
        ::testing::internal::CaptureStderr();
        const MStatus status = image.readFromFile(path(name).c_str());
        const std::string message = ::testing::internal::GetCapturedStderr();
        EXPECT_FALSE(status);
        EXPECT_NE(message.find(reason), std::string::npos) << message;
        EXPECT_EQ(image.pixels(), nullptr);
    }

    fs::path dir_;
};

uint32_t be32(const std::vector<unsigned char>& b, size_t at)
{
    return uint32_t(b[at]) << 24 | uint32_t(b[at + 1]) << 16 | uint32_t(b[at + 2]) << 8 | b[at + 3];
}
void putBe16(std::vector<unsigned char>& b, size_t at, unsigned v)
{
    b[at] = static_cast<unsigned char>(v >> 8);
    b[at + 1] = static_cast<unsigned char>(v);
}
void putBe32(std::vector<unsigned char>& b, size_t at, uint32_t v)
{
    for (int k = 0; k < 4; ++k)
        b[at + k] = static_cast<unsigned char>(v >> (24 - 8 * k));
}
size_t find(const std::vector<unsigned char>& b, const char* tag, size_t from = 0)
{
    for (size_t k = from; k + 4 <= b.size(); ++k)
        if (std::equal(tag, tag + 4, b.begin() + long(k))) return k;
    return std::string::npos;
}

} // namespace

TEST_F(ImageHardening, DeclaredSizesPastTheCapAndOtherFormatsAreRefused)
{
    // A tiny TIFF declaring 16384 x 16384 pixels: a gigabyte of pixels, refused from the header.
    std::vector<unsigned char> tiff = {'I', 'I', 42, 0, 8, 0, 0, 0, 8, 0};
    auto entry = [&](uint16_t tag, uint16_t type, uint32_t value) {
        const unsigned char e[12] = {uint8_t(tag), uint8_t(tag >> 8), uint8_t(type), 0, 1, 0, 0, 0,
                                     uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16), uint8_t(value >> 24)};
        tiff.insert(tiff.end(), e, e + 12);
    };
    entry(256, 4, 16384); // ImageWidth
    entry(257, 4, 16384); // ImageLength
    entry(258, 3, 8);     // BitsPerSample
    entry(262, 3, 1);     // black is zero
    entry(273, 4, 8);     // StripOffsets
    entry(277, 3, 1);     // SamplesPerPixel
    entry(278, 4, 16384); // RowsPerStrip
    entry(279, 4, 1);     // StripByteCounts
    tiff.insert(tiff.end(), {0, 0, 0, 0});
    writeBytes("huge.tif", tiff);
    expectRefused("huge.tif", "too large");

    // Few pixels by count but rows far longer than any picture's: the image library would size
    // its row buffer from the width, so each side is capped as well as the pixel count.
    struct Wide {
        const char* name;
        std::string header;
    };
    const Wide wide[] = {{"wide.hdr", "#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n\n-Y 2 +X 22222222\n"},
                         {"tall.hdr", "#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n\n-Y 22222222 +X 2\n"}};
    for (const Wide& w : wide) {
        std::vector<unsigned char> hdr(w.header.begin(), w.header.end());
        hdr.resize(hdr.size() + 64, 0x80);
        writeBytes(w.name, hdr);
        expectRefused(w.name, "a side may have at most 262144");
    }

    // A PNG cut short is refused before the image library reads it.
    std::vector<unsigned char> png = writeWithLibrary("whole.png", 40, 40, false);
    png.resize(png.size() / 2);
    writeBytes("cut.png", png);
    expectRefused("cut.png", "PNG file cut short");

    // Formats the host does not read, though the image library could.
    for (const char* name : {"pic.dpx", "pic.sgi"}) {
        writeWithLibrary(name, 8, 8, false);
        expectRefused(name, "not a picture format the host reads");
    }
}

TEST_F(ImageHardening, GoodIffFilesReadWithAndWithoutRunLengthTiles)
{
    for (bool flat : {false, true}) {
        SCOPED_TRACE(flat ? "run-length tiles" : "raw tiles");
        const std::string name = flat ? "flat.iff" : "noise.iff";
        writeWithLibrary(name, 70, 66, flat);
        MImage image;
        ASSERT_TRUE(image.readFromFile(path(name).c_str()));
        unsigned w = 0, h = 0;
        image.getSize(w, h);
        EXPECT_EQ(w, 70u);
        EXPECT_EQ(h, 66u);
    }
}

TEST_F(ImageHardening, DamagedIffFilesAreRefusedBeforeTheLibraryReadsThem)
{
    const std::vector<unsigned char> good = writeWithLibrary("good.iff", 70, 66, true);
    ASSERT_FALSE(good.empty());
    const size_t header = find(good, "TBHD");
    const size_t tile = find(good, "RGBA");
    ASSERT_NE(header, std::string::npos);
    ASSERT_NE(tile, std::string::npos);
    const struct {
        const char* name;
        std::function<void(std::vector<unsigned char>&)> damage;
        const char* reason;
    } cases[] = {
        {"tile_right_of_picture", [&](auto& b) { putBe16(b, tile + 12, 70); }, "IFF tile outside the picture"},
        {"tile_corners_swapped", [&](auto& b) { putBe16(b, tile + 8, 9); putBe16(b, tile + 12, 3); },
         "IFF tile outside the picture"},
        {"tile_longer_than_file", [&](auto& b) { putBe32(b, tile + 4, 0x7ffffff0); }, "runs past its container"},
        {"tile_runs_cut_short", [&](auto& b) { putBe32(b, tile + 4, be32(b, tile + 4) - 1); },
         "IFF tile data does not match its size"},
        {"zero_width", [&](auto& b) { putBe32(b, header + 8, 0); }, "damaged IFF header"},
        {"black_picture_flag", [&](auto& b) { putBe32(b, header + 20, be32(b, header + 20) | 16); },
         "damaged IFF header"},
        {"origin_moved", [&](auto& b) { putBe32(b, header + 32, 5); }, "damaged IFF header"},
        {"file_cut_short", [&](auto& b) { b.resize(b.size() / 2); }, "IFF file shorter than it declares"},
        {"no_header", [&](auto& b) { b[header] = 'X'; }, "IFF pixels before the header"},
    };
    for (const auto& c : cases) {
        std::vector<unsigned char> bytes = good;
        c.damage(bytes);
        const std::string name = std::string(c.name) + ".iff";
        writeBytes(name, bytes);
        expectRefused(name, c.reason);
    }
    EXPECT_EQ(be32(good, 0), 0x464f5234u) << "FOR4";
}
