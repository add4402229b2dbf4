// nightblade: the game's entry point.
#include "game_setup.h"

int main(int argc, char** argv) {
    return nb::AppMain(argc, argv, GameHooksForNightblade());
}
