// SPDX-License-Identifier: MIT
// The forms builder on real widgets: dialog units, the widget each kind of control
// becomes, where it goes in the units of the host's font, and how the form behaves
// under the mouse and the keyboard.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QFontMetrics>
#include <QFrame>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSet>
#include <QSignalSpy>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTest>
#include <QWindow>
#include <typeindex>
#include <typeinfo>
#include <utility>
#include <vector>

#include "cc_button.h"
#include "dialog_units.h"
#include "form_builder.h"
#include "list_box.h"
#include "plain_radio.h"

namespace {

// Checks the arithmetic of dialog units, then builds forms from templates and examines the
// resulting widgets. A DialogTemplate lists its controls in dialog units; BuildControls turns each
// into a child of the host and returns the widgets by identifier. Tests on the Form fixture share
// one layout with a control of each kind, and the other form tests make their own host. Mouse
// events are sent to the host's window, so position, stacking and mouse transparency decide which
// widget gets them.
TEST(DialogUnits, MulDivRoundsHalfAwayFromZero) {
    // 3 * 5 / 2 is 7.5 and gives 8, and -7.5 gives -8. In the last case the product is 2^32, too
    // large for a 32-bit int, so it must be held in a wider type until the division brings it down
    // to 2^30.
    const struct {
        int a, b, c, result;
    } cases[] = {
        {3, 5, 2, 8},
        {-3, 5, 2, -8},
        {3, 5, -2, -8},
        {-3, 5, -2, 8},
        {1, 1, 3, 0},
        {2, 1, 3, 1},
        {-2, 1, 3, -1},
        {1, 1, 2, 1},
        {-1, 1, 2, -1},
        {0, 7, 4, 0},
        {65536, 65536, 4, 1073741824},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MulDiv(c.a, c.b, c.c), c.result) << c.a << " * " << c.b << " / " << c.c;
}

TEST(DialogUnits, XByAQuarterOfTheBaseWidthYByAnEighthOfTheBaseHeight) {
    // Each of the four numbers is converted and rounded by itself. At 6 x 13, x 43 gives 64.5, so
    // 65, and width 17 gives 25.5, so 26. The right edge is then at 91, although 43 + 17 = 60
    // units would convert to 90.
    const struct {
        QRect dlu;
        BaseUnits units;
        QRect pixels;
    } cases[] = {
        {{0, 0, 265, 275}, {6, 13}, {0, 0, 398, 447}},
        {{43, 21, 17, 19}, {6, 13}, {65, 34, 26, 31}},
        {{1, 39, 169, 3}, {6, 13}, {2, 63, 254, 5}},
        {{43, 21, 17, 19}, {8, 16}, {86, 42, 34, 38}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DluToPixels(c.dlu, c.units), c.pixels) << c.units.x << "x" << c.units.y;
}

// One control of each kind, side by side, with identifier 1 and up in kind order.
const ControlKind kKinds[] = {
    ControlKind::Icon,      ControlKind::Text,       ControlKind::CentredText,
    ControlKind::RightText, ControlKind::EtchedLine, ControlKind::EtchedFrame,
    ControlKind::GroupBox,  ControlKind::Radio,      ControlKind::CheckBox,
    ControlKind::Edit,      ControlKind::PushButton, ControlKind::LampButton,
    ControlKind::ListBox,
};

// EveryKind() numbers its captions from 0, so a caption's number is one below the identifier: the
// radio has identifier 8 and caption K7.
int IdOf(ControlKind kind) {
    return static_cast<int>(kind) + 1;
}

DialogTemplate EveryKind() {
    DialogTemplate form{1, "Every kind", 180, 130, {}};
    int i = 0;
    // Four columns 45 units apart and rows 30 apart keep the 40 x 25 controls from overlapping, so
    // a click meets one control. The thirteenth, i = 12, lands at (5, 95) and ends at y 120,
    // inside the form's 130.
    for (ControlKind kind : kKinds) {
        form.controls.push_back({IdOf(kind), kind, "K" + QString::number(i), 5 + 45 * (i % 4),
                                 5 + 30 * (i / 4), 40, 25});
        ++i;
    }
    return form;
}

// A form of 200 x 60 dialog units with `controls`.
DialogTemplate Holding(std::vector<DialogControl> controls) {
    return {1, "", 200, 60, std::move(controls)};
}

QIcon RedIcon() {
    QPixmap red(32, 32);
    red.fill(Qt::red);
    return QIcon(red);
}

// Where a click on a radio counts, whatever its text: its indicator.
QPoint IndicatorOf(const QRadioButton* radio, const QWidget* host) {
    // initFrom() copies the radio's size, font and state into the option, from which the style
    // works out where the indicator goes. The centre is mapped to the host because the click is
    // sent to the host's window.
    QStyleOptionButton option;
    option.initFrom(radio);
    const QRect indicator =
        radio->style()->subElementRect(QStyle::SE_RadioButtonIndicator, &option, radio);
    return radio->mapTo(host, indicator.center());
}

class Form : public ::testing::Test {
  protected:
    void SetUp() override {
        // SizeToTemplate comes first because it leaves the host in DialogFont(), and BuildControls
        // takes its units from the host's font.
        SizeToTemplate(&host, EveryKind());
        controls = BuildControls(&host, EveryKind(), RedIcon());
        host.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    }
    // at() throws for an identifier that is not in the map, so a control that was not built fails
    // here and not at a null pointer later.
    QWidget* Of(ControlKind kind) const { return controls.at(IdOf(kind)); }

    QWidget host;
    ControlMap controls;
};

TEST_F(Form, EachKindIsOneWidget) {
    const struct {
        ControlKind kind;
        std::type_index type;
        bool decoration;
    } kinds[] = {
        {ControlKind::Icon, typeid(QLabel), true},
        {ControlKind::Text, typeid(QLabel), true},
        {ControlKind::CentredText, typeid(QLabel), true},
        {ControlKind::RightText, typeid(QLabel), true},
        {ControlKind::EtchedLine, typeid(QFrame), true},
        {ControlKind::EtchedFrame, typeid(QFrame), true},
        {ControlKind::GroupBox, typeid(QGroupBox), true},
        {ControlKind::Radio, typeid(PlainRadio), false},
        {ControlKind::CheckBox, typeid(QCheckBox), false},
        {ControlKind::Edit, typeid(QLineEdit), false},
        {ControlKind::PushButton, typeid(QPushButton), false},
        {ControlKind::LampButton, typeid(CCButton), false},
        {ControlKind::ListBox, typeid(ListBox), false},
    };
    ASSERT_EQ(std::size(kinds), std::size(kKinds));
    for (const auto& k : kinds) {
        QWidget* control = Of(k.kind);
        // typeid of the dereferenced pointer gives the exact class, so a base or derived class in
        // its place would fail: a QRadioButton does not pass for a PlainRadio.
        EXPECT_EQ(std::type_index(typeid(*control)), k.type) << "kind " << IdOf(k.kind);
        EXPECT_EQ(control->testAttribute(Qt::WA_TransparentForMouseEvents), k.decoration)
            << "kind " << IdOf(k.kind);
    }
}

TEST_F(Form, HowEachKindIsDrawn) {
    const struct {
        ControlKind kind;
        Qt::Alignment alignment;
    } texts[] = {
        {ControlKind::Text, Qt::AlignLeft | Qt::AlignTop},
        {ControlKind::CentredText, Qt::AlignHCenter | Qt::AlignVCenter},
        {ControlKind::RightText, Qt::AlignRight | Qt::AlignVCenter},
    };
    for (const auto& t : texts) {
        // The unchecked casts in this test rely on the classes that EachKindIsOneWidget checks.
        auto* label = static_cast<QLabel*>(Of(t.kind));
        EXPECT_EQ(label->alignment(), t.alignment) << "kind " << IdOf(t.kind);
        // Plain text keeps Qt from reading markup in a caption.
        EXPECT_EQ(label->textFormat(), Qt::PlainText);
        EXPECT_EQ(label->text(), "K" + QString::number(IdOf(t.kind) - 1));
    }
    const struct {
        ControlKind kind;
        QFrame::Shape shape;
    } etched[] = {{ControlKind::EtchedLine, QFrame::HLine},
                  {ControlKind::EtchedFrame, QFrame::Box}};
    for (const auto& e : etched) {
        auto* frame = static_cast<QFrame*>(Of(e.kind));
        EXPECT_EQ(frame->frameShape(), e.shape) << "kind " << IdOf(e.kind);
        EXPECT_EQ(frame->frameShadow(), QFrame::Sunken) << "kind " << IdOf(e.kind);
    }
    const QImage icon = static_cast<QLabel*>(Of(ControlKind::Icon))->pixmap().toImage();
    EXPECT_EQ(icon.size(), QSize(32, 32));
    EXPECT_EQ(icon.pixelColor(16, 16), QColor(Qt::red)) << "the icon it was given";
    EXPECT_EQ(static_cast<QGroupBox*>(Of(ControlKind::GroupBox))->title(), "K6");
    EXPECT_EQ(static_cast<CCButton*>(Of(ControlKind::LampButton))->text(), "K11");
    EXPECT_EQ(static_cast<QPushButton*>(Of(ControlKind::PushButton))->text(), "K10");
    // By default Qt makes radios with the same parent exclusive, so that checking one clears the
    // others. Here each must keep its own state.
    EXPECT_FALSE(static_cast<PlainRadio*>(Of(ControlKind::Radio))->autoExclusive());
}

TEST(FormBuilder, PlacesInTheDialogUnitsOfTheHostsFont) {
    QFont large = DialogFont();
    large.setPixelSize(22);
    const BaseUnits small = BaseUnitsOf(DialogFont());
    // With equal base units the second pass would repeat the first and show nothing about the
    // font.
    ASSERT_NE(BaseUnitsOf(large).x, small.x);
    const DialogTemplate form = EveryKind();
    for (const QFont& font : {DialogFont(), large}) {
        QWidget host;
        host.setFont(font);
        // This host is never sized to the template, so the expected positions depend on its font
        // alone.
        const ControlMap controls = BuildControls(&host, form);
        const BaseUnits units = BaseUnitsOf(font);
        for (const DialogControl& c : form.controls)
            EXPECT_EQ(controls.at(c.id)->geometry(),
                      DluToPixels(QRect(c.x, c.y, c.width, c.height), units))
                << "control " << c.id << " at " << font.pixelSize() << " pixels";
    }
    QWidget dialog;
    SizeToTemplate(&dialog, form);
    EXPECT_EQ(dialog.font(), DialogFont());
    EXPECT_EQ(dialog.minimumSize(), DluToPixels(QRect(0, 0, 180, 130), small).size());
    EXPECT_EQ(dialog.maximumSize(), dialog.minimumSize()) << "fixed";
}

TEST(FormBuilder, ControlsByIdentifierInTemplateOrder) {
    // The two controls with identifier -1 become widgets but do not enter the map. Identifier 7
    // stands before 3, so that an order by identifier would differ from the template's order,
    // which the children follow.
    const DialogTemplate form = Holding({{-1, ControlKind::GroupBox, "", 0, 0, 100, 60},
                                         {7, ControlKind::Edit, "", 5, 5, 40, 12},
                                         {-1, ControlKind::Text, "", 5, 20, 40, 8},
                                         {3, ControlKind::Edit, "", 5, 30, 40, 12}});
    QWidget host;
    const ControlMap controls = BuildControls(&host, form);
    const QList<QWidget*> children = host.findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    ASSERT_EQ(children.size(), 4);
    EXPECT_EQ(controls, (ControlMap{{7, children[1]}, {3, children[3]}}));
}

// Radios are no tab stop; the tab order is the template's.
TEST(FormBuilder, TabOrderIsTemplateOrder) {
    const DialogTemplate form = Holding({{1, ControlKind::Edit, "", 5, 5, 30, 12},
                                         {2, ControlKind::Radio, "", 40, 5, 30, 12},
                                         {3, ControlKind::PushButton, "", 75, 5, 30, 12},
                                         {4, ControlKind::CheckBox, "", 110, 5, 30, 12}});
    QWidget host;
    const ControlMap controls = BuildControls(&host, form);
    host.show();
    host.activateWindow();
    // QApplication::focusWidget() is null until a window of the application is active, so the test
    // waits for that before it sends keys.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&host));
    controls.at(1)->setFocus();
    // From 1 the focus passes over radio 2 to 3, then goes to 4 and wraps round to 1. Each key is
    // sent to the widget that has the focus at that moment.
    for (int next : {3, 4, 1}) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), controls.at(next)) << next;
    }
}

