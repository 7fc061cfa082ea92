/*
 * Turns drawn digits back into characters by comparing screen pixels with the shared digit
 * pictures, which must therefore be filled before a read.
 */
#include "tests/support/digit_reader.h"

#include "runtime/runtime.h"

namespace testkit {

char bigDigitAt(const rt::Screen& screen, int x, int y, const DigitWindow& window) {
    auto each = [&](auto&& f) {
        for (int py = window.top; py <= window.bottom; ++py)
            for (int px = window.left; px <= window.right; ++px) f(px, py, screen.pixel(x + px, y + py));
    };
    bool blank = true;
    each([&](int, int, int c) { blank &= c == 0; });
    // Settled first, since a black window would match no digit's strokes and end as '?'.
    if (blank) return ' ';
    for (int d = 0; d <= 9; ++d) {
        const rt::ImageBlock& picture = rt::shared().digitPictures[std::size_t(d)];
        // Both colourings are tested in one pass; a single wrong pixel, stroke or background,
        // rules a colouring out.
        bool white = true, highlighted = true;
        each([&](int px, int py, int c) {
            bool stroke = picture.pixel(px, py) != 0;
            white &= c == (stroke ? 3 : 0);
            highlighted &= c == (stroke ? 2 : 0);
        });
        if (white) return char('0' + d);
        if (highlighted && window.readsHighlight) return 'h';
    }
    return '?';
}

// Cell k starts at x + pitch * k, so a pitch of 16 reads at x, x + 16, x + 32.
std::string bigDigitsAt(const rt::Screen& screen, int x, int y, int count, int pitch, const DigitWindow& window) {
    std::string s;
    for (int k = 0; k < count; ++k) s += bigDigitAt(screen, x + pitch * k, y, window);
    return s;
}

}  // namespace testkit
