// SPDX-License-Identifier: MIT
// The single instance's socket on real widgets: it lives in this user's private
// runtime folder, peers that say nothing are dropped, and neither end talks to a
// process of another user. Another user is played by a child process that drops to
// the unprivileged uid 65534, which needs root.
#include <grp.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QFile>
#include <QLocalSocket>
#include <QProcess>
#include <QSettings>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <cstring>
#include <memory>
#include <optional>
#include <string>

#include "main_frame.h"
#include "single_instance.h"
#include "support/second_start.h"
#include "tarvex_app.h"

namespace {

constexpr uid_t kOtherUser = 65534;

class Instance : public ::testing::Test {
  protected:
    void SetUp() override {
        QFile::remove(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
                      "/Veltrane/TARVEX_48IO.conf");
    }
    void Start() {
        app = std::make_unique<CTARVEX_48IOApp>();
        ASSERT_TRUE(app->InitInstance({"TARVEXU"}));
        name = SingleInstance::NameFor(app->settings().fileName());
        forward = std::make_unique<QSignalSpy>(app->frame(), &CMainFrame::activatedBySecondStart);
    }
    QString SocketPath() const { return SingleInstance::Folder() + "/" + name; }

    std::unique_ptr<CTARVEX_48IOApp> app;
    QString name;
    std::unique_ptr<QSignalSpy> forward;
};

sockaddr_un AddressOf(const std::string& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    return address;
}

// Runs `child` in a forked process and waits for it while this one serves its events;
// the child's exit status.
template <typename Child>
int RunAside(Child child) {
    const pid_t pid = ::fork();
    if (pid == 0) ::_exit(child());
    int status = -1;
    (void)QTest::qWaitFor([&] { return ::waitpid(pid, &status, WNOHANG) == pid; }, 10000);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Sets an environment variable, or unsets it for nullopt, until the end of the scope.
class ScopedVariable {
  public:
    ScopedVariable(const char* name, const std::optional<QByteArray>& value)
        : name_(name),
          old_(qEnvironmentVariableIsSet(name) ? std::optional<QByteArray>(qgetenv(name))
                                               : std::nullopt) {
        Set(value);
    }
    ~ScopedVariable() { Set(old_); }
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;

  private:
    void Set(const std::optional<QByteArray>& value) {
        if (value)
            qputenv(name_, *value);
        else
            qunsetenv(name_);
    }
    const char* name_;
    std::optional<QByteArray> old_;
};

bool BecomeOtherUser() {
    return ::setgroups(0, nullptr) == 0 && ::setresgid(kOtherUser, kOtherUser, kOtherUser) == 0 &&
           ::setresuid(kOtherUser, kOtherUser, kOtherUser) == 0;
}

TEST_F(Instance, ItsSocketIsInThePrivateRuntimeFolder) {
    Start();
    struct stat folder {};
    ASSERT_EQ(::lstat(QFile::encodeName(SingleInstance::Folder()).constData(), &folder), 0);
    EXPECT_TRUE(S_ISDIR(folder.st_mode));
    EXPECT_EQ(folder.st_mode & 0777, 0700u);
    EXPECT_EQ(folder.st_uid, ::geteuid());
    struct stat socket {};
    ASSERT_EQ(::lstat(QFile::encodeName(SocketPath()).constData(), &socket), 0);
    EXPECT_TRUE(S_ISSOCK(socket.st_mode));
    EXPECT_EQ(socket.st_mode & 077, 0u);
}

TEST_F(Instance, PeersThatSayNothingAreDroppedAndCannotCrowdOutASecondStart) {
    Start();
    std::vector<std::unique_ptr<QLocalSocket>> idle;
    for (int i = 0; i < 40; ++i) {
        idle.push_back(std::make_unique<QLocalSocket>());
        idle.back()->connectToServer(SocketPath());
        ASSERT_TRUE(idle.back()->waitForConnected(1000)) << i;
    }
    EXPECT_TRUE(SingleInstance::AskRunning(name));
    EXPECT_TRUE(QTest::qWaitFor([&] { return forward->count() == 1; }, 3000))
        << "a start among idle peers is served";
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            for (const auto& s : idle)
                if (s->state() != QLocalSocket::UnconnectedState) return false;
            return true;
        },
        5000))
        << "every idle peer is dropped";
    EXPECT_TRUE(app->frame()->isVisible());
}

// Without a private runtime folder (unset, or another user's) the instance lives in a
// folder of its own in the cache folder, so that a second start finds it even when
// another user made first the place below the temporary folder that Qt falls back to.
struct NoRuntimeFolder {
    const char* what;
    bool runtimeSet;        // XDG_RUNTIME_DIR names a folder, else it is unset
    bool ownedByOtherUser;  // that folder, or Qt's fallback, is another user's
};

class InstanceWithoutRuntimeFolder : public Instance,
                                     public ::testing::WithParamInterface<NoRuntimeFolder> {};

