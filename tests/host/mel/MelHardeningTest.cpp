// The interpreter against hostile and unusual input: assignment targets with side effects, bytes
// the lexer cannot use, runaway nesting, generated code of extreme length, conversions written as
// calls, old line endings, and command syntax after a parenthesised first argument.
#include "MelSceneFixture.h"
#include "MelTestSupport.h"

#include <gtest/gtest.h>

#include <string>

using namespace kx::mel;

namespace {

struct Case {
    const char* name;
    std::string script;
    const char* result;
};

const Case kCases[] = {
    // The target of an assignment is evaluated once.
    {"postincrement_index", "int $n = 0; string $out[]; $out[$n++] = \"a\"; $out[$n++] = \"b\"; "
                            "size($out) + \":\" + $n + \":\" + $out[1]", "2:2:b"},
    {"compound_assign_index", "int $b[] = {1, 2}; int $i = 0; $b[$i++] += 5; $b[0] + \":\" + $b[1] + \":\" + $i",
     "6:2:1"},
    {"increment_index", "int $b[] = {1, 1}; int $i = 0; $b[$i++]++; $i + \":\" + $b[0] + \":\" + $b[1]", "1:2:1"},
    {"proc_call_in_index", "global int $calls = 0; proc int slot() { global int $calls; return $calls++; } "
                           "int $a[]; $a[slot()] = 7; $a[slot()] *= 2; $calls + \":\" + size($a)", "2:2"},
    {"assignment_yields_stored_element", "string $a[] = {\"p\"}; ($a[size($a)] = \"x\")", "x"},
    {"assignment_yields_converted_value", "int $a[]; ($a[0] = 2.7)", "2"},
    // Conversions written as calls.
    {"int_call", "int(3.7)", "3"},
    {"int_call_statement_then_more", "int $x = int(-2.5) + int (\"7\"); $x", "5"},
    {"float_call", "float(\"2.5\") + 1", "3.5"},
    {"string_call", "string(4) + \"x\"", "4x"},
    {"vector_call_from_printed_form", "vector $v = vector(\"<<1, 2, 3>>\"); $v.y", "2"},
    {"vector_call_from_words", "vector(\"4 5 6\")", "4 5 6"},
    // Line endings: carriage returns alone end lines and comments.
    {"cr_only_lines", "int $a = 1;\r// a comment\r$a = $a + 1;\r$a", "2"},
    {"crlf_lines", "int $a = 1;\r\n// a comment\r\n$a = $a + 1;\r\n$a", "2"},
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class MelHardening : public ::testing::TestWithParam<Case> {};

TEST_P(MelHardening, GivesResult)
{
    const Case& c = GetParam();
    CapturedMel m;
    MelRunResult r = m.run(c.script);
    ASSERT_TRUE(r.ok) << c.script << "\n" << r.error;
    EXPECT_EQ(r.value.asString(), c.result) << c.script;
}

INSTANTIATE_TEST_SUITE_P(Cases, MelHardening, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct BadCase {
    const char* name;
    std::string script;
    int line, column;
    const char* message;
};

// All the bytes of a literal, NULs included.
template <size_t N>
std::string bytes(const char (&text)[N])
{
    return std::string(text, N - 1);
}

const BadCase kBad[] = {
    {"nul_in_expression", bytes("int $a = 1;\nint $b = \0;"), 2, 10, "byte 0x00"},
    {"nul_in_command_words", bytes("print a\0b;"), 1, 8, "byte 0x00"},
    {"utf16_without_bom", bytes("p\0r\0i\0n\0t\0"), 1, 2, "byte 0x00"},
    {"high_byte_in_expression", "int $a = 1 + \xff;", 1, 14, "byte 0xff"},
    {"line_count_after_cr", "int $a = 1;\rint $b = ;", 2, 10, "unexpected"},
};

void PrintTo(const BadCase& c, std::ostream* os) { *os << c.name; }

class MelBadBytes : public ::testing::TestWithParam<BadCase> {};

TEST_P(MelBadBytes, FailAtTheirPlace)
{
    const BadCase& c = GetParam();
    CapturedMel m;
    MelRunResult r = m.run(c.script);
    ASSERT_FALSE(r.ok);
    EXPECT_EQ(r.line, c.line) << r.error;
    EXPECT_EQ(r.column, c.column) << r.error;
    EXPECT_NE(r.error.find(c.message), std::string::npos) << r.error;
}

INSTANTIATE_TEST_SUITE_P(Cases, MelBadBytes, ::testing::ValuesIn(kBad),
                         [](const auto& info) { return std::string(info.param.name); });

std::string chain(const char* term, const char* op, int count)
{
    std::string text = term;
    for (int k = 1; k < count; ++k)
        (text += op) += term;
    return text;
}

} // namespace

TEST(MelHardeningLimits, LongGeneratedChainsRunWithoutDeepRecursion)
{
    CapturedMel m;
    MelRunResult r = m.run(chain("1", "+", 100000));
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.value.asString(), "100000");
    r = m.run("string $s = " + chain("\"ab\"", " + ", 100000) + "; size($s)");
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.value.asString(), "200000");
    r = m.run(chain("1", "&&", 100000) + " || 0");
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.value.asString(), "1");
    // Deep nesting of another kind is refused with a message, not a crash.
    r = m.run(std::string(100000, '(') + "1" + std::string(100000, ')'));
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.error.find("nested too deeply"), std::string::npos) << r.error;
}

