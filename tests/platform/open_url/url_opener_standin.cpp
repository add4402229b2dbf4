// Writes its argument count and each argument on its own line to $NB_OPENER_RECORD, the way
// a test can see exactly what the game handed to the desktop's URL opener.
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    const char* out = std::getenv("NB_OPENER_RECORD");
    if (!out) return 2;
    const char* tmp = std::getenv("NB_OPENER_RECORD_TMP");
    std::FILE* f = std::fopen(tmp ? tmp : out, "w");
    if (!f) return 3;
    std::fprintf(f, "%d\n", argc - 1);
    for (int i = 1; i < argc; ++i) std::fprintf(f, "%s\n", argv[i]);
    std::fclose(f);
    // Renamed into place only when complete, so the test never reads half a record.
    if (tmp) std::rename(tmp, out);
    return 0;
}
