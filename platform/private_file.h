// The file a build writes on its own and then puts in the place of another.
//
// It is created under a name nobody else holds (never replacing anything) and
// held while it is written, so that another build's clean-up of stale files
// leaves it alone; it takes the target's place in one atomic step while still
// held, so the target is always one whole file, the old or the new.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

class PrivateFile {
public:
    PrivateFile() = default;
    PrivateFile(const PrivateFile&) = delete;
    PrivateFile& operator=(const PrivateFile&) = delete;
    // Closes it and, unless it was put in place, removes it.
    ~PrivateFile();

    // Creates the file at path; false when the name is taken or the file
    // cannot be made there.
    bool Create(const std::string& path);
    // Writes all of bytes; false when they did not all reach the file.
    bool Write(const char* bytes, size_t count);
    // Puts the file, its data on disk first, in the place of target, which is
    // in the same folder; false when that cannot be done, target then as it was.
    bool PutInPlace(const std::string& target);
    // Closes it, keeping it where it is.
    void CloseKeeping() {
        Kept = true;
        Discard();
    }
    // Closes it and, unless it was put in place or is to be kept, removes it.
    void Discard();

    bool IsOpen() const { return Handle != kNoHandle; }
    const std::string& Path() const { return Name; }

private:
    static constexpr intptr_t kNoHandle = -1;
    // Takes the freshly made file at path as this one.
    void Hold(intptr_t handle, const std::string& path) {
        Handle = handle;
        Name = path;
        Kept = false;
    }
    intptr_t Handle = kNoHandle;
    std::string Name;
    bool Kept = false;  // put in place, or to be kept where it is: closing leaves it
};

// The system steps that put a private file in place, in their order: its
// data to disk, then its new name, then, where the system writes names
// apart from data, the folder's names to disk. Until the data is on disk a
// new name could outlive it in a power cut, leaving the target empty.
struct PlacingSteps {
    bool (*FlushData)(intptr_t handle);
    bool (*Rename)(intptr_t handle, const std::string& from, const std::string& to);
    bool (*FlushFolder)(const std::string& folder);  // nullptr where not needed
};
const PlacingSteps& PlatformPlacingSteps();
// Replaces the steps in use (nullptr restores the platform's); for tests.
void SetPlacingSteps(const PlacingSteps* steps);
const PlacingSteps& CurrentPlacingSteps();

// Removes the regular files in folder whose names isStale accepts and that
// no live build holds (left by builds that ended without finishing). folder
// "" is the current directory.
void RemoveStaleFiles(const std::string& folder,
                      const std::function<bool(const std::string& name)>& isStale);

// This process's number, which makes a temporary name its own.
uint32_t CurrentProcessNumber();

// The full path of folder ("" the current one) as a walk from its root names
// it: "c:\\kz" on Windows, "/home/kz" on POSIX, "c:" and "" for the roots.
// False when it cannot be told.
bool FullFolderPath(const std::string& folder, std::string& full);
