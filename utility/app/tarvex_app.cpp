// SPDX-License-Identifier: MIT
#include "tarvex_app.h"

#include <QApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>

#include "about_dlg.h"
#include "file_dialog.h"
#include "form_view.h"
#include "key_swallower.h"
#include "main_frame.h"
#include "message_box.h"
#include "resources.h"

namespace {

constexpr int kRecentFiles = 4;
// Every file, also those without a dot in their name, such as the proposed one.
constexpr const char* kAllFiles = "All Files (*)";
constexpr const char* kRecentGroup = "Recent File List";

}  // namespace

CTARVEX_48IOApp::CTARVEX_48IOApp(ViewFactory makeView) : makeView_(std::move(makeView)) {
    // The application's name comes from string 57344 and names its settings.
    QCoreApplication::setApplicationName(res::String(res::AFX_IDS_APP_TITLE));
}

CTARVEX_48IOApp::~CTARVEX_48IOApp() = default;

bool CTARVEX_48IOApp::InitInstance(const QStringList& arguments, Start start) {
    // Common controls, OLE, control containment, the restart manager and taskbar
    // interaction are Windows services with no counterpart in Qt; they are left out.
    QCoreApplication::setOrganizationName("Veltrane");
    settings_ = std::make_unique<QSettings>("Veltrane", "TARVEX_48IO");

    // Single instance: whoever listens under the stored name is brought forward; else
    // this one claims its name before anything else, so that a start made during this
    // one's start-up finds it.
    const QString name = SingleInstance::NameFor(settings_->fileName());
    if (start == Start::Single) {
        const QString stored = settings_->value("Settings/Class Name", "default string").toString();
        if (stored != name && SingleInstance::AskRunning(stored)) return false;
        if (!instance_.Claim(name)) return false;
    }

    frame_ = std::make_unique<CMainFrame>();
    view_ = makeView_ ? makeView_(frame_.get()) : new FormView(frame_.get());
    frame_->setCentralWidget(view_);
    // Created at the size of the screen, as a window of default size, for the form's
    // shrink-only fit.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        frame_->resize(screen->availableSize());
    qApp->installEventFilter(new KeySwallower(frame_.get(), frame_.get()));
    frame_->SetHandler(res::ID_FILE_NEW, [this] { OnFileNew(); });
    frame_->SetHandler(res::ID_FILE_OPEN, [this] { OnFileOpen(); });
    frame_->SetHandler(res::ID_FILE_SAVE, [this] { OnFileSave(); });
    frame_->SetHandler(res::ID_MENU_ABOUT, [this] { OnAppAbout(); });
    connect(&instance_, &SingleInstance::secondStart, frame_.get(), &CMainFrame::BringForward);

    // The command line: a file to open, or a new document.
    const QStringList files = arguments.mid(1);
    if (files.isEmpty()) {
        OnFileNew();
    } else if (!OpenDocumentFile(files.first())) {
        MessageBox(QMessageBox::Critical, res::String(res::AFX_IDS_APP_TITLE),
                   "Cannot open " + files.first() + ".", nullptr)
            .exec();
        exitCode_ = 1;
        return false;
    }
    frame_->show();

    if (start == Start::Single) settings_->setValue("Settings/Class Name", name);
    settings_->sync();
    return true;
}

int CTARVEX_48IOApp::ExitInstance() {
    if (settings_) settings_->sync();
    return exitCode_;
}

void CTARVEX_48IOApp::OnAppAbout() {
    CAboutDlg about(frame_.get());
    about.exec();
}

void CTARVEX_48IOApp::UpdateFrame() {
    view_->OnInitialUpdate();
    frame_->ActivateFrame();
}

void CTARVEX_48IOApp::OnFileNew() {
    if (!document_.OnNewDocument()) return;
    UpdateFrame();
}

void CTARVEX_48IOApp::OnFileOpen() {
    const QString path = FileDialog::OpenFileName(frame_.get(), "Open", kAllFiles);
    if (!path.isEmpty()) OpenDocumentFile(path);
}

bool CTARVEX_48IOApp::OpenDocumentFile(const QString& path) {
    if (!document_.OnOpenDocument(path)) {
        if (frame_ && frame_->isVisible()) Tell("Cannot open " + QFileInfo(path).fileName() + ".");
        return false;
    }
    AddToRecentFiles(QFileInfo(path).absoluteFilePath());
    UpdateFrame();
    return true;
}

void CTARVEX_48IOApp::OnFileSave() {
    QString path = document_.path();
    // A file with content is not one this program wrote: saving there would empty
    // it, so the document is saved under another name, as an untitled one is.
    if (path.isEmpty() || !CTARVEX_48IODoc::MaySaveAt(path)) {
        // In the file's own folder with its name: in the working folder, confirming the
        // proposed name would make a stray file of that name there.
        const QString proposed =
            path.isEmpty() ? document_.title() : QFileInfo(path).absoluteFilePath();
        path = FileDialog::SaveFileName(frame_.get(), "Save As", proposed, kAllFiles);
        if (path.isEmpty()) return;
    }
    const QString name = QFileInfo(path).fileName();
    switch (document_.OnSaveDocument(path)) {
        case CTARVEX_48IODoc::SaveResult::Saved:
            AddToRecentFiles(QFileInfo(path).absoluteFilePath());
            break;
        case CTARVEX_48IODoc::SaveResult::HoldsData:
            Tell(name + " holds data this program did not write; it is left as it is.");
            break;
        case CTARVEX_48IODoc::SaveResult::Failed:
            Tell("Cannot write " + name + ".");
            break;
    }
}

void CTARVEX_48IOApp::Tell(const QString& text) {
    MessageBox(QMessageBox::Critical, res::String(res::AFX_IDS_APP_TITLE), text, frame_.get())
        .exec();
}

QStringList CTARVEX_48IOApp::RecentFiles() const {
    QStringList files;
    for (int i = 1; i <= kRecentFiles; ++i) {
        const QString file =
            settings_->value(QString("%1/File%2").arg(kRecentGroup).arg(i)).toString();
        if (!file.isEmpty()) files << file;
    }
    return files;
}

void CTARVEX_48IOApp::AddToRecentFiles(const QString& path) {
    QStringList files = RecentFiles();
    files.removeAll(path);
    files.prepend(path);
    settings_->beginGroup(kRecentGroup);
    settings_->remove("");
    for (int i = 0; i < files.size() && i < kRecentFiles; ++i)
        settings_->setValue(QString("File%1").arg(i + 1), files[i]);
    settings_->endGroup();
}
