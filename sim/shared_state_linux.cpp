// The cards' state on Linux: a 0600 file of this user in a folder only the user
// may write, mapped shared by every process on the same machine file.
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "shared_state.h"
#include "shared_state_os.h"
#include "simulator.h"

namespace tarvexsim {
namespace {

void* MapFd(int fd, size_t size) {
    void* p = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    return p == MAP_FAILED ? nullptr : p;
}

std::string Errno() {
    return std::strerror(errno);
}

const char kPrivateHint[] = "or set TARVEX_SIM_STATE=private";

// Only its user may create files in the folder of the shared state, so that nobody
// else can create the state first, or replace it; the folder is made when absent.
bool CheckFolder(const std::string& folder, std::string& error) {
    if (folder.empty()) {
        error = std::string("no folder for the shared state of the simulated cards: set ") +
                "XDG_RUNTIME_DIR (or HOME), " + kPrivateHint;
        return false;
    }
    struct stat st {};
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
        error = "cannot make the folder for shared state " + folder + ": " + Errno();
        return false;
    }
    if (::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        error = "the folder for shared state " + folder + " is not a folder";
        return false;
    }
    if (st.st_uid != ::geteuid() || (st.st_mode & 022) != 0) {
        char mode[8];
        std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(st.st_mode & 07777));
        error = "the folder for shared state " + folder + " (mode " + mode + ", owner " +
                std::to_string(st.st_uid) + ") lets others create files in it; point " +
                "XDG_RUNTIME_DIR at a folder of your own with mode 0700, " + kPrivateHint;
        return false;
    }
    return true;
}

}  // namespace

std::string SharedStatePath(const std::string& stateDir, const std::string& machinePath) {
    return stateDir + SharedStateFileName('/', machinePath);
}

bool SharedState::Open(const MachineDesc& machine, const std::string& path, SharedState& out,
                       std::string& error) {
    const SharedLayout layout = SharedLayoutFor(machine.cards.size());
    const uint64_t fingerprint = SharedFingerprint(machine);
    void* base = nullptr;
    bool fresh = true;

    if (path.empty()) {
        base =
            ::mmap(nullptr, layout.size, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
        if (base == MAP_FAILED) {
            error = "cannot allocate the simulated cards' state: " + Errno();
            return false;
        }
    } else {
        if (!CheckFolder(path.substr(0, path.find_last_of('/')), error)) return false;
        const std::string removeHint = "; remove it (rm '" + path + "'), " + kPrivateHint;
        for (int attempt = 0; attempt < 3 && base == nullptr; ++attempt) {
            int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
            fresh = fd >= 0;
            if (!fresh && errno == EEXIST)
                fd = ::open(path.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC);
            if (fd < 0) {
                // A link or a folder in its place is not followed or used.
                const bool inPlace = errno == ELOOP || errno == EISDIR;
                error = "cannot open shared state " + path + ": " + Errno() +
                        (inPlace ? removeHint : "");
                return false;
            }
            struct stat st {};
            ::fstat(fd, &st);
            if (!fresh &&
                (!S_ISREG(st.st_mode) || st.st_uid != ::geteuid() || (st.st_mode & 077) != 0)) {
                ::close(fd);
                error = "shared state " + path +
                        " belongs to another user, is open to others or is no file" + removeHint;
                return false;
            }
            if (fresh && ::ftruncate(fd, static_cast<off_t>(layout.size)) != 0) {
                error = "cannot size shared state " + path + ": " + Errno();
                ::close(fd);
                ::unlink(path.c_str());
                return false;
            }
            if (!fresh && static_cast<size_t>(st.st_size) != layout.size) {
                // Made for another machine, or cut short: start again from power-on.
                ::close(fd);
                ::unlink(path.c_str());
                continue;
            }
            base = MapFd(fd, layout.size);
            ::close(fd);
            if (base == nullptr) {
                error = "cannot map shared state " + path + ": " + Errno();
                return false;
            }
            if (!fresh) {
                const Attached attached =
                    AwaitAttached(*static_cast<SharedHeader*>(base), machine, fingerprint);
                if (attached == Attached::SetUpAgain) {
                    fresh = true;
                } else if (attached == Attached::Foreign) {
                    ::munmap(base, layout.size);
                    base = nullptr;
                    ::unlink(path.c_str());
                }
            }
        }
        if (base == nullptr) {
            error = "cannot set up shared state " + path;
            return false;
        }
    }

    out.Adopt(base, machine, path, fresh);
    return true;
}

}  // namespace tarvexsim
