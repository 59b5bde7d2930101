/*
 * Defines the shared null object, a default-constructed MObject.
 */
#include <maya/MObject.h>

MObject MObject::kNullObj;
