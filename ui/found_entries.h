// The entries of one search as the found list gets them: the text the list
// shows and the path the index recorded, numbered in the order they came. The
// number is each list item's data, since the list sorts what it is given.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class FoundEntries {
public:
    // Keeps the storage for the next search.
    void Clear() {
        ShownTexts.clear();
        RecordedTexts.clear();
        ShownStart.clear();
        RecordedStart.clear();
    }
    void Add(const char* shown, const char* recorded) {
        ShownStart.push_back(static_cast<uint32_t>(ShownTexts.size()));
        ShownTexts.append(shown).push_back('\0');
        RecordedStart.push_back(static_cast<uint32_t>(RecordedTexts.size()));
        RecordedTexts.append(recorded).push_back('\0');
    }
    size_t Count() const { return ShownStart.size(); }
    // Valid until the next Add or Clear.
    const char* Shown(size_t entry) const { return ShownTexts.data() + ShownStart[entry]; }
    const char* Recorded(size_t entry) const { return RecordedTexts.data() + RecordedStart[entry]; }
    // Every shown text with its terminator.
    size_t ShownBytes() const { return ShownTexts.size(); }

private:
    std::string ShownTexts;  // back to back, each with its terminator
    std::string RecordedTexts;
    std::vector<uint32_t> ShownStart;
    std::vector<uint32_t> RecordedStart;
};
