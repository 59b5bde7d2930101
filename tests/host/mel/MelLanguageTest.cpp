// The language: a table of scripts with the result or printed text they must give, and a
// table of scripts that must fail at a given line and column.
#include "MelTestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

using namespace kx::mel;

namespace {

struct Case {
    const char* name;
    const char* script;
    const char* result;  // the result as text, or nullptr to skip
    const char* printed; // the printed text, or nullptr to skip
};

const Case kCases[] = {
    // values and conversions
    {"int_arith", "1 + 2 * 3 - 4 / 3", "6", nullptr},
    {"int_division_truncates", "-7 / 2", "-3", nullptr},
    {"float_promotes", "7 / 2.0", "3.5", nullptr},
    {"modulo", "7 % 3", "1", nullptr},
    {"precedence_parens", "(1 + 2) * 3", "9", nullptr},
    {"string_concat_number", "\"n\" + 3 + 0.5", "n30.5", nullptr},
    {"number_concat_string", "1 + 2 + \"x\"", "3x", nullptr},
    {"string_to_int", "int $i = \"12abc\"; $i", "12", nullptr},
    {"string_to_float", "float $f = \" 2.5e1\"; $f", "25", nullptr},
    {"text_without_number", "int $i = \"abc\"; $i", "0", nullptr},
    {"float_to_int_truncates", "int $i = -2.9; $i", "-2", nullptr},
    {"float_to_string", "string $s = 0.1 + 0.2; $s", "0.30000000000000004", nullptr},
    {"whole_float_prints_plain", "string $s = 2.0; $s", "2", nullptr},
    {"int_overflow_wraps", "2147483647 + 1", "-2147483648", nullptr},
    {"cast", "(int)\"42\" + (float)\"0.5\"", "42.5", nullptr},
    {"comparison_strings", "(\"abc\" < \"abd\") + (\"a\" == \"a\") * 2", "3", nullptr},
    {"comparison_mixed", "\"10\" == 10", "1", nullptr},
    {"logic_short_circuit", "int $n = 0; (0 && $n++) || (1 || $n++); $n", "0", nullptr},
    {"ternary", "5 > 3 ? \"yes\" : \"no\"", "yes", nullptr},
    {"booleans", "true + on + yes + false + off + no", "3", nullptr},
    {"vector_ops", "vector $v = <<1, 2, 3>>; vector $w = $v * 2 + <<1, 1, 1>>; $w", "3 5 7", nullptr},
    {"vector_dot_cross", "vector $a = <<1,0,0>>; vector $b = <<0,1,0>>; string $s = ($a * $b) + \" \" + ($a ^ $b); $s",
     "0 0 0 1", nullptr},
    {"vector_component", "vector $v = <<1.5, 2, 3>>; $v.x + $v.z", "4.5", nullptr},
    {"increment", "int $i = 5; int $a = $i++; int $b = ++$i; $a * 100 + $b * 10 + $i", "577", nullptr},
    {"compound_assign", "float $f = 2; $f *= 3; $f -= 1; $f /= 2; $f", "2.5", nullptr},
    {"string_plus_assign", "string $s = \"a\"; $s += 1; $s += \"b\"; $s", "a1b", nullptr},
    {"hex_literal", "0x1f", "31", nullptr},
    // arrays
    {"array_literal_and_size", "int $a[] = {1, 2, 3}; size($a)", "3", nullptr},
    {"array_grows_on_assign", "string $a[]; $a[3] = \"x\"; size($a) + \":\" + $a[0] + $a[3]", "4:x", nullptr},
    {"array_read_past_end", "int $a[] = {1}; $a[5]", "0", nullptr},
    {"implicit_array", "$q[1] = 2.5; size($q) + $q[1]", "4.5", nullptr},
    {"sized_array", "float $f[3]; size($f) + $f[2]", "3", nullptr},
    {"clear_array", "int $a[] = {1, 2}; clear($a); size($a)", "0", nullptr},
    {"array_of_vectors", "vector $v[] = {<<1,2,3>>}; $v[0]", "1 2 3", nullptr},
    {"mixed_literal_widens", "string $s[] = {1, \"b\", 2.5}; $s[2]", "2.5", nullptr},
    // scoping
    {"block_scope", "int $x = 1; { int $x = 2; } $x", "1", nullptr},
    {"block_sees_outer", "int $x = 1; { $x = 5; } $x", "5", nullptr},
    {"implicit_declaration", "$y = 4; $y * 2", "8", nullptr},
    {"proc_does_not_see_top_locals",
     "int $t = 3; proc int f() { return catchQuiet(eval(\"$t\")); } f()", "1", nullptr},
    {"proc_sees_declared_global",
     "global int $G = 7; proc int f() { global int $G; return $G + 1; } f()", "8", nullptr},
    {"proc_without_global_declaration", "global int $H = 7; proc int f() { int $H; return $H; } f()", "0", nullptr},
    // control flow
    {"if_else_chain", "int $x = 2; string $r; if ($x == 1) $r = \"a\"; else if ($x == 2) $r = \"b\"; else $r = \"c\"; $r",
     "b", nullptr},
    {"for_loop", "int $s = 0; for ($i = 1; $i <= 10; $i++) $s += $i; $s", "55", nullptr},
    {"for_multiple_parts", "int $s = 0; int $i; int $j; for ($i = 0, $j = 10; $i < $j; $i++, $j--) $s++; $s", "5", nullptr},
    {"for_in", "string $out; for ($w in {\"a\", \"b\", \"c\"}) $out += $w; $out", "abc", nullptr},
    {"while_break_continue",
     "int $i = 0; int $s = 0; while (1) { $i++; if ($i > 6) break; if ($i % 2) continue; $s += $i; } $s", "12", nullptr},
    {"do_while_runs_once", "int $n = 0; do { $n++; } while ($n < 0); $n", "1", nullptr},
    {"switch_fall_through",
     "string $r; switch (2) { case 1: $r += \"1\"; case 2: $r += \"2\"; case 3: $r += \"3\"; break; case 4: $r += \"4\"; } $r",
     "23", nullptr},
    {"switch_default", "string $r; switch (\"zz\") { case \"a\": $r = \"a\"; break; default: $r = \"d\"; } $r", "d", nullptr},
    {"switch_strings", "string $r; switch (\"b\") { case \"a\": $r = \"A\"; break; case \"b\": $r = \"B\"; break; } $r", "B", nullptr},
    {"switch_continue_in_loop",
     "int $s = 0; for ($i = 0; $i < 4; $i++) { switch ($i) { case 1: continue; default: $s += $i; } } $s", "5", nullptr},
    // procedures
    {"proc_return", "proc int add(int $a, int $b) { return $a + $b; } add(2, 3)", "5", nullptr},
    {"proc_converts_args", "proc string s(string $x) { return \"<\" + $x + \">\"; } s(4.5)", "<4.5>", nullptr},
    {"proc_array_return",
     "proc string[] two() { return {\"a\", \"b\"}; } string $r[] = two(); size($r) + $r[1]", "2b", nullptr},
    {"proc_array_param", "proc int n(float $v[]) { return size($v); } n({1.0, 2.0, 3.0})", "3", nullptr},
    {"proc_recursion", "proc int fact(int $n) { if ($n <= 1) return 1; return $n * fact($n - 1); } fact(10)", "3628800", nullptr},
    {"proc_command_syntax", "global proc hello(string $who) { print (\"hi \" + $who); } hello bob", nullptr, "hi bob"},
    {"proc_default_return", "proc float f() { } f()", "0", nullptr},
    // commands, back-quotes, eval
    {"print_returns_text", "print (\"a\" + 1)", "a1", "a1"},
    {"print_array", "string $a[] = {\"x\", \"y\"}; print $a", nullptr, "x\ny\n"},
    {"backquote", "string $s = `print \"in\"`; $s + \"!\"", "in!", "in"},
    {"eval", "eval(\"int $e = 4;\") ; eval \"1 + 2\"", "3", nullptr},
    {"eval_joins_words", "eval \"print\" \"\\\"w\\\"\"", "w", "w"},
    {"command_in_function_syntax", "print(\"q\")", "q", "q"},
    {"command_expression_argument", "string $n = \"ab\"; print ($n + \"c\") ", "abc", "abc"},
    {"comments", "// line\nint $a = /* inline */ 2; /* multi\nline */ $a", "2", nullptr},
    // built-ins
    {"catch_ok", "catch(print(\"\"))", "0", nullptr},
    {"catch_error", "catch(noSuchProc())", "1", nullptr},
    {"tokenize", "string $p[]; int $n = tokenize(\"a b  c\", $p); $n + $p[2]", "3c", nullptr},
    {"tokenize_delims", "string $p[]; tokenize(\"a|b,c\", \"|,\", $p); $p[1] + $p[2]", "bc", nullptr},
    {"substring", "substring(\"hello\", 2, 4)", "ell", nullptr},
    {"substring_clipped", "substring(\"hello\", 4, 40)", "lo", nullptr},
    {"match", "match(\"[0-9]+\", \"abc123def\")", "123", nullptr},
    {"match_anchor", "match(\"^a.*c$\", \"abbbc\")", "abbbc", nullptr},
    {"match_none", "match(\"x\", \"abc\")", "", nullptr},
    {"gmatch", "gmatch(\"pSphere12\", \"pSph*[0-9]\") + gmatch(\"abc\", \"a?d\")", "1", nullptr},
    {"substitute", "substitute(\"o+\", \"foo boo\", \"0\")", "f0 boo", nullptr},
    {"strip", "\"[\" + strip(\"  a b \\n\") + \"]\"", "[a b]", nullptr},
    {"case", "toupper(\"aB\") + tolower(\"aB\")", "ABab", nullptr},
    {"math", "abs(-3) + floor(2.7) + ceil(2.1) + sqrt(16) + pow(2, 3)", "20", nullptr},
    {"trig", "sin(0) + cos(0)", "1", nullptr},
    {"min_max_clamp", "min(3, 4) * 100 + max(3, 4) * 10 + clamp(0, 1, 5)", "341", nullptr},
    {"min_float", "min(1, 0.5)", "0.5", nullptr},
    {"seeded_rand_repeats", "seed(5); float $a = rand(10); seed(5); float $b = rand(10); ($a == $b) && $a >= 0 && $a < 10",
     "1", nullptr},
    {"rand_range", "float $r = rand(2, 3); $r >= 2 && $r < 3", "1", nullptr},
    {"exists", "exists(\"size\") * 10 + exists(\"nothingLikeThis\")", "10", nullptr},
    {"stringArrayContains", "stringArrayContains(\"b\", {\"a\", \"b\"}) * 10 + stringArrayContains(\"z\", {\"a\"})", "10", nullptr},
    {"size_of_string", "size(\"four\")", "4", nullptr},
    // matrices: fixed sizes, cells as $m[row][column], printed one row a line
    {"matrix_declared_as_zeros", "matrix $m[2][3]; print $m", nullptr, "<<0, 0, 0;\n0, 0, 0>>\n"},
    {"matrix_literal_and_cells", "matrix $m[2][2] = <<1, 2; 3, 4>>; $m[1][0] * 10 + $m[0][1]", "32", nullptr},
    {"matrix_cell_writes", "matrix $m[2][2]; $m[0][1] = 7; $m[1][1] += 0.5; $m[1][0]++; $m", "<<0, 7; 1, 0.5>>", nullptr},
    {"matrix_cell_indices_run_once", "matrix $m[2][2]; int $i = 0; $m[$i++][$i++] += 5; $m[0][1] * 10 + $i", "52", nullptr},
    {"matrix_print_literal", "print <<1, 2; 3, 4>>", nullptr, "<<1, 2;\n3, 4>>\n"},
    {"matrix_sizes_from_expressions", "int $n = 3; matrix $a[$n][1] = <<1; 2; 3>>, $b[1][$n] = <<1, 1, 1>>; $b * $a",
     "<<6>>", nullptr},
    {"matrix_product", "matrix $a[2][2] = <<1, 2; 3, 4>>; matrix $b[2][1] = <<1; 1>>; $a * $b", "<<3; 7>>", nullptr},
    {"matrix_sum_scale_negate", "matrix $a[2][2] = <<1, 2; 3, 4>>; -$a + 2 * $a - $a * 0.5", "<<0.5, 1; 1.5, 2>>", nullptr},
    {"matrix_equality", "matrix $a[1][2] = <<1, 2>>; matrix $b[1][2] = <<1, 2>>; ($a == $b) * 10 + ($a != <<2, 1>>)", "11",
     nullptr},
    {"matrix_row_is_a_vector", "matrix $r[1][3] = <<1, 2, 3>>; vector $v = $r; $r = $v * 2; $r", "<<2, 4, 6>>", nullptr},
    {"matrix_implicit_declaration", "$n = <<1; 2>>; $n[1][0]", "2", nullptr},
    {"matrix_proc_param_and_return", "proc matrix twice(matrix $m) { return $m * 2; } matrix $a[1][2] = <<1, 2>>; twice($a)",
     "<<2, 4>>", nullptr},
    {"matrix_global_in_proc",
     "global matrix $gm[1][2] = <<4, 5>>; proc float f() { global matrix $gm[1][2]; return $gm[0][1]; } f()", "5", nullptr},
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class MelLanguage : public ::testing::TestWithParam<Case> {};

TEST_P(MelLanguage, GivesResultAndOutput)
{
    const Case& c = GetParam();
    CapturedMel m;
    MelRunResult r = m.run(c.script);
    ASSERT_TRUE(r.ok) << c.script << "\n" << m.errors;
    if (c.result) {
        EXPECT_EQ(r.value.asString(), c.result) << c.script;
    }
    if (c.printed) {
        EXPECT_EQ(m.printed, c.printed) << c.script;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, MelLanguage, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct ErrorCase {
    const char* name;
    const char* script;
    int line;
    int column;
    const char* message; // a part of the message
};

const ErrorCase kErrors[] = {
    {"undeclared_variable", "int $a = 1;\nprint $b;", 2, 7, "undeclared variable"},
    {"unknown_procedure", "int $a;\n\n  nosuchthing -x 1;", 3, 3, "Cannot find procedure \"nosuchthing\""},
    {"division_by_zero", "int $z = 0;\nint $q = 4 / $z;", 2, 12, "Division by zero"},
    {"syntax_missing_paren", "if (1 {\n}", 1, 7, "expected )"},
    {"unterminated_string", "print \"abc;\n", 1, 7, "Unterminated string"},
    {"type_mismatch", "int $a[];\nint $b = $a;", 2, 5, "Cannot convert data of type int[] to type int"},
    {"wrong_arity", "proc f(int $a) {}\nf(1, 2);", 2, 1, "Wrong number of arguments"},
    {"redeclare_other_type", "int $a;\nstring $a;", 2, 8, "already declared"},
    {"error_inside_proc", "proc f() {\n  int $x = 1 / 0;\n}\nf();", 2, 14, "Division by zero"},
    {"string_minus", "string $s = \"a\" - 1;", 1, 17, "Illegal operation"},
    {"break_outside_loop", "break;", 1, 1, "outside of a loop"},
    {"bad_regex", "match(\"(a\", \"a\");", 1, 1, "not supported"},
    {"runaway_recursion", "proc f() { f(); }\nf();", 1, 12, "nested too deeply"},
    {"matrix_write_outside", "matrix $m[2][2];\n$m[2][0] = 1;", 2, 1, "Index [2][0] is outside the 2x2 matrix $m"},
    {"matrix_read_outside", "matrix $m[2][2];\nprint $m[0][-1];", 2, 7, "Index [0][-1] is outside"},
    {"matrix_literal_other_size", "matrix $m[2][2] = <<1, 2, 3; 4, 5, 6>>;", 1, 8, "Cannot set the 2x2 matrix $m to a 2x3"},
    {"matrix_assign_other_size", "matrix $m[2][2];\n$m = <<1, 2, 3; 4, 5, 6>>;", 2, 1, "Cannot assign a 2x3 matrix"},
    {"matrix_without_size", "matrix $m;", 1, 10, "declared with its size"},
    {"matrix_without_size_literal", "matrix $m[][] = <<1; 4>>;", 1, 11, "declared with its size"},
    {"matrix_size_out_of_range", "matrix $m[0][4];", 1, 8, "Matrix size [0][4] is out of range"},
    {"matrix_size_past_cap", "matrix $m[10000][10000];", 1, 8, "Matrix size [10000][10000] is out of range"},
    {"matrix_product_past_cap", "matrix $a[300][300];\n$a * $a;", 2, 4, "too large"},
    {"matrix_ragged_literal", "matrix $m[2][2] = <<1, 2; 3>>;", 1, 28, "same length"},
    {"matrix_plus_number", "matrix $m[2][2];\nfloat $f = $m + 1;", 2, 15, "between a matrix and an int"},
    {"matrix_joined_to_text", "matrix $m[2][2];\nstring $s = \"m: \" + $m;", 2, 19, "between a matrix and a string"},
    {"matrix_to_float", "matrix $m[2][2];\nfloat $f = $m;", 2, 7, "Cannot convert data of type matrix to type float"},
    {"matrix_size_refused", "matrix $m[2][2];\nsize($m);", 2, 6, "A matrix cannot be an argument of size"},
    {"matrix_one_index", "matrix $m[2][2];\nprint $m[1];", 2, 9, "$m is a matrix: its cells are $m[row][column]"},
    {"matrix_product_shapes", "matrix $a[2][3];\n$a * $a;", 2, 4, "Cannot multiply a 2x3 matrix by a 2x3 matrix"},
    {"matrix_cell_holds_numbers", "matrix $m[1][1];\n$m[0][0] = \"x\";", 2, 1, "Cannot store data of type string in a matrix"},
    {"matrix_literal_holds_numbers", "$q = <<1, \"a\"; 3, 4>>;", 1, 11, "holds only int and float"},
    {"array_cells_are_not_matrix_cells", "int $a[] = {1};\nprint $a[0][0];", 2, 7, "$a is not a matrix"},
};

void PrintTo(const ErrorCase& c, std::ostream* os) { *os << c.name; }

class MelErrors : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(MelErrors, ReportLineAndColumn)
{
    const ErrorCase& c = GetParam();
    CapturedMel m;
    MelRunResult r = m.run(c.script);
    ASSERT_FALSE(r.ok) << c.script;
    EXPECT_EQ(r.line, c.line) << r.error;
    EXPECT_EQ(r.column, c.column) << r.error;
    EXPECT_NE(r.error.find(c.message), std::string::npos) << r.error;
    EXPECT_NE(m.errors.find("line " + std::to_string(c.line)), std::string::npos) << m.errors;
}

INSTANTIATE_TEST_SUITE_P(Cases, MelErrors, ::testing::ValuesIn(kErrors),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(MelInterpreter, ErrorEndsTheScriptButNotTheInterpreter)
{
    CapturedMel m;
    MelRunResult r = m.run("print \"a\"; error_here(); print \"b\";");
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(m.printed, "a");
    // Locals of the failed run are gone; the next run works.
    r = m.run("int $x = 2; $x");
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.value.asInt(), 2);
}

TEST(MelInterpreter, CatchHoldsTheErrorAndTheScriptGoesOn)
{
    CapturedMel m;
    MelRunResult r = m.run("int $c = catch(eval(\"int $k = 1 / 0\"));\nprint (\"after \" + $c);");
    ASSERT_TRUE(r.ok) << m.errors;
    EXPECT_EQ(m.printed, "after 1");
    EXPECT_NE(m.errors.find("Division by zero"), std::string::npos);
    CapturedMel quiet;
    quiet.run("catchQuiet(eval(\"int $k = 1 / 0\"));");
    EXPECT_TRUE(quiet.errors.empty());
}

TEST(MelInterpreter, GlobalsLiveAcrossExecutions)
{
    CapturedMel m;
    ASSERT_TRUE(m.run("global string $QK_CURRENTRIGIDSOLVER").ok);
    ASSERT_TRUE(m.run("$QK_CURRENTRIGIDSOLVER = \"ZqSolver1\"").ok);
    MelRunResult r = m.run("print $QK_CURRENTRIGIDSOLVER");
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.value.asString(), "ZqSolver1");
    // Declaring again without a value keeps the value; with one, assigns it.
    ASSERT_TRUE(m.run("global string $QK_CURRENTRIGIDSOLVER").ok);
    EXPECT_EQ(m.mel.global("QK_CURRENTRIGIDSOLVER").asString(), "ZqSolver1");
    ASSERT_TRUE(m.run("global int $QK_RampVersion = 3").ok);
    EXPECT_EQ(m.run("$QK_RampVersion + 1").value.asInt(), 4);
    // A global of another type under the same name is refused.
    EXPECT_FALSE(m.run("global float $QK_RampVersion").ok);
    // Locals do not live on.
    ASSERT_TRUE(m.run("int $localOnly = 1").ok);
    EXPECT_FALSE(m.run("print $localOnly").ok);
}

TEST(MelInterpreter, GlobalProcsLiveAcrossExecutionsLocalOnesDoNot)
{
    CapturedMel m;
    ASSERT_TRUE(m.run("proc int hidden() { return 1; } global proc int shown() { return hidden() + 1; }").ok);
    EXPECT_EQ(m.run("shown()").value.asInt(), 2);
    EXPECT_FALSE(m.run("hidden()").ok);
}

TEST(MelInterpreter, SourceSearchesTheScriptPath)
{
    const std::string dir = ::testing::TempDir();
    {
        std::ofstream f(dir + "/kxSourced.mel");
        f << "global proc int kxSourced() { return 41 + 1; }\nglobal int $kxSourcedLoaded = 1;\n";
        std::ofstream g(dir + "/kxAutoLoaded.mel");
        g << "global proc string kxAutoLoaded(string $a) { return \"auto \" + $a; }\n";
        std::ofstream bad(dir + "/kxBroken.mel");
        bad << "int $a = 1;\nint $b = $a +;\n";
    }
    CapturedMel m;
    m.mel.addScriptPath(dir);
    ASSERT_TRUE(m.run("source \"kxSourced\"").ok) << m.errors;
    EXPECT_EQ(m.run("kxSourced()").value.asInt(), 42);
    EXPECT_EQ(m.mel.global("kxSourcedLoaded").asInt(), 1);
    // An unknown procedure is looked for as a script of the same name.
    EXPECT_EQ(m.run("kxAutoLoaded(\"x\")").value.asString(), "auto x");
    MelRunResult r = m.run("source kxBroken.mel");
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.error.find("kxBroken.mel line 2"), std::string::npos) << r.error;
    EXPECT_FALSE(m.run("source \"doesNotExist\"").ok);
    EXPECT_EQ(m.run("catchQuiet(`source doesNotExist`)").value.asInt(), 1);
    for (const char* written : {"/kxSourced.mel", "/kxAutoLoaded.mel", "/kxBroken.mel"})
        std::remove((dir + written).c_str());
}

TEST(MelInterpreter, NestedInputIsRefusedNotCrashed)
{
    CapturedMel m;
    std::string deep(5000, '(');
    deep += "1";
    deep += std::string(5000, ')');
    MelRunResult r = m.run(deep);
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.error.find("nested too deeply"), std::string::npos);
}

TEST(MelInterpreter, CommandWordsKeepPathsAndNumbers)
{
    CapturedMel m;
    std::vector<MelArgList> seen;
    MelCommand cmd;
    cmd.name = "kxRecordArgs";
    cmd.handler = [&](MelCall& c) {
        seen.push_back(c.args);
        return MelValue();
    };
    melCommands().add(cmd);
    ASSERT_TRUE(m.run("kxRecordArgs -d 1 -per on -p 0.5 -0.5 0 -k -1 |grp|obj.instObjGroups[0].objectGroups[3] \"-q\" 1e-3")
                    .ok)
        << m.errors;
    ASSERT_TRUE(m.run("kxRecordArgs(\"-type\", \"mesh\", {\"a\", \"b\"})").ok);
    melCommands().remove("kxRecordArgs");
    ASSERT_EQ(seen.size(), 2u);
    const MelArgList& a = seen[0];
    ASSERT_EQ(a.size(), 13u);
    EXPECT_TRUE(a[0].flag);
    EXPECT_EQ(a[0].value.asString(), "-d");
    EXPECT_EQ(a[1].value.type(), MelType::Int);
    EXPECT_EQ(a[3].value.asString(), "on");
    EXPECT_EQ(a[6].value.asFloat(), -0.5);
    EXPECT_EQ(a[6].value.type(), MelType::Float);
    EXPECT_EQ(a[9].value.asInt(), -1);
    EXPECT_FALSE(a[9].flag);
    EXPECT_EQ(a[10].value.asString(), "|grp|obj.instObjGroups[0].objectGroups[3]");
    EXPECT_FALSE(a[11].flag) << "a quoted text in command syntax is not a flag";
    EXPECT_DOUBLE_EQ(a[12].value.asFloat(), 0.001);
    const MelArgList& b = seen[1];
    ASSERT_EQ(b.size(), 4u); // the array is spread into its elements
    EXPECT_TRUE(b[0].flag);
    EXPECT_FALSE(b[1].flag);
    EXPECT_EQ(b[3].value.asString(), "b");
}

TEST(MelInterpreter, ForInOverCommandResult)
{
    CapturedMel m;
    MelCommand cmd;
    cmd.name = "kxThreeNames";
    cmd.handler = [](MelCall&) { return MelValue(MelValue::StringArray{"a1", "b2", "c3"}); };
    melCommands().add(cmd);
    MelRunResult r = m.run("string $all; for ($n in `kxThreeNames`) $all += $n + \",\"; $all");
    melCommands().remove("kxThreeNames");
    ASSERT_TRUE(r.ok) << m.errors;
    EXPECT_EQ(r.value.asString(), "a1,b2,c3,");
}

} // namespace

TEST(MelInterpreterFaults, HandlerExceptionsBecomeMelErrors)
{
    CapturedMel m;
    MelCommand cmd;
    cmd.name = "kxThrows";
    cmd.handler = [](MelCall& c) -> MelValue {
        if (c.args.empty()) throw 42;
        throw std::runtime_error("broken");
    };
    melCommands().add(cmd);
    MelRunResult a = m.run("kxThrows");
    MelRunResult b = m.run("int $x = 1;\n  kxThrows(1);");
    MelRunResult c = m.run("catch(kxThrows())");
    melCommands().remove("kxThrows");
    EXPECT_FALSE(a.ok);
    EXPECT_NE(a.error.find("unknown exception"), std::string::npos);
    EXPECT_FALSE(b.ok);
    EXPECT_EQ(b.line, 2);
    EXPECT_EQ(b.column, 3);
    EXPECT_NE(b.error.find("broken"), std::string::npos);
    ASSERT_TRUE(c.ok);
    EXPECT_EQ(c.value.asInt(), 1);
}
