#include "indexer/folder_listing.h"

#include <cstring>

#include "index/index_line.h"
#include "platform/path_form.h"

namespace {

bool IsDotName(const char* name) {
    return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

}  // namespace

void AddListedEntry(const ZadeFindData& data, uint32_t tableRecord, FolderListing& out) {
    if (IsDotName(data.Name)) return;
    ListedEntry entry{};
    entry.NameAt = static_cast<uint32_t>(out.Names.size());
    entry.NameLength = static_cast<uint32_t>(std::strlen(data.Name));
    out.Names.append(data.Name, entry.NameLength + 1);
    entry.Walked = IsFolderToWalk(data);
    if (entry.Walked && data.DiskName[0] != '\0') {
        entry.DiskNameAt = static_cast<uint32_t>(out.Names.size());
        entry.DiskNameLength = static_cast<uint32_t>(std::strlen(data.DiskName));
        out.Names.append(data.DiskName, entry.DiskNameLength + 1);
    }
    entry.Size = IndexedSize(data.Size);
    entry.TableRecord = entry.Walked ? tableRecord : 0;
    if (entry.Walked && data.MountIdentified) {
        out.Mounts.push_back({static_cast<uint32_t>(out.Entries.size()), data.MountIdentity});
    }
    out.Entries.push_back(entry);
}

void FolderListing::Clear() {
    Started = false;
    Identified = false;
    Mounts.clear();
    Entries.clear();
    Names.clear();
    Error = nullptr;
}

void ListFolder(const std::string& diskPath, FolderListing& out) {
    out.Clear();
    try {
        ZadeFindData data;
        ZadeListingHandle listing(ZadeFirstFileA(ListingPattern(diskPath).c_str(), &data));
        if (!listing) return;
        out.Started = true;
        out.Identified = ZadeIdentify(listing.get(), &out.Identity);
        do {
            AddListedEntry(data, 0, out);
        } while (ZadeNextFileA(listing.get(), &data));
    } catch (...) {
        out.Error = std::current_exception();
    }
}
