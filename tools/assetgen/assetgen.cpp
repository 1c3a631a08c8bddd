// placeholder: replaced by the generator's own code
#include <sys/stat.h>
#include <string>
int run_assetgen(int argc, char** argv) {
    if (argc < 2) return 1;
    mkdir(argv[1], 0755);
    return 0;
}
