// A scripted listing and drive service: folders with their entries in a
// fixed order, drive masks and types, listings that cannot start or that
// fail midway, and a gate that holds a build after so many entries, so that
// a test sees a window while the build is under way and decides when it
// goes on. Folders are listed from two threads at once during a build, so
// the service guards what it records; BeforeEntry runs on either thread.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/listing.h"

struct FakeEntry {
    std::string Name;
    uint32_t Attributes;
    uint64_t Size;
    std::string DiskName{};  // how the disk spells it, where Name does not
    bool MountPoint = false;
    // The identity the listing tells with the entry, as Windows does for mounts.
    std::optional<FolderIdentity> MountIdentity = std::nullopt;
};

struct FakeFolder {
    std::vector<FakeEntry> Entries;
    // The listing yields this many entries and then fails; -1 for all.
    int FailAfter = -1;
    std::optional<FolderIdentity> Identity = std::nullopt;
    bool Throws = false;  // its listing throws as it starts
};

class FakeListing {
public:
    FakeListing();
    ~FakeListing();  // opens the gate and puts the platform's services back
    FakeListing(const FakeListing&) = delete;
    FakeListing& operator=(const FakeListing&) = delete;

    // Folders by disk path as the walk spells them; a folder not named cannot be listed.
    std::map<std::string, FakeFolder> Folders;
    uint32_t DriveMask = 0;
    std::map<std::string, int> DriveTypes;  // by "c:"; kDriveFixed when absent
    // Called before every entry is handed out, and at the end of each listing.
    std::function<void()> BeforeEntry;

    std::vector<std::string> Patterns() const;  // every pattern asked for, in order
    void ClearPatterns();
    int OpenListings() const;  // started and not yet closed
    int TimesListed(const std::string& pattern) const;

    // Entries are handed out until this many have gone in all; then the
    // listing waits until Release. -1: never hold.
    void HoldAfter(int entries);
    void Release();
    bool Waiting() const;  // true while a listing waits at the gate
    int EntriesGiven() const;

    static FakeEntry File(const std::string& name, uint64_t size = 0) {
        return {name, 0x20, size, "", false, std::nullopt};
    }
    static FakeEntry Folder(const std::string& name, const std::string& diskName = "") {
        return {name, kAttrFolder, 0, diskName, false, std::nullopt};
    }
    // A folder below a root, as Windows lists it: "." and ".." first.
    static FakeFolder Listed(std::vector<FakeEntry> entries) {
        entries.insert(entries.begin(), {Folder("."), Folder("..")});
        return FakeFolder{entries};
    }

private:
    friend struct FakeListingAccess;
    mutable std::mutex Lock;
    std::condition_variable GateOpened;
    std::vector<std::string> Asked;
    int Open = 0;
    int HoldAt = -1;
    int Given = 0;
    bool WaitingAtGate = false;
};
