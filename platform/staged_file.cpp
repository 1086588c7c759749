/*
 * Creates a file under a temporary name, takes its bytes, and renames it to the target once
 * flushing and closing have succeeded. StageFile fills in the StagedFile, WriteStaged works
 * through its descriptor, and CommitStaged ends it; without a successful commit the destructor
 * removes the temporary file. An empty Temp marks a target written directly, which skips both the
 * rename and the removal.
 */
#include "platform/staged_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "platform/errors.h"
#include "platform/files.h"
#include "platform/interrupt.h"

namespace plat {

StagedFile::~StagedFile() {
    if (Fd >= 0) ::close(Fd);
    if (!Committed && !Temp.empty()) ::unlink(Temp.c_str());
    // Slot is -1 after a commit or a direct write, so Forget must accept that value.
    Forget(Slot);
}

bool StageFile(StagedFile& file, const std::string& named, std::string* reason) {
    auto fail = [reason](const std::string& why) {
        if (reason) *reason = why;
        return false;
    };
    struct stat st {};
    const bool exists = ::stat(named.c_str(), &st) == 0;
    // A symbolic link stays: the file it names is replaced.
    std::string target = named;
    struct stat link {};
    if (exists && S_ISREG(st.st_mode) && ::lstat(named.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) {
        if (char* real = ::realpath(named.c_str(), nullptr)) {
            // Resolving the link also puts the temporary file in the real file's folder, so the
            // rename stays within one folder.
            target = real;
            std::free(real);
        }
    }
    if (exists && S_ISDIR(st.st_mode)) return fail(ReasonText(EISDIR));
    if (exists && !S_ISREG(st.st_mode)) {
        const int fd = ::open(target.c_str(), O_WRONLY | O_CLOEXEC);
        if (fd < 0) return fail(ReasonText(errno));
        file.Target = target;
        file.Fd = fd;
        return true;
    }
    const size_t slash = target.rfind('/');
    // "out/a.png" splits into "out/" and "a.png"; without a slash dir is empty, which means the
    // current folder.
    const std::string dir = slash == std::string::npos ? "" : target.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
    if (name.empty()) return fail(ReasonText(EISDIR));
    const std::string suffix = ".part";
    // mkstemps writes the chosen letters into its argument, so it needs a writable,
    // null-terminated buffer.
    std::vector<char> temp;
    for (char c : dir + "." + name + ".XXXXXX" + suffix) temp.push_back(c);
    temp.push_back('\0');
    // No moment between making the file and telling the interrupt table.
    HeldInterrupts held;
    const int fd = ::mkstemps(temp.data(), int(suffix.size()));
    if (fd < 0) return fail(ReasonText(errno));
    std::string why;
    const int slot = RemoveOnInterrupt(temp.data(), &why);
    if (slot < 0) {
        ::close(fd);
        ::unlink(temp.data());
        return fail(why);
    }
    // A new file gets the modes any new file of this user gets (mkstemps
    // makes it 0600).
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(fd, 0666 & ~mask);
    file.Target = target;
    file.Temp = temp.data();
    file.Fd = fd;
    file.Slot = slot;
    return true;
}

bool WriteStaged(StagedFile& file, const void* data, size_t size, std::string* reason) {
    const int err = WriteAll(file.Fd, data, size);
    if (err != 0 && reason) *reason = ReasonText(err);
    return err == 0;
}

bool CommitStaged(StagedFile& file, std::string* reason) {
    int err = 0;
    // Pipes and many devices cannot be synced and answer EINVAL, which is no failure here.
    if (file.Sync && ::fsync(file.Fd) != 0 && errno != EINVAL) err = errno;
    if (::close(file.Fd) != 0 && err == 0) err = errno;
    // Cleared even when close failed, so that the destructor does not close the number again.
    file.Fd = -1;
    HeldInterrupts held;
    if (err == 0 && !file.Temp.empty() && std::rename(file.Temp.c_str(), file.Target.c_str()) != 0) err = errno;
    if (err != 0) {
        if (reason) *reason = ReasonText(err);
        return false;
    }
    file.Committed = true;
    Forget(file.Slot);
    file.Slot = -1;
    return true;
}

}  // namespace plat
