// Writes of a sole writer through the file's mapping (file_views.cpp).
#pragma once

#include <cstddef>

namespace kv::dos {

struct OpenFile;

// Copies the n bytes at the file's position into its writable mapping and
// moves the position on, when the handle is the file's sole writer
// (set_sole_writer) and the bytes lie within the file as learned under that
// hold. false, with nothing written that a pwrite of the same bytes would
// not write again: the caller writes them with pwrite. The caller holds
// layer_mutex().
bool write_in_place(OpenFile &file, const void *bytes, std::size_t n);

}  // namespace kv::dos
