// SPDX-License-Identifier: MIT
#include "tarvex_48io.h"

#include <QSettings>
#include <QThread>

#include "message_box.h"
#include "ortex.h"
#include "panel_form.h"
#include "panel_texts.h"
#include "tarvex_card.h"

namespace {

constexpr int kStartUpWaitMs = 2500;

QString Text(const std::string& text) {
    return QString::fromStdString(text);
}

}  // namespace

CTARVEX_48IO::CTARVEX_48IO(QWidget* parent) : FormView(parent) {
    BuildForm();
}

CTARVEX_48IO::~CTARVEX_48IO() {
    Ortex_close2();
}

QWidget* CTARVEX_48IO::Control(int id) const {
    const auto it = controls_.find(id);
    return it == controls_.end() ? nullptr : it->second;
}

QCheckBox* CTARVEX_48IO::BitBox(std::size_t bit) const {
    return static_cast<QCheckBox*>(Control(kFirstBitBox + static_cast<int>(bit)));
}

// The controls of template 101, then the members and commands on them.
void CTARVEX_48IO::BuildForm() {
    controls_ = BuildControls(this, PanelFormTemplate());
    for (int n = 0; n < 4; ++n) m_btnCard[n] = static_cast<CCButton*>(Control(1034 + n));
    m_rdoOutput = static_cast<PlainRadio*>(Control(1000));
    m_rdoInput = static_cast<PlainRadio*>(Control(1001));
    m_rdoPortA = static_cast<PlainRadio*>(Control(1011));
    m_rdoPortB = static_cast<PlainRadio*>(Control(1012));
    m_rdoPortC = static_cast<PlainRadio*>(Control(1013));
    m_editRead = static_cast<QLineEdit*>(Control(1014));
    m_editWrite = static_cast<QLineEdit*>(Control(1010));
    m_btnRead = static_cast<QPushButton*>(Control(1015));
    m_btnWrite = static_cast<QPushButton*>(Control(1016));
    m_listLog = static_cast<ListBox*>(Control(1021));
    m_btnConn1 = static_cast<CCButton*>(Control(1038));
    m_btnConn2 = static_cast<CCButton*>(Control(1039));
    m_grpPort = static_cast<QGroupBox*>(Control(1022));

    for (int n = 0; n < 4; ++n)
        connect(m_btnCard[n], &QAbstractButton::clicked, this, [this, n] { OnCard(n); });
    connect(m_btnConn1, &QAbstractButton::clicked, this, &CTARVEX_48IO::OnConnector1);
    connect(m_btnConn2, &QAbstractButton::clicked, this, &CTARVEX_48IO::OnConnector2);
    connect(m_rdoOutput, &QAbstractButton::clicked, this, &CTARVEX_48IO::OnOutputMode);
    connect(m_rdoInput, &QAbstractButton::clicked, this, &CTARVEX_48IO::OnInputMode);
    connect(m_rdoPortA, &QAbstractButton::clicked, this, [this] { OnPort(Port::A); });
    connect(m_rdoPortB, &QAbstractButton::clicked, this, [this] { OnPort(Port::B); });
    connect(m_rdoPortC, &QAbstractButton::clicked, this, [this] { OnPort(Port::C); });
    connect(m_btnRead, &QPushButton::clicked, this, &CTARVEX_48IO::OnRead);
    connect(m_btnWrite, &QPushButton::clicked, this, &CTARVEX_48IO::OnWrite);
    connect(m_listLog, &ListBox::doubleClicked, this, &CTARVEX_48IO::OnLogDblClk);
    for (std::size_t i = 0; i < 8; ++i)
        connect(BitBox(i), &QCheckBox::clicked, this, &CTARVEX_48IO::OnBitBox);
}

void CTARVEX_48IO::SetupButtons() {
    CCButton* const six[] = {m_btnCard[0], m_btnCard[1], m_btnCard[2],
                             m_btnCard[3], m_btnConn1,   m_btnConn2};
    for (CCButton* b : six) b->m_bLatchOnClick = true;
    for (CCButton* b : six) b->setEnabled(false);
    LampParams p = m_style.GetParams();
    p.ringFraction = 0.3;
    p.highlightGain = 0.05;
    p.ringColor[0] = 0xFFFFFF;
    p.ringColor[1] = 0xFFFFFF;
    p.ringColor[2] = 0x3E3EC8;
    p.discColor[0] = 0xA4A4A4;
    p.discColor[1] = 0xFFFFFF;
    p.discColor[2] = 0xFFFFFF;
    m_style.SetParams(p);
    for (CCButton* b : six) b->SetStyle(&m_style);
}

