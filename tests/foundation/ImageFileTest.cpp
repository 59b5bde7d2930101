#include "foundation/ImageFile.h"

#include <gtest/gtest.h>

TEST(ImageFile, ClosingAnEmptyHandleFails)
{
    ImageFile file;
    EXPECT_EQ(file.image, nullptr);
    EXPECT_EQ(file.pixels, nullptr);
    EXPECT_EQ(file.pixels2, nullptr);
    EXPECT_EQ(file.close(), MS::kFailure);
    EXPECT_EQ(file.close(), MS::kFailure);
}

TEST(ImageFile, ClosingAnOpenHandleFreesTheBuffersOnce)
{
    int handle = 0;
    ImageFile file;
    file.image = &handle;
    file.pixels = new unsigned char[16];
    file.pixels2 = new unsigned char[16];
    EXPECT_EQ(file.close(), MS::kSuccess);
    EXPECT_EQ(file.image, nullptr);
    EXPECT_EQ(file.pixels, nullptr);
    EXPECT_EQ(file.pixels2, nullptr);
    EXPECT_EQ(file.close(), MS::kFailure);
}

TEST(ImageFile, DestroyingAnOpenHandleReleasesIt)
{
    int handle = 0;
    auto* file = new ImageFile;
    file->image = &handle;
    file->pixels = new unsigned char[8];
    delete file; // the sanitizer build reports a leak if the buffer stays
}