// A click is reported through clicked() and yet leaves the radio unchecked, while setChecked()
// does check it.
TEST_F(Form, OnlyCodeChecksARadio) {
    auto* radio = static_cast<PlainRadio*>(Of(ControlKind::Radio));
    QSignalSpy clicks(radio, &QAbstractButton::clicked);
    QTest::mouseClick(host.windowHandle(), Qt::LeftButton, {}, IndicatorOf(radio, &host));
    EXPECT_EQ(clicks.count(), 1);
    EXPECT_FALSE(radio->isChecked());
    radio->setChecked(true);
    EXPECT_TRUE(radio->isChecked());
}

TEST_F(Form, AListBoxReportsADoubleClickBelowItsLines) {
    auto* list = static_cast<ListBox*>(Of(ControlKind::ListBox));
    list->addItem("one line");
    QSignalSpy doubleClicks(list, &ListBox::doubleClicked);
    // The viewport is the part of a scrolling list that receives the mouse. Two pixels above its
    // bottom is below the single line, where there is no item to hit.
    QWidget* lines = list->viewport();
    QTest::mouseDClick(host.windowHandle(), Qt::LeftButton, {},
                       lines->mapTo(&host, QPoint(lines->width() / 2, lines->height() - 2)));
    EXPECT_EQ(doubleClicks.count(), 1);
}

