#include "runtime/platform/sdl/sdl_frame.h"

#include <algorithm>

#include "runtime/png.h"

namespace rt {

namespace {

constexpr uint32_t argb(Rgb c) { return 0xFF000000u | uint32_t(c.r) << 16 | uint32_t(c.g) << 8 | c.b; }

constexpr std::array<uint32_t, 4> palette{argb(graphicsPalette[0]), argb(graphicsPalette[1]),
                                      argb(graphicsPalette[2]), argb(graphicsPalette[3])};

uint32_t mix(uint32_t c0, uint32_t c1, uint32_t share) {
    if (c0 == c1) return c0;
    uint32_t out = 0xFF000000;
    for (int shift = 0; shift < 24; shift += 8) {
        uint32_t v0 = (c0 >> shift) & 0xFF, v1 = (c1 >> shift) & 0xFF;
        out |= ((v0 * share + v1 * (uint32_t(screenHeight) - share)) / uint32_t(screenHeight)) << shift;
    }
    return out;
}

}  // namespace

bool SdlFrame::prepare(SDL_Renderer* renderer, int rows) {
    if (texture_ && rows_ == rows) return true;
    texture_.reset();
    texture_.reset(SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, screenWidth, rows));
    rows_ = texture_ ? rows : 0;
    converted_ = false;
    if (texture_) SDL_SetTextureScaleMode(texture_.get(), SDL_ScaleModeNearest);
    return texture_ != nullptr;
}

void SdlFrame::upload(const Screen& screen) {
    shown_ = screen.pixels();
    haveScreen_ = true;
    converted_ = false;
}

// Square pixels take one texture row a screen row. The 4:3 shape takes 1.2 output rows
// a screen row: an output row that straddles two screen rows mixes their colours by how
// much of it each covers, so only the one row where two colours meet is blended.
void SdlFrame::convert() {
    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(texture_.get(), nullptr, &pixels, &pitch) != 0) return;
    for (int y = 0; y < rows_; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(pixels) + y * pitch);
        // Output row y spans [y * 200, (y + 1) * 200) in units where a screen row is rows_.
        int from = y * screenHeight, to = from + screenHeight;
        int first = from / rows_, last = (to - 1) / rows_;
        const uint8_t* a = shown_.data() + first * screenWidth;
        if (first == last) {
            for (int x = 0; x < screenWidth; ++x) row[x] = palette[a[x] & 3];
            continue;
        }
        const uint8_t* b = shown_.data() + last * screenWidth;
        uint32_t share = uint32_t(last * rows_ - from);  // of screenHeight, for row `first`
        for (int x = 0; x < screenWidth; ++x) row[x] = mix(palette[a[x] & 3], palette[b[x] & 3], share);
    }
    SDL_UnlockTexture(texture_.get());
    converted_ = true;
}

void SdlFrame::render(SDL_Renderer* renderer, bool aspect43) {
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(renderer, &w, &h);
    int scale = std::max(1, std::min(w / screenWidth, h / shownRows(aspect43)));
    int rows = shownRows(aspect43) * scale;
    if (haveScreen_ && prepare(renderer, aspect43 ? rows : screenHeight)) {
        if (!converted_) convert();
        SDL_Rect to{(w - screenWidth * scale) / 2, (h - rows) / 2, screenWidth * scale, rows};
        SDL_RenderCopy(renderer, texture_.get(), nullptr, &to);
    }
    SDL_RenderPresent(renderer);
}

}  // namespace rt
