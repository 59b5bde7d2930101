#pragma once
// Basic types and export macros shared by every API header.
#include <cstddef>

#define PLUGIN_EXPORT extern "C" __attribute__((visibility("default")))
#define OPENMAYA_EXPORT __attribute__((visibility("default")))

#ifndef MAYA_API_VERSION
#define MAYA_API_VERSION 201103
#endif

typedef unsigned int MUint;
