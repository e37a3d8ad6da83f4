// Every input of the fuzzing corpus, run again as a program of kit calls: in the normal and
// the sanitized unit builds, so the corpus (and the inputs that once crashed, kept in it) is
// exercised without the fuzzer too.

#include "kit_program.hpp"

#include <tirn/internal.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::vector<uint8_t> readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in),
                                std::istreambuf_iterator<char>());
}

}  // namespace

TEST(FuzzCorpusReplay, EveryInputRunsCleanAndClosesItsBlocks) {
    std::vector<fs::path> inputs;
    for (const fs::directory_entry& entry : fs::directory_iterator(TIRN_FUZZ_CORPUS_DIR)) {
        if (entry.is_regular_file()) inputs.push_back(entry.path());
    }
    std::sort(inputs.begin(), inputs.end());
    ASSERT_FALSE(inputs.empty()) << "no corpus in " << TIRN_FUZZ_CORPUS_DIR;
    for (const fs::path& input : inputs) {
        SCOPED_TRACE(input.filename().string());
        const std::vector<uint8_t> bytes = readFile(input);
        EXPECT_NO_THROW(kitfuzz::run(bytes.data(), bytes.size()));
        EXPECT_EQ(tirn::internal::gStackCount, -1) << "a block left open";
    }
}