TEST_P(InstanceWithoutRuntimeFolder, ASecondStartStillFindsThisOne) {
    const NoRuntimeFolder& c = GetParam();
    if (c.ownedByOtherUser && ::geteuid() != 0) GTEST_SKIP() << "playing another user needs root";
    QTemporaryDir temp;
    const QString runtime = temp.filePath(
        c.runtimeSet ? QString("runtime")
                     : "runtime-" + QString::fromLocal8Bit(::getpwuid(::geteuid())->pw_name));
    ASSERT_EQ(::mkdir(QFile::encodeName(runtime).constData(), 0700), 0);
    if (c.ownedByOtherUser) {
        ASSERT_EQ(::chown(QFile::encodeName(runtime).constData(), kOtherUser, kOtherUser), 0);
    }
    const ScopedVariable tmp("TMPDIR", temp.path().toUtf8());
    const ScopedVariable xdg("XDG_RUNTIME_DIR", c.runtimeSet
                                                    ? std::optional<QByteArray>(runtime.toUtf8())
                                                    : std::nullopt);
    Start();
    const QString folder = SingleInstance::Folder();
    EXPECT_EQ(folder, qEnvironmentVariable("HOME") + "/.cache/TARVEXU");
    struct stat st {};
    ASSERT_EQ(::lstat(QFile::encodeName(folder).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_EQ(st.st_uid, ::geteuid());

    QProcess second;
    ASSERT_TRUE(secondstart::StartSecond(second));
    EXPECT_TRUE(QTest::qWaitFor([&] { return second.state() == QProcess::NotRunning; }, 10000))
        << "the second start ends";
    if (second.state() != QProcess::NotRunning) {
        second.kill();
        second.waitForFinished();
    }
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return forward->count() == 1; }, 2000))
        << "and brings this one forward";
    app.reset();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, InstanceWithoutRuntimeFolder,
    ::testing::Values(NoRuntimeFolder{"Unset", false, false},
                      NoRuntimeFolder{"UnsetAndQtsFallbackIsAnotherUsers", false, true},
                      NoRuntimeFolder{"AnotherUsers", true, true}),
    [](const ::testing::TestParamInfo<NoRuntimeFolder>& param) { return param.param.what; });

// Another user's process that reaches the socket (here through a link in an open
// folder) is not listened to.
TEST_F(Instance, APeerOfAnotherUserIsIgnored) {
    if (::geteuid() != 0) GTEST_SKIP() << "playing another user needs root";
    Start();
    QTemporaryDir open;
    ASSERT_EQ(::chmod(QFile::encodeName(open.path()).constData(), 0755), 0);
    const std::string link = QFile::encodeName(open.filePath("door")).toStdString();
    const QByteArray socket = QFile::encodeName(SocketPath());
    ASSERT_EQ(::link(socket.constData(), link.c_str()), 0);
    ASSERT_EQ(::chmod(socket.constData(), 0777), 0);
    const int result = RunAside([&link] {
        if (!BecomeOtherUser()) return 10;
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        const sockaddr_un address = AddressOf(link);
        if (fd < 0 || ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address))
            return 11;
        if (::send(fd, "activate\n", 9, MSG_NOSIGNAL) != 9) return 0;  // dropped before it spoke
        pollfd wait{fd, POLLIN, 0};
        char byte;
        // The instance hangs up at once; a peer it listened to would be served first.
        return ::poll(&wait, 1, 5000) == 1 && ::read(fd, &byte, 1) <= 0 ? 0 : 12;
    });
    ::chmod(socket.constData(), 0700);
    EXPECT_EQ(result, 0);
    QTest::qWait(100);
    EXPECT_EQ(forward->count(), 0) << "another user's activate is ignored";
    EXPECT_TRUE(SingleInstance::AskRunning(name));
    EXPECT_TRUE(QTest::qWaitFor([&] { return forward->count() == 1; }, 3000))
        << "this user's is not";
}

// A listener of another user under the stored name, or under this instance's own name,
// is never told anything, and this start goes on.
TEST_F(Instance, AListenerOfAnotherUserIsNeverAsked) {
    if (::geteuid() != 0) GTEST_SKIP() << "playing another user needs root";
    const QString own = SingleInstance::NameFor(QSettings("Veltrane", "TARVEX_48IO").fileName());
    for (const QString& taken : {QString("TARVEXU-stored"), own}) {
        SCOPED_TRACE(taken.toStdString());
        QSettings("Veltrane", "TARVEX_48IO").setValue("Settings/Class Name", taken);
        const std::string path =
            QFile::encodeName(SingleInstance::Folder() + "/" + taken).toStdString();
        int ready[2], told[2];
        ASSERT_EQ(::pipe(ready), 0);
        ASSERT_EQ(::pipe(told), 0);
        const pid_t pid = ::fork();
        if (pid == 0) {
            // Bound as root in this user's folder, listening as the other user: the
            // credentials a peer sees are those of the listen.
            const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
            const sockaddr_un address = AddressOf(path);
            ::unlink(path.c_str());
            if (fd < 0 || ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) ||
                !BecomeOtherUser() || ::listen(fd, 8) != 0)
                ::_exit(1);
            (void)::write(ready[1], "r", 1);
            char received = 0;
            pollfd wait{fd, POLLIN, 0};
            // Whatever a peer sends within the time, it is reported.
            while (::poll(&wait, 1, 3000) == 1) {
                const int peer = ::accept(fd, nullptr, nullptr);
                pollfd data{peer, POLLIN, 0};
                if (::poll(&data, 1, 500) == 1 && ::read(peer, &received, 1) == 1) break;
                ::close(peer);
            }
            (void)::write(told[1], &received, 1);
            ::_exit(0);
        }
        char byte = 0;
        ASSERT_EQ(::read(ready[0], &byte, 1), 1);
        EXPECT_FALSE(SingleInstance::AskRunning(taken));
        CTARVEX_48IOApp started;
        EXPECT_TRUE(started.InitInstance({"TARVEXU"})) << "this start goes on";
        char received = 'x';
        ASSERT_EQ(::read(told[0], &received, 1), 1);
        EXPECT_EQ(received, 0) << "the other user's process was told nothing";
        int status = 0;
        ::waitpid(pid, &status, 0);
        for (int fd : {ready[0], ready[1], told[0], told[1]}) ::close(fd);
        ::unlink(path.c_str());
    }
}

}  // namespace
