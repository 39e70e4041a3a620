// Writes the seed corpus of the image fuzzers: every sample file into <dir>/<kind>/ and into
// <dir>/image/ (the whole entry point reads them all).
#include "support/ImageFiles.h"
#include "support/TestFiles.h"

#include <filesystem>
#include <iostream>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::cerr << "usage: fuzz_seeds <directory>\n";
        return 2;
    }
    const std::filesystem::path root = argv[1];
    for (const kaze::imagefiles::SampleFile& sample : kaze::imagefiles::sampleFiles()) {
        for (const std::string& kind : {sample.kind, std::string("image")}) {
            std::filesystem::create_directories(root / kind);
            kaze::test::writeFileBytes(root / kind / sample.name, std::string(sample.bytes.begin(), sample.bytes.end()));
        }
    }
    return 0;
}
