#include "tests/support/fake_listing.h"

#include <cstring>
#include <stdexcept>

struct ZadeListing {
    const FakeFolder* Folder;
    size_t Next;
};

struct FakeListingAccess {
    static FakeListing* Active;

    static bool Yield(ZadeListing* listing, ZadeFindData* data) {
        if (Active->BeforeEntry) Active->BeforeEntry();
        const FakeFolder& folder = *listing->Folder;
        if (listing->Next >= folder.Entries.size()) return false;
        if (folder.FailAfter >= 0 && listing->Next >= static_cast<size_t>(folder.FailAfter)) {
            return false;
        }
        const FakeEntry& entry = folder.Entries[listing->Next++];
        data->Attributes = entry.Attributes;
        data->Size = entry.Size;
        std::strncpy(data->Name, entry.Name.c_str(), kListedNameSize - 1);
        data->Name[kListedNameSize - 1] = '\0';
        std::strncpy(data->DiskName, entry.DiskName.c_str(), kListedNameSize - 1);
        data->DiskName[kListedNameSize - 1] = '\0';
        data->MountPoint = entry.MountPoint;
        data->MountIdentified = entry.MountIdentity.has_value();
        if (entry.MountIdentity) data->MountIdentity = *entry.MountIdentity;
        return true;
    }

    static ZadeListing* First(const char* pattern, ZadeFindData* data) {
        {
            std::lock_guard<std::mutex> hold(Active->Lock);
            Active->Asked.push_back(pattern);
        }
        std::string folder(pattern);
        folder.resize(folder.size() - 2);  // the separator and '*'
        auto found = Active->Folders.find(folder);
        if (found == Active->Folders.end()) return nullptr;
        if (found->second.Throws) throw std::runtime_error("the disk went away: " + folder);
        ZadeListing* listing = new ZadeListing{&found->second, 0};
        try {
            if (!Yield(listing, data)) {
                delete listing;
                return nullptr;
            }
        } catch (...) {
            delete listing;
            throw;
        }
        std::lock_guard<std::mutex> hold(Active->Lock);
        ++Active->Open;
        return listing;
    }

    static void Close(ZadeListing* listing) {
        {
            std::lock_guard<std::mutex> hold(Active->Lock);
            --Active->Open;
        }
        delete listing;
    }

    static bool Identify(ZadeListing* listing, FolderIdentity* identity) {
        if (!listing->Folder->Identity) return false;
        *identity = *listing->Folder->Identity;
        return true;
    }

    static uint32_t Drives() { return Active->DriveMask; }

    static int Type(const char* drive) {
        auto found = Active->DriveTypes.find(drive);
        return found == Active->DriveTypes.end() ? kDriveFixed : found->second;
    }

    static const ListingService Service;
};

FakeListing* FakeListingAccess::Active = nullptr;
const ListingService FakeListingAccess::Service = {
    FakeListingAccess::First,   FakeListingAccess::Yield, FakeListingAccess::Close,
    FakeListingAccess::Drives,  FakeListingAccess::Type,  false,
    FakeListingAccess::Identify};

FakeListing::FakeListing() {
    FakeListingAccess::Active = this;
    SetListingService(&FakeListingAccess::Service);
}

FakeListing::~FakeListing() {
    SetListingService(nullptr);
    FakeListingAccess::Active = nullptr;
}

std::vector<std::string> FakeListing::Patterns() const {
    std::lock_guard<std::mutex> hold(Lock);
    return Asked;
}

void FakeListing::ClearPatterns() {
    std::lock_guard<std::mutex> hold(Lock);
    Asked.clear();
}

int FakeListing::OpenListings() const {
    std::lock_guard<std::mutex> hold(Lock);
    return Open;
}
