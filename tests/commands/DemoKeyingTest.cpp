// The demo ends by keying its recorded debris and writing, at a few frames, the keyed pieces on
// show and the played-back debris mesh as OBJ: the two must hold the same points.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Point = std::array<double, 3>;

std::vector<Point> objPoints(const std::filesystem::path& file)
{
    std::vector<Point> points;
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("v ", 0) == 0) {
            std::istringstream s(line.substr(2));
            Point p{};
            s >> p[0] >> p[1] >> p[2];
            points.push_back(p);
        }
    std::sort(points.begin(), points.end());
    return points;
}

void expectSamePoints(const std::vector<Point>& keyed, const std::vector<Point>& played, const std::string& what)
{
    ASSERT_FALSE(played.empty()) << what;
    ASSERT_EQ(keyed.size(), played.size()) << what;
    for (std::size_t i = 0; i < keyed.size(); ++i)
        for (int c = 0; c < 3; ++c)
            ASSERT_NEAR(keyed[i][static_cast<std::size_t>(c)], played[i][static_cast<std::size_t>(c)], 1e-4)
                << what << " point " << i;
}

// Run as a batch without pictures: what is recorded must not depend on a viewport drawing.
TEST(DemoKeying, KeyedDebrisAndRocksMatchWhatPlaysBack)
{
    const std::filesystem::path dir = std::filesystem::path(KX_BINARY_DIR) / "test_keying" / "demo";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir / "out");
    const std::string command = "cd '" + dir.string() + "' && MAYA_SCRIPT_PATH='" + KX_SOURCE_DIR + "/scripts' '" +
                                KX_BINARY_DIR + "/kxhost' --quiet --plugin '" + KX_BINARY_DIR +
                                "/kolvex.so' --script '" + KX_SOURCE_DIR + "/examples/demo.mel' > log.txt 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << std::ifstream(dir / "log.txt").rdbuf();
    std::stringstream log;
    log << std::ifstream(dir / "log.txt").rdbuf();
    EXPECT_EQ(log.str().find("Bad Node Type"), std::string::npos) << log.str();
    EXPECT_EQ(log.str().find("ERROR"), std::string::npos) << log.str();
    for (int frame : {24, 36, 48}) {
        const std::string f = std::to_string(frame);
        expectSamePoints(objPoints(dir / "out" / ("demo_keyed_" + f + ".obj")),
                         objPoints(dir / "out" / ("demo_played_" + f + ".obj")), "debris at frame " + f);
        const std::vector<Point> rocks = objPoints(dir / "out" / ("demo_rocks_played_" + f + ".obj"));
        expectSamePoints(objPoints(dir / "out" / ("demo_rocks_keyed_" + f + ".obj")), rocks, "rocks at frame " + f);
        // Snapped off at frame 8, the rocks have left the plate (y 0 to 1) for the floor below.
        double highest = -1e30;
        for (const Point& p : rocks)
            highest = std::max(highest, p[1]);
        EXPECT_LT(highest, -0.5) << "rocks at frame " << f;
    }
}

} // namespace
