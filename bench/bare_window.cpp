// The least an SDL program does to show a frame: a window, the software renderer, one
// colour presented, and again whenever the window is exposed, until it is closed. The
// launch benchmarks measure the package's first frame against this one's.
#include <SDL.h>

int main(int, char**) {
    // Drawn in memory and put on the window as the package does: no OpenGL to load.
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return 1;
    SDL_Window* window = SDL_CreateWindow("bare", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, 640, 400, 0);
    SDL_Renderer* renderer = window ? SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE) : nullptr;
    if (!renderer) return 1;
    auto present = [&] {
        SDL_SetRenderDrawColor(renderer, 0, 170, 170, 255);
        SDL_RenderClear(renderer);
        SDL_SetRenderDrawColor(renderer, 170, 0, 170, 255);
        const SDL_Rect middle{160, 100, 320, 200};
        SDL_RenderFillRect(renderer, &middle);
        SDL_RenderPresent(renderer);
    };
    present();
    for (SDL_Event e; SDL_WaitEvent(&e) && e.type != SDL_QUIT;)
        if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_EXPOSED) present();
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
