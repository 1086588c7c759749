// watch on Windows: each folder that holds a followed name is opened and
// read with ReadDirectoryChangesW, overlapped, so that ChangedFiles waits
// on the events of all of them at once.
#include "platform/watch.h"

#include <windows.h>

#include <algorithm>
#include <cerrno>

#include "platform/errors.h"
#include "platform/files.h"
#include "platform/letter_case.h"
#include "platform/wide_names_win.h"

namespace plat {

// One open folder with its outstanding read. The system writes into Pending and Buffer while the
// read runs, so the object must not move; WatchedFolder holds it by pointer, which lets the
// Folders vector grow and be rebuilt freely. The destructor cancels the read and waits for it to
// end before the memory and the handles go.
struct FolderChanges {
    HANDLE Folder = INVALID_HANDLE_VALUE;
    HANDLE Event = nullptr;
    OVERLAPPED Pending{};
    bool Reading = false;
    alignas(DWORD) unsigned char Buffer[32768];
    ~FolderChanges() {
        if (Folder != INVALID_HANDLE_VALUE) {
            if (Reading) {
                ::CancelIoEx(Folder, &Pending);
                DWORD n;
                ::GetOverlappedResult(Folder, &Pending, &n, TRUE);
            }
            ::CloseHandle(Folder);
        }
        if (Event) ::CloseHandle(Event);
    }
};

namespace {

constexpr DWORD Changes = FILE_NOTIFY_CHANGE_FILE_NAME | FILE_NOTIFY_CHANGE_DIR_NAME | FILE_NOTIFY_CHANGE_ATTRIBUTES |
                          FILE_NOTIFY_CHANGE_SIZE | FILE_NOTIFY_CHANGE_LAST_WRITE | FILE_NOTIFY_CHANGE_CREATION;

void SplitPath(const std::string& path, std::string& folder, std::string& name) {
    size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) {
        folder = ".";
        name = path;
    } else {
        folder = slash == 0 ? "/" : path.substr(0, slash);
        name = path.substr(slash + 1);
    }
}

// The places where the climb in WhereToWatch ends. Without the drive forms, splitting "C:" once
// more would give folder "." and entry "C:".
bool IsRoot(const std::string& folder) {
    return folder == "." || folder == "/" || (folder.size() == 2 && folder[1] == ':') ||
           (folder.size() == 3 && folder[1] == ':' && folder[2] == '/');
}

void WhereToWatch(const std::string& given, std::string& folder, std::string& entry) {
    std::string path = Slashes(given);
    SplitPath(path, folder, entry);
    while (!IsRoot(folder)) {
        if (auto resolved = ResolveName(folder)) {
            folder = *resolved;
            return;
        }
        std::string up, missing;
        SplitPath(folder, up, missing);
        folder = up;
        entry = missing;
    }
}

// Starts the next read and returns whether it is pending. It overwrites Pending and resets the
// event, so the previous read must have finished. Changes made between two reads are held by the
// system for the open handle and come with the next one.
bool Arm(FolderChanges& c) {
    ::ResetEvent(c.Event);
    c.Pending = OVERLAPPED{};
    c.Pending.hEvent = c.Event;
    c.Reading = ::ReadDirectoryChangesW(c.Folder, c.Buffer, sizeof c.Buffer, FALSE, Changes, nullptr, &c.Pending,
                                        nullptr) != 0;
    return c.Reading;
}

std::shared_ptr<FolderChanges> OpenFolder(const std::string& folder, int& err) {
    auto c = std::make_shared<FolderChanges>();
    c->Folder = ::CreateFileW(Widen(folder).c_str(), FILE_LIST_DIRECTORY,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                              FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OVERLAPPED, nullptr);
    if (c->Folder == INVALID_HANDLE_VALUE) {
        err = LastErrno();
        return nullptr;
    }
    // Manual reset: ChangedFiles tests an event a second time to find out which folders are ready,
    // and an automatic reset would already have been used up by the first wait.
    c->Event = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (!c->Event || !Arm(*c)) {
        // Taken before the return, because the destructor closes handles and could change the last
        // error.
        err = LastErrno();
        return nullptr;
    }
    return c;
}

void Report(std::vector<std::string>& out, const std::string& given) {
    if (std::find(out.begin(), out.end(), given) == out.end()) out.push_back(given);
}

// The changes a finished read holds, then the read again.
void Collect(WatchedFolder& f, std::vector<std::string>& changed) {
    FolderChanges& c = *f.Changes;
    DWORD n = 0;
    if (!c.Reading || !::GetOverlappedResult(c.Folder, &c.Pending, &n, FALSE)) {
        if (c.Reading && ::GetLastError() == ERROR_IO_INCOMPLETE) return;
        n = 0;   // the read failed: anything may have changed
    }
    c.Reading = false;
    // A read that succeeds with zero bytes means that the changes did not fit the buffer, so which
    // names changed is unknown and all of the folder's names are reported.
    if (n == 0) {
        for (const FollowedName& fn : f.Names) Report(changed, fn.Given);
    } else {
        for (DWORD at = 0;;) {
            const auto* e = reinterpret_cast<const FILE_NOTIFY_INFORMATION*>(c.Buffer + at);
            // FileName has no terminator and its length is in bytes: 10 bytes are 5 characters.
            const std::string name = Narrow(std::wstring(e->FileName, e->FileNameLength / sizeof(WCHAR)));
            for (const FollowedName& fn : f.Names)
                if (SameIgnoringCase(fn.Name, name)) Report(changed, fn.Given);
            if (e->NextEntryOffset == 0) break;
            at += e->NextEntryOffset;
        }
    }
    if (!Arm(c)) {
        // The folder went away: everything in it changed.
        for (const FollowedName& fn : f.Names) Report(changed, fn.Given);
    }
}

}  // namespace

