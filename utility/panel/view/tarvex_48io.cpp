// SPDX-License-Identifier: MIT
#include "tarvex_48io.h"

#include <QSettings>
#include <QThread>

#include "message_box.h"
#include "panel_controls.h"
#include "panel_form.h"

namespace {

// Shows the panel with Qt widgets and stands between them and the operations. BuildForm creates
// the controls and connects their signals to ops_, which answers through the private PanelView
// methods; these look controls up by identifier. The constructor only builds the form, while
// OnInitialUpdate styles the selectors and then starts the card work. The start-up wait and the
// error box both hold up the caller until they are over.
constexpr int kStartUpWaitMs = 2500;

QString QText(const std::string& text) {
    return QString::fromStdString(text);
}

}  // namespace

CTARVEX_48IO::CTARVEX_48IO(QWidget* parent) : FormView(parent) {
    BuildForm();
}

CTARVEX_48IO::~CTARVEX_48IO() {
    ops_.OnDestroy();
}

// Returns null for an unknown identifier. The PanelView methods below use the result unchecked, so
// each identifier the operations pass must be in the template.
QWidget* CTARVEX_48IO::Control(int id) const {
    const auto it = controls_.find(id);
    return it == controls_.end() ? nullptr : it->second;
}

QCheckBox* CTARVEX_48IO::BitBox(std::size_t bit) const {
    return static_cast<QCheckBox*>(Control(IDC_BIT0 + static_cast<int>(bit)));
}

// The controls of template 101, then the members and commands on them.
void CTARVEX_48IO::BuildForm() {
    // The map has to be filled before the lookups below. Their static_casts are not verified at
    // run time, so each control's class in the form must match its member's type.
    controls_ = BuildControls(this, PanelFormTemplate());
    for (int n = 0; n < 4; ++n) m_btnCard[n] = static_cast<CCButton*>(Control(IDC_CARD0 + n));
    m_rdoOutput = static_cast<PlainRadio*>(Control(IDC_OUTPUT));
    m_rdoInput = static_cast<PlainRadio*>(Control(IDC_INPUT));
    m_rdoPortA = static_cast<PlainRadio*>(Control(IDC_PORT_A));
    m_rdoPortB = static_cast<PlainRadio*>(Control(IDC_PORT_B));
    m_rdoPortC = static_cast<PlainRadio*>(Control(IDC_PORT_C));
    m_editRead = static_cast<QLineEdit*>(Control(IDC_EDIT_READ));
    m_editWrite = static_cast<QLineEdit*>(Control(IDC_EDIT_WRITE));
    m_btnRead = static_cast<QPushButton*>(Control(IDC_READ));
    m_btnWrite = static_cast<QPushButton*>(Control(IDC_WRITE));
    m_listLog = static_cast<ListBox*>(Control(IDC_LOG));
    m_btnConn1 = static_cast<CCButton*>(Control(IDC_CONN1));
    m_btnConn2 = static_cast<CCButton*>(Control(IDC_CONN2));
    m_grpPort = static_cast<QGroupBox*>(Control(IDC_PORT_GROUP));

    PanelOperations* ops = &ops_;
    // The clicked signal is used because Qt emits it for user actions but not for setChecked. The
    // operations can therefore set radios and boxes without triggering their own handlers again.
    for (int n = 0; n < 4; ++n)
        connect(m_btnCard[n], &QAbstractButton::clicked, this, [ops, n] { ops->OnCard(n); });
    connect(m_btnConn1, &QAbstractButton::clicked, this, [ops] { ops->OnConnector1(); });
    connect(m_btnConn2, &QAbstractButton::clicked, this, [ops] { ops->OnConnector2(); });
    connect(m_rdoOutput, &QAbstractButton::clicked, this, [ops] { ops->OnOutputMode(); });
    connect(m_rdoInput, &QAbstractButton::clicked, this, [ops] { ops->OnInputMode(); });
    connect(m_rdoPortA, &QAbstractButton::clicked, this, [ops] { ops->OnPort(Port::A); });
    connect(m_rdoPortB, &QAbstractButton::clicked, this, [ops] { ops->OnPort(Port::B); });
    connect(m_rdoPortC, &QAbstractButton::clicked, this, [ops] { ops->OnPort(Port::C); });
    connect(m_btnRead, &QPushButton::clicked, this, [ops] { ops->OnRead(); });
    connect(m_btnWrite, &QPushButton::clicked, this, [ops] { ops->OnWrite(); });
    connect(m_listLog, &ListBox::doubleClicked, this, [ops] { ops->OnLogDblClk(); });
    // Qt has already toggled the box when clicked arrives, so the handler reads the new state.
    for (std::size_t i = 0; i < 8; ++i)
        connect(BitBox(i), &QCheckBox::clicked, this, [ops] { ops->OnBitBox(); });
}

