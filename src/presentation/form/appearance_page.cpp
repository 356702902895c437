// The appearance page of the options dialog: the colour samples, the preset and zoom buttons, the
// font and the title alignment. Its colours go into effect through the main window's palette.
#include "lang/language_table.h"
#include "settings/form/options_form.h"
#include "shell/form/main_form.h"

#include <QColorDialog>

using controls::UiColour;

namespace {

// A cancelled dialog gives an invalid colour, which becomes none.
std::optional<QColor> AskColour(QColor initial)
{
    const QColor c = QColorDialog::getColor(initial);
    if (!c.isValid())
        return std::nullopt;
    return c;
}

// Indexed by the alignment tag 0..2, in the same order as kHorizontalAlignments.
constexpr lang::Message kAlignmentNames[]
    = {lang::Message::AlignLeft, lang::Message::AlignCenter, lang::Message::AlignRight};
// The length of both tables; alignment tags cycle modulo it.
constexpr int kAlignmentCount = 3;
constexpr Qt::Alignment kHorizontalAlignments[] = {Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignRight};
// From this zoom step on the text samples stand on their bottom edge and are 5/3 as high.
constexpr int kFirstTallSampleStep = 5;

// The sample's alignment with one axis replaced.
Qt::Alignment Aligned(const Label& l, Qt::Alignment axis, Qt::Alignment mask)
{
    // Clears the mask's bits and sets axis, keeping the other axis. Example:
    // AlignRight|AlignBottom with AlignLeft on the horizontal mask gives AlignLeft|AlignBottom.
    const Qt::Alignment kept = l.Alignment & ~mask;
    return kept | axis;
}

}  // namespace

void TForm1::BindAppearancePage()
{
    // Chosen calls this hook, so replacing ChooseColour changes how every colour label asks for a
    // colour.
    ChooseColour = AskColour;
    // Both labels of a pair share one handler, which receives the clicked label.
    for (Label* l : {&lbBack1, &lbBack2})
        l->OnClick = [this](Label* s) { lbBack1Click(s); };
    for (Label* l : {&lbPlaying1, &lbPlaying2})
        l->OnClick = [this](Label* s) { lbPlaying1Click(s); };
    for (Label* l : {&lbFore1, &lbFore2})
        l->OnClick = [this](Label* s) { lbFore1Click(s); };
    lbShadow.OnClick = [this](Label*) { lbShadowClick(); };
    for (Label* l : {&lbSelected1, &lbSelected2})
        l->OnClick = [this](Label* s) { lbSelected1Click(s); };
    for (Label* l : {&lbHighlight1, &lbHighlight2})
        l->OnClick = [this](Label* s) { lbHighlight1Click(s); };
    // All three check boxes only redraw the main window and mark the settings edited.
    for (CheckBox* b : {&cbRoundRect, &cbHighlightEnabled, &cbIncList})
        b->OnClick = [this](CheckBox*) { cbHighlightEnabledClick(); };
    btPreset.OnClick = [this](Label*) { btPresetClick(); };
    btFontSize.OnClick = [this](Label*) { btFontSizeClick(); };
    btAlignment.OnClick = [this](Label*) { btAlignmentClick(); };
    cmbFont.OnChange = [this](ComboBox*) { cmbFontSelect(); };
}

namespace {

// The colour the user chose for a label, starting from initial; none when cancelled.
std::optional<UiColour> Chosen(TForm1& d, const UiColour& initial)
{
    // With no ChooseColour set, every colour click does nothing.
    if (!d.ChooseColour)
        return std::nullopt;
    const std::optional<QColor> c = d.ChooseColour(initial.value());
    if (!c)
        return std::nullopt;
    return UiColour::Rgb(*c);
}

void ApplyAppearance()
{
    // Colour changes reach the main window only when it exists.
    if (MainForm)
        MainForm->ApplyAppearance();
}

}  // namespace

void TForm1::lbBack1Click(Label* sender)
{
    const auto c = Chosen(*this, sender->Color);
    if (!c)
        return;
    sender->setColor(*c);
    // Picking the first background also colours the first text sample; the round-rect check box
    // takes every background colour.
    if (sender == &lbBack1)
        lbFore1.setColor(*c);
    cbRoundRect.setColor(*c);
    ApplyAppearance();
}

