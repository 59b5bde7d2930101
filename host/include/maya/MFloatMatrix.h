#pragma once
#include <maya/MStatus.h>
#include <maya/MTypes.h>
#include <iosfwd>

// 4x4 float matrix for row vectors: p' = p * M, translation in row 3, and A * B applies A first.
class OPENMAYA_EXPORT MFloatMatrix {
public:
    constexpr MFloatMatrix() {}
    MFloatMatrix(const double m[4][4]);
    MFloatMatrix(const float m[4][4]);

    MStatus get(double dest[4][4]) const;
    MStatus get(float dest[4][4]) const;

    float& operator()(unsigned int row, unsigned int col) { return matrix[row][col]; }
    float operator()(unsigned int row, unsigned int col) const { return matrix[row][col]; }
    float* operator[](unsigned int row) { return matrix[row]; }
    const float* operator[](unsigned int row) const { return matrix[row]; }

    MFloatMatrix& setToIdentity();
    MFloatMatrix& setToProduct(const MFloatMatrix& left, const MFloatMatrix& right);

    MFloatMatrix operator*(const MFloatMatrix& right) const
    {
        MFloatMatrix r;
        r.setToProduct(*this, right);
        return r;
    }
    MFloatMatrix& operator*=(const MFloatMatrix& right) { return setToProduct(MFloatMatrix(*this), right); }
    MFloatMatrix operator*(float s) const;
    MFloatMatrix& operator*=(float s);
    MFloatMatrix operator+(const MFloatMatrix& right) const;
    MFloatMatrix& operator+=(const MFloatMatrix& right);
    MFloatMatrix operator-(const MFloatMatrix& right) const;
    MFloatMatrix& operator-=(const MFloatMatrix& right);

    bool operator==(const MFloatMatrix& other) const;
    bool operator!=(const MFloatMatrix& other) const { return !(*this == other); }
    bool isEquivalent(const MFloatMatrix& other, float tolerance = 1e-5f) const;
    bool isSingular() const;

    // The inverse of a singular matrix is the identity.
    MFloatMatrix inverse() const;
    MFloatMatrix transpose() const;
    MFloatMatrix adjoint() const;
    MFloatMatrix homogenize() const;
    float det4x4() const;
    float det3x3() const;

    static const MFloatMatrix identity;

    float matrix[4][4] = {{1.0f, 0.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 0.0f, 1.0f}};
};

inline MFloatMatrix& MFloatMatrix::setToIdentity()
{
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) matrix[i][j] = i == j ? 1.0f : 0.0f;
    return *this;
}

inline MFloatMatrix& MFloatMatrix::setToProduct(const MFloatMatrix& a, const MFloatMatrix& b)
{
    float r[4][4];
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            r[i][j] = a.matrix[i][0] * b.matrix[0][j] + a.matrix[i][1] * b.matrix[1][j] + a.matrix[i][2] * b.matrix[2][j] +
                      a.matrix[i][3] * b.matrix[3][j];
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) matrix[i][j] = r[i][j];
    return *this;
}

inline MFloatMatrix operator*(float s, const MFloatMatrix& m) { return m * s; }
OPENMAYA_EXPORT std::ostream& operator<<(std::ostream& os, const MFloatMatrix& m);