void CTARVEX_48IO::Light(CCButton* button, bool lit) {
    button->m_bLit = lit;
    button->update();
}

void CTARVEX_48IO::AppendLog(const std::string& line) {
    m_listLog->addItem(Text(line));
}

void CTARVEX_48IO::ShowLastLogLine() {
    const int n = m_listLog->count();
    if (n == 0) return;
    m_listLog->setCurrentRow(n - 1);
    m_listLog->scrollToItem(m_listLog->item(n - 1), QAbstractItemView::PositionAtTop);
}

void CTARVEX_48IO::SetBitBoxes(bool enabled, bool clear) {
    for (std::size_t i = 0; i < 8; ++i) {
        QCheckBox* box = BitBox(i);
        box->setEnabled(enabled);
        if (clear) box->setChecked(false);
    }
}

void CTARVEX_48IO::ResetIoControls() {
    for (std::size_t i = 0; i < 8; ++i) BitBox(i)->setChecked(false);
    m_editWrite->setText(panel_text::kWriteFieldStart);
    m_editRead->clear();
}

void CTARVEX_48IO::DisableIoControls() {
    for (QWidget* w : std::initializer_list<QWidget*>{
             m_btnRead, m_btnWrite, m_rdoOutput, m_rdoInput, m_rdoPortA, m_rdoPortB, m_rdoPortC})
        w->setEnabled(false);
    SetBitBoxes(false, false);
}

void CTARVEX_48IO::OnInitialUpdate() {
    FitFrame();
    ClearCardStates();
    SetupButtons();
    AppendLog(panel_text::kCompanyLine);
    const int32_t r = Ortex_open2();
    // The wait stays; tests shorten it through a setting the program never writes.
    const int waitMs = QSettings("Veltrane", "TARVEX_48IO")
                           .value("Settings/Start-up Wait", kStartUpWaitMs)
                           .toInt();
    QThread::msleep(static_cast<unsigned long>(waitMs > 0 ? waitMs : 0));
    if (r != 0) {
        MessageBox box(QMessageBox::Critical, panel_text::kNoCardBoxCaption,
                       panel_text::kNoCardBoxText, this);
        box.exec();
        AppendLog(panel_text::kNoCardLine);
        DisableIoControls();
    } else {
        int32_t valid[4] = {};
        Ortex_getvalidid2(valid);
        InitPresentCards(valid, m_sel);
        for (int32_t n = 0; n < 4; ++n)
            if (valid[n] == 1) m_btnCard[n]->setEnabled(true);
        // A repeated start-up finds the lamps of the last one lit: only the selected
        // card's may show, as every access goes to it.
        for (int32_t n = 0; n < 4; ++n) Light(m_btnCard[n], n == m_sel.m_nCard);
        m_btnConn1->m_bLit = true;
        m_btnConn1->setEnabled(true);
        m_btnConn2->setEnabled(true);
        AppendLog(panel_text::kCardFoundLine);
        OnConnector1();
        m_editWrite->setText(panel_text::kWriteFieldStart);
    }
    m_listLog->setFocus();
    ShowLastLogLine();
}

void CTARVEX_48IO::OnCard(int32_t n) {
    RecordCard(m_sel, n);
    const int32_t v = Ortex_in2(n, TARVEX_REG_DIRECTION);
    AppendLog(panel_text::SelectedCardLine(TarvexCardId(static_cast<unsigned>(v))));
    // A mouse release has latched the clicked selector already; a key (Space) has
    // not, so the selected one is lit here as well.
    for (int32_t other = 0; other < 4; ++other) Light(m_btnCard[other], other == n);
    ResetIoControls();
    const CardState& card = g_cardState[n];
    if (card.bPresent) {
        if (card.nConnector == 1)
            OnConnector1();
        else
            OnConnector2();
        (card.nConnector == 1 ? m_btnConn1 : m_btnConn2)->m_bLit = true;
    }
}

void CTARVEX_48IO::OnConnector1() {
    if (!m_sel.m_bFirstConnector) m_listLog->clear();
    m_grpPort->setTitle(panel_text::kPortGroupTitle1);
    AppendLog(panel_text::kSelectedPort1Line);
    RecordConnector(m_sel, 1);
    ShowLastLogLine();
    Light(m_btnConn1, true);
    Light(m_btnConn2, false);
    RestoreConnector(1);
}

