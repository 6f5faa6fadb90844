// Little-endian field access at byte offsets. Host records and WK3 records are
// read and written only through these, so every build agrees byte for byte.
#pragma once

#include <bit>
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

// On a little-endian machine the bytes are the value's own, and one copy
// moves them; elsewhere they are put together a byte at a time.
constexpr bool native_little = std::endian::native == std::endian::little;

template <typename T>
inline T load_le(const void* base, std::size_t offset) {
    const unsigned char* p = at(base, offset);
    T v = 0;
    if constexpr (native_little) {
        std::memcpy(&v, p, sizeof v);
    } else {
        for (std::size_t i = 0; i < sizeof v; ++i) v |= static_cast<T>(T{p[i]} << (8 * i));
    }
    return v;
}

template <typename T>
inline void store_le(void* base, std::size_t offset, T v) {
    unsigned char* p = at(base, offset);
    if constexpr (native_little) {
        std::memcpy(p, &v, sizeof v);
    } else {
        for (std::size_t i = 0; i < sizeof v; ++i) p[i] = static_cast<unsigned char>(v >> (8 * i));
    }
}

inline std::uint16_t load_u16(const void* base, std::size_t offset) {
    return load_le<std::uint16_t>(base, offset);
}
inline std::uint32_t load_u32(const void* base, std::size_t offset) {
    return load_le<std::uint32_t>(base, offset);
}
inline std::uint64_t load_u64(const void* base, std::size_t offset) {
    return load_le<std::uint64_t>(base, offset);
}

inline std::int16_t load_i16(const void* base, std::size_t offset) {
    return static_cast<std::int16_t>(load_u16(base, offset));
}
inline std::int32_t load_i32(const void* base, std::size_t offset) {
    return static_cast<std::int32_t>(load_u32(base, offset));
}

inline void store_u8(void* base, std::size_t offset, std::uint8_t v) { *at(base, offset) = v; }

inline void store_u16(void* base, std::size_t offset, std::uint16_t v) {
    store_le(base, offset, v);
}
inline void store_u32(void* base, std::size_t offset, std::uint32_t v) {
    store_le(base, offset, v);
}
inline void store_u64(void* base, std::size_t offset, std::uint64_t v) {
    store_le(base, offset, v);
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
