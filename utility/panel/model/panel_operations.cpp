// SPDX-License-Identifier: MIT
#include "panel_operations.h"

#include <array>
#include <cstddef>

#include "ortex.h"
#include "panel_controls.h"
#include "panel_texts.h"
#include "registry.h"
#include "tarvex_card.h"

namespace {

// Turns the form's events into card accesses, records and control updates. StartUp comes first: it
// opens the cards, fills the card records and picks a card and connector. Selecting a present card
// ends in a connector selection, which replays the recorded mode and port through the handlers
// that clicks use, so a selection writes the direction register too. The card and connector in
// selection_ steer the port transfers, so they are recorded before anything is restored.
constexpr int kSelectors[] = {IDC_CARD0,     IDC_CARD0 + 1, IDC_CARD0 + 2,
                              IDC_CARD0 + 3, IDC_CONN1,     IDC_CONN2};

// Relies on the three port radios having consecutive identifiers in Port order: Port::C (2) gives
// 1011 + 2 = 1013.
int PortRadio(Port port) {
    return IDC_PORT_A + static_cast<int>(port);
}

// Valid for bits 0 to 7 only: bit 7 is 1009, and the next identifier, 1010, is the write field.
int BitBox(std::size_t bit) {
    return IDC_BIT0 + static_cast<int>(bit);
}

}  // namespace

// Only stores the reference. The view creates this object as a member, before its controls exist,
// so no view method may be called here.
PanelOperations::PanelOperations(PanelView& view) : view_(view) {}

void PanelOperations::StartUp() {
    ClearCardStates();
    for (int id : kSelectors) view_.SetEnabled(id, false);
    view_.AppendLog(panel_text::kCompanyLine);
    const int32_t r = Ortex_open2();
    // The wait comes before the result is looked at, so it also delays the no-card message.
    view_.WaitAfterOpen();
    if (r != 0) {
        view_.ShowErrorBox(panel_text::kNoCardBoxText, panel_text::kNoCardBoxCaption);
        view_.AppendLog(panel_text::kNoCardLine);
        DisableIoControls();
        // No card is selected, so no lamp may stay lit from an earlier start-up.
        for (int id : kSelectors) view_.Light(id, false);
    } else {
        // Zeroed first, so a slot the library leaves untouched counts as absent.
        int32_t valid[4] = {};
        Ortex_getvalidid2(valid);
        InitPresentCards(valid, selection_);
        for (int32_t n = 0; n < 4; ++n)
            if (valid[n] == 1) view_.SetEnabled(IDC_CARD0 + n, true);
        // A repeated start-up finds the lamps of the last one lit: only the selected
        // card's may show, as every access goes to it.
        for (int32_t n = 0; n < 4; ++n) view_.Light(IDC_CARD0 + n, n == selection_.m_nCard);
        view_.Light(IDC_CONN1, true);
        view_.SetEnabled(IDC_CONN1, true);
        view_.SetEnabled(IDC_CONN2, true);
        view_.AppendLog(panel_text::kCardFoundLine);
        // Needs the records from InitPresentCards: it restores connector 1 from them and so sends
        // the first direction command to the selected card.
        OnConnector1();
        view_.SetText(IDC_EDIT_WRITE, panel_text::kWriteFieldStart);
    }
    view_.SetFocus(IDC_LOG);
    view_.ShowLastLogLine();
}

void PanelOperations::OnCard(int32_t slot) {
    // Must come before the connector call below, which finds the card to restore and to write to
    // through m_nCard.
    RecordCard(selection_, slot);
    // The ID in the message is taken from the card's direction register, not from the slot number.
    const int32_t v = Ortex_in2(slot, TARVEX_REG_DIRECTION);
    view_.AppendLog(panel_text::SelectedCardLine(TarvexCardId(static_cast<unsigned>(v))));
    // A mouse release has latched the clicked selector already; a key (Space) has
    // not, so the selected one is lit here as well.
    for (int32_t n = 0; n < 4; ++n) view_.Light(IDC_CARD0 + n, n == slot);
    // Clears the byte shown for the previous card. Only the form changes; nothing is written to a
    // port.
    ResetIoControls();
    const CardState& card = g_cardState[slot];
    if (card.bPresent) {
        if (card.nConnector == 1)
            OnConnector1();
        else
            OnConnector2();
    }
}

void PanelOperations::OnConnector1() {
    // The flag is tested before SelectConnector, because RecordConnector clears it. At the first
    // start-up the company and card-found lines therefore stay, and the next connector 1 selection
    // empties the list.
    if (!selection_.m_bFirstConnector) view_.ClearLog();
    SelectConnector(1);
}

void PanelOperations::OnConnector2() {
    view_.ClearLog();
    SelectConnector(2);
}

void PanelOperations::SelectConnector(int32_t connector) {
    const bool first = connector == 1;
    view_.SetText(IDC_PORT_GROUP,
                  first ? panel_text::kPortGroupTitle1 : panel_text::kPortGroupTitle2);
    view_.AppendLog(first ? panel_text::kSelectedPort1Line : panel_text::kSelectedPort2Line);
    // Has to precede RestoreConnector: the direction change, the port record and the mode's
    // message all take the connector from m_nConnector.
    RecordConnector(selection_, connector);
    view_.ShowLastLogLine();
    view_.Light(IDC_CONN1, first);
    view_.Light(IDC_CONN2, !first);
    RestoreConnector(connector);
}

