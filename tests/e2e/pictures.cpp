#include "tests/e2e/pictures.h"

#include <array>
#include <bitset>
#include <stdexcept>

#include "runtime/handover.h"
#include "tests/support/package.h"

namespace e2e {

namespace {

constexpr int box = 14;
using Mask = std::bitset<box * box>;

// The strokes of each digit picture, as start leaves them for every later program.
const std::array<Mask, 10>& strokeMasks() {
    static const std::array<Mask, 10> masks = [] {
        std::array<Mask, 10> m{};
        for (int d = 0; d < 10; ++d) {
            const rt::ImageBlock& picture = packageValues().digitPictures[std::size_t(d)];
            if (picture.widthPixels() != box || picture.heightRows() != box)
                throw std::runtime_error("digit picture " + std::to_string(d) + " is not 14 x 14");
            for (int y = 0; y < box; ++y)
                for (int x = 0; x < box; ++x) m[std::size_t(d)][std::size_t(y * box + x)] = picture.pixel(x, y) != 0;
        }
        return m;
    }();
    return masks;
}

Mask whitePixels(const rt::Screen& screen, int x, int y) {
    Mask m;
    for (int dy = 0; dy < box; ++dy)
        for (int dx = 0; dx < box; ++dx) m[std::size_t(dy * box + dx)] = screen.pixel(x + dx, y + dy) == 3;
    return m;
}

}  // namespace

const rt::HandOverValues& packageValues() {
    static const rt::HandOverValues values = [] {
        auto block = rt::decodeHandOver(testkit::packageBlock());
        if (!block) throw std::runtime_error("the package's hand-over block does not decode");
        return block->values;
    }();
    return values;
}

bool showsPicture(const rt::Screen& screen, const rt::ImageBlock& picture, int x, int y) {
    if (picture.widthPixels() <= 0 || picture.heightRows() <= 0) return false;
    for (int py = 0; py < picture.heightRows(); ++py)
        for (int px = 0; px < picture.widthPixels(); ++px)
            if (screen.pixel(x + px, y + py) != picture.pixel(px, py)) return false;
    return true;
}

std::optional<int> readDigit(const rt::Screen& screen, int x, int y) {
    Mask seen = whitePixels(screen, x, y);
    int best = -1;
    std::size_t bestDistance = box * box, secondDistance = box * box;
    for (int d = 0; d < 10; ++d) {
        std::size_t distance = (seen ^ strokeMasks()[std::size_t(d)]).count();
        if (distance < bestDistance) {
            secondDistance = bestDistance;
            bestDistance = distance;
            best = d;
        } else if (distance < secondDistance) {
            secondDistance = distance;
        }
    }
    // A neighbour may cover a column or two of the box; a different digit differs by far more.
    if (best < 0 || bestDistance * 8 > strokeMasks()[std::size_t(best)].count() || secondDistance == bestDistance)
        return std::nullopt;
    return best;
}

std::string readDigits(const rt::Screen& screen, int x, int y, int count, int pitch) {
    std::string text;
    for (int k = 0; k < count; ++k) {
        int left = x + k * pitch;
        if (whitePixels(screen, left, y).none()) continue;
        auto d = readDigit(screen, left, y);
        text += d ? char('0' + *d) : '?';
    }
    return text;
}

std::vector<FoundDigit> findDigits(const rt::Screen& screen, int y) {
    // How near the box at x comes to its closest digit picture (a mark beside a digit may
    // cover a column of its box); far is more than an eighth of the strokes wrong.
    auto nearest = [&](int x, int& digit) {
        const Mask seen = whitePixels(screen, x, y);
        std::size_t best = box * box;
        for (int d = 0; d < 10; ++d) {
            const std::size_t distance = (seen ^ strokeMasks()[std::size_t(d)]).count();
            if (distance < best && distance * 8 <= strokeMasks()[std::size_t(d)].count()) best = distance, digit = d;
        }
        return best;
    };
    std::vector<FoundDigit> found;
    for (int x = 0; x + box <= rt::screenWidth; ++x) {
        int digit = -1;
        std::size_t distance = nearest(x, digit);
        if (digit < 0) continue;
        // The digit stands where it fits best among the next few places.
        for (int next = x + 1; next <= x + 3 && next + box <= rt::screenWidth; ++next) {
            int d = -1;
            const std::size_t nd = nearest(next, d);
            if (d >= 0 && nd < distance) distance = nd, digit = d, x = next;
        }
        found.push_back({x, digit});
        x += box - 1;
    }
    return found;
}

std::string digitText(const std::vector<FoundDigit>& digits) {
    std::string text;
    for (const FoundDigit& d : digits) text += char('0' + d.digit);
    return text;
}

std::vector<int> findSquares(const rt::Screen& screen, int y, int colour) {
    std::vector<int> found;
    bool previous = false;
    for (int x = 0; x + 3 <= rt::screenWidth; ++x) {
        bool square = true;
        for (int dy = 0; dy < 3 && square; ++dy)
            for (int dx = 0; dx < 3 && square; ++dx) square = screen.pixel(x + dx, y + dy) == colour;
        // A wider patch counts once, at its left edge.
        if (square && !previous) found.push_back(x);
        previous = square;
    }
    return found;
}

}  // namespace e2e
