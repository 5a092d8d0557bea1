// Writes its arguments, one per line, to the file (or pipe) named by ZQ_PROBE_OUT.
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    const char* out = std::getenv("ZQ_PROBE_OUT");
    if (!out)
        return 2;
    FILE* f = std::fopen(out, "w");
    if (!f)
        return 3;
    for (int i = 1; i < argc; ++i)
        std::fprintf(f, "%s\n", argv[i]);
    std::fprintf(f, "<end>\n");
    std::fclose(f);
    return 0;
}
