// The options dialog's smaller pages on the started window: the all-in-one layout boxes, find,
// auto execute and appearance, and the add page's Browse, each driven through its widgets.
#include "forms/app_folders.h"
#include "forms/started_form.h"
#include "library/track_rows.h"
#include "presentation/form/t_slider.h"
#include "settings/ini_file.h"
#include "settings/options_logic.h"
#include "support/test_support.h"

#include <QApplication>
#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QRadioButton>
#include <QDeadlineTimer>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace {

// How long the Browse test waits for the file dialog to take its pick before cancelling it.
constexpr int kChooserPatienceMs = 10000;

struct Pages : StartedForm {
    std::vector<QString> log;
    Pages() { main.StepLog = &log; }
    bool called(const QString& step) const { return std::find(log.begin(), log.end(), step) != log.end(); }
    // Sets Tag before ShowOptionsPage so the dialog opens on the page the mode names. The events
    // are processed so the page is laid out and focused before any key arrives. The log is cleared
    // last, so the steps the opening itself ran never count as effects of the click that follows.
    void open(int mode)
    {
        options.Tag = mode;
        main.ShowOptionsPage();
        options.ShowDialog();
        QApplication::processEvents();
        log.clear();
    }
    // Finds the live Qt widget by the control's Name and casts it to the expected class. When no
    // widget of that name and class exists, it records a non-fatal failure naming the control and
    // returns null, so a caller that dereferences the result guards it with ASSERT_TRUE first.
    template <class W>
    W* view(const controls::Control& c)
    {
        auto* w = dynamic_cast<W*>(options.findChild<QWidget*>(c.Name));
        EXPECT_TRUE(w) << c.Name.toStdString();
        return w;
    }
    // The auto-execute mode opened from its menu item; returns the minutes field's view.
    QLineEdit* openAutoExecute()
    {
        // The menu item's click handler is what picks the auto-execute mode and shows the dialog,
        // so the test reaches the page the way the menu does rather than by setting Tag.
        main.pmAutoShutClick(&main.pmAutoShut);
        QApplication::processEvents();
        return view<QLineEdit>(options.EditMinutes);
    }
    // A user's click on a box: Space on the box, as the keyboard gives it.
    void press(const CheckBox& box) { QTest::keyClick(view<QCheckBox>(box), Qt::Key_Space); }
};

}  // namespace

