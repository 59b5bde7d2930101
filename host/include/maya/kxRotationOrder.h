#pragma once
// Rotation orders as MTransformationMatrix numbers them (0 is invalid). They live outside the class so
// that MVector can take one without including the transformation matrix; the class names them again
// as MTransformationMatrix::RotationOrder and MTransformationMatrix::kXYZ ...
namespace kx {
enum TransformRotationOrder {
    kRotationOrderInvalid = 0,
    kRotationOrderXYZ,
    kRotationOrderYZX,
    kRotationOrderZXY,
    kRotationOrderXZY,
    kRotationOrderYXZ,
    kRotationOrderZYX,
    kRotationOrderLast,
};
} // namespace kx
