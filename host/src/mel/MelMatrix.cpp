/*
 * Does the arithmetic and the text form of matrices on the flat, row-after-row cell table; shapes
 * that do not fit come back as false rather than as an exception.
 */
#include "mel/MelMatrix.h"

#include "mel/MelValue.h"

namespace kx::mel {

std::string melMatrixShape(const MelMatrix& m) { return std::to_string(m.rows) + "x" + std::to_string(m.columns); }

std::string melFormatMatrix(const MelMatrix& m, bool rowsOnLines)
{
    std::string text = "<<";
    for (int r = 0; r < m.rows; ++r) {
        if (r) text += rowsOnLines ? ";\n" : "; ";
        for (int c = 0; c < m.columns; ++c) {
            if (c) text += ", ";
            text += melFormatFloat(m.cells[m.cellIndex(r, c)]);
        }
    }
    text += ">>";
    if (rowsOnLines) text += "\n";
    return text;
}

bool melMatrixAdd(const MelMatrix& a, const MelMatrix& b, double sign, MelMatrix& out)
{
    if (!a.sameShape(b)) return false;
    // `out` may be the same object as `a` but not as `b`, whose cells this copy would overwrite
    // before they are read.
    out = a;
    for (size_t k = 0; k < out.cells.size(); ++k)
        out.cells[k] += sign * b.cells[k];
    return true;
}

bool melMatrixMultiply(const MelMatrix& a, const MelMatrix& b, MelMatrix& out, std::string& why)
{
    if (a.columns != b.rows) {
        why = "Cannot multiply a " + melMatrixShape(a) + " matrix by a " + melMatrixShape(b) + " matrix";
        return false;
    }
    // Doubles keep the three-way product from overflowing an integer. 300x300 by 300x300 yields
    // 90000 cells but needs 27 million multiply-adds, so it is refused.
    if (size_t(a.rows) * size_t(b.columns) > kMelMaxMatrixCells ||
        double(a.rows) * double(a.columns) * double(b.columns) > kMelMaxMatrixProductWork) {
        why = "The product of a " + melMatrixShape(a) + " and a " + melMatrixShape(b) + " matrix is too large";
        return false;
    }
    // The new matrix starts at zero, which the += below relies on; `out` must be neither `a` nor
    // `b`.
    out = MelMatrix(a.rows, b.columns);
    for (int r = 0; r < a.rows; ++r)
        for (int k = 0; k < a.columns; ++k) {
            const double x = a.cells[a.cellIndex(r, k)];
            for (int c = 0; c < b.columns; ++c)
                out.cells[out.cellIndex(r, c)] += x * b.cells[b.cellIndex(k, c)];
        }
    return true;
}

MelMatrix melMatrixScale(MelMatrix m, double factor)
{
    for (double& x : m.cells)
        x *= factor;
    return m;
}

} // namespace kx::mel
