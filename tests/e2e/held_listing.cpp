// Linked into the program built for the end-to-end suite only: a folder named
// "held" is not listed until the build is asked to stop, so a case that needs
// the build still running has it running, however fast or busy the machine.
// Every folder's lines reach the index file before the next is listed, so a
// search sees all that came before the held folder.
#include <chrono>
#include <cstring>
#include <thread>

#include "index/index_writer.h"
#include "indexer/build_job.h"
#include "platform/listing.h"

namespace {

bool IsHeldFolder(const char* pattern) {
    const char kHeld[] = "\\held\\*";
    const size_t length = std::strlen(pattern);
    return length >= sizeof kHeld - 1 &&
           std::strcmp(pattern + length - (sizeof kHeld - 1), kHeld) == 0;
}

ZadeListing* HeldFirstFile(const char* pattern, ZadeFindData* data) {
    if (IsHeldFolder(pattern)) {
        while (!IndexBuilds().StopRequested())
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return PlatformListingService().FirstFile(pattern, data);
}

struct HeldListing {
    HeldListing() {
        static ListingService held = PlatformListingService();
        held.FirstFile = HeldFirstFile;
        SetListingService(&held);
        IndexBuilds().SetFlushInterval(std::chrono::milliseconds(0));
    }
} Installed;

}  // namespace
