// Reading an index file's bytes as the disk holds them.
#pragma once

#include <kv/le32.h>
#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace kvtest {

// Opening at the end makes tellg give the size; a file that won't open gives -1, clamped to 0, so
// it reads as empty.
inline std::vector<unsigned char> file_bytes(const std::string &host_path) {
  std::ifstream in(host_path, std::ios::binary | std::ios::ate);
  std::vector<unsigned char> bytes(static_cast<std::size_t>(std::max<std::streamoff>(in.tellg(), 0)));
  in.seekg(0);
  in.read(reinterpret_cast<char *>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return bytes;
}

// Truncates first, so a shorter vector leaves a shorter file.
inline void put_file_bytes(const std::string &host_path, const std::vector<unsigned char> &bytes) {
  std::ofstream out(host_path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char *>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Checking the last of the four bytes makes a word past the end throw std::out_of_range.
inline long word(const std::vector<unsigned char> &b, std::size_t at) { return kv::get_le32s(&b.at(at + 3) - 3); }

// Nodes count from 1: node 2 starts at 32 + 4096 = 4128, and its kUsed word is at 4144.
inline std::size_t node_at(long n) { return 32 + static_cast<std::size_t>(n - 1) * 4096; }

// Node words by name, as offsets into a node.
enum NodeWord : std::size_t {
  kLeaf = 0,
  kParent = 4,
  kLChild = 8,
  kRChild = 12,
  kUsed = 16,
  kOffset = 20,
  // Entries start here, after six 4-byte words.
  kEntries = 24
};
// Offsets from the file's start; kRJust ends at 32, where node 1 begins.
enum HeaderWord : std::size_t {
  kRoot = 4,
  kKeyLen = 8,
  kMaxObj = 12,
  kNxtNode = 16,
  kEndNode = 20,
  kLJust = 24,
  kRJust = 28
};

}  // namespace kvtest
