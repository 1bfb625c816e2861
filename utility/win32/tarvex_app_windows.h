// SPDX-License-Identifier: MIT
// The application on Win32: start-up with the single-instance check and the
// settings, the document commands of the accelerator table and the About box.
#pragma once

#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "main_frame_windows.h"
#include "tarvex_doc_windows.h"

class CTARVEX_48IOApp {
  public:
    // False ends the program before the message loop, with ExitCode().
    bool InitInstance(HINSTANCE instance, const std::vector<std::wstring>& arguments, int show);
    int Run();
    int ExitCode() const { return m_exitCode; }

  private:
    void OnAppAbout();
    void OnFileNew();
    void OnFileOpen();
    void OnFileSave();
    bool OpenDocumentFile(const std::wstring& path);
    void UpdateFrame();
    void Tell(const std::wstring& text);

    int m_show = SW_SHOWNORMAL;
    int m_exitCode = 0;
    std::unique_ptr<CMainFrame> m_frame;
    CTARVEX_48IODoc m_document;
};
