/*
 * Gathers small conversions and queries that keep no state of their own. Most hand their work to
 * the file, text or platform layer; the paging, rounding and wide-text functions add limits so
 * that results fit the caller's range or buffer. Results go out by return value or through
 * reference parameters, which are overwritten.
 */
#include "game/foundation/system/SmallOps.h"

#include "game/foundation/files/DiskFiles.h"
#include "game/foundation/log/GameLog.h"
#include "game/foundation/tables/CsvSort.h"
#include "game/foundation/text/FormatString.h"
#include "platform/win32/CodePage.h"

#include <algorithm>
#include <cstring>
#include <ctime>
#include <cwchar>

namespace {

constexpr int64_t kPage = 256;

// Values outside the 32-bit range stop at its ends instead of wrapping.
int32_t ClampToInt32(int64_t value) {
    return value > INT32_MAX   ? INT32_MAX
           : value < INT32_MIN ? INT32_MIN
                               : static_cast<int32_t>(value);
}

} // namespace

int FindTextNoCase(const std::vector<std::string>& texts, const std::string& text) {
    for (size_t i = 0; i < texts.size(); ++i) {
        if (CompareTextNoCase(texts[i], text) == 0)
            return static_cast<int>(i);
    }
    return -1;
}

uint32_t FileSizeIfPresent(const std::string& path) {
    return FileSizeOnDisk(path);
}

void PageWindow(int n, int count, int& first, int& last) {
    first = 0;
    last = 255;
    if (count <= kPage)
        return;
    // The 64-bit counter keeps the products below from overflowing for a large n. With 1000
    // entries, n = 1 gives 255..510, n = 2 gives 510..765, and from n = 3 on the window is pinned
    // to the end at 745..1000. For n = 0 the loop does not run and 0..255 stands.
    for (int64_t k = 1; k <= n; ++k) {
        if (kPage * (k + 1) > count) {
            first = count - 255;
            last = count;
            return;
        }
        first = last;
        last = first + 255;
        if (kPage * (k + 1) >= count)
            return;
    }
}

void IntToTextInto(int value, std::string& out) {
    FormatString(out, "%d", value);
}

void IntToTextInto(int a, int b, std::string& out) {
    FormatString(out, "%d/%d", a, b);
}

void IntToTextInto(unsigned value, std::string& out) {
    FormatString(out, "%u", value);
}

int WideLength(const wchar_t* text) {
    return text ? static_cast<int>(std::wcslen(text)) : 0;
}

int WideToNarrow(const wchar_t* text, char* buffer, int size) {
    if (!buffer || size <= 0)
        return 0;
    buffer[0] = '\0';
    const int needed =
        text ? WideCharToMultiByte(CP_ACP, 0, text, -1, nullptr, 0, nullptr, nullptr) : 0;
    // The count includes the terminator, so 1 means an empty text and 0 a null text or a failed
    // conversion.
    if (needed <= 1)
        return 0;
    std::string narrow(static_cast<size_t>(needed), '\0');
    // Converted in full first, because WideCharToMultiByte fails on a short buffer instead of
    // cutting the text. Ten characters that need 11 bytes, put into a buffer of 5, leave 4 and the
    // terminator.
    WideCharToMultiByte(CP_ACP, 0, text, -1, narrow.data(), needed, nullptr, nullptr);
    // A buffer too small for the whole text gets as much of it as fits.
    const int kept = std::min(needed - 1, size - 1);
    std::memcpy(buffer, narrow.data(), static_cast<size_t>(kept));
    buffer[kept] = '\0';
    return kept;
}

POINT RoundFixedVec2(const FixedVec2& v) {
    return POINT{ClampToInt32(FixedRoundHalfUp(v.x)), ClampToInt32(FixedRoundHalfUp(v.y))};
}

bool MpLogIsOpen() {
    return MpLogFile.IsOpen();
}

int64_t CurrentTimeSeconds() {
    return static_cast<int64_t>(std::time(nullptr));
}

int FloatSign(float value) {
    // Both zeros give 0, and so does NaN, since each comparison is then false.
    return (value > 0.0f) - (value < 0.0f);
}
