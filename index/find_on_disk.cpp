#include "index/find_on_disk.h"

#include "index/index_line.h"
#include "platform/listing.h"
#include "platform/path_form.h"
#include "platform/code_page.h"

namespace {

// The name as a recorded path gives it back: the space mark reads as a space.
bool ReadsAs(const char* name, const std::string& component) {
    size_t i = 0;
    for (; name[i] != '\0'; ++i) {
        if (i >= component.size()) return false;
        if (UnmarkSpace(name[i]) != component[i]) return false;
    }
    return i == component.size();
}

// The disk name of the one entry of folder that reads as component.
bool FindIn(const std::string& folder, const std::string& component, std::string& diskName) {
    ZadeFindData data;
    ZadeListingHandle listing(ZadeFirstFileA(ListingPattern(folder).c_str(), &data));
    if (!listing) return false;
    int matches = 0;
    do {
        if (ReadsAs(data.Name, component)) {
            if (++matches > 1) return false;
            diskName = data.DiskName[0] != '\0' ? data.DiskName : data.Name;
        }
    } while (ZadeNextFileA(listing.get(), &data));
    return matches == 1;
}

// The offset of the first separator character at or after from (which
// starts a character); the text's size when there is none.
size_t NextSeparator(const std::string& text, size_t from) {
    const char* begin = text.c_str();
    return static_cast<size_t>(FirstSeparator(begin + from, begin + text.size(), kPathSeparator) -
                               begin);
}

}  // namespace

bool FindOnDisk(const std::string& recorded, std::string& diskPath) {
    size_t cut = NextSeparator(recorded, 0);
    if (cut == recorded.size()) return false;
    std::string found = recorded.substr(0, cut);
    while (cut < recorded.size()) {
        const size_t end = NextSeparator(recorded, cut + 1);
        const std::string component = recorded.substr(cut + 1, end - cut - 1);
        if (component.empty() || component == "." || component == "..") return false;
        std::string diskName;
        if (!FindIn(found, component, diskName)) return false;
        found += kPathSeparator;
        found += diskName;
        cut = end;
    }
    diskPath = found;
    return true;
}

bool ResolveOnDisk(const std::string& recorded, std::string& path, PathSpelling& spelling) {
    if (PathExists(recorded.c_str())) {
        path = recorded;
        spelling = PathSpelling::kRecorded;
        return true;
    }
    if (!FindOnDisk(recorded, path)) return false;
    spelling = PathSpelling::kDisk;
    return true;
}
