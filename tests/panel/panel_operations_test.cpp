// SPDX-License-Identifier: MIT
// The I/O panel's operations on simulated benches, through the real card library and
// driver layer, shown by a view that records what it is asked to show. Each scenario
// runs in a process of its own: the library's state is process-wide.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <array>
#include <cstdio>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "panel_controls.h"
#include "panel_operations.h"
#include "panel_texts.h"
#include "panel_view.h"
#include "simulator.h"

namespace {

// Plays scenarios of operator actions against PanelOperations on a simulated bench and compares
// the whole form, the log and the register accesses after each step. A Step acts on the
// operations, which call back into RecordingView; the test body then holds the view and the
// simulator's trace against the step's Expect. One view and one PanelOperations last for a whole
// scenario, so a step starts from what the steps before it left. An Expect, in contrast, starts
// from fixed defaults and must name whatever differs from them, including what earlier steps
// caused.
bool IsLamp(int id) {
    return (id >= IDC_CARD0 && id < IDC_CARD0 + 4) || id == IDC_CONN1 || id == IDC_CONN2;
}

// The range checks, like the sums IDC_BIT0 + i and IDC_PORT_A + port further down, need the eight
// bit boxes and the three port radios to have consecutive ids.
bool IsCheckable(int id) {
    return id == IDC_OUTPUT || id == IDC_INPUT || (id >= IDC_BIT0 && id < IDC_BIT0 + 8) ||
           (id >= IDC_PORT_A && id <= IDC_PORT_C);
}

bool HasText(int id) {
    return id == IDC_EDIT_WRITE || id == IDC_EDIT_READ || id == IDC_PORT_GROUP;
}

bool IsControl(int id) {
    return IsLamp(id) || IsCheckable(id) || HasText(id) || id == IDC_READ || id == IDC_WRITE ||
           id == IDC_LOG;
}

// The form as the template creates it: every control enabled, nothing checked or lit,
// the port group's title that of connector 1. Asking a control for what it does not
// have fails the test.
class RecordingView : public PanelView {
  public:
    // The sets hold exceptions to the template's state: an id in none of them is enabled,
    // unchecked and dark. Enabling a control that is already enabled erases nothing and is no
    // error.
    void SetEnabled(int id, bool enabled) override {
        EXPECT_TRUE(IsControl(id)) << id;
        if (enabled)
            disabled.erase(id);
        else
            disabled.insert(id);
    }
    void SetChecked(int id, bool on) override {
        EXPECT_TRUE(IsCheckable(id)) << id;
        if (on)
            checked.insert(id);
        else
            checked.erase(id);
    }
    bool IsChecked(int id) const override {
        EXPECT_TRUE(IsCheckable(id)) << id;
        return checked.count(id) != 0;
    }
    void SetText(int id, const std::string& text) override {
        EXPECT_TRUE(HasText(id)) << id;
        texts[id] = text;
    }
    std::string Text(int id) const override {
        EXPECT_TRUE(HasText(id)) << id;
        // A field that was never set reads as empty, which is what the NoCard scenario expects of
        // the write field. The lookup uses find because operator[] would insert an entry and
        // cannot be called in a const method.
        const auto it = texts.find(id);
        return it == texts.end() ? std::string() : it->second;
    }
    void SetFocus(int id) override {
        EXPECT_TRUE(IsControl(id)) << id;
        // The event carries the number of log lines at that moment, which fixes its place among
        // them: "focus 1021 after 4" fails if the focus moves before the fourth line is logged.
        events.push_back("focus " + std::to_string(id) + At());
    }
    void Light(int id, bool on) override {
        EXPECT_TRUE(IsLamp(id)) << id;
        if (on)
            lit.insert(id);
        else
            lit.erase(id);
    }
    // Appending leaves shown alone, so an operation that logs a line and does not then call
    // ShowLastLogLine fails the test's check of the last line.
    void AppendLog(const std::string& line) override { log.push_back(line); }
    void ClearLog() override {
        log.clear();
        // -1 is also size - 1 for an empty log, so the check that the last line shows holds right
        // after a clear as well.
        shown = -1;
    }
    void ShowLastLogLine() override {
        if (!log.empty()) shown = static_cast<int>(log.size()) - 1;
    }
    void ShowErrorBox(const std::string& text, const std::string& caption) override {
        events.push_back("box " + caption + ": " + text + At());
    }
    // The accesses of the library's open come before the wait.
    void WaitAfterOpen() override {
        // The trace position taken here lets the test skip what the library's open did to the
        // cards. Without an active machine it is 0, the start of a trace.
        events.push_back("wait" + At());
        traceAtWait =
            tarvexsim::Machine::Active() != nullptr ? tarvexsim::Machine::Active()->TraceNext() : 0;
    }

