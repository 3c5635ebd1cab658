#include "indexer/table_listing.h"

#include <exception>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/listing.h"

namespace {

// Whether an entry is described by the system rather than from the table.
bool DescribedBySystem(const FileTable& table, uint32_t record) {
    return table.IsReparsePoint(record) || (table.Attributes(record) & kAttrSystem) != 0;
}

// Whether the walk lists the entry's contents from the table.
bool ListedFromTable(const FileTable& table, uint32_t record) {
    return table.IsFolder(record) && !table.IsReparsePoint(record);
}

// Adds the entry name of folder, described as the listing describes it;
// data holds its names already.
void AddEntry(const FileTable& table, const FileTable::Name& name, const std::string& diskPath,
              ZadeFindData& data, FolderListing& out) {
    if (DescribedBySystem(table, name.Record)) {
        // Gone since the table was read: the listing would not show it.
        if (!DescribeEntry(diskPath, &data)) return;
    } else {
        data.Attributes = table.Attributes(name.Record) & ~kAttrReparsePoint;
        if (table.IsFolder(name.Record)) data.Attributes |= kAttrFolder;
        data.Size = table.IsFolder(name.Record) ? 0 : table.Size(name.Record);
    }
    // A folder the system shows where the table has none is listed through the system.
    AddListedEntry(data, ListedFromTable(table, name.Record) ? name.Record : 0, out);
}

// The folder's names in the order of the system's listing (order: names
// each followed by a NUL). A name the table lacks, or the listing, was made
// or removed since the table was read, and is left out.
void AddInListingOrder(const FileTable& table, uint32_t folder, const std::string& diskPath,
                       const std::string& order, FolderListing& out) {
    ZadeFindData data;
    const size_t count = table.NameCount(folder);
    std::string spellings;
    std::vector<size_t> at(count);
    for (size_t i = 0; i < count; ++i) {
        const FileTable::Name name = table.NameAt(folder, i);
        at[i] = spellings.size();
        if (DescribeWideName(name.Text, name.Length, &data)) spellings.append(DiskSpelling(data));
        spellings.append(1, '\0');
    }
    std::unordered_map<std::string_view, size_t> byName;
    byName.reserve(count);
    for (size_t i = 0; i < count; ++i) byName.emplace(spellings.data() + at[i], i);
    for (size_t start = 0; start < order.size();) {
        const std::string_view listed(order.data() + start);
        start += listed.size() + 1;
        const auto found = byName.find(listed);
        if (found == byName.end()) continue;
        const FileTable::Name name = table.NameAt(folder, found->second);
        if (DescribeWideName(name.Text, name.Length, &data))
            AddEntry(table, name, diskPath, data, out);
    }
}

}  // namespace

bool FolderOpenings::Opens(uint32_t securityId, const std::string& diskPath, std::string& order) {
    if (!ByDescriptor || securityId == 0) return Open(diskPath, order);
    {
        std::lock_guard<std::mutex> hold(Lock);
        if (Granted.count(securityId) != 0) {
            order.clear();
            return true;
        }
    }
    if (!Open(diskPath, order)) return false;
    std::lock_guard<std::mutex> hold(Lock);
    Granted.insert(securityId);
    return true;
}

void ListTableFolder(const TableDrive& drive, uint32_t folder, const std::string& diskPath,
                     FolderListing& out) {
    const FileTable& table = drive.Table;
    out.Clear();
    try {
        std::string order;
        if (!drive.Openings.Opens(table.SecurityId(folder), diskPath, order)) return;
        out.Started = true;
        if (!order.empty()) {
            AddInListingOrder(table, folder, diskPath, order, out);
            return;
        }
        ZadeFindData data;
        const size_t count = table.NameCount(folder);
        for (size_t i = 0; i < count; ++i) {
            const FileTable::Name name = table.NameAt(folder, i);
            if (DescribeWideName(name.Text, name.Length, &data))
                AddEntry(table, name, diskPath, data, out);
        }
    } catch (...) {
        out.Error = std::current_exception();
    }
}

bool TableNamesListable(const FileTable& table) {
    std::vector<uint32_t> folders{FileTable::kRoot};
    // A folder met twice would be a table that is no tree: never walked.
    size_t visits = 0;
    while (!folders.empty()) {
        if (++visits > table.Entries() + 1) return false;
        const uint32_t folder = folders.back();
        folders.pop_back();
        const size_t count = table.NameCount(folder);
        for (size_t i = 0; i < count; ++i) {
            const FileTable::Name name = table.NameAt(folder, i);
            if (!WideNameListable(name.Text, name.Length)) return false;
            if (ListedFromTable(table, name.Record)) folders.push_back(name.Record);
        }
    }
    return true;
}
