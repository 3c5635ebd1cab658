#include "tests/support/hooked_listing.h"

#include "platform/listing.h"

namespace {

HookedListing* Active = nullptr;
ListingService Service;

ZadeListing* First(const char* pattern, ZadeFindData* data) {
    std::string path = Active->Root + pattern;
    if (Active->BeforeListing) Active->BeforeListing(path.substr(0, path.size() - 2));
    return PlatformListingService().FirstFile(path.c_str(), data);
}

uint32_t NoDrives() {
    return 0;
}

int Fixed(const char*) {
    return kDriveFixed;
}

}  // namespace

HookedListing::HookedListing() {
    Active = this;
    // The platform's own services, the hook before each listing and one root.
    Service = PlatformListingService();
    Service.FirstFile = First;
    Service.LogicalDrives = NoDrives;
    Service.DriveType = Fixed;
    Service.SingleRootDrive = true;
    SetListingService(&Service);
}

HookedListing::~HookedListing() {
    SetListingService(nullptr);
    Active = nullptr;
}