TEST(MelHardeningLimits, EvalWithoutEndStopsAtADepthLimit)
{
    CapturedMel m;
    MelRunResult r = m.run("global string $e = \"global string $e; eval $e;\"; eval $e;");
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.error.find("nested too deeply"), std::string::npos) << r.error;
    r = m.run("global proc again() { eval \"again()\"; } again();");
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.error.find("nested too deeply"), std::string::npos) << r.error;
    // The interpreter is whole afterwards.
    r = m.run("eval \"1 + 1\"");
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.value.asString(), "2");
}

TEST(MelHardeningLimits, StatementLimitStopsEndlessLoops)
{
    CapturedMel m;
    m.mel.setStatementLimit(1000);
    MelRunResult r = m.run("while (1) ;");
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.error.find("Stopped after 1000 statements"), std::string::npos) << r.error;
    m.mel.setStatementLimit(0);
    r = m.run("int $i = 0; while ($i < 5000) $i++; $i");
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.value.asString(), "5000");
}

TEST_F(MelScene, ParenthesisedFirstArgumentKeepsCommandSyntax)
{
    ok("createNode transform -n t; addAttr -ln note -dt \"string\" t; string $n = \"t\"; string $v = \"hi\"");
    ok("string $n = \"t\"; setAttr ($n + \".tx\") -5;");
    EXPECT_EQ(ok("getAttr t.tx"), "-5");
    ok("string $n = \"t\"; setAttr ($n + \".tx\") -lock 1;");
    EXPECT_EQ(ok("getAttr -l t.tx"), "1");
    ok("string $n = \"t\"; string $v = \"hi\"; setAttr ($n + \".note\") -type \"string\" $v;");
    EXPECT_EQ(ok("getAttr t.note"), "hi");
    printed.clear();
    ok("print (\"a\") -5;");
    EXPECT_EQ(printed, "a-5");
    // Function syntax where nothing follows, and with no space before the parenthesis.
    EXPECT_EQ(ok("max (2, 3)"), "3");
    EXPECT_EQ(ok("size(\"abc\") -1"), "2");
}

TEST_F(MelScene, FailedReadsAndBadTimesAreErrors)
{
    ok("currentTime 5");
    fails("currentTime 1e999", "is not a time");
    fails("currentTime (sqrt(-1))", "is not a time");
    EXPECT_EQ(ok("currentTime -q"), "5");
}

TEST_F(MelScene, PluginEntryPointsWithCxxLinkageLoad)
{
    const std::string path = std::string(KX_BINARY_DIR) + "/kx_cxx_linkage_plugin.so";
    EXPECT_EQ(ok("loadPlugin \"" + path + "\""), "kx_cxx_linkage_plugin");
    EXPECT_EQ(ok("cxxLinkageHello"), "hello");
    ok("unloadPlugin kx_cxx_linkage_plugin");
    fails("cxxLinkageHello", "Cannot find procedure");
}
