/*
 * Lists the numbered bitmap resources of a loaded module once, then converts each to the drawing
 * format when it is first asked for and keeps the result. Lookups share that store under a mutex.
 * The module must stay loaded while lookups go on, since an unconverted bitmap is read from its
 * memory.
 */
#include "bench/host/resource_bitmaps.h"

#include "bench/host/error.h"

#include <windows.h>

#include <algorithm>
#include <cstring>

namespace kav::bench {
namespace {

// A resource name is either a small integer carried in the pointer or a real string; string names
// are passed over because lookups go by number. Returning TRUE keeps the enumeration going.
BOOL CALLBACK list_bitmap(HMODULE, LPCWSTR, LPWSTR name, LONG_PTR ids) {
    if (IS_INTRESOURCE(name)) {
        reinterpret_cast<std::vector<int32_t>*>(ids)->push_back(
            static_cast<int32_t>(reinterpret_cast<uintptr_t>(name)));
    }
    return TRUE;
}

// Starts from the highest byte so that each shift makes room for the next lower one: the bytes 18
// 00 (hexadecimal) give 24.
uint32_t little_endian(const unsigned char* bytes, int count) {
    uint32_t value = 0;
    for (int index = count - 1; index >= 0; --index) {
        value = value << 8 | bytes[index];
    }
    return value;
}

// A device-independent bitmap resource (information header, palette, rows) in
// the drawing format. Throws BenchError saying what is wrong with it.
Bitmap convert(int32_t id, const unsigned char* data, std::size_t size) {
    auto fail = [&](const std::string& fault) -> void {
        throw BenchError("bitmap resource " + std::to_string(id) + " " + fault);
    };
    constexpr std::size_t info_size = 40;
    if (size < info_size || little_endian(data, 4) < info_size) {
        fail("has no bitmap information header");
    }
    const uint32_t header_size = little_endian(data, 4);
    const auto width = static_cast<int32_t>(little_endian(data + 4, 4));
    const auto signed_height = static_cast<int32_t>(little_endian(data + 8, 4));
    const uint32_t bits = little_endian(data + 14, 2);
    const uint32_t compression = little_endian(data + 16, 4);
    uint32_t colours = little_endian(data + 32, 4);
    if (bits != 8 && bits != 24) {
        fail("has " + std::to_string(bits) + " bits per pixel, not 8 or 24");
    }
    // INT32_MIN is refused because its negation, taken below for the height, does not fit in
    // int32_t.
    if (compression != 0 || width <= 0 || signed_height == 0 || signed_height == INT32_MIN) {
        fail("is compressed or has no size");
    }
    const bool top_down = signed_height < 0;
    const int32_t height = top_down ? -signed_height : signed_height;
    // In an 8-bit bitmap a colour count of zero means the full palette.
    if (bits == 8 && colours == 0) {
        colours = 256;
    }
    const std::size_t palette_size = bits == 8 ? std::size_t{colours} * 4 : 0;
    // Rows are padded to a multiple of four bytes: 5 pixels at 24 bits take 15 bytes and occupy
    // 16.
    const std::size_t row_size = (std::size_t(width) * bits / 8 + 3) / 4 * 4;
    // The size is compared first so that the subtraction cannot wrap, and dividing by the row size
    // avoids a product of row size and height that could overflow.
    if (colours > 256 || size < header_size + palette_size ||
        (size - header_size - palette_size) / row_size < std::size_t(height)) {
        fail("holds fewer pixels than its size needs");
    }
    const unsigned char* palette = data + header_size;
    const unsigned char* rows = palette + palette_size;
    Bitmap bitmap{.id = id, .width = width, .height = height, .bits_per_pixel = bits, .pixels = {}};
    bitmap.pixels.resize(std::size_t(width) * height);
    for (int32_t y = 0; y < height; ++y) {
        // Rows are stored bottom-up unless the height was negative. With height 3, output row 0
        // comes from stored row 2.
        const unsigned char* row = rows + row_size * std::size_t(top_down ? y : height - 1 - y);
        for (int32_t x = 0; x < width; ++x) {
            const unsigned char* bgr = bits == 24 ? row + 3 * x : palette + 4 * row[x];
            // The index is checked before `bgr` is read, since a shorter palette runs straight
            // into the pixel rows.
            if (bits == 8 && row[x] >= colours) {
                fail("uses a colour beyond its palette");
            }
            // Stored bytes run blue, green, red; the result is 0x00RRGGBB.
            bitmap.pixels[std::size_t(y) * width + x] =
                uint32_t{bgr[2]} << 16 | uint32_t{bgr[1]} << 8 | bgr[0];
        }
    }
    return bitmap;
}

} // namespace

ResourceBitmaps::ResourceBitmaps(void* module, const std::filesystem::path& file)
    : module_(module), file_(file) {
    EnumResourceNamesW(static_cast<HMODULE>(module_), MAKEINTRESOURCEW(2) /* RT_BITMAP */,
                       list_bitmap, reinterpret_cast<LONG_PTR>(&ids_));
    // find() uses a binary search, which needs the ids in order.
    std::sort(ids_.begin(), ids_.end());
}

// Returns nullptr for an id the module does not list, and throws for a listed one that cannot be
// read or converted. A failure stores nothing, so the next call tries again. The returned bitmap
// belongs to this object.
const Bitmap* ResourceBitmaps::find(int32_t id) const {
    // Held through the conversion too, so two threads asking for the same id do not both convert
    // it.
    std::lock_guard lock(mutex_);
    if (auto found = converted_.find(id); found != converted_.end()) {
        return &found->second;
    }
    if (!std::binary_search(ids_.begin(), ids_.end(), id)) {
        return nullptr;
    }
    auto module = static_cast<HMODULE>(module_);
    HRSRC resource = FindResourceW(module, MAKEINTRESOURCEW(id), MAKEINTRESOURCEW(2));
    HGLOBAL loaded = resource != nullptr ? LoadResource(module, resource) : nullptr;
    const void* data = loaded != nullptr ? LockResource(loaded) : nullptr;
    if (data == nullptr) {
        throw BenchError(file_.string() + ": bitmap resource " + std::to_string(id) +
                         " cannot be read");
    }
    try {
        Bitmap bitmap =
            convert(id, static_cast<const unsigned char*>(data), SizeofResource(module, resource));
        return &converted_.emplace(id, std::move(bitmap)).first->second;
    } catch (const BenchError& error) {
        throw BenchError(file_.string() + ": " + error.what());
    }
}

} // namespace kav::bench