void CTARVEX_48IO::OnConnector2() {
    m_listLog->clear();
    m_grpPort->setTitle(panel_text::kPortGroupTitle2);
    AppendLog(panel_text::kSelectedPort2Line);
    RecordConnector(m_sel, 2);
    ShowLastLogLine();
    Light(m_btnConn2, true);
    Light(m_btnConn1, false);
    RestoreConnector(2);
}

// The connector's IO mode and port as the card's record has them, then the mode's
// direction command and the port command.
void CTARVEX_48IO::RestoreConnector(int32_t connector) {
    const RestoredRadios radios = Restore(g_cardState[m_sel.m_nCard], connector);
    if (radios.mode) {
        m_rdoOutput->setChecked(*radios.mode == IoMode::Output);
        m_rdoInput->setChecked(*radios.mode == IoMode::Input);
    }
    if (radios.port) {
        m_rdoPortA->setChecked(*radios.port == Port::A);
        m_rdoPortB->setChecked(*radios.port == Port::B);
        m_rdoPortC->setChecked(*radios.port == Port::C);
    }
    if (m_rdoOutput->isChecked())
        OnOutputMode();
    else
        OnInputMode();
    if (m_rdoPortA->isChecked()) OnPort(Port::A);
    if (m_rdoPortB->isChecked()) OnPort(Port::B);
    if (m_rdoPortC->isChecked()) OnPort(Port::C);
}

void CTARVEX_48IO::OnOutputMode() {
    m_rdoOutput->setChecked(true);
    m_rdoInput->setChecked(false);
    ChangeDirection(m_sel, IoMode::Output);
    SetBitBoxes(true, false);
    m_btnRead->setEnabled(false);
    m_btnWrite->setEnabled(true);
    AppendLog(panel_text::IoModeLine(m_sel.m_nConnector, IoMode::Output));
    ShowLastLogLine();
}

void CTARVEX_48IO::OnInputMode() {
    m_rdoInput->setChecked(true);
    m_rdoOutput->setChecked(false);
    ChangeDirection(m_sel, IoMode::Input);
    SetBitBoxes(false, true);
    m_btnRead->setEnabled(true);
    m_btnWrite->setEnabled(false);
    AppendLog(panel_text::IoModeLine(m_sel.m_nConnector, IoMode::Input));
    ShowLastLogLine();
}

void CTARVEX_48IO::OnPort(Port port) {
    m_rdoPortA->setChecked(port == Port::A);
    m_rdoPortB->setChecked(port == Port::B);
    m_rdoPortC->setChecked(port == Port::C);
    RecordPort(m_sel, port);
}

Port CTARVEX_48IO::CheckedPort() const {
    return m_rdoPortB->isChecked() ? Port::B : m_rdoPortC->isChecked() ? Port::C : Port::A;
}

void CTARVEX_48IO::WritePort(bool fromBits) {
    const Port port = CheckedPort();
    const int32_t reg = PortRegister(m_sel.m_nConnector, port);
    uint8_t byte;
    if (fromBits) {
        std::array<bool, 8> boxes{};
        for (std::size_t i = 0; i < boxes.size(); ++i) boxes[i] = BitBox(i)->isChecked();
        byte = ByteFromBits(boxes);
        m_editWrite->setText(Text(ByteText(byte)));
    } else {
        byte = ByteFromText(m_editWrite->text().toStdU16String());
    }
    Ortex_out2(m_sel.m_nCard, reg, byte);
    AppendLog(panel_text::OutputDataLine(PortLabel(m_sel.m_nConnector, port), byte));
    if (!fromBits) {
        const std::array<bool, 8> boxes = BitsFromByte(byte);
        for (std::size_t i = 0; i < boxes.size(); ++i) BitBox(i)->setChecked(boxes[i]);
    }
    RecordWritten(m_sel, port, byte);
    ShowLastLogLine();
}

void CTARVEX_48IO::ReadPort() {
    const Port port = CheckedPort();
    const auto byte = static_cast<uint8_t>(
        Ortex_in2(m_sel.m_nCard, PortRegister(m_sel.m_nConnector, port)) & 0xFF);
    m_editRead->setText(Text(ByteText(byte)));
    AppendLog(panel_text::InputDataLine(PortLabel(m_sel.m_nConnector, port), byte));
    RecordRead(m_sel, port, byte);
    ShowLastLogLine();
}

void CTARVEX_48IO::OnBitBox() {
    WritePort(true);
}
void CTARVEX_48IO::OnWrite() {
    WritePort(false);
}
void CTARVEX_48IO::OnRead() {
    ReadPort();
}
void CTARVEX_48IO::OnLogDblClk() {
    m_listLog->clear();
}
