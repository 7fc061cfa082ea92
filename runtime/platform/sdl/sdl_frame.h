// The screen as the window draws it: a texture 320 pixels wide and as many rows tall as it
// is shown, which the renderer only widens by a whole factor, so every pixel stays sharp.
#pragma once

#include <SDL.h>

#include <array>
#include <cstdint>
#include <memory>

#include "runtime/screen.h"

namespace rt {

class SdlFrame {
public:
    // False when the renderer cannot make the texture.
    bool prepare(SDL_Renderer* renderer, int rows);
    void upload(const Screen& screen);
    bool hasScreen() const { return haveScreen_; }
    const uint8_t* screenIndices() const { return shown_.data(); }
    // Clears the output, draws the screen in its middle at the largest whole factor, shows it.
    void render(SDL_Renderer* renderer, bool aspect43);
    void destroy() { texture_.reset(); }

private:
    struct DestroyTexture {
        void operator()(SDL_Texture* t) const { SDL_DestroyTexture(t); }
    };
    void convert();

    std::unique_ptr<SDL_Texture, DestroyTexture> texture_;
    int rows_ = 0;
    bool converted_ = false;  // the texture shows `shown_`
    std::array<uint8_t, screenWidth * screenHeight> shown_{};
    bool haveScreen_ = false;
};

// Screen rows as shown: 240 when pixels are 1.2 times as tall as wide.
inline int shownRows(bool aspect43) { return aspect43 ? 240 : screenHeight; }

}  // namespace rt