// A group box drawn over a radio, as later controls lie over earlier ones.
TEST(FormBuilder, DecorationLetsTheMouseThrough) {
    const DialogTemplate form =
        Holding({{1, ControlKind::Radio, "", 10, 10, 40, 12},
                 {2, ControlKind::GroupBox, "", 0, 0, 100, 60},
                 {3, ControlKind::EtchedFrame, "", 0, 0, 100, 60},
                 {4, ControlKind::Text, "", 5, 5, 60, 20},
                 {5, ControlKind::EtchedFrame, "", 0, 0, 100, 60, kExDlgModalFrame}});
    QWidget host;
    SizeToTemplate(&host, form);
    const ControlMap controls = BuildControls(&host, form);
    host.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    auto* radio = static_cast<PlainRadio*>(controls.at(1));
    QSignalSpy clicks(radio, &QAbstractButton::clicked);
    QTest::mouseClick(host.windowHandle(), Qt::LeftButton, {}, IndicatorOf(radio, &host));
    EXPECT_EQ(clicks.count(), 1);
}

// Windows' etched edge (EDGE_ETCHED): the shadow colour on the outer top and left and
// the inner bottom and right, the highlight on the rest; an etched line is an etched
// frame of its size.
TEST_F(Form, EtchedLinesAndFramesHaveEtchedEdges) {
    for (ControlKind kind : {ControlKind::EtchedLine, ControlKind::EtchedFrame}) {
        QWidget* control = Of(kind);
        const QImage image = control->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QColor shadow = control->palette().color(QPalette::Dark);
        const QColor highlight = control->palette().color(QPalette::Light);
        // The middle of each side is sampled, away from the corners where the edges meet. At base
        // units of 6 x 13, for example, 40 x 25 units are 60 x 41 pixels, and the samples lie at x
        // 30 and y 20.
        const int w = image.width(), h = image.height(), mx = w / 2, my = h / 2;
        const struct {
            int x, y;
            QColor colour;
        } pixels[] = {
            {mx, 0, shadow}, {mx, 1, highlight}, {mx, h - 2, shadow}, {mx, h - 1, highlight},
            {0, my, shadow}, {1, my, highlight}, {w - 2, my, shadow}, {w - 1, my, highlight},
        };
        for (const auto& p : pixels)
            EXPECT_EQ(image.pixel(p.x, p.y), p.colour.rgb())
                << "kind " << IdOf(kind) << " at " << p.x << "," << p.y;
    }
}

