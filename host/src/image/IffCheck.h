#pragma once
// A structural check of IFF picture files, run before the image library reads one. Its reader
// trusts the sizes and tile corners a file declares; a damaged or forged file could make it copy
// with a negative length. The check walks every chunk and refuses a file whose header, chunk
// sizes, tile corners or run-length data do not add up.
#include <cstddef>
#include <string>

namespace kx {

// True when the bytes start like an IFF picture ("FOR4" ... "CIMG").
bool looksLikeIff(const unsigned char* data, size_t size);

// True when the whole file is consistent; otherwise false with a one-line reason.
bool checkIff(const unsigned char* data, size_t size, std::string& error);

} // namespace kx
