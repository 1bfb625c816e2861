// SPDX-License-Identifier: MIT
// The application object: start-up, the document commands, the About box and exit.
#pragma once

#include <QObject>
#include <QSettings>
#include <QStringList>
#include <functional>
#include <memory>

#include "single_instance.h"
#include "tarvex_doc.h"

class CMainFrame;
class FormView;

class CTARVEX_48IOApp : public QObject {
    Q_OBJECT
  public:
    // Creates the view of the frame's client area; the empty form when none is given.
    using ViewFactory = std::function<FormView*(QWidget* frame)>;

    explicit CTARVEX_48IOApp(ViewFactory makeView = nullptr);
    ~CTARVEX_48IOApp() override;

    // How a start meets other starts: as the single instance it hands over to a
    // running one and ends, or becomes the one later starts hand over to; a start
    // apart does neither.
    enum class Start { Single, Apart };

    // The start-up; false ends the program before the event loop (another instance
    // took over, or the command line named a file that cannot be opened).
    bool InitInstance(const QStringList& arguments, Start start = Start::Single);
    // The program's exit status when InitInstance ended it: 1 when the command line
    // named a file that cannot be opened, else 0.
    int ExitInstance();

    void OnAppAbout();
    void OnFileNew();
    void OnFileOpen();
    void OnFileSave();
    bool OpenDocumentFile(const QString& path);

    // The recent-file list, newest first, at most 4.
    QStringList RecentFiles() const;

    CMainFrame* frame() const { return frame_.get(); }
    FormView* view() const { return view_; }
    CTARVEX_48IODoc& document() { return document_; }
    QSettings& settings() { return *settings_; }

  private:
    void AddToRecentFiles(const QString& path);
    // A message box of the program, with its title.
    void Tell(const QString& text);
    // After a new or opened document: the view's initial update, then the placement.
    void UpdateFrame();

    ViewFactory makeView_;
    std::unique_ptr<QSettings> settings_;
    std::unique_ptr<CMainFrame> frame_;
    FormView* view_ = nullptr;  // owned by the frame
    CTARVEX_48IODoc document_;
    SingleInstance instance_;
    int exitCode_ = 0;
};