// WS_EX_DLGMODALFRAME around an etched frame, as in the panel: the raised edge (light
// and highlight on the top and left, dark shadow and shadow on the bottom and right,
// outer line first) and a face line in the outer three pixels, the etched edge inside.
TEST(FormBuilder, ADialogModalFrameIsRaisedAroundTheControl) {
    const DialogTemplate form =
        Holding({{1, ControlKind::EtchedFrame, "", 10, 10, 100, 40, kExDlgModalFrame}});
    QWidget host;
    SizeToTemplate(&host, form);
    const ControlMap controls = BuildControls(&host, form);
    host.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    const QRect window = DluToPixels(QRect(10, 10, 100, 40), BaseUnitsOf(host.font()));
    EXPECT_EQ(controls.at(1)->geometry(), window.adjusted(3, 3, -3, -3)) << "its client area";

    const QPalette& p = host.palette();
    const QColor light = p.color(QPalette::Midlight), highlight = p.color(QPalette::Light),
                 darkShadow = p.color(QPalette::Shadow), shadow = p.color(QPalette::Dark),
                 face = p.color(QPalette::Button);
    ASSERT_EQ(QSet<QRgb>({light.rgb(), highlight.rgb(), darkShadow.rgb(), shadow.rgb(), face.rgb()})
                  .size(),
              5)
        << "the colours tell the lines apart";
    const QImage image = host.grab(window).toImage().convertToFormat(QImage::Format_RGB32);
    const int w = image.width(), h = image.height(), mx = w / 2, my = h / 2;
    const struct {
        const char* what;
        int x, y;
        QColor colour;
    } pixels[] = {
        {"top, outer", mx, 0, light},
        {"top, inner", mx, 1, highlight},
        {"top, face", mx, 2, face},
        {"top, etched", mx, 3, shadow},
        {"top, etched inner", mx, 4, highlight},
        {"left, outer", 0, my, light},
        {"left, inner", 1, my, highlight},
        {"left, face", 2, my, face},
        {"left, etched", 3, my, shadow},
        {"bottom, outer", mx, h - 1, darkShadow},
        {"bottom, inner", mx, h - 2, shadow},
        {"bottom, face", mx, h - 3, face},
        {"bottom, etched", mx, h - 4, highlight},
        {"right, outer", w - 1, my, darkShadow},
        {"right, inner", w - 2, my, shadow},
        {"right, face", w - 3, my, face},
        {"right, etched", w - 4, my, highlight},
        {"top-right corner", w - 1, 0, darkShadow},
        {"bottom-left corner", 0, h - 1, darkShadow},
    };
    for (const auto& px : pixels)
        EXPECT_EQ(image.pixel(px.x, px.y), px.colour.rgb())
            << px.what << " at " << px.x << "," << px.y;
}