// Each case gives the state set before the page opens, the layout box to click (a pointer to a
// TForm1 member, so one table serves every fixture's dialog), the handlers that click must run,
// and an optional check of the state afterwards.
TEST(OptionsPages, LayoutBoxesApplyTheirStyleOnTheUsersClickOnly)
{
    struct Case {
        const char* name;
        std::function<void(Pages&)> setUp;
        CheckBox TForm1::*clicked;
        std::vector<const char*> steps;
        std::function<void(Pages&)> check;
    };
    const Case cases[] = {
        {"lyrics without airplay", [](Pages&) {}, &TForm1::cbLrcPanel, {"pmLrcPanelClick"}, nullptr},
        {"lyrics on in the airplay style",
         [](Pages& p) {
             // The airplay style is shown with the lyrics off, so turning on the lyrics panel has
             // to switch the lyrics on by itself; the check then sees pmLrc checked.
             p.main.SetStyleShown(p.main.Options.airplay, true);
             p.main.pmLrc.setChecked(false);
         },
         &TForm1::cbLrcPanel,
         {},
         [](Pages& p) {
             EXPECT_TRUE(p.main.Options.lrcPanel.chosen);
             EXPECT_TRUE(p.main.pmLrcPanel.checked());
             EXPECT_TRUE(p.main.pmLrc.checked()) << "the lyrics come on with their panel";
             EXPECT_EQ(p.main.MListPanel.visible(), p.options.cbList.checked());
         }},
        {"list off in the airplay style",
         [](Pages& p) {
             p.main.SetStyleShown(p.main.Options.airplay, true);
             p.main.pmLrc.setChecked(false);
         },
         &TForm1::cbList,
         {},
         [](Pages& p) {
             EXPECT_FALSE(p.main.Options.listPanel.chosen);
             EXPECT_TRUE(p.options.cbLrcPanel.checked()) << "the lyrics take the list's place";
             EXPECT_TRUE(p.main.pmLrc.checked());
             EXPECT_FALSE(p.main.MListPanel.visible());
         }},
        {"list without style or lyrics", [](Pages&) {}, &TForm1::cbList, {"pmPlayingClick"}, nullptr},
        {"list in all-in-one without style",
         [](Pages& p) { p.main.pmAllInOne.setChecked(true); },
         &TForm1::cbList,
         {},
         nullptr},
        {"list in the radio style without cover",
         [](Pages& p) { p.main.SetStyleShown(p.main.Options.doubanFm, true); },
         &TForm1::cbList,
         {"pmShowCoverClick"},
         nullptr},
        {"tiles style",
         [](Pages&) {},
         &TForm1::cbWin10,
         {},
         [](Pages& p) {
             EXPECT_FALSE(p.options.cbList.enabled()) << "the tiles style always lists";
             EXPECT_TRUE(p.main.Options.win10.chosen);
             EXPECT_TRUE(p.main.pmAllInOne.checked()) << "the style is an all-in-one layout";
         }},
    };
    // Every case is judged against all three handlers. A case with an empty steps list therefore
    // asserts that none of them ran, and a case listing one asserts that the other two stayed
    // silent.
    const char* const effects[] = {"pmLrcPanelClick", "pmPlayingClick", "pmShowCoverClick"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Pages p;
        c.setUp(p);
        // The page opens only after setUp, so its boxes read the state the case prepared.
        p.open(settings::omLayout);
        CheckBox& box = p.options.*c.clicked;
        const bool before = box.checked();
        // Cleared right before the click, so only the click can set the flag.
        p.main.SettingsChanged = false;
        p.press(box);
        EXPECT_NE(box.checked(), before) << "the click toggled the box";
        // Only the cases with a check function expect the flag to be set; the other cases are
        // judged by the handlers they call.
        if (c.check) {
            EXPECT_TRUE(p.main.SettingsChanged) << "the click applied a style";
        }
        for (const char* effect : effects) {
            // Names are compared as QString because the table holds C string pointers. For "list
            // without style or lyrics", steps is {"pmPlayingClick"}: that effect must appear in
            // the log, and pmLrcPanelClick and pmShowCoverClick must not.
            const bool expected = std::find_if(c.steps.begin(), c.steps.end(),
                                               [&](const char* s) { return QString(s) == effect; }) != c.steps.end();
            EXPECT_EQ(p.called(effect), expected) << effect;
        }
        if (c.check)
            c.check(p);
        // Second half: the log and flag are reset so that only the programmatic setChecked below
        // could fill them. An empty log and a false flag then show that a change not made by the
        // user applies nothing.
        p.log.clear();
        p.main.SettingsChanged = false;
        box.setChecked(!box.checked());
        EXPECT_TRUE(p.log.empty()) << "a program's check runs no style";
        EXPECT_FALSE(p.main.SettingsChanged) << "a program's check runs no style";
        // The dialog is closed before the next case builds a fresh fixture.
        p.options.close();
    }
}

TEST(OptionsPages, FindTakesTheTypedTextAndEnterFindsTheNextMatch)
{
    Pages p;
    // Rows 1 and 3 both hold "Beatles" and "Help", in different orders and letter cases. Row 2
    // matches neither word, and row 0 is selected, so each search starts after it.
    p.rows({"/music/Abbey Road.wav", "/music/Help - The Beatles.wav", "/music/Yesterday.wav",
            "/music/The Beatles - Help again.wav"});
    p.main.MList.SetItemIndex(0);
    p.open(settings::omFind);
    auto* find = p.view<QLineEdit>(p.options.edFind);
    ASSERT_TRUE(find);
    // The dialog is as wide as the find panel plus the panel's left offset on each side, giving
    // equal margins left and right.
    EXPECT_EQ(p.options.width(), p.options.pnFind.Width() + 2 * p.options.pnFind.Left());
    EXPECT_TRUE(find->hasFocus());
    // The typed words are lower case while the rows are capitalised, so a match at row 1 also
    // shows that matching ignores case.
    QTest::keyClicks(find, "beatles help");
    EXPECT_EQ(p.options.edFind.text(), "beatles help");
    QTest::mouseClick(p.view<QPushButton>(p.options.btFind), Qt::LeftButton);
    EXPECT_EQ(p.main.MList.ItemIndex(), 1) << "the words match in any order";
    EXPECT_TRUE(p.options.isVisible()) << "the button finds and stays";
    // Enter searches from the current selection, 1: row 2 does not match, so the result is row 3.
    QTest::keyClick(find, Qt::Key_Return);
    EXPECT_EQ(p.main.MList.ItemIndex(), 3) << "the next match after the selected row";
    EXPECT_FALSE(p.options.isVisible()) << "Enter finds and closes";
    // Closing by Enter keeps the dialog's mode at find.
    EXPECT_EQ(p.options.Tag, settings::omFind);
}

