#pragma once
// Stand-in for the foundation types of the PhysX 2.8 SDK that the PhysX back end uses: scalar
// names, the 3-vector, the 3×3 and 3×4 matrices (column-vector convention) and the stream
// interface the SDK reads cooked meshes through.

#include <cmath>
#include <cstdint>

typedef std::uint8_t NxU8;
typedef std::uint16_t NxU16;
typedef std::uint32_t NxU32;
typedef std::int32_t NxI32;
typedef float NxF32;
typedef double NxF64;
typedef float NxReal;

class NxVec3
{
public:
    NxVec3() : x(0), y(0), z(0) {}
    NxVec3(NxReal ax, NxReal ay, NxReal az) : x(ax), y(ay), z(az) {}

    void set(NxReal ax, NxReal ay, NxReal az) { x = ax; y = ay; z = az; }
    void zero() { x = y = z = 0; }
    NxReal& operator[](int i) { return (&x)[i]; }
    NxReal operator[](int i) const { return (&x)[i]; }
    NxVec3 operator+(const NxVec3& v) const { return NxVec3(x + v.x, y + v.y, z + v.z); }
    NxVec3 operator-(const NxVec3& v) const { return NxVec3(x - v.x, y - v.y, z - v.z); }
    NxVec3 operator-() const { return NxVec3(-x, -y, -z); }
    NxVec3 operator*(NxReal s) const { return NxVec3(x * s, y * s, z * s); }
    NxVec3& operator+=(const NxVec3& v) { x += v.x; y += v.y; z += v.z; return *this; }
    NxVec3& operator-=(const NxVec3& v) { x -= v.x; y -= v.y; z -= v.z; return *this; }
    NxVec3& operator*=(NxReal s) { x *= s; y *= s; z *= s; return *this; }
    bool operator==(const NxVec3& v) const { return x == v.x && y == v.y && z == v.z; }
    NxReal dot(const NxVec3& v) const { return x * v.x + y * v.y + z * v.z; }
    NxVec3 cross(const NxVec3& v) const { return NxVec3(y * v.z - z * v.y, z * v.x - x * v.z, x * v.y - y * v.x); }
    NxReal magnitude() const { return std::sqrt(x * x + y * y + z * z); }
    NxReal magnitudeSquared() const { return x * x + y * y + z * z; }
    // Makes the vector unit length and returns its former length; a zero vector stays zero.
    NxReal normalize()
    {
        const NxReal m = magnitude();
        if (m > 0) { x /= m; y /= m; z /= m; }
        return m;
    }

    NxReal x, y, z;
};

// A 3×3 matrix for column vectors: element (row, column); column i is the image of axis i.
class NxMat33
{
public:
    NxMat33() { id(); }

    void id()
    {
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                m[r][c] = r == c ? 1.0f : 0.0f;
    }
    void zero()
    {
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                m[r][c] = 0;
    }
    NxReal& operator()(int row, int column) { return m[row][column]; }
    NxReal operator()(int row, int column) const { return m[row][column]; }
    NxVec3 getRow(int r) const { return NxVec3(m[r][0], m[r][1], m[r][2]); }
    NxVec3 getColumn(int c) const { return NxVec3(m[0][c], m[1][c], m[2][c]); }
    void setRow(int r, const NxVec3& v) { m[r][0] = v.x; m[r][1] = v.y; m[r][2] = v.z; }
    void setColumn(int c, const NxVec3& v) { m[0][c] = v.x; m[1][c] = v.y; m[2][c] = v.z; }
    NxVec3 operator*(const NxVec3& v) const
    {
        return NxVec3(m[0][0] * v.x + m[0][1] * v.y + m[0][2] * v.z, m[1][0] * v.x + m[1][1] * v.y + m[1][2] * v.z,
                      m[2][0] * v.x + m[2][1] * v.y + m[2][2] * v.z);
    }
    NxMat33 operator*(const NxMat33& b) const
    {
        NxMat33 p;
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                p.m[r][c] = m[r][0] * b.m[0][c] + m[r][1] * b.m[1][c] + m[r][2] * b.m[2][c];
        return p;
    }
    NxMat33 transposed() const
    {
        NxMat33 t;
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                t.m[r][c] = m[c][r];
        return t;
    }

private:
    NxReal m[3][3];
};

// A rigid placement: rotation M, then translation t (x' = M x + t).
class NxMat34
{
public:
    NxMat34() : M(), t() {}
    NxMat34(const NxMat33& rotation, const NxVec3& translation) : M(rotation), t(translation) {}

    void id() { M.id(); t.zero(); }
    NxVec3 operator*(const NxVec3& v) const { return M * v + t; }
    NxMat34 operator*(const NxMat34& b) const { return NxMat34(M * b.M, M * b.t + t); }

    NxMat33 M;
    NxVec3 t;
};

// The SDK reads and writes serialised data through this interface: raw little-endian values,
// reads const because reading only moves the stream's own position.
class NxStream
{
public:
    virtual ~NxStream() {}

    virtual NxU8 readByte() const = 0;
    virtual NxU16 readWord() const = 0;
    virtual NxU32 readDword() const = 0;
    virtual NxF32 readFloat() const = 0;
    virtual NxF64 readDouble() const = 0;
    virtual void readBuffer(void* buffer, NxU32 size) const = 0;

    virtual NxStream& storeByte(NxU8 b) = 0;
    virtual NxStream& storeWord(NxU16 w) = 0;
    virtual NxStream& storeDword(NxU32 d) = 0;
    virtual NxStream& storeFloat(NxReal f) = 0;
    virtual NxStream& storeDouble(NxF64 f) = 0;
    virtual NxStream& storeBuffer(const void* buffer, NxU32 size) = 0;
};
