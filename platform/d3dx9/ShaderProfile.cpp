/*
 * Turns a profile name into a version token by matching it against fixed lists of vertex and pixel
 * profiles and reading the digits from the matched text.
 */
#include "platform/d3dx9/ShaderProfile.h"

#include "platform/d3d9/ShaderCode.h"

namespace plat::d3dx9 {

DWORD ShaderVersionToken(std::string_view profile) {
    static constexpr std::string_view kVertex[] = {"vs_1_1",  "vs_2_0", "vs_2_a",
                                                   "vs_2_sw", "vs_3_0", "vs_3_sw"};
    static constexpr std::string_view kPixel[] = {"ps_1_1", "ps_1_2", "ps_1_3", "ps_1_4",
                                                  "ps_2_0", "ps_2_a", "ps_2_b", "ps_2_sw",
                                                  "ps_3_0", "ps_3_sw"};
    // Reads characters 3 and 5 unchecked, so it may run only after a match. "ps_3_0" gives the
    // pixel tag with 0x0300; "ps_2_sw" has 's' at position 5 and gives 0x0201.
    const auto token = [profile](DWORD tag) {
        const DWORD major = static_cast<DWORD>(profile[3] - '0');
        const char last = profile[5];
        const DWORD minor = last >= '0' && last <= '9' ? static_cast<DWORD>(last - '0') : 1;
        return tag | major << 8 | minor;
    };
    for (std::string_view known : kVertex) {
        if (profile == known) {
            return token(plat::d3d9::kVertexVersionTag);
        }
    }
    for (std::string_view known : kPixel) {
        if (profile == known) {
            return token(plat::d3d9::kPixelVersionTag);
        }
    }
    return 0;
}

} // namespace plat::d3dx9
