// Files are read with read(2) into the caller's buffer, never mapped: a
// mapped file that shrinks while it is read kills the process with SIGBUS.
#include <errno.h>
#include <fcntl.h>
#include <unistd.h>

#include "platform/byte_source.h"

namespace {

class DescriptorSource : public ByteSource {
public:
    explicit DescriptorSource(int descriptor) : Descriptor(descriptor) {}
    ~DescriptorSource() override { close(Descriptor); }
    DescriptorSource(const DescriptorSource&) = delete;
    DescriptorSource& operator=(const DescriptorSource&) = delete;

    size_t Read(char* buffer, size_t size) override {
        ssize_t got;
        do {
            got = read(Descriptor, buffer, size);
        } while (got < 0 && errno == EINTR);
        return got > 0 ? static_cast<size_t>(got) : 0;
    }

private:
    int Descriptor;
};

}  // namespace

std::unique_ptr<ByteSource> OpenForReading(const char* fileName) {
    const int descriptor = open(fileName, O_RDONLY | O_CLOEXEC);
    if (descriptor < 0) return nullptr;
    posix_fadvise(descriptor, 0, 0, POSIX_FADV_SEQUENTIAL);  // one pass, front to back
    return std::unique_ptr<ByteSource>(new DescriptorSource(descriptor));
}