void TForm1::lbPlaying1Click(Label* sender)
{
    const auto c = Chosen(*this, sender->Color);
    if (!c)
        return;
    sender->setColor(*c);
    ApplyAppearance();
}

void TForm1::lbFore1Click(Label* sender)
{
    // Edits the font colour, not the background.
    const auto c = Chosen(*this, sender->FontColor);
    if (!c)
        return;
    sender->setFontColor(*c);
    ApplyAppearance();
}

// The shadow sample's click edits lbFore2's background colour through the playing handler.
void TForm1::lbShadowClick()
{
    // the shadow is the text sample's own colour
    lbPlaying1Click(&lbFore2);
}

void TForm1::lbSelected1Click(Label* sender)
{
    // With highlighting off, the selection colours cannot be changed.
    if (!cbHighlightEnabled.checked())
        return;
    const auto c = Chosen(*this, sender->Color);
    if (!c)
        return;
    sender->setColor(*c);
    cbHighlightEnabled.setColor(*c);
    ApplyAppearance();
}

void TForm1::lbHighlight1Click(Label* sender)
{
    // Highlight colours change only while highlighting is on, and are then handled like a playing
    // colour.
    if (cbHighlightEnabled.checked())
        lbPlaying1Click(sender);
}

void TForm1::cbHighlightEnabledClick()
{
    // Ignored until the options page is active, and when no main window exists.
    if (!OptionsActive || !MainForm)
        return;
    MainForm->RedrawAll();
    SettingsEdited();
}

void TForm1::btPresetClick()
{
    if (MainForm)
        MainForm->pmChSkinClick(&btPreset);
}

void TForm1::btFontSizeClick()
{
    if (MainForm)
        MainForm->pmDouble_Click(nullptr);
}

void TForm1::cmbFontSelect()
{
    if (!MainForm)
        return;
    MainForm->SetupFonts();
    SettingsEdited();
}

void TForm1::btAlignmentClick()
{
    // Only an active page advances the tag, e.g. 2 becomes 0. Otherwise the button and samples are
    // just brought in line with the stored alignment.
    if (OptionsActive)
        SetAlignment((Alignment() + 1) % kAlignmentCount);
    // A stored alignment outside 0..2 shows as left.
    const int tag = Alignment() >= 0 && Alignment() < kAlignmentCount ? Alignment() : 0;
    btAlignment.setCaption(lang::MessageText(kAlignmentNames[tag], Language()));
    for (Label* l : {&lbFore1, &lbFore2}) {
        Qt::Alignment a = Aligned(*l, kHorizontalAlignments[tag], Qt::AlignHorizontal_Mask);
        // A sample with no vertical bit is centred vertically.
        if (!(a & Qt::AlignVertical_Mask))
            a |= Qt::AlignVCenter;
        l->setAlignment(a);
    }
    if (lbFore2.Bounds.isValid()) {
        // For right alignment the shadow keeps the sample's left edge; otherwise it starts at the
        // sample's middle.
        const int left = tag == 2 ? lbFore2.Left() : lbFore2.Left() + lbFore2.Width() / 2;
        lbShadow.setBounds(left, lbShadow.Top(), lbShadow.Width(), lbShadow.Height());
    }
    if (OptionsActive && MainForm) {
        MainForm->RedrawAll();
        SettingsEdited();
    }
}

void TForm1::ShapeTextSamples(int fontHeight, int zoomStep)
{
    // Example: at step 5 or above, with a background sample 30 high, the text samples align to the
    // bottom and become 50 high.
    const bool tall = zoomStep >= kFirstTallSampleStep;
    for (Label* l : {&lbFore1, &lbFore2}) {
        l->setFontHeight(fontHeight);
        l->setAlignment(Aligned(*l, tall ? Qt::AlignBottom : Qt::AlignVCenter, Qt::AlignVertical_Mask));
        // Heights change only once both the sample and the background sample have valid bounds.
        if (l->Bounds.isValid() && lbBack1.Bounds.isValid())
            l->setBounds(l->Left(), l->Top(), l->Width(), tall ? lbBack1.Height() * 5 / 3 : lbBack1.Height());
    }
}