TEST(OptionsPages, AutoExecuteTypedMinutesShowTheirMomentAndThePageFitsTheRows)
{
    Pages p;
    TForm1& d = p.options;
    auto* minutes = p.openAutoExecute();
    ASSERT_TRUE(minutes);
    // The selection is replaced by the typed text; without selectAll the digits would join the
    // default value already in the field.
    minutes->selectAll();
    QTest::keyClicks(minutes, "90");
    EXPECT_EQ(d.EditMinutes.text(), "90");
    // Each of the day, hour and minute widgets must show the same text as its control, so the
    // converted moment reaches the screen and not just the model.
    for (Edit* e : {&d.edDay, &d.edHour, &d.edMin})
        EXPECT_EQ(p.view<QLineEdit>(*e)->text(), e->text()) << "the moment's fields show the conversion";
    // Height is the panel height plus its top offset twice, the same margin above and below.
    EXPECT_EQ(d.height(), d.pnAutoshut.Height() + 2 * d.pnAutoshut.Top());
    const QWidget* minuteBox = p.view<QLineEdit>(d.edMin);
    // The minute box's bottom must lie inside its parent, or the moment row would be cut off.
    EXPECT_LE(minuteBox->geometry().bottom(), minuteBox->parentWidget()->height()) << "nothing plays: the moment row shows";
    d.close();
}

TEST(OptionsPages, AppearanceShowsTheViewModesPaletteAndItsSlidersKeepTheirOrder)
{
    Pages p;
    TForm1& d = p.options;
    int clicks = 0;
    // The sample's OnClick is replaced by a counter, so the test sees whether a mouse click on the
    // painted label reaches the control's handler.
    d.lbPlaying1.OnClick = [&](Label*) { ++clicks; };
    // View mode is set before opening, since the page chooses which palette's samples and sliders
    // to show from it.
    p.main.ViewMode = 1;
    p.open(settings::omAppearance);
    EXPECT_TRUE(p.view<QLabel>(d.lbBack1)->isVisible());
    EXPECT_FALSE(p.view<QLabel>(d.lbBack2)->isVisible()) << "view mode 1 uses the first palette";
    EXPECT_FALSE(p.view<TSlider>(d.SliderTrans2)->isVisible());
    auto* playing = p.view<QLabel>(d.lbPlaying1);
    QTest::mouseClick(playing, Qt::LeftButton, {}, playing->rect().center());
    EXPECT_EQ(clicks, 1) << "a click on a colour sample reaches its handler";

    d.FormActivate();
    // Cleared after FormActivate, so only the slider's key press below can set the flag.
    p.main.SettingsChanged = false;
    auto* image = p.view<TSlider>(d.SliderImgTrans);
    image->setFocus();
    // Home moves the slider to its minimum, 0. The transparency slider must then drop to the same
    // value, and the hint must name the new value.
    QTest::keyClick(image, Qt::Key_Home);
    EXPECT_EQ(d.SliderImgTrans.position(), 0);
    EXPECT_EQ(d.SliderTrans1.position(), 0) << "the window's transparency never stays above the image's";
    EXPECT_EQ(d.SliderImgTrans.Hint, "Image transparency: 0");
    EXPECT_TRUE(p.main.SettingsChanged);
    d.close();

    // A third view mode shows the shadow sample and hides the first palette's playing sample.
    p.main.ViewMode = 3;
    p.open(settings::omAppearance);
    EXPECT_TRUE(p.view<QLabel>(d.lbShadow)->isVisible());
    EXPECT_FALSE(p.view<QLabel>(d.lbPlaying1)->isVisible());
    d.close();
}

TEST(OptionsPages, AppearanceNamesItsSamplesAndSlidersInTheInterfaceLanguage)
{
    Pages p;
    TForm1& d = p.options;
    // The language is set and its texts applied before the dialog opens, so the page is built with
    // the translated captions.
    p.main.UiLang = platform::UiLanguage::TraditionalChinese;
    p.main.ApplyLanguageTexts();
    p.main.ViewMode = 1;
    p.open(settings::omAppearance);
    EXPECT_EQ(p.view<QLabel>(d.lbBack1)->text(), QString::fromUtf8("背景"));
    EXPECT_EQ(p.view<QCheckBox>(d.cbRoundRect)->text(), QString::fromUtf8("圓角"));
    QStringList names;
    // The slider names are labels without known control names, so every label's text is gathered
    // and searched.
    for (QLabel* l : d.findChildren<QLabel*>())
        names << l->text();
    for (const char* slider : {"透明度", "圖片透明", "圖片模糊"})
        EXPECT_TRUE(names.contains(QString::fromUtf8(slider))) << slider;
    d.close();
}