void CTARVEX_48IO::SetupButtons() {
    CCButton* const six[] = {m_btnCard[0], m_btnCard[1], m_btnCard[2],
                             m_btnCard[3], m_btnConn1,   m_btnConn2};
    for (CCButton* b : six) b->m_bLatchOnClick = true;
    m_style.SetParams(SelectorLampParams(m_style.GetParams()));
    // All six selectors point to the one m_style member, so they share its parameters, and it must
    // stay in place while they use it.
    for (CCButton* b : six) b->SetStyle(&m_style);
}

void CTARVEX_48IO::OnInitialUpdate() {
    FitFrame();
    // The selectors are styled before StartUp, which sets their lamps and enables those that can
    // be used.
    SetupButtons();
    ops_.StartUp();
}

void CTARVEX_48IO::SetEnabled(int id, bool enabled) {
    Control(id)->setEnabled(enabled);
}

void CTARVEX_48IO::SetChecked(int id, bool checked) {
    static_cast<QAbstractButton*>(Control(id))->setChecked(checked);
}

bool CTARVEX_48IO::IsChecked(int id) const {
    return static_cast<QAbstractButton*>(Control(id))->isChecked();
}

void CTARVEX_48IO::SetText(int id, const std::string& text) {
    QWidget* control = Control(id);
    // Only the port group is told apart by type; any other identifier passed here must belong to a
    // line edit.
    if (auto* group = qobject_cast<QGroupBox*>(control))
        group->setTitle(QText(text));
    else
        static_cast<QLineEdit*>(control)->setText(QText(text));
}

std::string CTARVEX_48IO::Text(int id) const {
    return static_cast<QLineEdit*>(Control(id))->text().toStdString();
}

void CTARVEX_48IO::SetFocus(int id) {
    Control(id)->setFocus();
}

void CTARVEX_48IO::Light(int id, bool lit) {
    auto* button = static_cast<CCButton*>(Control(id));
    button->m_bLit = lit;
    // update() only queues a repaint, so the lamp changes on screen once the event loop runs
    // again.
    button->update();
}

void CTARVEX_48IO::AppendLog(const std::string& line) {
    m_listLog->addItem(QText(line));
}

void CTARVEX_48IO::ClearLog() {
    m_listLog->clear();
}

void CTARVEX_48IO::ShowLastLogLine() {
    const int n = m_listLog->count();
    // An empty list has no last row; without this return, row -1 would be requested.
    if (n == 0) return;
    m_listLog->setCurrentRow(n - 1);
    m_listLog->scrollToItem(m_listLog->item(n - 1), QAbstractItemView::PositionAtTop);
}

void CTARVEX_48IO::ShowErrorBox(const std::string& text, const std::string& caption) {
    MessageBox box(QMessageBox::Critical, QText(caption), QText(text), this);
    // exec() runs its own event loop until the box is answered, so StartUp adds its no-card line
    // only afterwards.
    box.exec();
}

// The wait stays; tests shorten it through a setting the program never writes.
void CTARVEX_48IO::WaitAfterOpen() {
    // A missing setting gives 2500 ms. Text that isn't a number converts to 0, which means no
    // wait.
    const int waitMs = QSettings("Veltrane", "TARVEX_48IO")
                           .value("Settings/Start-up Wait", kStartUpWaitMs)
                           .toInt();
    // Negative values become 0 before the cast, as -1 would otherwise turn into an enormous
    // unsigned wait. The sleep blocks the window thread, so nothing is painted meanwhile.
    QThread::msleep(static_cast<unsigned long>(waitMs > 0 ? waitMs : 0));
}
