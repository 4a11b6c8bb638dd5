// uncompress as the saved-state and data readers call it: a block of outside bytes into a vector
// that holds the caller's earlier contents.
#include "shell/data/compress.h"
#include "tests/fuzz/input.h"

extern "C" int LLVMFuzzerTestOneInput(const u8* data, std::size_t size)
{
    const fuzz::input in(data, size);
    shell::compress_service service;
    std::vector<u8> out = {1, 2, 3};
    const u32 stored = service.uncompress(&out, in.data(), in.size32());
    if (stored == 0) {
        FUZZ_EXPECT((out == std::vector<u8>{1, 2, 3})); // a refused block leaves the output alone
        return 0;
    }
    FUZZ_EXPECT(out.size() == stored);
    // What came out packs and unpacks to itself.
    std::vector<u8> block;
    FUZZ_EXPECT(service.compress(&block, out.data(), stored) != 0);
    std::vector<u8> again;
    FUZZ_EXPECT(service.uncompress(&again, block.data(), static_cast<u32>(block.size())) == stored);
    FUZZ_EXPECT(again == out);
    return 0;
}