// The connector's IO mode and port as the card's record has them, then the mode's
// direction command and the port command.
void PanelOperations::RestoreConnector(int32_t connector) {
    // Restore returns copies, so the mode command below can rewrite the same card record without
    // disturbing the port still to be restored.
    const RestoredRadios radios = Restore(g_cardState[selection_.m_nCard], connector);
    if (radios.mode) {
        view_.SetChecked(IDC_OUTPUT, *radios.mode == IoMode::Output);
        view_.SetChecked(IDC_INPUT, *radios.mode == IoMode::Input);
    }
    if (radios.port)
        for (Port p : {Port::A, Port::B, Port::C})
            view_.SetChecked(PortRadio(p), p == *radios.port);
    // Decided by the radios, not by the record, so it also works when the record gave no mode.
    // With neither radio checked, the connector becomes an input.
    if (view_.IsChecked(IDC_OUTPUT))
        OnOutputMode();
    else
        OnInputMode();
    // OnPort checks its own radio and unchecks the other two, so the rest of the loop finds no
    // second port to select.
    for (Port p : {Port::A, Port::B, Port::C})
        if (view_.IsChecked(PortRadio(p))) OnPort(p);
}

void PanelOperations::OnOutputMode() {
    ChangeMode(IoMode::Output);
}

void PanelOperations::OnInputMode() {
    ChangeMode(IoMode::Input);
}

// Shared by clicks and by the restore of a connector, so it sets both radios itself instead of
// relying on a click having done so.
void PanelOperations::ChangeMode(IoMode mode) {
    const bool output = mode == IoMode::Output;
    view_.SetChecked(output ? IDC_OUTPUT : IDC_INPUT, true);
    view_.SetChecked(output ? IDC_INPUT : IDC_OUTPUT, false);
    ChangeDirection(selection_, mode);
    for (std::size_t i = 0; i < 8; ++i) {
        view_.SetEnabled(BitBox(i), output);
        // Boxes are cleared for input only; on a change to output they keep what they show, and no
        // byte is sent to the port.
        if (!output) view_.SetChecked(BitBox(i), false);
    }
    // Exactly one of Read and Write is enabled after a mode change, matching the direction just
    // set.
    view_.SetEnabled(IDC_READ, !output);
    view_.SetEnabled(IDC_WRITE, output);
    view_.AppendLog(panel_text::IoModeLine(selection_.m_nConnector, mode));
    view_.ShowLastLogLine();
}

// Touches no card register: the choice takes effect at the next read or write, which asks the
// radios through CheckedPort.
void PanelOperations::OnPort(Port port) {
    for (Port p : {Port::A, Port::B, Port::C}) view_.SetChecked(PortRadio(p), p == port);
    RecordPort(selection_, port);
}

void PanelOperations::OnBitBox() {
    WritePort(true);
}

void PanelOperations::OnWrite() {
    WritePort(false);
}

void PanelOperations::OnRead() {
    ReadPort();
}

void PanelOperations::OnLogDblClk() {
    view_.ClearLog();
}

// Makes no call on the view, which matters because the view calls this from its destructor.
void PanelOperations::OnDestroy() {
    Ortex_close2();
}

void PanelOperations::ResetIoControls() {
    for (std::size_t i = 0; i < 8; ++i) view_.SetChecked(BitBox(i), false);
    view_.SetText(IDC_EDIT_WRITE, panel_text::kWriteFieldStart);
    view_.SetText(IDC_EDIT_READ, "");
}

void PanelOperations::DisableIoControls() {
    for (int id : {IDC_READ, IDC_WRITE, IDC_OUTPUT, IDC_INPUT, IDC_PORT_A, IDC_PORT_B, IDC_PORT_C})
        view_.SetEnabled(id, false);
    for (std::size_t i = 0; i < 8; ++i) view_.SetEnabled(BitBox(i), false);
}

// Port A is the fallback, so a port results even when no radio is checked.
Port PanelOperations::CheckedPort() const {
    return view_.IsChecked(IDC_PORT_B) ? Port::B : view_.IsChecked(IDC_PORT_C) ? Port::C : Port::A;
}

// The byte comes from the boxes or from the write field, and the other of the two is then brought
// into line. With "5A" in the field, 0x5A goes out and boxes 1, 3, 4 and 6 end up checked.
void PanelOperations::WritePort(bool fromBits) {
    const Port port = CheckedPort();
    const int32_t connector = selection_.m_nConnector;
    uint8_t byte;
    if (fromBits) {
        std::array<bool, 8> boxes{};
        for (std::size_t i = 0; i < boxes.size(); ++i) boxes[i] = view_.IsChecked(BitBox(i));
        byte = ByteFromBits(boxes);
        view_.SetText(IDC_EDIT_WRITE, ByteText(byte));
    } else {
        byte = ByteFromText(tarvexreg::Utf16(view_.Text(IDC_EDIT_WRITE)));
    }
    Ortex_out2(selection_.m_nCard, PortRegister(connector, port), byte);
    view_.AppendLog(panel_text::OutputDataLine(PortLabel(connector, port), byte));
    if (!fromBits) {
        const std::array<bool, 8> boxes = BitsFromByte(byte);
        for (std::size_t i = 0; i < boxes.size(); ++i) view_.SetChecked(BitBox(i), boxes[i]);
    }
    RecordWritten(selection_, port, byte);
    view_.ShowLastLogLine();
}

void PanelOperations::ReadPort() {
    const Port port = CheckedPort();
    const int32_t connector = selection_.m_nConnector;
    // The library returns a 32-bit value; only its low 8 bits are kept, so 0x1A5 would show as A5.
    const auto byte =
        static_cast<uint8_t>(Ortex_in2(selection_.m_nCard, PortRegister(connector, port)) & 0xFF);
    view_.SetText(IDC_EDIT_READ, ByteText(byte));
    view_.AppendLog(panel_text::InputDataLine(PortLabel(connector, port), byte));
    RecordRead(selection_, port, byte);
    view_.ShowLastLogLine();
}