    // What a click on a check box does before it is reported.
    void Toggle(int id) {
        // erase returns the number of ids removed, so a checked box is cleared by the condition
        // itself, and an unchecked one makes it 0 and is inserted.
        if (!checked.erase(id)) checked.insert(id);
    }

    std::set<int> disabled, checked, lit;
    std::map<int, std::string> texts{{IDC_PORT_GROUP, panel_text::kPortGroupTitle1}};
    std::vector<std::string> log;
    int shown = -1;  // the line last selected and scrolled to the top
    std::vector<std::string> events;
    // Empty unless the step reached the wait. The test resets it before each step, or a later step
    // would list accesses from the last start-up on.
    std::optional<uint64_t> traceAtWait;

  private:
    // Where in the message list the event came.
    std::string At() const { return " after " + std::to_string(log.size()); }
};

enum class Mode { Output, Input };

// What the form shows after a step, and what the step did to the cards: by default
// connector 1 in output mode on port A, the bit boxes clear, the write field "00".
struct Expect {
    // Each setter assigns and then yields *this through the comma operator, so calls chain on the
    // temporary Expect() and the result is copied into the Step at the end.
    Expect& In() { return mode = Mode::Input, *this; }
    // What the start-up leaves when it finds no card: every selector and I/O control
    // disabled.
    Expect& NoCard() { return noCard = true, *this; }
    // No IO mode or port radio checked, as the template has them.
    Expect& NoRadios() { return radios = false, *this; }
    Expect& At(Port p) { return port = p, *this; }
    Expect& Bits(uint8_t b) { return bits = b, *this; }
    Expect& WriteField(std::string text) { return write = std::move(text), *this; }
    Expect& ReadField(std::string text) { return read = std::move(text), *this; }
    // This changes the expected group title and nothing else. The scenarios that select connector
    // 2 add In() and Lit() themselves, since that connector comes up in input mode with its own
    // lamp.
    Expect& J8() { return connector = 2, *this; }
    Expect& Lit(std::set<int> ids) { return lit = std::move(ids), *this; }
    // The lines are the whole log, not those the step added. The first selection of connector 1
    // keeps the lines before it, so the first start-up ends with four; later connector selections
    // clear the log first, so a repeated start-up that finds a card ends with two.
    Expect& Log(std::vector<std::string> lines) { return log = std::move(lines), *this; }
    // "store 0:6 70": the card by its place in the machine file, the register, the byte;
    // for a start-up, those after the library's open.
    Expect& Accesses(std::vector<std::string> a) { return accesses = std::move(a), *this; }
    Expect& Events(std::vector<std::string> e) { return events = std::move(e), *this; }

