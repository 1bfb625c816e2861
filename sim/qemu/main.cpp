// SPDX-License-Identifier: MIT
// tarvex-qemu-cards: serves the TARVEX cards of a machine file to a virtual machine
// through QEMU's x-pci-proxy-dev, with the simulator's card model, and runs QEMU.
#include <fcntl.h>
#include <getopt.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "proxy_protocol.h"
#include "served_card.h"
#include "simulator.h"

namespace {

using tarvexqemu::ProxyCommand;
using tarvexqemu::ProxyHeader;

// Leaves 0 to 2 to QEMU's standard streams. Users write this number into QEMU's arguments, so
// changing it breaks their command lines.
constexpr int kFirstDescriptor = 10;

void Help() {
    std::printf(
        "Usage: tarvex-qemu-cards --machine FILE [--trace FILE] -- QEMU [ARGS...]\n"
        "\n"
        "Serves the TARVEX cards of a machine file to a virtual machine through QEMU's\n"
        "x-pci-proxy-dev, with the simulator's card model (registers, ID bits, loopback\n"
        "cable, input levels, reset and status), runs QEMU and ends with its exit status.\n"
        "Card N of the file (from 0, in file order) is the socket at descriptor %d + N of\n"
        "QEMU, which its arguments name so:\n"
        "\n"
        "  -device x-pci-proxy-dev,id=card0,bus=pci.0,addr=4,fd=%d\n"
        "\n"
        "QEMU's guest memory must be shared (-object memory-backend-memfd,...,share=on).\n"
        "\n"
        "SIGUSR1 makes every card stop answering: their sockets are closed, as the end of\n"
        "this program would close them, while QEMU runs on.\n"
        "\n"
        "  -m, --machine FILE  the machine file whose [[card]] entries are served\n"
        "  -t, --trace FILE    write every access of a card's window, one line each:\n"
        "                      CARD load|store OFFSET WIDTH VALUE\n"
        "  -h, --help          show this help and exit\n",
        kFirstDescriptor, kFirstDescriptor);
}

// The handler does nothing but set this flag, a type it may write with a defined result; the loop
// in main closes the sockets. It never returns to 0, so the cards stay silent.
volatile sig_atomic_t g_stopAnswering = 0;

void StopAnswering(int) {
    g_stopAnswering = 1;
}

// Loops because a stream socket may deliver a message in pieces. False means an error or the end
// of the stream, perhaps with part of `data` filled. A size of 0 succeeds without touching the
// socket, as for a message with no body.
bool ReadAll(int fd, void* data, size_t size) {
    auto* bytes = static_cast<uint8_t*>(data);
    while (size > 0) {
        const ssize_t n = ::recv(fd, bytes, size, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        bytes += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

bool WriteAll(int fd, const void* data, size_t size) {
    const auto* bytes = static_cast<const uint8_t*>(data);
    while (size > 0) {
        // Without MSG_NOSIGNAL, writing to a socket that QEMU has closed would raise SIGPIPE and
        // end this program; with it, send fails and the caller sees false.
        const ssize_t n = ::send(fd, bytes, size, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        bytes += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

// The header and the descriptors that come with it; the descriptors are closed,
// as no guest memory or interrupt is needed.
bool ReadHeader(int fd, ProxyHeader& header) {
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int) * tarvexqemu::kMaxDescriptors)];
    iovec part{&header, sizeof header};
    msghdr message{};
    message.msg_iov = &part;
    message.msg_iovlen = 1;
    message.msg_control = control;
    message.msg_controllen = sizeof control;
    ssize_t n;
    do {
        n = ::recvmsg(fd, &message, MSG_CMSG_CLOEXEC);
    } while (n < 0 && errno == EINTR);
    if (n <= 0) return false;
    for (cmsghdr* c = CMSG_FIRSTHDR(&message); c != nullptr; c = CMSG_NXTHDR(&message, c)) {
        if (c->cmsg_level != SOL_SOCKET || c->cmsg_type != SCM_RIGHTS) continue;
        // CMSG_LEN(0) is the length of the control header alone, and what follows is an array of
        // ints: 12 bytes are three descriptors.
        const size_t count = (c->cmsg_len - CMSG_LEN(0)) / sizeof(int);
        // Each received descriptor is a new one in this process, and left open they would add up
        // until none are free. memcpy is used because the data need not be aligned for int.
        for (size_t i = 0; i < count; ++i) {
            int received;
            std::memcpy(&received, CMSG_DATA(c) + i * sizeof(int), sizeof received);
            ::close(received);
        }
    }
    const auto got = static_cast<size_t>(n);
    // recvmsg may return fewer bytes than a header has; ReadAll fetches the rest.
    return got == sizeof header ||
           ReadAll(fd, reinterpret_cast<uint8_t*>(&header) + got, sizeof header - got);
}

bool Reply(int fd, uint64_t value) {
    const ProxyHeader header{static_cast<int32_t>(ProxyCommand::Reply), 0, sizeof value};
    return WriteAll(fd, &header, sizeof header) && WriteAll(fd, &value, sizeof value);
}

// One message of QEMU for one card; false when the connection is over or broken.
bool Serve(int fd, tarvexqemu::ServedCard& card) {
    ProxyHeader header{};
    if (!ReadHeader(fd, header)) return false;
    uint8_t data[1024] = {};  // the largest, a system memory map, is 192 bytes
    // The body is read even for messages that are then ignored, or the next header would be read
    // from the middle of this one. A body larger than the buffer ends the connection instead.
    if (header.size > sizeof data || !ReadAll(fd, data, header.size)) return false;
    tarvexqemu::ConfigAccess config{};
    tarvexqemu::BarAccess bar{};
    // Both forms are copied before the command is looked at, and only the matching one is used.
    // `data` starts zeroed, so fields beyond a short body read as 0.
    std::memcpy(&config, data, sizeof config);
    std::memcpy(&bar, data, sizeof bar);
    switch (static_cast<ProxyCommand>(header.command)) {
        // These two get no reply, while every other command gets exactly one. An extra reply would
        // be taken for the answer to QEMU's next request.
        case ProxyCommand::SyncSystemMemory:
        case ProxyCommand::SetIrqFd:
            return true;
        case ProxyCommand::ConfigRead:
            return Reply(fd, card.ConfigRead(config.address, config.length));
        case ProxyCommand::ConfigWrite:
            card.ConfigWrite(config.address, config.value, config.length);
            return Reply(fd, 0);
        case ProxyCommand::BarRead:
            return Reply(fd, card.BarRead(bar.address, bar.size));
        case ProxyCommand::BarWrite:
            card.BarWrite(bar.address, bar.value, bar.size);
            return Reply(fd, 0);
        case ProxyCommand::DeviceReset:
            card.Reset();
            return Reply(fd, 0);
        default:
            std::fprintf(stderr, "tarvex-qemu-cards: unknown message %d from QEMU\n",
                         header.command);
            return Reply(fd, 0);
    }
}

// QEMU with each card's socket at its descriptor.
pid_t StartQemu(char** argv, const std::vector<int>& theirs) {
    const pid_t pid = ::fork();
    // The parent leaves here, with -1 if fork failed. What follows runs in the child alone and
    // never returns.
    if (pid != 0) return pid;
    std::vector<int> moved;
    // Copies the sockets to 110 and above first, clear of the targets from 10 up. A direct dup2
    // could close a socket still to be moved, such as that of card 1 if it sat at descriptor 10.
    // The targets have no close-on-exec flag, so they survive execvp.
    for (int fd : theirs) moved.push_back(::fcntl(fd, F_DUPFD, kFirstDescriptor + 100));
    for (size_t i = 0; i < moved.size(); ++i)
        ::dup2(moved[i], kFirstDescriptor + static_cast<int>(i));
    ::execvp(argv[0], argv);
    // Reached only when execvp failed. Status 127 is what shells use for a command not found, and
    // main passes it on. _exit skips the flushing of stdio buffers, which are copies of the
    // parent's.
    std::fprintf(stderr, "tarvex-qemu-cards: cannot run %s: %s\n", argv[0], std::strerror(errno));
    ::_exit(127);
}

}  // namespace

int main(int argc, char** argv) {
    static const option kOptions[] = {
        {"machine", required_argument, nullptr, 'm'},
        {"trace", required_argument, nullptr, 't'},
        {"help", no_argument, nullptr, 'h'},
        {nullptr, 0, nullptr, 0},
    };
    std::string machinePath, tracePath;
    int c;
    // The leading '+' stops at the first argument that is no option, so QEMU's own options are not
    // parsed here.
    while ((c = getopt_long(argc, argv, "+m:t:h", kOptions, nullptr)) != -1) {
        if (c == 'h') {
            Help();
            return 0;
        }
        if (c == 'm')
            machinePath = optarg;
        else if (c == 't')
            tracePath = optarg;
        else
            return 2;
    }
    if (machinePath.empty() || optind >= argc) {
        std::fprintf(stderr,
                     "tarvex-qemu-cards: expected --machine FILE -- QEMU [ARGS...]\n"
                     "Try 'tarvex-qemu-cards --help'.\n");
        return 2;
    }
    std::string error;
    tarvexsim::MachineOptions options;
    options.privateState = true;
    tarvexsim::Machine* machine = tarvexsim::Machine::Load(machinePath, options, error);
    if (machine == nullptr) {
        std::fprintf(stderr, "tarvex-qemu-cards: %s\n", error.c_str());
        return 1;
    }
    // Stays null without --trace, and the cards are then given a null pointer. Declared before
    // `cards`, so the file is closed after they are destroyed.
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> trace(nullptr, std::fclose);
    if (!tracePath.empty()) {
        trace.reset(std::fopen(tracePath.c_str(), "w"));
        if (!trace) {
            std::fprintf(stderr, "tarvex-qemu-cards: cannot write %s: %s\n", tracePath.c_str(),
                         std::strerror(errno));
            return 1;
        }
    }

    std::vector<tarvexqemu::ServedCard> cards;
    std::vector<int> ours, theirs;
    for (size_t i = 0; i < machine->desc().cards.size(); ++i) {
        int pair[2];
        // Close-on-exec keeps this program's ends out of QEMU. Entry i of `ours`, `theirs`,
        // `cards` and later `polled` belongs to the same card, so the lists must keep one order.
        if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) {
            std::fprintf(stderr, "tarvex-qemu-cards: socketpair: %s\n", std::strerror(errno));
            return 1;
        }
        ours.push_back(pair[0]);
        theirs.push_back(pair[1]);
        cards.emplace_back(*machine, i, trace.get());
    }
    // A card whose server has died is a card that stops answering, which tests
    // make so without ending QEMU's parent.
    struct sigaction stop {};
    // Set before the fork, so SIGUSR1 no longer ends this program by the time QEMU runs. In QEMU
    // execvp puts the default action back.
    stop.sa_handler = StopAnswering;
    ::sigaction(SIGUSR1, &stop, nullptr);
    const pid_t qemu = StartQemu(argv + optind, theirs);
    // While this process held a copy of QEMU's end, its own end would never read the end of the
    // stream.
    for (int fd : theirs) ::close(fd);
    if (qemu < 0) {
        std::fprintf(stderr, "tarvex-qemu-cards: fork: %s\n", std::strerror(errno));
        return 1;
    }

    std::vector<pollfd> polled;
    for (int fd : ours) polled.push_back({fd, POLLIN, 0});
    for (;;) {
        int status;
        // A QEMU ended by a signal gives 128 plus its number, as in a shell: signal 9 becomes 137.
        if (::waitpid(qemu, &status, WNOHANG) == qemu)
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        if (g_stopAnswering != 0) {
            for (pollfd& p : polled) {
                if (p.fd >= 0) ::close(p.fd);
                p.fd = -1;
            }
        }
        // The 100 ms limit bounds how long QEMU's exit goes unnoticed. SIGUSR1 interrupts the
        // wait, giving -1, and the loop then sees the flag at once. With no open sockets this is
        // just a pause, as poll skips negative descriptors.
        if (::poll(polled.data(), polled.size(), 100) <= 0) continue;
        for (size_t i = 0; i < polled.size(); ++i) {
            // A hangup sets revents too; Serve then reads the end of the stream and returns false.
            // One message per card and pass lets the cards take turns.
            if (polled[i].fd < 0 || polled[i].revents == 0) continue;
            if (!Serve(polled[i].fd, cards[i])) {
                ::close(polled[i].fd);
                // Keeps the entry in place, so the indices still match `cards`, and keeps the
                // closed number from being polled or closed again.
                polled[i].fd = -1;  // QEMU let go of this card
            }
        }
    }
}
