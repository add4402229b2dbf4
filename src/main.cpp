// nightblade: the game's entry point.
#include "game_setup.h"

#ifdef __ANDROID__
#include <SDL_main.h>  // turns main into the SDL_main that SDL's Android activity calls
#endif

int main(int argc, char** argv) {
    return nb::AppMain(argc, argv, GameHooksForNightblade());
}
