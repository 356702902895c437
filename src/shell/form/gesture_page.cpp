// The options dialog's gesture page: choosing an action for one direction of a pair gives the
// opposite direction the counterpart, and the seek and page actions switch both directions together.
#include "controls/gesture.h"
#include "settings/form/options_form.h"

namespace {

void MirrorList(TForm1& o, bool vertical, const ComboBox& chosen, const CheckBox& chosenBox, ComboBox& opposite,
                CheckBox& oppositeBox)
{
    const controls::MirrorResult r
        = controls::MirrorChoice(vertical, chosen.itemIndex(), chosenBox.checked(), opposite.itemIndex());
    if (r.oppositeIndex)
        opposite.setItemIndex(*r.oppositeIndex);
    if (r.switchOppositeOn)
        oppositeBox.setChecked(true);
    o.cbReadOnlyClick();
}

void MirrorBox(TForm1& o, bool vertical, const ComboBox& chosen, const CheckBox& chosenBox, CheckBox& oppositeBox)
{
    // the settings readers set the boxes one by one at start: only the user's changes mirror
    if (o.OptionsActive && controls::BoxFollowsOpposite(vertical, chosen.itemIndex()))
        oppositeBox.setChecked(chosenBox.checked());
    o.cbReadOnlyClick();
}

}  // namespace

void TForm1::cmbRightChange() { MirrorList(*this, false, cmbRight, cbRight, cmbLeft, cbLeft); }
void TForm1::cmbLeftChange() { MirrorList(*this, false, cmbLeft, cbLeft, cmbRight, cbRight); }
void TForm1::cmbUpChange() { MirrorList(*this, true, cmbUp, cbUp, cmbDown, cbDown); }
void TForm1::cmbDownChange() { MirrorList(*this, true, cmbDown, cbDown, cmbUp, cbUp); }
void TForm1::cbRightClick() { MirrorBox(*this, false, cmbRight, cbRight, cbLeft); }
void TForm1::cbLeftClick() { MirrorBox(*this, false, cmbLeft, cbLeft, cbRight); }
void TForm1::cbUpClick() { MirrorBox(*this, true, cmbUp, cbUp, cbDown); }
void TForm1::cbDownClick() { MirrorBox(*this, true, cmbDown, cbDown, cbUp); }

void TForm1::BindGesturePage()
{
    cmbRight.OnChange = [this](ComboBox*) { cmbRightChange(); };
    cmbLeft.OnChange = [this](ComboBox*) { cmbLeftChange(); };
    cmbUp.OnChange = [this](ComboBox*) { cmbUpChange(); };
    cmbDown.OnChange = [this](ComboBox*) { cmbDownChange(); };
    cbRight.OnClick = [this](CheckBox*) { cbRightClick(); };
    cbLeft.OnClick = [this](CheckBox*) { cbLeftClick(); };
    cbUp.OnClick = [this](CheckBox*) { cbUpClick(); };
    cbDown.OnClick = [this](CheckBox*) { cbDownClick(); };
}
