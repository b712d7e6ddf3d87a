/*
 * Encodes a text with libqrencode and folds each two rows of modules into one line of half blocks.
 */
#include "bench/serve/terminal_qr.h"

#include "bench/host/error.h"

#include <qrencode.h>

#include <memory>

namespace kav::bench {

std::vector<std::string> qr_lines(std::string_view text, bool colour) {
    // The library reads up to a terminating NUL, which a string_view need not have.
    const std::string owned(text);
    const std::unique_ptr<QRcode, decltype(&QRcode_free)> code(
        QRcode_encodeString(owned.c_str(), 0, QR_ECLEVEL_M, QR_MODE_8, 1), &QRcode_free);
    if (!code) {
        throw BenchError("cannot make a QR code of " + owned);
    }
    constexpr int quiet = 4;
    const int size = code->width;
    // Light where the module is outside the code or its lowest bit clear.
    const auto light = [&](int x, int y) {
        return x < 0 || y < 0 || x >= size || y >= size || (code->data[y * size + x] & 1) == 0;
    };
    std::vector<std::string> lines;
    // A code's side is odd, so the last line's lower half falls outside it and is light: 21
    // modules and the quiet zone make 29 rows, drawn in 15 lines.
    for (int y = -quiet; y < size + quiet; y += 2) {
        std::string line = colour ? "\x1B[97;40m" : "";
        for (int x = -quiet; x < size + quiet; ++x) {
            const bool top = light(x, y);
            const bool bottom = light(x, y + 1);
            line += top && bottom ? "\u2588" : top ? "\u2580" : bottom ? "\u2584" : " ";
        }
        lines.push_back(line + (colour ? "\x1B[0m" : ""));
    }
    return lines;
}

} // namespace kav::bench
