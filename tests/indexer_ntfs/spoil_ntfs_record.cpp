// Spoils the file record of an NTFS image that holds a name, so that its
// update sequence check fails: spoil_ntfs_record IMAGE NAME (ASCII). Exits
// non-zero when no such record is found.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: spoil_ntfs_record IMAGE NAME\n");
        return 2;
    }
    std::fstream image(argv[1], std::ios::in | std::ios::out | std::ios::binary);
    std::string wide;  // the name in UTF-16LE, as records hold it
    for (const char* c = argv[2]; *c != '\0'; ++c) wide.append({*c, '\0'});
    constexpr size_t kRecord = 1024, kChunk = 16 << 20;
    std::vector<char> chunk(kChunk);
    for (uint64_t at = 0; image; at += kChunk) {
        image.seekg(static_cast<std::streamoff>(at));
        image.read(chunk.data(), kChunk);
        const size_t got = static_cast<size_t>(image.gcount());
        if (got < kRecord) break;
        for (size_t record = 0; record + kRecord <= got; record += kRecord) {
            if (std::memcmp(&chunk[record], "FILE", 4) != 0) continue;
            const std::string bytes(&chunk[record], kRecord);
            if (bytes.find(wide) == std::string::npos) continue;
            // The last two bytes of the first sector must repeat the update
            // sequence number; changing them fails the check.
            const uint64_t spot = at + record + 510;
            image.clear();
            image.seekp(static_cast<std::streamoff>(spot));
            const char spoiled[2] = {static_cast<char>(chunk[record + 510] ^ 0x5A),
                                     static_cast<char>(chunk[record + 511] ^ 0xA5)};
            image.write(spoiled, 2);
            if (!image.flush()) return 1;
            std::printf("spoiled the record at byte %llu\n",
                        static_cast<unsigned long long>(at + record));
            return 0;
        }
        if (got < kChunk) break;
    }
    std::fprintf(stderr, "spoil_ntfs_record: no record holds %s\n", argv[2]);
    return 1;
}
