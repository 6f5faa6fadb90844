// Little-endian field access at byte offsets. Host records and WK3 records are
// read and written only through these, so every build agrees byte for byte.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace wk3 {

inline const unsigned char* at(const void* base, std::size_t offset) {
    return static_cast<const unsigned char*>(base) + offset;
}
inline unsigned char* at(void* base, std::size_t offset) {
    return static_cast<unsigned char*>(base) + offset;
}

inline std::uint8_t load_u8(const void* base, std::size_t offset) { return *at(base, offset); }

inline std::uint16_t load_u16(const void* base, std::size_t offset) {
    const unsigned char* p = at(base, offset);
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

inline std::uint32_t load_u32(const void* base, std::size_t offset) {
    const unsigned char* p = at(base, offset);
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

inline std::uint64_t load_u64(const void* base, std::size_t offset) {
    return static_cast<std::uint64_t>(load_u32(base, offset)) |
           static_cast<std::uint64_t>(load_u32(base, offset + 4)) << 32;
}

inline std::int16_t load_i16(const void* base, std::size_t offset) {
    return static_cast<std::int16_t>(load_u16(base, offset));
}
inline std::int32_t load_i32(const void* base, std::size_t offset) {
    return static_cast<std::int32_t>(load_u32(base, offset));
}

inline void store_u8(void* base, std::size_t offset, std::uint8_t v) { *at(base, offset) = v; }

inline void store_u16(void* base, std::size_t offset, std::uint16_t v) {
    unsigned char* p = at(base, offset);
    p[0] = static_cast<unsigned char>(v);
    p[1] = static_cast<unsigned char>(v >> 8);
}

inline void store_u32(void* base, std::size_t offset, std::uint32_t v) {
    unsigned char* p = at(base, offset);
    for (int i = 0; i < 4; ++i) p[i] = static_cast<unsigned char>(v >> (8 * i));
}

inline void store_u64(void* base, std::size_t offset, std::uint64_t v) {
    store_u32(base, offset, static_cast<std::uint32_t>(v));
    store_u32(base, offset + 4, static_cast<std::uint32_t>(v >> 32));
}

inline void store_i16(void* base, std::size_t offset, std::int16_t v) {
    store_u16(base, offset, static_cast<std::uint16_t>(v));
}
inline void store_i32(void* base, std::size_t offset, std::int32_t v) {
    store_u32(base, offset, static_cast<std::uint32_t>(v));
}

// Pointers are 8 bytes in every record; the address travels as a 64-bit integer.
template <typename T = void>
inline T* load_ptr(const void* base, std::size_t offset) {
    return reinterpret_cast<T*>(static_cast<std::uintptr_t>(load_u64(base, offset)));
}
inline void store_ptr(void* base, std::size_t offset, const void* p) {
    store_u64(base, offset, static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(p)));
}

// Function pointers are stored in tables the same way.
template <typename Fn>
inline Fn load_fn(const void* base, std::size_t offset) {
    static_assert(sizeof(Fn) == 8);
    Fn fn;
    std::uint64_t raw = load_u64(base, offset);
    std::memcpy(&fn, &raw, sizeof fn);
    return fn;
}
template <typename Fn>
inline void store_fn(void* base, std::size_t offset, Fn fn) {
    static_assert(sizeof(Fn) == 8);
    std::uint64_t raw;
    std::memcpy(&raw, &fn, sizeof raw);
    store_u64(base, offset, raw);
}

}  // namespace wk3
