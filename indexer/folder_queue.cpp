#include "indexer/folder_queue.h"

#include "indexer/table_listing.h"

namespace {
// Listings kept for reuse, so that a folder's entries cost no allocation.
constexpr size_t kSpareListings = 64;
}  // namespace

void ListQueuedFolder(const QueuedFolder& folder, FolderListing& out) {
    if (folder.Table)
        ListTableFolder(*folder.Table, folder.Record, folder.DiskPath(), out);
    else
        ListFolder(folder.DiskPath(), out);
}

std::unique_ptr<FolderListing> FolderQueue::SpareLocked() {
    if (Spare.empty()) return std::make_unique<FolderListing>();
    std::unique_ptr<FolderListing> listing = std::move(Spare.back());
    Spare.pop_back();
    return listing;
}

FolderQueue::Slot* FolderQueue::ClaimNextLocked() {
    // The front is never held back: nothing is listed ahead while it waits.
    if (Claimed >= Slots.size() ||
        (Claimed > 0 && (AheadEntries >= kAheadEntries || Claimed >= kAheadFolders))) {
        return nullptr;
    }
    Slot& slot = Slots[Claimed++];
    slot.Is = State::Claimed;
    slot.Listing = SpareLocked();
    return &slot;
}

void FolderQueue::ListClaimed(Slot& slot, std::unique_lock<std::mutex>& hold) {
    // The slot stays where it is: only its own taker removes it, once listed.
    hold.unlock();
    ListQueuedFolder(slot.Folder, *slot.Listing);
    hold.lock();
    slot.Is = State::Listed;
    AheadEntries += slot.Listing->Entries.size();
    Changed.notify_all();
}

void FolderQueue::Append(std::vector<QueuedFolder>& found) {
    if (found.empty()) return;
    {
        std::lock_guard<std::mutex> hold(Lock);
        for (QueuedFolder& folder : found)
            Slots.push_back(Slot{std::move(folder), State::Waiting, nullptr});
    }
    found.clear();
    Changed.notify_all();
}

bool FolderQueue::TakeNext(QueuedFolder& folder, std::unique_ptr<FolderListing>& listing) {
    std::unique_lock<std::mutex> hold(Lock);
    if (listing && Spare.size() < kSpareListings) {
        listing->Clear();
        Spare.push_back(std::move(listing));
    }
    listing.reset();
    if (Slots.empty()) return false;
    for (;;) {
        Slot& front = Slots.front();
        if (front.Is == State::Listed) break;
        // The front when it waits; otherwise the other thread lists it, and
        // the next waiting folder is listed here meanwhile.
        if (Slot* next = ClaimNextLocked()) {
            ListClaimed(*next, hold);
            continue;
        }
        Changed.wait(hold);
    }
    Slot& front = Slots.front();
    folder = std::move(front.Folder);
    listing = std::move(front.Listing);
    AheadEntries -= listing->Entries.size();
    Slots.pop_front();
    --Claimed;
    hold.unlock();
    Changed.notify_all();  // room to read ahead again
    return true;
}

void FolderQueue::ListAhead() {
    std::unique_lock<std::mutex> hold(Lock);
    while (!Stopping) {
        if (Slot* slot = ClaimNextLocked()) {
            ListClaimed(*slot, hold);
        } else {
            Changed.wait(hold);
        }
    }
}

void FolderQueue::Stop() {
    {
        std::lock_guard<std::mutex> hold(Lock);
        Stopping = true;
    }
    Changed.notify_all();
}

size_t FolderQueue::Waiting() const {
    std::lock_guard<std::mutex> hold(Lock);
    return Slots.size();
}
