/*
 * Turns inotify events on folders into the list of given names they touch. OpenWatch must succeed
 * first; WatchFiles then maps names to a folder and an entry in it, and ChangedFiles drains the
 * queue and matches event names against those entries. The Folders list ties the two together
 * through the watch descriptor. A name whose folder is missing is followed through a folder above
 * it, so WatchFiles has to run again once that part of the path appears.
 */
#include "platform/watch.h"

#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "platform/errors.h"
#include "platform/files.h"
#include "platform/letter_case.h"

namespace plat {
namespace {

// IN_ONLYDIR is no event: it makes adding the watch fail when the path is not a directory.
constexpr uint32_t FolderEvents = IN_CLOSE_WRITE | IN_MODIFY | IN_ATTRIB | IN_CREATE | IN_DELETE | IN_MOVED_FROM |
                                  IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;

// Splits a path into its folder ("." when it has none) and its last name.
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

// The folder to watch for a name and the entry to look for in it: the
// name's own folder when it exists, otherwise the nearest folder above it
// that exists, looking for the first missing folder of the path.
void WhereToWatch(const std::string& given, std::string& folder, std::string& entry) {
    std::string path = Slashes(given);
    SplitPath(path, folder, entry);
    // Climbs one folder per round. For "a/b/c.txt" with only "a" present, the first round finds
    // "a/b" missing and moves to folder "a", entry "b"; the second resolves "a" and stops. The
    // creation of "b" is then what gets the name reported.
    while (folder != "." && folder != "/") {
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

WatchedFolder* FolderOf(Watch& w, int descriptor) {
    for (WatchedFolder& f : w.Folders)
        if (f.Descriptor == descriptor) return &f;
    return nullptr;
}

void Report(std::vector<std::string>& out, const std::string& given) {
    if (std::find(out.begin(), out.end(), given) == out.end()) out.push_back(given);
}

}  // namespace

bool OpenWatch(Watch& w, std::string* error) {
    CloseWatch(w);
    w.Fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (w.Fd < 0) {
        if (error) *error = ReasonText(errno);
        return false;
    }
    return true;
}

void WatchFiles(Watch& w, const std::vector<std::string>& names, std::vector<std::string>& warnings) {
    if (w.Fd < 0) return;
    // Only the names are cleared. The descriptors stay, so a folder that is still needed keeps its
    // watch and its queued events.
    for (WatchedFolder& f : w.Folders) f.Names.clear();
    for (const std::string& given : names) {
        std::string folder, entry;
        WhereToWatch(given, folder, entry);
        if (entry.empty()) continue;
        // For a folder already watched the kernel returns the same descriptor, so FolderOf below
        // finds the existing entry even if the path is spelled differently.
        int wd = ::inotify_add_watch(w.Fd, folder.c_str(), FolderEvents);
        if (wd < 0) {
            if (errno == ENOSPC) {
                if (!w.LimitReported)
                    warnings.push_back("the system's limit of watched folders is reached (fs.inotify.max_user_watches); "
                                       "changes in some folders are not seen");
                w.LimitReported = true;
            } else {
                warnings.push_back("cannot watch " + folder + ": " + ReasonText(errno));
            }
            continue;
        }
        WatchedFolder* f = FolderOf(w, wd);
        if (!f) {
            w.Folders.push_back(WatchedFolder{wd, folder, {}, nullptr});
            f = &w.Folders.back();
        }
        f->Names.push_back(FollowedName{entry, given});
    }
    // Folders nothing is followed in any more are let go.
    std::vector<WatchedFolder> kept;
    for (WatchedFolder& f : w.Folders) {
        if (f.Names.empty())
            ::inotify_rm_watch(w.Fd, f.Descriptor);
        else
            kept.push_back(std::move(f));
    }
    w.Folders = std::move(kept);
}

std::vector<std::string> ChangedFiles(Watch& w, int timeoutMs) {
    std::vector<std::string> changed;
    if (w.Fd < 0) return changed;
    struct pollfd p{w.Fd, POLLIN, 0};
    int ready;
    do ready = ::poll(&p, 1, timeoutMs);
    while (ready < 0 && errno == EINTR);
    if (ready <= 0) return changed;
    alignas(struct inotify_event) char buf[16384];
    for (;;) {
        ssize_t n = ::read(w.Fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        // The descriptor is non-blocking, so an empty queue ends the loop here with EAGAIN.
        if (n <= 0) break;
        for (ssize_t at = 0; at + ssize_t(sizeof(struct inotify_event)) <= n;) {
            const auto* e = reinterpret_cast<const struct inotify_event*>(buf + at);
            // Events vary in length, as len counts the name with its padding. The step is taken
            // before the event is handled because the branches below use continue.
            at += ssize_t(sizeof(struct inotify_event) + e->len);
            // This event belongs to no watch, so it has to be handled before the lookup by
            // descriptor, which would drop it.
            if (e->mask & IN_Q_OVERFLOW) {  // events were lost: anything may have changed
                for (const WatchedFolder& all : w.Folders)
                    for (const FollowedName& fn : all.Names) Report(changed, fn.Given);
                continue;
            }
            WatchedFolder* f = FolderOf(w, e->wd);
            // Events can still be queued for a watch that WatchFiles has removed, including the
            // IN_IGNORED that its removal causes.
            if (!f) continue;
            // The folder itself went away or moved: everything in it changed.
            bool whole = e->mask & (IN_DELETE_SELF | IN_MOVE_SELF | IN_IGNORED);
            // An event about the folder itself has no name. The empty string matches no entry,
            // since WatchFiles skips empty ones, so such an event counts only through whole.
            std::string name = e->len ? std::string(e->name) : std::string();
            for (const FollowedName& fn : f->Names)
                if (whole || SameIgnoringCase(fn.Name, name)) Report(changed, fn.Given);
        }
    }
    return changed;
}

void CloseWatch(Watch& w) {
    if (w.Fd >= 0) ::close(w.Fd);
    w.Fd = -1;
    w.Folders.clear();
    w.LimitReported = false;
}

}  // namespace plat