// There is no common descriptor to open, so 0 only marks the watch as open. The handles are opened
// folder by folder in WatchFiles, and error is left untouched.
bool OpenWatch(Watch& w, std::string*) {
    CloseWatch(w);
    w.Fd = 0;
    return true;
}

void WatchFiles(Watch& w, const std::vector<std::string>& names, std::vector<std::string>& warnings) {
    if (w.Fd < 0) return;
    for (WatchedFolder& f : w.Folders) f.Names.clear();
    for (const std::string& given : names) {
        std::string folder, entry;
        WhereToWatch(given, folder, entry);
        if (entry.empty()) continue;
        // Names in one folder share a single handle and read. Folders are matched by path here, as
        // there is no descriptor from the system to compare.
        auto known = std::find_if(w.Folders.begin(), w.Folders.end(),
                                  [&](const WatchedFolder& f) { return SameIgnoringCase(f.Path, folder); });
        WatchedFolder* f = known == w.Folders.end() ? nullptr : &*known;
        if (!f) {
            int err = 0;
            auto changes = OpenFolder(folder, err);
            if (!changes) {
                warnings.push_back("cannot watch " + folder + ": " + ReasonText(err));
                continue;
            }
            // ChangedFiles waits on all folders in one call, which takes at most this many
            // handles. The folder just opened is closed again when changes goes out of scope.
            if (w.Folders.size() >= MAXIMUM_WAIT_OBJECTS) {
                if (!w.LimitReported)
                    warnings.push_back("more than 64 folders hold watched files; changes in some folders are not seen");
                w.LimitReported = true;
                continue;
            }
            // New folders go at the end and the clean-up below keeps the order, so the last number
            // is the highest: after 1 and 3 comes 4, and no two entries share one.
            const int id = w.Folders.empty() ? 1 : w.Folders.back().Descriptor + 1;
            w.Folders.push_back(WatchedFolder{id, folder, {}, changes});
            f = &w.Folders.back();
        }
        f->Names.push_back(FollowedName{entry, given});
    }
    // Folders left out of kept are destroyed by the assignment, which cancels their reads and
    // closes their handles.
    std::vector<WatchedFolder> kept;
    for (WatchedFolder& f : w.Folders)
        if (!f.Names.empty()) kept.push_back(std::move(f));
    w.Folders = std::move(kept);
}

std::vector<std::string> ChangedFiles(Watch& w, int timeoutMs) {
    std::vector<std::string> changed;
    if (w.Fd < 0 || w.Folders.empty()) {
        // A wait on zero handles would fail at once and a caller's loop would spin, so the time is
        // slept through instead; with -1 this never returns.
        if (timeoutMs != 0 && w.Fd >= 0) ::Sleep(timeoutMs < 0 ? INFINITE : DWORD(timeoutMs));
        return changed;
    }
    std::vector<HANDLE> events;
    for (const WatchedFolder& f : w.Folders) events.push_back(f.Changes->Event);
    // The system may tell of one save in several reads, and of names not
    // followed: wait on until a followed name changed or the time is up.
    const ULONGLONG until = timeoutMs < 0 ? 0 : ::GetTickCount64() + ULONGLONG(timeoutMs);
    for (;;) {
        DWORD wait = INFINITE;
        if (timeoutMs >= 0) {
            const ULONGLONG now = ::GetTickCount64();
            // Only the rest of the time is waited: with 500 ms, an unrelated change after 200 ms
            // leaves 300. Once the time is up, 0 still allows one last look without blocking.
            wait = now >= until ? 0 : DWORD(until - now);
        }
        const DWORD ready = ::WaitForMultipleObjects(DWORD(events.size()), events.data(), FALSE, wait);
        if (ready == WAIT_TIMEOUT || ready == WAIT_FAILED) return changed;
        // The wait names just one ready handle, so every folder is tested; otherwise a busy folder
        // early in the list could hide the later ones.
        for (WatchedFolder& f : w.Folders)
            if (::WaitForSingleObject(f.Changes->Event, 0) == WAIT_OBJECT_0) Collect(f, changed);
        if (!changed.empty()) break;
        if (wait == 0) return changed;
    }
    // One save is told in pieces (a file created, then written): the
    // pieces that follow within a moment belong to it.
    for (int round = 0; round < 16; ++round) {
        // Stops after 30 ms without news. Timeout and failure codes both lie above the handle
        // count, so one comparison covers them. Sixteen rounds cap the extra waiting at 480 ms,
        // which can come on top of timeoutMs.
        if (::WaitForMultipleObjects(DWORD(events.size()), events.data(), FALSE, 30) >= WAIT_OBJECT_0 + events.size())
            break;
        for (WatchedFolder& f : w.Folders)
            if (::WaitForSingleObject(f.Changes->Event, 0) == WAIT_OBJECT_0) Collect(f, changed);
    }
    return changed;
}

void CloseWatch(Watch& w) {
    w.Fd = -1;
    // Dropping the folders runs the FolderChanges destructors, which end the pending reads.
    w.Folders.clear();
    w.LimitReported = false;
}

}  // namespace plat
