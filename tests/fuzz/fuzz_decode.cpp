// fuzz_decode: any bytes through the picture decoder. It must return a picture or throw
// tessmold::error; anything else (a crash, another exception, a sanitizer report, a hang,
// memory beyond libFuzzer's limit) is a finding.
#include "picture.hpp"
#include "tessmold.hpp"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    try {
        const std::string bytes(reinterpret_cast<const char*>(data), size);
        (void)tessmold::pingpicture(bytes);
        const tessmold::picture pic = tessmold::decodergba(bytes);
        if (pic.rgba.size() != static_cast<size_t>(pic.width) * pic.height * 4) __builtin_trap();
    } catch (const tessmold::error&) {
    }
    return 0;
}
