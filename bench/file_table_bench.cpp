// The file table reader alone: reads the master file table of an NTFS image
// or device ROUNDS times and reports its speed and memory.
//
//   file_table_bench IMAGE [ROUNDS] [--list]
//
// Prints, per round, the entries found, entries/s and MB/s read, and then
// what the table holds (MemoryBytes), the reader's own peak and the process's
// peak resident size (VmHWM), each also per entry. --list prints every
// folder's names in the table's order instead, one per line, as UTF-8.
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "indexer/file_table.h"
#include "tests/file_table/table_text.h"

namespace {

long PeakResidentKiB() {
    std::FILE* status = std::fopen("/proc/self/status", "r");
    if (!status) return -1;
    char line[256];
    long kib = -1;
    while (std::fgets(line, sizeof line, status)) {
        if (std::strncmp(line, "VmHWM:", 6) == 0) kib = std::atol(line + 6);
    }
    std::fclose(status);
    return kib;
}

void List(const FileTable& table, uint32_t folder, const std::string& path) {
    std::vector<std::pair<uint32_t, std::string>> folders;
    for (size_t i = 0; i < table.NameCount(folder); ++i) {
        const FileTable::Name name = table.NameAt(folder, i);
        std::string full = path + "/";
        full += Utf8(reinterpret_cast<const char16_t*>(name.Text), name.Length);
        std::printf("%s\t%s%s\t%llu\t0x%x\n", full.c_str(), table.IsFolder(name.Record) ? "d" : "f",
                    table.IsReparsePoint(name.Record) ? "r" : "",
                    (unsigned long long)table.Size(name.Record), table.Attributes(name.Record));
        if (table.IsFolder(name.Record) && !table.IsReparsePoint(name.Record)) {
            folders.emplace_back(name.Record, full);
        }
    }
    for (const auto& [record, full] : folders) List(table, record, full);
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<const char*> args;
    bool list = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--list") == 0) {
            list = true;
        } else {
            args.push_back(argv[i]);
        }
    }
    if (args.empty() || args.size() > 2) {
        std::fprintf(stderr, "usage: file_table_bench IMAGE [ROUNDS] [--list]\n");
        return 2;
    }
    const int rounds = args.size() > 1 ? std::atoi(args[1]) : 3;
    const int fd = open(args[0], O_RDONLY);
    if (fd < 0) {
        std::perror(args[0]);
        return 1;
    }
    uint64_t bytesRead = 0;
    const VolumeRead read = [fd, &bytesRead](uint64_t offset, void* out, size_t length) {
        size_t done = 0;
        while (done < length) {
            const ssize_t got =
                pread(fd, static_cast<char*>(out) + done, length - done, off_t(offset + done));
            if (got <= 0) return false;
            done += size_t(got);
        }
        bytesRead += length;
        return true;
    };
    std::atomic<bool> stop{false};
    FileTable table;
    if (list) {
        if (!table.Read(read, &stop)) {
            std::fprintf(stderr, "file_table_bench: the table does not add up: %s\n",
                         table.Failure());
            return 1;
        }
        List(table, FileTable::kRoot, "");
        return 0;
    }
    for (int round = 0; round < rounds; ++round) {
        bytesRead = 0;
        const auto start = std::chrono::steady_clock::now();
        const bool ok = table.Read(read, &stop);
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (!ok) {
            std::fprintf(stderr, "file_table_bench: the table does not add up: %s\n",
                         table.Failure());
            return 1;
        }
        std::printf("round %d: %zu entries in %.3f s: %.0f entries/s, %.0f MB/s\n", round + 1,
                    table.Entries(), seconds, double(table.Entries()) / seconds,
                    double(bytesRead) / 1e6 / seconds);
    }
    const double entries = double(table.Entries() ? table.Entries() : 1);
    const long hwm = PeakResidentKiB();
    std::printf("table holds %zu bytes (%.1f per entry); reader peak %zu bytes (%.1f per entry)\n",
                table.MemoryBytes(), double(table.MemoryBytes()) / entries, table.PeakMemoryBytes(),
                double(table.PeakMemoryBytes()) / entries);
    std::printf("process peak resident (VmHWM) %ld KiB (%.1f bytes per entry)\n", hwm,
                double(hwm) * 1024 / entries);
    close(fd);
    return 0;
}
