// kav_windows_resources: writes the bitmaps a built KAV.gau carries as the
// Windows bitmap resources of the Windows builds.
//
//   kav_windows_resources MODULE DIRECTORY
//
// Any fault is one line on standard error naming the file, and exit status 1.
#include "bench/host/module_bitmaps.h"
#include "resources/windows/windows_resources.h"

#include <iostream>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: kav_windows_resources MODULE DIRECTORY\n";
        return 2;
    }
    try {
        const kav::bench::ModuleBitmaps bitmaps(argv[1]);
        if (bitmaps.size() == 0) {
            std::cerr << "kav_windows_resources: " << argv[1] << " carries no bitmaps\n";
            return 1;
        }
        kav::artwork::write_windows_resources(argv[2], bitmaps);
    } catch (const std::exception& error) {
        std::cerr << "kav_windows_resources: " << error.what() << '\n';
        return 1;
    }
    return 0;
}
