// Files are read with ReadFile alone: a mapped view would keep an index
// build in another process from replacing the file, and the C runtime's
// fread loses the bytes of a block that meets a read error.
#include <windows.h>

#include "platform/byte_source.h"

namespace {

class HandleSource : public ByteSource {
public:
    explicit HandleSource(HANDLE file) : File(file) {}
    ~HandleSource() override { CloseHandle(File); }
    HandleSource(const HandleSource&) = delete;
    HandleSource& operator=(const HandleSource&) = delete;

    size_t Read(char* buffer, size_t size) override {
        if (Failed) return 0;
        const DWORD want = size < MAXDWORD ? static_cast<DWORD>(size) : MAXDWORD;
        DWORD got = 0;
        // What a failing read reports is kept; nothing is read after it.
        if (!ReadFile(File, buffer, want, &got, nullptr)) Failed = true;
        return got;
    }

private:
    HANDLE File;
    bool Failed = false;
};

}  // namespace

std::unique_ptr<ByteSource> OpenForReading(const char* fileName) {
    // Shared for writing and deletion too, so that a build can replace the
    // file while a search reads it.
    const HANDLE file =
        CreateFileA(fileName, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (file == INVALID_HANDLE_VALUE) return nullptr;
    return std::unique_ptr<ByteSource>(new HandleSource(file));
}
