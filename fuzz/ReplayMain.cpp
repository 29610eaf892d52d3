// SPDX-License-Identifier: GPL-3.0-or-later
// The entry point of a harness built without libFuzzer: runs every file
// named, and every file in the folders named, through the harness once, in
// name order. A fault stops the run under the sanitizers as it would stop
// the fuzzer, naming the file first.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size);

#if defined(__SANITIZE_ADDRESS__)
// As scripts/fuzz limits the fuzzer: one allocation of more than 2 GiB is a
// find, however the system would have served it.
extern "C" const char *__asan_default_options() { return "max_allocation_size_mb=2048"; }
#endif

namespace {

bool RunFile(const std::filesystem::path &file)
{
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "cannot read %s\n", file.string().c_str());
        return false;
    }
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A buffer of exactly the input's size, so that a read past its end is seen.
    const auto copy = std::make_unique<std::uint8_t[]>(bytes.size());
    std::copy(bytes.begin(), bytes.end(), copy.get());
    std::fprintf(stderr, "%s\n", file.string().c_str());
    LLVMFuzzerTestOneInput(copy.get(), bytes.size());
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    std::vector<std::filesystem::path> files;
    for (int i = 1; i < argc; ++i) {
        const std::filesystem::path named(argv[i]);
        if (std::filesystem::is_directory(named)) {
            for (const auto &entry : std::filesystem::directory_iterator(named)) {
                if (entry.is_regular_file())
                    files.push_back(entry.path());
            }
        } else {
            files.push_back(named);
        }
    }
    std::sort(files.begin(), files.end());
    if (files.empty()) {
        std::fprintf(stderr, "no inputs: name corpus folders or files\n");
        return 1;
    }
    for (const auto &file : files) {
        if (!RunFile(file))
            return 1;
    }
    std::fprintf(stderr, "%zu inputs ran\n", files.size());
    return 0;
}