// Browse closes the dialog with -3; the file dialog comes after, and its choice is added.
TEST(OptionsPages, BrowseClosesWithMinusThreeThenAddsTheChosenFiles)
{
    testsupport::TempDir dir;
    const QString file = dir.file("one.wav");
    // Builds a one-second stereo 44.1 kHz sine file in the temp folder. ASSERT stops the test if
    // the tool fails, because there would be nothing to choose.
    ASSERT_EQ(testsupport::Run("sox", {"-n", "-r", "44100", "-c", "2", file, "synth", "1", "sine", "440"}), 0);
    Pages p;
    p.open(settings::omAdd);
    // the file dialog's own event loop runs this timer: it picks the file as a user would, and
    // tries again until the dialog has gone; past the deadline it cancels, so the test fails, never hangs
    bool closedFirst = false;
    // The deadline starts before Browse is clicked, so the whole time the chooser takes counts
    // against it.
    QDeadlineTimer deadline(kChooserPatienceMs);
    QTimer picker;
    // The picker polls every 20 ms from whatever event loop is running, including the file
    // dialog's own modal loop.
    picker.setInterval(20);
    QObject::connect(&picker, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal && deadline.hasExpired()) {
            modal->close();  // a warning over the chooser goes first, the chooser on the next tick
            return;
        }
        // When the modal widget is not a file dialog, or there is none yet, the tick does nothing
        // and the next one tries again.
        auto* chooser = qobject_cast<QFileDialog*>(modal);
        if (!chooser)
            return;
        // Sampled when the chooser is first found: the options dialog must already be hidden at
        // that moment.
        closedFirst = !p.options.isVisible();
        // the dialog leaves the name box alone while that box has the focus
        if (QWidget* focused = chooser->focusWidget())
            focused->clearFocus();
        chooser->selectFile(file);
        static_cast<QDialog*>(chooser)->accept();  // the file dialog's own accept, as OK does
    });
    picker.start();
    // The click closes the options dialog with its add-files result; the chooser only appears
    // later, when qWaitFor below runs the event loop.
    QTest::mouseClick(p.view<QPushButton>(p.options.btnAddfile), Qt::LeftButton);
    EXPECT_EQ(p.options.Tag, settings::orAddFiles);
    EXPECT_FALSE(p.options.isVisible());
    // Waits up to twice the picker's patience, so the picker's own cancel at the deadline comes
    // first and the wait ends with a failure instead of hanging.
    EXPECT_TRUE(QTest::qWaitFor([&] { return p.main.MList.Count() > 0; }, 2 * kChooserPatienceMs));
    picker.stop();
    EXPECT_TRUE(closedFirst) << "the file dialog runs once the options dialog has gone";
    ASSERT_EQ(p.main.MList.Count(), 1);
    EXPECT_EQ(library::SubItem(p.main.MList.Item(0), library::tsLocation), file);
    // The open dialog remembers the folder of the chosen file as its next starting folder.
    EXPECT_EQ(p.main.OpenDialog1.InitialDir, dir.path());
}

TEST(OptionsPages, AFieldPutBackToItsDefaultHasTheCaretAtItsEnd)
{
    Pages p;
    TForm1& d = p.options;
    auto* minutes = p.openAutoExecute();
    ASSERT_TRUE(minutes);
    minutes->selectAll();
    // The minus sign replaces the selected text. A negative value puts back the default 60, and
    // the caret must sit at position 2, the end of those two digits.
    QTest::keyClicks(minutes, "-");
    EXPECT_EQ(d.EditMinutes.text(), "60") << "a negative value puts the default back";
    EXPECT_EQ(minutes->text(), "60");
    EXPECT_EQ(minutes->cursorPosition(), 2);
    d.close();
}

