#include "indexer/table_listing.h"

#include <exception>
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

}  // namespace

void ListTableFolder(const FileTable& table, uint32_t folder, const std::string& diskPath,
                     FolderListing& out) {
    out.Clear();
    try {
        if (!FolderOpens(diskPath)) return;
        out.Started = true;
        ZadeFindData data;
        const size_t count = table.NameCount(folder);
        for (size_t i = 0; i < count; ++i) {
            const FileTable::Name name = table.NameAt(folder, i);
            if (!DescribeWideName(name.Text, name.Length, &data)) continue;
            if (DescribedBySystem(table, name.Record)) {
                // Gone since the table was read: the listing would not show it.
                if (!DescribeEntry(diskPath, &data)) continue;
            } else {
                data.Attributes = table.Attributes(name.Record) & ~kAttrReparsePoint;
                if (table.IsFolder(name.Record)) data.Attributes |= kAttrFolder;
                data.Size = table.IsFolder(name.Record) ? 0 : table.Size(name.Record);
            }
            // A folder the system shows where the table has none is listed through the system.
            AddListedEntry(data, ListedFromTable(table, name.Record) ? name.Record : 0, out);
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
