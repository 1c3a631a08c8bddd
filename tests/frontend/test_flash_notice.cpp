// SPDX-License-Identifier: GPL-3.0-or-later
// tests/frontend/test_flash_notice.cpp: the first-start photosensitivity notice (keys and pad
// choose, the answer is saved and the intro follows) and the options page's reduced-flash row.
#include "frontend_fixture.h"

#include <fstream>
#include <sstream>

#include "base/flash_settings.h"
#include "frontend/flash_notice.h"
#include "frontend/menu.h"

namespace {

using fetest::FrontendTest;
using fetest::sounds;

// Reads the whole file by its relative name, so it finds the copy in the temporary directory the
// fixture has changed to. If the file can't be opened the result is an empty string, and the
// caller's comparison fails.
std::string flash_file() {
    std::ifstream in(FLASH_SETTINGS_FILE_NAME);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class FlashNotice : public FrontendTest {
protected:
    // The base set-up has to run first: it enters the temporary directory and sets screen_state to
    // SCREEN_MENU, which the last line here replaces.
    void SetUp() override {
        FrontendTest::SetUp();
        flash_settings = {false, false};
        notice_choice = 0;
        screen_state = SCREEN_NOTICE;
    }
};

// The cases also pin the ends of the two-row choice. Two Downs from row 0 still give the full
// effects and one Up still gives fewer flashes; a selection that wrapped round would reverse both
// answers.
TEST_F(FlashNotice, EnterChoosesFewerFlashesUnlessThePlayerMovedDown) {
    const struct {
        int moves;          // Down presses (negative: Up)
        unsigned char key;
        bool reduced;
    } cases[] = {{0, '\r', true}, {0, ' ', true}, {1, '\r', false}, {2, ' ', false}, {-1, '\r', true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.moves << " moves, key " << int(c.key));
        // The previous case left its answer set and the screen at SCREEN_INTRO, so each case
        // starts over. Starting from false means an expected true must come from the key press.
        flash_settings = {false, false};
        notice_choice = 0;
        screen_state = SCREEN_NOTICE;
        for (int i = 0; i < std::abs(c.moves); ++i) notice_special(c.moves > 0 ? GLUT_KEY_DOWN : GLUT_KEY_UP, 0, 0);
        notice_keyboard('x', 0, 0);   // other keys do nothing
        EXPECT_EQ(screen_state, SCREEN_NOTICE);
        notice_keyboard(c.key, 0, 0);
        EXPECT_EQ(screen_state, SCREEN_INTRO);
        EXPECT_EQ(flash_settings.reduced_flash, c.reduced);
        EXPECT_TRUE(flash_settings.notice_shown);
        EXPECT_EQ(flash_file(), flash_settings_text(flash_settings));
    }
}

TEST_F(FlashNotice, ThePadMovesOncePerPushAndAButtonChooses) {
    notice_joystick(0, 0, 900, 0);    // stick down: the full effects
    notice_joystick(0, 0, 900, 0);    // still held: no further move
    notice_joystick(0, 0, 0, 0);
    EXPECT_EQ(notice_choice, 1);
    notice_joystick(0, 0, -900, 0);   // up again
    EXPECT_EQ(notice_choice, 0);
    // The buttons are a bit mask, so 4 is the third button alone. The choice is back at 0 here,
    // which is why reduced flashes are expected.
    notice_joystick(4, 0, 0, 0);
    EXPECT_EQ(screen_state, SCREEN_INTRO);
    EXPECT_TRUE(flash_settings.reduced_flash);
    EXPECT_TRUE(flash_settings.notice_shown);
}

TEST_F(FlashNotice, TheNoticeDrawsItsText) {
    set_clock(1000);
    notice_display();
    const auto picture = fetest::read_frame();
    int lit = 0;
    // A pixel adds 1 when its three channels sum to more than 150; 500 such pixels are about 0.3%
    // of the 400 x 400 picture.
    for (size_t i = 0; i + 2 < picture.rgb.size(); i += 3)
        lit += picture.rgb[i] + picture.rgb[i + 1] + picture.rgb[i + 2] > 150;
    EXPECT_GT(lit, 500);
}

using ReducedFlashRow = FrontendTest;

TEST_F(ReducedFlashRow, LeftIsYesRightIsNoEnterSwitchesAndEachChangeIsSaved) {
    flash_settings = {false, true};
    menu_item = MENU_REDUCED_FLASH;
    menu_special(GLUT_KEY_RIGHT, 0, 0);   // already off: nothing
    EXPECT_TRUE(sounds().empty());
    menu_special(GLUT_KEY_LEFT, 0, 0);
    EXPECT_TRUE(flash_settings.reduced_flash);
    // Both fields are written on each save, so changing the row must keep notice_shown at 1.
    EXPECT_EQ(flash_file(), "reduced_flash 1\nnotice_shown 1\n");
    menu_keyboard('\r', 0, 0);
    EXPECT_FALSE(flash_settings.reduced_flash);
    EXPECT_EQ(flash_file(), "reduced_flash 0\nnotice_shown 1\n");
    EXPECT_EQ(menu_item, MENU_REDUCED_FLASH);
    // One sound for Left and one for Enter; the Right that changed nothing adds none.
    EXPECT_EQ(sounds().size(), 2u);
}

// Label and value are separate strings laid over each other, so the value's only visible letter
// must fall where the label is blank. In the merged text Y lands at index 14 and N at index 16.
TEST_F(ReducedFlashRow, TheValueLetterFillsTheLabelsGap) {
    for (bool on : {false, true}) {
        std::string label = reduced_flash_label_text(on), value = reduced_flash_value_text(on);
        ASSERT_LE(value.size(), label.size() + 1);
        const size_t letter = value.find_first_not_of(' ');
        EXPECT_EQ(value[letter], on ? 'Y' : 'N');
        EXPECT_EQ(letter < label.size() ? label[letter] : ' ', ' ');
        // The N may lie one place past the label's end, so the label is padded before the letter
        // is written into it.
        label.resize(std::max(label.size(), letter + 1), ' ');
        label[letter] = value[letter];
        EXPECT_EQ(label, "  Few Flashes Y/N");
    }
    flash_settings.reduced_flash = true;
    char text[32];
    menu_item_text(MENU_REDUCED_FLASH, text, sizeof text);
    EXPECT_STREQ(text, reduced_flash_value_text(true));
    EXPECT_EQ(page_first_item(MENU_REDUCED_FLASH), MENU_OPTIONS);
}

}  // namespace