// Every page of the options mode leaves OK and Cancel clear, and each radio button shows its whole
// caption, in each language; the equaliser's band captions keep inside the page.
TEST(OptionsPages, NoPageLiesUnderTheButtonsAndEveryCaptionShowsWhole)
{
    // Languages 0, 1 and 2 are cast straight to UiLanguage; each gets a fresh fixture with its
    // texts applied before opening.
    for (int language = 0; language < 3; ++language) {
        SCOPED_TRACE(language);
        Pages f;
        f.main.UiLang = platform::UiLanguage(language);
        f.main.ApplyLanguageTexts();
        f.open(settings::omOptions);
        QWidget* ok = f.view<QPushButton>(f.options.btnOk);
        QWidget* cancel = f.view<QPushButton>(f.options.btnCancel);
        ASSERT_TRUE(ok && cancel);
        // Maps a widget's rectangle into dialog coordinates, so widgets in different parent panels
        // can be compared with OK and Cancel.
        auto inDialog = [&](QWidget* w) { return QRect(w->mapTo(&f.options, QPoint(0, 0)), w->size()); };
        std::vector<QRadioButton*> radios;
        // Only the visible radio buttons are the page selectors of this mode; exactly four are
        // expected.
        for (QRadioButton* r : f.options.findChildren<QRadioButton*>())
            if (r->isVisible())
                radios.push_back(r);
        ASSERT_EQ(radios.size(), 4u);
        for (QRadioButton* page : radios) {
            SCOPED_TRACE(page->text().toStdString());
            page->click();
            QApplication::processEvents();
            // A width below the size hint would clip the caption; the right edge must also stay
            // inside the dialog.
            EXPECT_GE(page->width(), page->sizeHint().width());
            EXPECT_LE(inDialog(page).right(), f.options.width() - 1);
            for (QWidget* w : f.options.findChildren<QWidget*>()) {
                // Only interactive widgets count: buttons, line edits, item views and combo boxes.
                // Labels and panels may lie anywhere, radio buttons were checked above, and OK and
                // Cancel are skipped because they would overlap themselves.
                const bool control = qobject_cast<QAbstractButton*>(w) || qobject_cast<QLineEdit*>(w) ||
                                     qobject_cast<QAbstractItemView*>(w) || qobject_cast<QComboBox*>(w);
                if (!control || !w->isVisible() || w == ok || w == cancel || qobject_cast<QRadioButton*>(w))
                    continue;
                EXPECT_FALSE(inDialog(w).intersects(inDialog(ok)) || inDialog(w).intersects(inDialog(cancel)))
                    << w->objectName().toStdString() << " lies under OK or Cancel";
            }
        }
        // Hidden, not closed, before reopening the same dialog on the equaliser page.
        f.options.hide();
        f.open(settings::omEqualiser);
        auto* bands = f.view<QLabel>(f.options.lbHz);
        ASSERT_TRUE(bands);
        // The band caption is one label with ten space-separated frequencies, and its right edge
        // must stay inside the dialog.
        EXPECT_EQ(bands->text().split(u' ', Qt::SkipEmptyParts).size(), 10);
        EXPECT_LE(inDialog(bands).right(), f.options.width() - 1);
    }
}

TEST(OptionsPages, PortableButtonShowsTheStoredModeAndOneClickTurnsItOff)
{
    AppFolders dirs;
    // The settings file is written before the fixture starts, so the started player reads portable
    // mode from it.
    testsupport::WriteAll(dirs.app + "tavix.ini", "[main]\r\nportable=1\r\n");
    Pages p;
    p.main.show();
    QTest::keyClick(&p.main, Qt::Key_A);  // the add page
    QApplication::processEvents();
    QPushButton* portable = nullptr;
    // The button is found by caption rather than by name; when several match, the last one wins.
    for (QPushButton* b : p.options.findChildren<QPushButton*>())
        if (b->text() == p.options.btnPortable.Caption)
            portable = b;
    ASSERT_TRUE(portable && portable->isVisible()) << "the add page shows no Portable button";
    EXPECT_TRUE(portable->isChecked()) << "portable mode is on, yet its button shows up";
    QTest::mouseClick(portable, Qt::LeftButton);
    EXPECT_FALSE(portable->isChecked());
    p.options.close();
    // The close query must return true and write the settings. The read back uses true as its
    // default, so a missing key also fails the expectation.
    ASSERT_TRUE(p.main.FormCloseQuery());  // the player's close keeps what the click changed
    EXPECT_FALSE(settings::TIniFile(dirs.app + "tavix.ini").ReadBool("main", "portable", true))
        << "the first click left portable mode on";
}