    Mode mode = Mode::Output;
    bool noCard = false;
    bool radios = true;
    Port port = Port::A;
    uint8_t bits = 0;  // the checked bit boxes
    // "00" is what a start-up with a card or a card selection leaves. Changing connector, port or
    // mode does not touch the field, so those steps repeat the text of the last write.
    std::string write = "00";
    std::string read;
    int connector = 1;  // whose title the port group shows
    std::set<int> lit;
    std::vector<std::string> log;
    std::vector<std::string> accesses;
    std::vector<std::string> events;
};

// The action gets the view as well as the operations because some steps must first change the form
// as a user would, by typing text or ticking a box, before the handler is called.
struct Step {
    const char* name;
    std::function<void(PanelOperations&, RecordingView&)> act;
    Expect expect;
};

struct Scenario {
    const char* name;
    std::string machine;
    // These stay disabled through all steps of the scenario, as Disabled starts from this set.
    // NoCard can leave it empty because its steps expect all four selectors disabled anyway.
    std::set<int> absent;  // selectors of slots without a card
    std::vector<Step> steps;
};

// GoogleTest finds this overload by argument-dependent lookup and prints the name; without it a
// failing parameter would be shown as a dump of its bytes.
void PrintTo(const Scenario& scenario, std::ostream* os) {
    *os << scenario.name;
}

// Registers lie four bytes apart, so a byte offset of 24 prints as register 6. The card number is
// its place in the machine file, which need not be its slot: in TwoCards, slot 1 is card 0 of the
// file.
std::string Access(const tarvexsim::TraceEntry& e) {
    char text[32];
    std::snprintf(text, sizeof text, "%s %u:%u %02X", e.store ? "store" : "load", e.card,
                  e.offset / 4, e.value);
    return text;
}

// Radios come as a pair or not at all: one mode and one port. Comparing the full set therefore
// also catches an old radio that was left checked beside the new one.
std::set<int> Checked(const Expect& e) {
    std::set<int> on;
    if (e.radios) {
        on.insert(e.mode == Mode::Output ? IDC_OUTPUT : IDC_INPUT);
        on.insert(IDC_PORT_A + static_cast<int>(e.port));
    }
    // Bit i stands for box IDC_BIT0 + i, so 0x88 expects the boxes D3 and D7.
    for (int i = 0; i < 8; ++i)
        if ((e.bits >> i) & 1) on.insert(IDC_BIT0 + i);
    return on;
}

// With a card, exactly one of Read and Write is disabled: Read in output mode, Write in input
// mode. The port radios stay enabled in both modes.
std::set<int> Disabled(const Expect& e, const std::set<int>& absent) {
    std::set<int> off = absent;
    if (e.noCard)
        off.insert({IDC_CARD0, IDC_CARD0 + 1, IDC_CARD0 + 2, IDC_CARD0 + 3, IDC_CONN1, IDC_CONN2,
                    IDC_READ, IDC_WRITE, IDC_OUTPUT, IDC_INPUT, IDC_PORT_A, IDC_PORT_B,
                    IDC_PORT_C});
    else
        off.insert(e.mode == Mode::Output ? IDC_READ : IDC_WRITE);
    // The bit boxes write to the port when clicked, so they are expected to be off in input mode
    // as well as without a card.
    if (e.noCard || e.mode == Mode::Input)
        for (int i = 0; i < 8; ++i) off.insert(IDC_BIT0 + i);
    return off;
}

void StartUp(PanelOperations& ops, RecordingView&) {
    ops.StartUp();
}
// The lambda captures the slot by value because it runs inside the test, long after this function
// has returned. The other step makers rely on the same.
auto Card(int32_t slot) {
    return [slot](PanelOperations& ops, RecordingView&) { ops.OnCard(slot); };
}
auto Connector(int connector) {
    return [connector](PanelOperations& ops, RecordingView&) {
        connector == 1 ? ops.OnConnector1() : ops.OnConnector2();
    };
}
void Output(PanelOperations& ops, RecordingView&) {
    ops.OnOutputMode();
}
void Input(PanelOperations& ops, RecordingView&) {
    ops.OnInputMode();
}
auto PortRadio(Port port) {
    return [port](PanelOperations& ops, RecordingView&) { ops.OnPort(port); };
}
auto Bit(int bit) {
    return [bit](PanelOperations& ops, RecordingView& view) {
        // The box changes before the handler runs, so OnBitBox sees the new state: D7 clicked
        // after D3 writes 0x88, both bits, and not 0x08 again.
        view.Toggle(IDC_BIT0 + bit);
        ops.OnBitBox();
    };
}
auto Write(const char* text) {
    return [text](PanelOperations& ops, RecordingView& view) {
        // The text goes straight into the map, as typing would, without a SetText call. Only the
        // pointer is captured, so the text must outlive the scenario table; string literals and
        // kWritten do.
        view.texts[IDC_EDIT_WRITE] = text;
        ops.OnWrite();
    };
}
void Read(PanelOperations& ops, RecordingView&) {
    ops.OnRead();
}
// The levels on the input lines of a connector of the machine file's card, then Read.
auto ReadLevels(size_t card, int connector, std::array<uint8_t, 3> levels) {
    // The levels are those of ports A, B and C in that order: with port C selected, {0x11, 0x22,
    // 0x3C} reads 3C. They are set within the step, so the trace holds just the load made by
    // OnRead.
    return [=](PanelOperations& ops, RecordingView&) {
        ASSERT_TRUE(tarvexsim::Machine::Active()->SetInputs(card, connector, levels));
        ops.OnRead();
    };
}
// The machine file's card leaves the bus, then the start-up runs again.
auto StartUpWithout(size_t card) {
    return [card](PanelOperations& ops, RecordingView&) {
        // The index is the card's place in the machine file, while OnCard takes a slot. In
        // OneCard, file card 0 sits in slot 2.
        ASSERT_TRUE(tarvexsim::Machine::Active()->SetPresence(card, tarvexsim::kCardUnplugged));
        ops.StartUp();
    };
}
void DoubleClick(PanelOperations& ops, RecordingView&) {
    ops.OnLogDblClk();
}

class Operations : public ::testing::TestWithParam<Scenario> {};

TEST_P(Operations, OnTheSimulatedBench) {
    const Scenario& scenario = GetParam();
    ::setenv("TARVEX_SIM", scenario.machine.c_str(), 1);
    ::setenv("TARVEX_SIM_STATE", "private", 1);
    // The view is declared before the operations that refer to it, so it is destroyed after them.
    RecordingView view;
    PanelOperations ops(view);
    for (const Step& step : scenario.steps) {
        SCOPED_TRACE(step.name);
        // Before the first start-up no machine may be active yet, which is why the pointer is
        // allowed to be null here and is fetched again after the step.
        const tarvexsim::Machine* machine = tarvexsim::Machine::Active();
        const uint64_t from = machine != nullptr ? machine->TraceNext() : 0;
        // Events are cleared for each step, while log, lamps, checks and texts carry over, as they
        // would on the real form.
        view.events.clear();
        view.traceAtWait.reset();
        step.act(ops, view);
        // An ASSERT inside a step's lambda returns from the lambda alone. This check ends the test
        // too, so the remaining steps do not run on a bench that was not set up.
        if (::testing::Test::HasFatalFailure()) return;
        const Expect& e = step.expect;
        EXPECT_EQ(view.log, e.log);
        EXPECT_EQ(view.shown, static_cast<int>(view.log.size()) - 1) << "the last line shows";
        EXPECT_EQ(view.lit, e.lit);
        EXPECT_EQ(view.checked, Checked(e));
        EXPECT_EQ(view.disabled, Disabled(e, scenario.absent));
        EXPECT_EQ(view.Text(IDC_EDIT_WRITE), e.write);
        EXPECT_EQ(view.Text(IDC_EDIT_READ), e.read);
        EXPECT_EQ(view.Text(IDC_PORT_GROUP),
                  e.connector == 1 ? "Digital IO Port 1 ( J6 )" : "Digital IO Port 2 ( J8 )");
        EXPECT_EQ(view.events, e.events);
        std::vector<std::string> accesses;
        if (machine == nullptr) machine = tarvexsim::Machine::Active();
        if (machine != nullptr)
            for (const tarvexsim::TraceEntry& entry :
                 machine->Trace(view.traceAtWait.value_or(from)))
                accesses.push_back(Access(entry));
        EXPECT_EQ(accesses, e.accesses);
    }
    ops.OnDestroy();
}

// The macro is a string literal, which the compiler joins with the "/" after it; the file name is
// added at run time.
std::string Machine(const char* name) {
    return std::string(TARVEX_CARDLIB_MACHINES "/") + name;
}

const char* const kCompany = "Veltrane Technologies CO. LTD.";
const char* const kFound = "TARVEX Card found on the system.";
const char* const kNoCard = "No TARVEX card found on system !";
// The text follows the form of ShowErrorBox events, "caption: text", and the trailing space
// belongs to the box's text. The log line kNoCard has no such space. In the expected events the
// box comes before that line is logged.
const std::string kNoCardBox = "Confirm TARVEX Card Exist: No TARVEX card found on system ! ";
const char* const kJ6 = "Selected IO Port 1 ( J6 ).";
const char* const kJ8 = "Selected IO Port 2 ( J8 ).";
const char* const kOut1 = "[ Port 1 ]- Set IO mode to output mode.";
const char* const kIn1 = "[ Port 1 ]- Set IO mode to input mode.";
const char* const kIn2 = "[ Port 2 ]- Set IO mode to input mode.";

// The first character of the port name is the connector number: "2PA" and "5A" give "[ Port 2 ]-[
// 2PA ] - output data  0x5A" for an output. The two spaces before 0x are part of the format.
std::string Line(const char* port, const char* what, const char* byte) {
    return std::string("[ Port ") + port[0] + " ]-[ " + port + " ] - " + what + " data  0x" + byte;
}
std::string Out(const char* port, const char* byte) {
    return Line(port, "output", byte);
}
std::string In(const char* port, const char* byte) {
    return Line(port, "input", byte);
}

// The slot shows in bits 7 and 3 of register 6 when it is read: after 0x70 is written, slot 2
// reads F0 (bit 7) and slot 0 reads 70, while slot 1 reads 78 (bit 3) after a store of 0x70.
constexpr int kCard0 = IDC_CARD0, kCard1 = IDC_CARD0 + 1, kCard2 = IDC_CARD0 + 2,
              kCard3 = IDC_CARD0 + 3;
// The parse stops at the first byte of the accented letter, so 1F is written, and the field keeps
// the full text as typed.
const char* const kWritten = "0x1F\xC3\xA9";  // "0x1F" and an e acute, in UTF-8

// Steps build on each other, so inserting or moving one changes the expected log and register
// values after it. Direction changes read register 6 and then write it: output on connector 1
// turns F7 into 70, input turns F0 into F7. Selecting a card loads the register once more before
// that. Each slot recalls its own connector and port, so card 1 comes back on connector 2, port B,
// until a new start-up resets it to connector 1, port A.
const Scenario kScenarios[] = {
    {"OneCard",
     Machine("one_card.toml"),
     {kCard0, kCard1, kCard3},
     {
         {"start-up", StartUp,
          Expect()
              .Lit({kCard2, IDC_CONN1})
              .Log({kCompany, kFound, kJ6, kOut1})
              .Accesses({"load 0:6 F7", "store 0:6 70"})
              .Events({"wait after 1", "focus 1021 after 4"})},
         {"bit D3", Bit(3),
          Expect()
              .Bits(0x08)
              .WriteField("08")
              .Lit({kCard2, IDC_CONN1})
              .Log({kCompany, kFound, kJ6, kOut1, Out("1PA", "08")})
              .Accesses({"store 0:0 08"})},
         {"bit D7", Bit(7),
          Expect()
              .Bits(0x88)
              .WriteField("88")
              .Lit({kCard2, IDC_CONN1})
              .Log({kCompany, kFound, kJ6, kOut1, Out("1PA", "08"), Out("1PA", "88")})
              .Accesses({"store 0:0 88"})},
         {"write 1FF", Write("1FF"),
          Expect()
              .Bits(0xFF)
              .WriteField("1FF")
              .Lit({kCard2, IDC_CONN1})
              .Log({kCompany, kFound, kJ6, kOut1, Out("1PA", "08"), Out("1PA", "88"),
                    Out("1PA", "FF")})
              .Accesses({"store 0:0 FF"})},
         {"port C", PortRadio(Port::C),
          Expect()
              .At(Port::C)
              .Bits(0xFF)
              .WriteField("1FF")
              .Lit({kCard2, IDC_CONN1})
              .Log({kCompany, kFound, kJ6, kOut1, Out("1PA", "08"), Out("1PA", "88"),
                    Out("1PA", "FF")})},
         {"write up to a letter", Write(kWritten),
          Expect()
              .At(Port::C)
              .Bits(0x1F)
              .WriteField(kWritten)
              .Lit({kCard2, IDC_CONN1})
              .Log({kCompany, kFound, kJ6, kOut1, Out("1PA", "08"), Out("1PA", "88"),
                    Out("1PA", "FF"), Out("1PC", "1F")})
              .Accesses({"store 0:2 1F"})},
         {"input", Input,
          Expect()
              .In()
              .At(Port::C)
              .WriteField(kWritten)
              .Lit({kCard2, IDC_CONN1})
              .Log({kCompany, kFound, kJ6, kOut1, Out("1PA", "08"), Out("1PA", "88"),
                    Out("1PA", "FF"), Out("1PC", "1F"), kIn1})
              .Accesses({"load 0:6 F0", "store 0:6 F7"})},
         {"read", ReadLevels(0, 1, {0x11, 0x22, 0x3C}),
          Expect()
              .In()
              .At(Port::C)
              .WriteField(kWritten)
              .ReadField("3C")
              .Lit({kCard2, IDC_CONN1})
              .Log({kCompany, kFound, kJ6, kOut1, Out("1PA", "08"), Out("1PA", "88"),
                    Out("1PA", "FF"), Out("1PC", "1F"), kIn1, In("1PC", "3C")})
              .Accesses({"load 0:2 3C"})},
         {"output", Output,
          Expect()
              .At(Port::C)
              .WriteField(kWritten)
              .ReadField("3C")
              .Lit({kCard2, IDC_CONN1})
              .Log({kCompany, kFound, kJ6, kOut1, Out("1PA", "08"), Out("1PA", "88"),
                    Out("1PA", "FF"), Out("1PC", "1F"), kIn1, In("1PC", "3C"), kOut1})
              .Accesses({"load 0:6 F7", "store 0:6 70"})},
         {"connector 2", Connector(2),
          Expect()
              .In()
              .J8()
              .WriteField(kWritten)
              .ReadField("3C")
              .Lit({kCard2, IDC_CONN2})
              .Log({kJ8, kIn2})
              .Accesses({"load 0:6 F0", "store 0:6 F0"})},
         {"connector 1", Connector(1),
          Expect()
              .At(Port::C)
              .WriteField(kWritten)
              .ReadField("3C")
              .Lit({kCard2, IDC_CONN1})
              .Log({kJ6, kOut1})
              .Accesses({"load 0:6 F0", "store 0:6 70"})},
         {"double click", DoubleClick,
          Expect().At(Port::C).WriteField(kWritten).ReadField("3C").Lit({kCard2, IDC_CONN1})},
         {"card 2 again", Card(2),
          Expect()
              .At(Port::C)
              .Lit({kCard2, IDC_CONN1})
              .Log({kJ6, kOut1})
              .Accesses({"load 0:6 F0", "load 0:6 F0", "store 0:6 70"})},
         {"start-up again", StartUp,
          Expect()
              .Lit({kCard2, IDC_CONN1})
              .Log({kJ6, kOut1})
              .Accesses({"load 0:6 F0", "store 0:6 70"})
              .Events({"wait after 3", "focus 1021 after 2"})},
         {"start-up with the card gone", StartUpWithout(0),
          Expect()
              .NoCard()
              .Log({kJ6, kOut1, kCompany, kNoCard})
              .Events({"wait after 3", "box " + kNoCardBox + " after 3", "focus 1021 after 4"})},
     }},
    {"TwoCards",
     Machine("both_kinds.toml"),
     {kCard2, kCard3},
     {
         {"start-up", StartUp,
          Expect()
              .Lit({kCard1, IDC_CONN1})
              .Log({kCompany, kFound, kJ6, kOut1})
              .Accesses({"load 0:6 7F", "store 0:6 70"})
              .Events({"wait after 1", "focus 1021 after 4"})},
         {"connector 2", Connector(2),
          Expect()
              .In()
              .J8()
              .Lit({kCard1, IDC_CONN2})
              .Log({kJ8, kIn2})
              .Accesses({"load 0:6 78", "store 0:6 78"})},
         {"port B", PortRadio(Port::B),
          Expect().In().J8().At(Port::B).Lit({kCard1, IDC_CONN2}).Log({kJ8, kIn2})},
         {"card 0", Card(0),
          Expect()
              .Lit({kCard0, IDC_CONN1})
              .Log({kJ6, kOut1})
              .Accesses({"load 1:6 77", "load 1:6 77", "store 1:6 70"})},
         {"card 1 as it was", Card(1),
          Expect()
              .In()
              .J8()
              .At(Port::B)
              .Lit({kCard1, IDC_CONN2})
              .Log({kJ8, kIn2})
              .Accesses({"load 0:6 78", "load 0:6 78", "store 0:6 78"})},
         {"card 0 as it was", Card(0),
          Expect()
              .Lit({kCard0, IDC_CONN1})
              .Log({kJ6, kOut1})
              .Accesses({"load 1:6 70", "load 1:6 70", "store 1:6 70"})},
         {"start-up with card 0 selected", StartUp,
          Expect()
              .Lit({kCard1, IDC_CONN1})
              .Log({kJ6, kOut1})
              .Accesses({"load 0:6 78", "store 0:6 70"})
              .Events({"wait after 3", "focus 1021 after 2"})},
     }},
    {"Loopback",
     TARVEX_DEMO_MACHINE,
     {kCard1, kCard3},
     {
         {"start-up", StartUp,
          Expect()
              .Lit({kCard2, IDC_CONN1})
              .Log({kCompany, kFound, kJ6, kOut1})
              .Accesses({"load 0:6 F7", "store 0:6 70"})
              .Events({"wait after 1", "focus 1021 after 4"})},
         {"write 5a", Write("5a"),
          Expect()
              .Bits(0x5A)
              .WriteField("5a")
              .Lit({kCard2, IDC_CONN1})
              .Log({kCompany, kFound, kJ6, kOut1, Out("1PA", "5A")})
              .Accesses({"store 0:0 5A"})},
         {"connector 2", Connector(2),
          Expect()
              .In()
              .J8()
              .WriteField("5a")
              .Lit({kCard2, IDC_CONN2})
              .Log({kJ8, kIn2})
              .Accesses({"load 0:6 F0", "store 0:6 F0"})},
         {"read through the cable", Read,
          Expect()
              .In()
              .J8()
              .WriteField("5a")
              .ReadField("5A")
              .Lit({kCard2, IDC_CONN2})
              .Log({kJ8, kIn2, In("2PA", "5A")})
              .Accesses({"load 0:3 5A"})},
         {"card 0", Card(0),
          Expect()
              .Lit({kCard0, IDC_CONN1})
              .Log({kJ6, kOut1})
              .Accesses({"load 1:6 77", "load 1:6 77", "store 1:6 70"})},
         {"input", Input,
          Expect()
              .In()
              .Lit({kCard0, IDC_CONN1})
              .Log({kJ6, kOut1, kIn1})
              .Accesses({"load 1:6 70", "store 1:6 77"})},
         {"port B", PortRadio(Port::B),
          Expect().In().At(Port::B).Lit({kCard0, IDC_CONN1}).Log({kJ6, kOut1, kIn1})},
         {"read the fixed levels", Read,
          Expect()
              .In()
              .At(Port::B)
              .ReadField("A5")
              .Lit({kCard0, IDC_CONN1})
              .Log({kJ6, kOut1, kIn1, In("1PB", "A5")})
              .Accesses({"load 1:1 A5"})},
     }},
    {"NoCard",
     Machine("unassigned.toml"),
     {},
     {
         {"start-up", StartUp,
          Expect()
              .NoCard()
              .NoRadios()
              .WriteField("")
              .Log({kCompany, kNoCard})
              .Events({"wait after 1", "box " + kNoCardBox + " after 1", "focus 1021 after 2"})},
         {"double click", DoubleClick, Expect().NoCard().NoRadios().WriteField("")},
     }},
};

// GoogleTest needs these names to be unique and free of spaces and punctuation. They become the
// end of the test's name, so a filter can run one scenario alone.
std::string ScenarioName(const ::testing::TestParamInfo<Scenario>& param) {
    return param.param.name;
}

INSTANTIATE_TEST_SUITE_P(Panel, Operations, ::testing::ValuesIn(kScenarios), ScenarioName);

}  // namespace
