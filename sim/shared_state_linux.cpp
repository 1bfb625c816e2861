// SPDX-License-Identifier: MIT
// The cards' state on Linux: a 0600 file of this user in a folder only the user
// may write, mapped shared by every process on the same machine file.
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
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

int Fd(const StateHandle& h) {
    return static_cast<int>(h.handle);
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
// It is opened once, never through a link, and checked as opened.
bool OpenStateFolder(const std::string& path, StateFolder& folder, std::string& error) {
    const size_t slash = path.find_last_of('/');
    const std::string name = slash == std::string::npos ? "" : path.substr(0, slash);
    const std::string shown = tarvexmsg::Echo(name, tarvexmsg::kMostPathBytes);
    if (name.empty()) {
        error = std::string("no folder for the shared state of the simulated cards: set ") +
                "XDG_RUNTIME_DIR (or HOME), " + kPrivateStateHint;
        return false;
    }
    if (::mkdir(name.c_str(), 0700) != 0 && errno != EEXIST) {
        error = "cannot make the folder for shared state " + shown + ": " + Errno();
        return false;
    }
    const int fd = ::open(name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    struct stat st {};
    if (fd < 0 || ::fstat(fd, &st) != 0 || !S_ISDIR(st.st_mode)) {
        if (fd >= 0) ::close(fd);
        error = "the folder for shared state " + shown + " is not a folder";
        return false;
    }
    folder.folder.handle = fd;
    folder.path = path;
    folder.name = path.substr(slash + 1);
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

void StateHandle::Close() {
    if (handle >= 0) ::close(static_cast<int>(handle));
    handle = -1;
}

FileOpen OpenStateFile(const StateFolder& folder, StateFile& file, OpenFailure& failure) {
    const int fd =
        ::openat(Fd(folder.folder), folder.name.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return errno == ENOENT ? FileOpen::Missing : OpenFailed(failure);
    file.handle = fd;
    struct stat st {};
    ::fstat(fd, &st);
    const bool mine = S_ISREG(st.st_mode) && st.st_uid == ::geteuid() && (st.st_mode & 077) == 0;
    return mine ? FileOpen::Done : FileOpen::NotPrivate;
}

bool MakeStateFile(const StateFolder& folder, StateFile& file, std::string& why) {
    static unsigned made = 0;
    for (int i = 0; i < 100; ++i) {
        const std::string name =
            folder.name + "." + std::to_string(::getpid()) + "-" + std::to_string(made++) + ".new";
        const int fd = ::openat(Fd(folder.folder), name.c_str(),
                                O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd >= 0) {
            file.handle = fd;
            file.temporary = name;
            return true;
        }
        if (errno != EEXIST) break;
    }
    why = Errno();
    return false;
}

bool SizeStateFile(const StateFile& file, size_t size, std::string& why) {
    if (::ftruncate(Fd(file), static_cast<off_t>(size)) == 0) return true;
    why = Errno();
    return false;
}

uint64_t StateFileSize(const StateFile& file) {
    struct stat st {};
    ::fstat(Fd(file), &st);
    return static_cast<uint64_t>(st.st_size);
}

// A second name, which link() never takes from another file, then the temporary
// name removed.
bool PlaceStateFile(const StateFolder& folder, StateFile& made, bool& placed, std::string& why) {
    const int dir = Fd(folder.folder);
    placed = ::linkat(dir, made.temporary.c_str(), dir, folder.name.c_str(), 0) == 0;
    if (!placed && errno != EEXIST) {
        why = Errno();
        return false;
    }
    if (placed) {
        ::unlinkat(dir, made.temporary.c_str(), 0);
        made.temporary.clear();
    }
    return true;
}

// Every process that replaces a damaged file first locks that file, then checks
// that the name still refers to it: of two that found it damaged, the second finds
// the first's file under the name and leaves it.
bool ReplaceStateFile(const StateFolder& folder, StateFile& made, const StateFile& damaged,
                      bool& placed, std::string& why) {
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    if (::fcntl(Fd(damaged), F_OFD_SETLKW, &lock) != 0) {
        why = Errno();
        return false;
    }
    placed = IsStateFile(folder, damaged, StateFileSize(damaged)) &&
             ::renameat(Fd(folder.folder), made.temporary.c_str(), Fd(folder.folder),
                        folder.name.c_str()) == 0;
    if (placed) made.temporary.clear();
    lock.l_type = F_UNLCK;
    ::fcntl(Fd(damaged), F_OFD_SETLK, &lock);
    return true;
}

void DiscardStateFile(const StateFolder& folder, StateFile& made) {
    if (!made.temporary.empty()) ::unlinkat(Fd(folder.folder), made.temporary.c_str(), 0);
    made.temporary.clear();
    made.Close();
}

bool IsStateFile(const StateFolder& folder, const StateFile& file, size_t size) {
    struct stat named {
    }, open{};
    return ::fstatat(Fd(folder.folder), folder.name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
           ::fstat(Fd(file), &open) == 0 && named.st_dev == open.st_dev &&
           named.st_ino == open.st_ino && static_cast<size_t>(open.st_size) == size;
}

namespace {

// The mappings of state files, for the handler of SIGBUS: a slot is free while its
// base is 0.
struct Mapping {
    std::atomic<uintptr_t> base;
    std::atomic<size_t> size;
};
constexpr size_t kMaxMappings = 1024;
Mapping s_mappings[kMaxMappings];

}  // namespace

void* MapStateFile(const StateFile& file, size_t size, std::string& why) {
    void* p = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, Fd(file), 0);
    if (p == MAP_FAILED) {
        why = Errno();
        return nullptr;
    }
    for (Mapping& m : s_mappings) {
        uintptr_t free = 0;
        if (m.base.compare_exchange_strong(free, reinterpret_cast<uintptr_t>(p))) {
            m.size.store(size);
            return p;
        }
    }
    ::munmap(p, size);
    why = "too many mappings of shared state in this process";
    return nullptr;
}

void UnmapStateFile(void* base, size_t size) {
    for (Mapping& m : s_mappings)
        if (m.base.load() == reinterpret_cast<uintptr_t>(base)) {
            ::munmap(base, size);
            m.size.store(0);
            m.base.store(0);
            return;
        }
}

bool StandInForCutState(uintptr_t address) {
    for (const Mapping& m : s_mappings) {
        const uintptr_t base = m.base.load();
        const size_t size = m.size.load();
        if (base == 0 || address < base || address - base >= size) continue;
        return ::mmap(reinterpret_cast<void*>(base), size, PROT_READ | PROT_WRITE,
                      MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0) != MAP_FAILED;
    }
    return false;
}

}  // namespace tarvexsim
