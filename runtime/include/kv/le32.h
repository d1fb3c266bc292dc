// The little-endian 32-bit fields of every file format: the one codec the
// form, set, index, data and table files are encoded with.
#pragma once

#include <cstdint>

namespace kv {

inline void put_le32(unsigned char *at, std::uint32_t value) {
  at[0] = static_cast<unsigned char>(value);
  at[1] = static_cast<unsigned char>(value >> 8);
  at[2] = static_cast<unsigned char>(value >> 16);
  at[3] = static_cast<unsigned char>(value >> 24);
}

inline std::uint32_t get_le32(const unsigned char *at) {
  return static_cast<std::uint32_t>(at[0]) | static_cast<std::uint32_t>(at[1]) << 8 |
         static_cast<std::uint32_t>(at[2]) << 16 | static_cast<std::uint32_t>(at[3]) << 24;
}

// Signed fields (node numbers, record numbers) are two's complement.
inline void put_le32s(unsigned char *at, std::int32_t value) { put_le32(at, static_cast<std::uint32_t>(value)); }
inline std::int32_t get_le32s(const unsigned char *at) { return static_cast<std::int32_t>(get_le32(at)); }

}  // namespace kv
