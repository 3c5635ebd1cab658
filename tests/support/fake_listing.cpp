#include "tests/support/fake_listing.h"

#include <cstring>
#include <stdexcept>

namespace {

// What a scripted listing hands out as its handle; the platform's own
// listing type is another, so the two never meet in one program.
struct ScriptedListing {
    const FakeFolder* Folder;
    size_t Next;
};

ScriptedListing* Scripted(ZadeListing* listing) {
    return reinterpret_cast<ScriptedListing*>(listing);
}

}  // namespace

struct FakeListingAccess {
    static FakeListing* Active;

    static bool Yield(ZadeListing* handle, ZadeFindData* data) {
        ScriptedListing* listing = Scripted(handle);
        if (Active->BeforeEntry) Active->BeforeEntry();
        const FakeFolder& folder = *listing->Folder;
        if (listing->Next >= folder.Entries.size()) return false;
        if (folder.FailAfter >= 0 && listing->Next >= static_cast<size_t>(folder.FailAfter)) {
            return false;
        }
        PassGate();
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

    static void PassGate() {
        std::unique_lock<std::mutex> hold(Active->Lock);
        Active->WaitingAtGate = true;
        Active->GateOpened.wait(
            hold, [] { return Active->HoldAt < 0 || Active->Given < Active->HoldAt; });
        Active->WaitingAtGate = false;
        ++Active->Given;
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
        ZadeListing* listing =
            reinterpret_cast<ZadeListing*>(new ScriptedListing{&found->second, 0});
        try {
            if (!Yield(listing, data)) {
                delete Scripted(listing);
                return nullptr;
            }
        } catch (...) {
            delete Scripted(listing);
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
        delete Scripted(listing);
    }

    static bool Identify(ZadeListing* listing, FolderIdentity* identity) {
        const FakeFolder& folder = *Scripted(listing)->Folder;
        if (!folder.Identity) return false;
        *identity = *folder.Identity;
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
    Release();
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

int FakeListing::TimesListed(const std::string& pattern) const {
    std::lock_guard<std::mutex> hold(Lock);
    int times = 0;
    for (const std::string& asked : Asked) times += asked == pattern ? 1 : 0;
    return times;
}

void FakeListing::HoldAfter(int entries) {
    std::lock_guard<std::mutex> hold(Lock);
    HoldAt = entries;
}

void FakeListing::Release() {
    {
        std::lock_guard<std::mutex> hold(Lock);
        HoldAt = -1;
    }
    GateOpened.notify_all();
}

bool FakeListing::Waiting() const {
    std::lock_guard<std::mutex> hold(Lock);
    return WaitingAtGate;
}

int FakeListing::EntriesGiven() const {
    std::lock_guard<std::mutex> hold(Lock);
    return Given;
}
