/*
 * Converts between wide Windows text and byte strings. WideToDisk and DiskToWide encode UTF-16
 * code units as UTF-8-style bytes, joining valid surrogate pairs and encoding lone surrogates as
 * three bytes each. AnsiForm and AnsiToWide go through whichever code page the file functions
 * currently use. LongPathForm prefixes drive and UNC paths.
 */
#include "platform/wide_text_win32.h"

#include <windows.h>

std::string WideToDisk(const wchar_t* text, size_t length) {
    std::string out;
    out.reserve(length);
    for (size_t i = 0; i < length; ++i) {
        uint32_t c = static_cast<uint16_t>(text[i]);
        // A high surrogate followed by a low one is combined: D83D DE00 gives 0x1F600, written F0
        // 9F 98 80.
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < length) {
            const uint32_t low = static_cast<uint16_t>(text[i + 1]);
            if (low >= 0xDC00 && low < 0xE000) {
                c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
                ++i;
            }
        }
        // A lone surrogate reaches the three-byte branch, so D800 becomes ED A0 80.
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | c >> 6);
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | c >> 12);
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | c >> 18);
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

std::wstring DiskToWide(const char* text, size_t length) {
    std::wstring out;
    out.reserve(length);
    const auto* bytes = reinterpret_cast<const unsigned char*>(text);
    for (size_t i = 0; i < length;) {
        const unsigned char lead = bytes[i];
        const size_t extra = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : 0;
        // A continuation byte met as a lead (0x80 to 0xBF) also has extra 0 and becomes U+FFFD.
        if (extra == 0 || i + extra >= length) {  // ASCII, or a sequence cut short
            out += lead < 0x80 ? static_cast<wchar_t>(lead) : L'\xFFFD';
            ++i;
            continue;
        }
        // The lead keeps 5, 4 or 3 bits. Example: E2 82 AC gives 0x2, then 0x82, then 0x20AC.
        // Continuation bytes are only masked, not checked.
        uint32_t c = lead & (0x3F >> extra);
        for (size_t k = 1; k <= extra; ++k) c = c << 6 | (bytes[i + k] & 0x3F);
        i += extra + 1;
        // Above 0xFFFF the value is split back into a surrogate pair, mirroring WideToDisk.
        if (c >= 0x10000) {
            c -= 0x10000;
            out += static_cast<wchar_t>(0xD800 + (c >> 10));
            out += static_cast<wchar_t>(0xDC00 + (c & 0x3FF));
        } else {
            out += static_cast<wchar_t>(c);
        }
    }
    return out;
}

namespace {

// The code page the ANSI file functions speak: the ANSI one, unless the
// program has switched them to the OEM one.
UINT FileCodePage() {
    return AreFileApisANSI() ? CP_ACP : CP_OEMCP;
}

}  // namespace

size_t AnsiForm(const wchar_t* name, char* out, size_t outSize) {
    // A length of -1 converts through the terminating NUL, so written counts it and the return
    // value subtracts it.
    const int written = WideCharToMultiByte(FileCodePage(), 0, name, -1, out,
                                            static_cast<int>(outSize), nullptr, nullptr);
    if (written <= 0) {
        // Failure, including a too small buffer, leaves an empty string in out.
        if (outSize > 0) out[0] = '\0';
        return 0;
    }
    return static_cast<size_t>(written - 1);
}

std::wstring LongPathForm(const std::wstring& path) {
    // "c:\x" becomes "\\?\c:\x" and "\\server\share" becomes "\\?\UNC\server\share"; prefixed and
    // relative paths come back unchanged.
    if (path.size() >= 2 && path[1] == L':') return L"\\\\?\\" + path;
    if (path.size() >= 2 && path[0] == L'\\' && path[1] == L'\\' &&
        path.compare(0, 4, L"\\\\?\\") != 0) {
        return L"\\\\?\\UNC\\" + path.substr(2);
    }
    return path;
}

std::wstring AnsiToWide(const std::string& text) {
    // Room for one wide unit per byte plus the terminator.
    std::wstring wide(text.size() + 1, L'\0');
    const int length = MultiByteToWideChar(FileCodePage(), 0, text.c_str(), -1, &wide[0],
                                           static_cast<int>(wide.size()));
    // Zero from the conversion means failure and gives empty text; otherwise the terminator is
    // dropped.
    wide.resize(length > 0 ? static_cast<size_t>(length - 1) : 0);
    return wide;
}
