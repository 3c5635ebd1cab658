// The listing calls go to whichever services are in place.
#include <atomic>

#include "platform/listing.h"

namespace {
std::atomic<const ListingService*> CurrentService{nullptr};
}

void SetListingService(const ListingService* service) {
    CurrentService.store(service);
}

const ListingService& CurrentListingService() {
    const ListingService* service = CurrentService.load();
    return service != nullptr ? *service : PlatformListingService();
}

namespace {

// Services may fill only the name, the bits and the size: the rest reads as
// "the name reaches it" and "no mount".
void Blank(ZadeFindData* data) {
    data->DiskName[0] = '\0';
    data->MountPoint = false;
    data->MountIdentified = false;
}

}  // namespace

ZadeListing* ZadeFirstFileA(const char* pattern, ZadeFindData* data) {
    Blank(data);
    return CurrentListingService().FirstFile(pattern, data);
}

bool ZadeNextFileA(ZadeListing* listing, ZadeFindData* data) {
    Blank(data);
    return CurrentListingService().NextFile(listing, data);
}

void ZadeClose(ZadeListing* listing) {
    CurrentListingService().Close(listing);
}

bool ZadeIdentify(ZadeListing* listing, FolderIdentity* identity) {
    const ListingService& service = CurrentListingService();
    return service.Identify != nullptr && service.Identify(listing, identity);
}
