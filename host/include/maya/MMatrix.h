#pragma once
#include <maya/MStatus.h>
#include <maya/MTypes.h>
#include <iosfwd>

// 4x4 double matrix for row vectors: p' = p * M, translation in row 3, and A * B applies A first.
class OPENMAYA_EXPORT MMatrix {
public:
    constexpr MMatrix() {}
    MMatrix(const double m[4][4]);
    MMatrix(const float m[4][4]);

    MStatus get(double dest[4][4]) const;
    MStatus get(float dest[4][4]) const;

    double& operator()(unsigned int row, unsigned int col) { return matrix[row][col]; }
    double operator()(unsigned int row, unsigned int col) const { return matrix[row][col]; }
    double* operator[](unsigned int row) { return matrix[row]; }
    const double* operator[](unsigned int row) const { return matrix[row]; }

    MMatrix& setToIdentity();
    MMatrix& setToProduct(const MMatrix& left, const MMatrix& right);

    MMatrix operator*(const MMatrix& right) const
    {
        MMatrix r;
        r.setToProduct(*this, right);
        return r;
    }
    MMatrix& operator*=(const MMatrix& right) { return setToProduct(MMatrix(*this), right); }
    MMatrix operator*(double s) const;
    MMatrix& operator*=(double s);
    MMatrix operator+(const MMatrix& right) const;
    MMatrix& operator+=(const MMatrix& right);
    MMatrix operator-(const MMatrix& right) const;
    MMatrix& operator-=(const MMatrix& right);

    bool operator==(const MMatrix& other) const;
    bool operator!=(const MMatrix& other) const { return !(*this == other); }
    bool isEquivalent(const MMatrix& other, double tolerance = 1e-10) const;
    bool isSingular() const;

    // The inverse of a singular matrix is the identity.
    MMatrix inverse() const;
    MMatrix transpose() const;
    MMatrix adjoint() const;
    MMatrix homogenize() const;
    double det4x4() const;
    double det3x3() const;

    static const MMatrix identity;

    double matrix[4][4] = {{1.0, 0.0, 0.0, 0.0}, {0.0, 1.0, 0.0, 0.0}, {0.0, 0.0, 1.0, 0.0}, {0.0, 0.0, 0.0, 1.0}};
};

inline MMatrix& MMatrix::setToIdentity()
{
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) matrix[i][j] = i == j ? 1.0 : 0.0;
    return *this;
}

inline MMatrix& MMatrix::setToProduct(const MMatrix& a, const MMatrix& b)
{
    double r[4][4];
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            r[i][j] = a.matrix[i][0] * b.matrix[0][j] + a.matrix[i][1] * b.matrix[1][j] + a.matrix[i][2] * b.matrix[2][j] +
                      a.matrix[i][3] * b.matrix[3][j];
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) matrix[i][j] = r[i][j];
    return *this;
}

inline MMatrix operator*(double s, const MMatrix& m) { return m * s; }
OPENMAYA_EXPORT std::ostream& operator<<(std::ostream& os, const MMatrix& m);
