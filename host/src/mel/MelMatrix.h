#pragma once
// A MEL matrix: a table of floats whose size is fixed when it is declared ("matrix $m[2][3]").
// Unlike an array it never grows: a cell outside it is an error to read or to write.
#include <cstddef>
#include <string>
#include <vector>

namespace kx::mel {

struct MelMatrix {
    int rows = 0;
    int columns = 0;
    std::vector<double> cells; // row after row

    MelMatrix() = default;
    MelMatrix(int r, int c) : rows(r), columns(c), cells(size_t(r) * size_t(c), 0.0) {}

    bool sameShape(const MelMatrix& o) const { return rows == o.rows && columns == o.columns; }
    bool contains(int r, int c) const { return r >= 0 && c >= 0 && r < rows && c < columns; }
    size_t cellIndex(int r, int c) const { return size_t(r) * size_t(columns) + size_t(c); }
    bool operator==(const MelMatrix& o) const { return sameShape(o) && cells == o.cells; }
};

// Most cells a matrix may have, as for the elements of an array.
constexpr size_t kMelMaxMatrixCells = 10000000;
// Most multiply-adds one matrix product may take, so a script cannot stall the host in one statement.
constexpr double kMelMaxMatrixProductWork = 1e7;

// "2x3", as messages give a shape.
std::string melMatrixShape(const MelMatrix& m);
// "<<1, 2; 3, 4>>". With `rowsOnLines` each row ends its own line, as print writes a matrix.
std::string melFormatMatrix(const MelMatrix& m, bool rowsOnLines);

// Cell by cell sum (sign 1) or difference (sign -1); false when the shapes differ.
bool melMatrixAdd(const MelMatrix& a, const MelMatrix& b, double sign, MelMatrix& out);
// Matrix product; false with a reason when the shapes do not chain or the product is too large.
bool melMatrixMultiply(const MelMatrix& a, const MelMatrix& b, MelMatrix& out, std::string& why);
MelMatrix melMatrixScale(MelMatrix m, double factor);

} // namespace kx::mel