// A group box is an etched frame whose top line runs through the middle of the title,
// cut by the title and a pixel on each side of it.
TEST_F(Form, AGroupBoxTitleInterruptsItsTopLine) {
    auto* box = static_cast<QGroupBox*>(Of(ControlKind::GroupBox));
    const QImage image = box->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QColor shadow = box->palette().color(QPalette::Dark);
    const QColor highlight = box->palette().color(QPalette::Light);
    const QColor face = box->palette().color(QPalette::Window);
    const QFontMetrics metrics(box->font());
    // The row of the shadow, with the highlight one below it: a font height of 13 gives rows 5 and
    // 6.
    const int line = metrics.height() / 2 - 1;
    const int titleLeft = 7, titleRight = titleLeft + metrics.horizontalAdvance(box->title());
    const int w = image.width(), h = image.height();
    // titleRight is the first column after the text, so the one-pixel gaps are column 6 and column
    // titleRight itself.
    const struct {
        const char* what;
        int x, y;
        QColor colour;
    } pixels[] = {
        {"top line left of the title", 3, line, shadow},
        {"its highlight", 3, line + 1, highlight},
        {"top line right of the title", titleRight + 4, line, shadow},
        {"the gap before the title", titleLeft - 1, line, face},
        {"the gap after the title", titleRight, line, face},
        {"nothing above the line", 3, line - 1, face},
        {"left edge", 0, h / 2, shadow},
        {"its highlight", 1, h / 2, highlight},
        {"bottom edge", w / 2, h - 2, shadow},
        {"its highlight", w / 2, h - 1, highlight},
    };
    for (const auto& p : pixels)
        EXPECT_EQ(image.pixel(p.x, p.y), p.colour.rgb()) << p.what << " at " << p.x << "," << p.y;
    // Glyph edges may be smoothed, so no exact colour is expected. One pixel less than half as
    // light as the face is enough, and both loops stop there.
    bool title = false;
    for (int y = 0; y < metrics.height() && !title; ++y)
        for (int x = titleLeft; x < titleRight && !title; ++x)
            title = image.pixelColor(x, y).lightness() < face.lightness() / 2;
    EXPECT_TRUE(title) << "the title is drawn on the line";
}

}  // namespace
