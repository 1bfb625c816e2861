// The cards' state on Linux: a 0600 file of this user in a folder only the user
// may write, mapped shared by every process on the same machine file.
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "echo.h"
#include "shared_state.h"
#include "shared_state_os.h"
#include "simulator.h"

namespace tarvexsim {
namespace {

std::string Errno() {
    return std::strerror(errno);
}

FileOpen OpenFailed(OpenFailure& failure) {
    failure.inPlace = errno == ELOOP || errno == EISDIR;
    failure.why = Errno();
    return FileOpen::Failed;
}

}  // namespace

std::string SharedStatePath(const std::string& stateDir, const std::string& machinePath) {
    return stateDir + SharedStateFileName('/', machinePath);
}

void* MapPrivateState(size_t size, std::string& why) {
    void* p = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    if (p != MAP_FAILED) return p;
    why = Errno();
    return nullptr;
}

// Only its user may create files in the folder of the shared state, so that nobody
// else can create the state first, or replace it; the folder is made when absent.
bool CanKeepStatePrivate(const std::string& path, std::string& error) {
    const std::string folder = path.substr(0, path.find_last_of('/'));
    const std::string shown = tarvexmsg::Echo(folder, tarvexmsg::kMostPathBytes);
    if (folder.empty()) {
        error = std::string("no folder for the shared state of the simulated cards: set ") +
                "XDG_RUNTIME_DIR (or HOME), " + kPrivateStateHint;
        return false;
    }
    struct stat st {};
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
        error = "cannot make the folder for shared state " + shown + ": " + Errno();
        return false;
    }
    if (::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        error = "the folder for shared state " + shown + " is not a folder";
        return false;
    }
    if (st.st_uid != ::geteuid() || (st.st_mode & 022) != 0) {
        char mode[8];
        std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(st.st_mode & 07777));
        error = "the folder for shared state " + shown + " (mode " + mode + ", owner " +
                std::to_string(st.st_uid) + ") lets others create files in it; point " +
                "XDG_RUNTIME_DIR at a folder of your own with mode 0700, " + kPrivateStateHint;
        return false;
    }
    return true;
}

void StateFile::Close() {
    if (handle >= 0) ::close(static_cast<int>(handle));
    handle = -1;
}

FileOpen CreateStateFile(const std::string& path, StateFile& file, OpenFailure& failure) {
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return errno == EEXIST ? FileOpen::Exists : OpenFailed(failure);
    file.handle = fd;
    return FileOpen::Done;
}

FileOpen OpenStateFile(const std::string& path, StateFile& file, OpenFailure& failure) {
    const int fd = ::open(path.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return OpenFailed(failure);
    file.handle = fd;
    struct stat st {};
    ::fstat(fd, &st);
    const bool mine = S_ISREG(st.st_mode) && st.st_uid == ::geteuid() && (st.st_mode & 077) == 0;
    return mine ? FileOpen::Done : FileOpen::NotPrivate;
}

bool SizeStateFile(const StateFile& file, size_t size, std::string& why) {
    if (::ftruncate(static_cast<int>(file.handle), static_cast<off_t>(size)) == 0) return true;
    why = Errno();
    return false;
}

uint64_t StateFileSize(const StateFile& file) {
    struct stat st {};
    ::fstat(static_cast<int>(file.handle), &st);
    return static_cast<uint64_t>(st.st_size);
}

void* MapStateFile(const StateFile& file, size_t size, std::string& why) {
    void* p =
        ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, static_cast<int>(file.handle), 0);
    if (p != MAP_FAILED) return p;
    why = Errno();
    return nullptr;
}

void UnmapStateFile(void* base, size_t size) {
    ::munmap(base, size);
}

void RemoveStateFile(const std::string& path) {
    ::unlink(path.c_str());
}

}  // namespace tarvexsim
