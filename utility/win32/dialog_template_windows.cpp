// SPDX-License-Identifier: MIT
#include "dialog_template_windows.h"

#include <cstring>

#include "utility_resources.h"

std::wstring Wide(std::string_view utf8) {
    if (utf8.empty()) return {};
    const int size = static_cast<int>(utf8.size());
    const int length = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, nullptr, 0);
    std::wstring wide(static_cast<size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, wide.data(), length);
    return wide;
}

namespace {

// The atoms of the predefined window classes.
constexpr WORD kButton = 0x0080, kEdit = 0x0081, kStatic = 0x0082, kListBox = 0x0083;

struct ClassAndStyle {
    WORD windowClass;
    DWORD style;
};

ClassAndStyle ClassOf(ControlKind kind) {
    switch (kind) {
        case ControlKind::Icon:
            return {kStatic, SS_ICON};
        case ControlKind::Text:
            return {kStatic, SS_LEFT | SS_NOPREFIX | WS_GROUP};
        case ControlKind::CentredText:
            return {kStatic, SS_CENTER | SS_CENTERIMAGE};
        case ControlKind::RightText:
            return {kStatic, SS_RIGHT | SS_CENTERIMAGE};
        case ControlKind::EtchedLine:
        case ControlKind::EtchedFrame:
            return {kStatic, SS_ETCHEDFRAME};
        case ControlKind::GroupBox:
            return {kButton, BS_GROUPBOX};
        case ControlKind::Radio:
            return {kButton, BS_RADIOBUTTON};
        case ControlKind::CheckBox:
            return {kButton, BS_AUTOCHECKBOX | WS_TABSTOP};
        case ControlKind::Edit:
            return {kEdit, WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL};
        case ControlKind::PushButton:
            return {kButton, BS_PUSHBUTTON | WS_TABSTOP};
        case ControlKind::LampButton:
            return {kButton, BS_OWNERDRAW | WS_TABSTOP};
        case ControlKind::ListBox:
            return {kListBox,
                    WS_BORDER | WS_VSCROLL | WS_TABSTOP | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT};
    }
    return {kStatic, 0};
}

// Words of the template, appended in the order Windows reads them.
class Writer {
  public:
    void Word(WORD w) { bytes_.push_back(w); }
    void Dword(DWORD d) {
        Word(LOWORD(d));
        Word(HIWORD(d));
    }
    void Text(std::string_view utf8) {
        for (wchar_t c : Wide(utf8)) Word(static_cast<WORD>(c));
        Word(0);
    }
    void AlignDword() {
        if (bytes_.size() % 2 != 0) Word(0);
    }
    std::vector<DWORD> Done() const {
        std::vector<DWORD> words((bytes_.size() + 1) / 2, 0);
        std::memcpy(words.data(), bytes_.data(), bytes_.size() * sizeof(WORD));
        return words;
    }

  private:
    std::vector<WORD> bytes_;
};

WORD Short(int value) {
    return static_cast<WORD>(static_cast<short>(value));
}

}  // namespace

std::vector<DWORD> BuildDialogTemplate(const DialogTemplateData& data, DWORD style) {
    Writer w;
    w.Word(1);       // dlgVer
    w.Word(0xFFFF);  // an extended template
    w.Dword(0);      // helpID
    w.Dword(0);      // exStyle
    w.Dword(style | DS_SETFONT | DS_FIXEDSYS);
    w.Word(static_cast<WORD>(data.controls.size()));
    w.Word(0);
    w.Word(0);
    w.Word(Short(data.width));
    w.Word(Short(data.height));
    w.Word(0);  // no menu
    w.Word(0);  // the dialog class
    w.Text(data.caption);
    w.Word(static_cast<WORD>(res::kDialogFontPoints));
    w.Word(FW_NORMAL);
    w.Word(MAKEWORD(FALSE, DEFAULT_CHARSET));  // italic, charset
    w.Text(res::kDialogFontName);
    for (const DialogControlData& c : data.controls) {
        w.AlignDword();
        const ClassAndStyle kind = ClassOf(c.kind);
        w.Dword(0);  // helpID
        w.Dword((c.exStyle & kExDlgModalFrame) != 0 ? WS_EX_DLGMODALFRAME : 0);
        w.Dword(WS_CHILD | WS_VISIBLE | kind.style);
        w.Word(Short(c.x));
        w.Word(Short(c.y));
        w.Word(Short(c.width));
        w.Word(Short(c.height));
        w.Dword(static_cast<DWORD>(c.id));
        w.Word(0xFFFF);
        w.Word(kind.windowClass);
        if (c.kind == ControlKind::Icon) {
            w.Word(0xFFFF);
            w.Word(static_cast<WORD>(res::IDR_MAINFRAME));
        } else {
            w.Text(c.text);
        }
        w.Word(0);  // no creation data
    }
    return w.Done();
}
