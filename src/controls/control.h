#pragma once
// Control state with the window framework's semantics the player relies on. No widget is needed:
// the player's logic reads and writes these objects, and Qt views are bound to them (views.h).
//
// Committed settings live in the properties the player gives them: a text in Hint, an on/off in
// ShowHint, a number or index in Tag. Hint is plain data and never shown as a tool tip by itself.
#include "controls/ui_colour.h"

#include <QRect>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

namespace controls {

class PopupMenu;

class Control {
public:
    explicit Control(QString name = QString()) : Name(std::move(name)) {}
    virtual ~Control() = default;
    Control(const Control&) = delete;
    Control& operator=(const Control&) = delete;

    QString Name;
    QString Caption;
    QString Hint;
    bool ShowHint = false;
    int Tag = 0;

    bool enabled() const { return enabled_; }
    void setEnabled(bool e) { if (e != enabled_) { enabled_ = e; changed(); } }
    bool visible() const { return visible_; }
    void setVisible(bool v) { if (v != visible_) { visible_ = v; changed(); } }
    void setCaption(const QString& c) { if (c != Caption) { Caption = c; changed(); } }
    // Its own colour; an unset one leaves the view's.
    UiColour Color;
    void setColor(const UiColour& c) { if (c != Color) { Color = c; changed(); } }

    // Views register here to follow state changes made by code.
    using Listener = std::function<void()>;
    int addListener(Listener l) { listeners_.push_back(std::move(l)); return int(listeners_.size()) - 1; }
    void removeListener(int id) { if (id >= 0 && id < int(listeners_.size())) listeners_[size_t(id)] = nullptr; }
    void changed() { for (auto& l : listeners_) if (l) l(); }

private:
    bool enabled_ = true;
    bool visible_ = true;
    std::vector<Listener> listeners_;
};

// A label: painted labels carry their rectangle, which the painter and hit-testing use.
class Label : public Control {
public:
    using Control::Control;
    QRect Bounds;
    int Left() const { return Bounds.left(); }
    int Top() const { return Bounds.top(); }
    int Width() const { return Bounds.width(); }
    int Height() const { return Bounds.height(); }
    void setBounds(int l, int t, int w, int h) { Bounds = QRect(l, t, w, h); changed(); }
    std::function<void(Label*)> OnClick;
    void click() { if (enabled() && OnClick) OnClick(this); }
    // The menu a right-button release on the label pops up; none when null.
    controls::PopupMenu* PopupMenu = nullptr;
    // Its text's colour, alignment and pixel height; unset ones leave the view's.
    UiColour FontColor;
    Qt::Alignment Alignment;
    int FontHeight = 0;
    void setFontColor(const UiColour& c) { if (c != FontColor) { FontColor = c; changed(); } }
    void setAlignment(Qt::Alignment a) { if (a != Alignment) { Alignment = a; changed(); } }
    void setFontHeight(int h) { if (h != FontHeight) { FontHeight = h; changed(); } }
};

// Menu item: Checked, Tag and Caption hold modes. A click does not toggle it; its handler does.
class MenuItem : public Control {
public:
    using Control::Control;
    QString ShortCut;
    bool checked() const { return checked_; }
    // Setting Checked from code does not run the handler (as the window framework's menus behave).
    void setChecked(bool c) { if (c != checked_) { checked_ = c; changed(); } }
    std::function<void(MenuItem* sender)> OnClick;
    void click() { if (enabled() && OnClick) OnClick(this); }

private:
    bool checked_ = false;
};

// Check box: setting Checked from code to a new value runs OnClick, as a user click would.
class CheckBox : public Control {
public:
    using Control::Control;
    bool checked() const { return checked_; }
    void setChecked(bool c)
    {
        if (c == checked_)
            return;
        checked_ = c;
        changed();
        if (OnClick)
            OnClick(this);
    }
    // For a box whose handler keeps more state than Checked (the three-state boxes): the state is
    // set here by its owner, not clicked.
    void setCheckedQuietly(bool c)
    {
        if (c == checked_)
            return;
        checked_ = c;
        changed();
    }
    std::function<void(CheckBox* sender)> OnClick;
    // A user click toggles and runs the handler.
    void click() { if (enabled()) setChecked(!checked_); }

private:
    bool checked_ = false;
};

// Radio button: checking one unchecks the others of its group; OnClick runs for the one checked.
class RadioButton : public Control {
public:
    using Control::Control;
    bool checked() const { return checked_; }
    void setGroup(std::vector<RadioButton*>* group) { group_ = group; }
    void setChecked(bool c)
    {
        if (c == checked_)
            return;
        checked_ = c;
        if (c && group_)
            for (RadioButton* other : *group_)
                if (other != this && other->checked_) {
                    other->checked_ = false;
                    other->changed();
                }
        changed();
        if (c && OnClick)
            OnClick(this);
    }
    std::function<void(RadioButton* sender)> OnClick;
    void click() { if (enabled()) setChecked(true); }

private:
    bool checked_ = false;
    std::vector<RadioButton*>* group_ = nullptr;
};

// Combo box: setting ItemIndex from code does not run OnChange; a user selection does.
class ComboBox : public Control {
public:
    using Control::Control;
    QStringList Items;
    int itemIndex() const { return itemIndex_; }
    void setItemIndex(int i)
    {
        if (i < -1 || i >= Items.size())
            i = -1;
        if (i == itemIndex_)
            return;
        itemIndex_ = i;
        if (i >= 0)
            Text = Items[i];
        changed();
    }
    QString Text;
    void setItems(const QStringList& items) { Items = items; itemIndex_ = -1; changed(); }
    std::function<void(ComboBox* sender)> OnChange;
    void userSelect(int i) { setItemIndex(i); if (OnChange) OnChange(this); }

private:
    int itemIndex_ = -1;
};

// Edit box: setting Text from code to a new value runs OnChange.
class Edit : public Control {
public:
    using Control::Control;
    const QString& text() const { return text_; }
    void setText(const QString& t)
    {
        if (t == text_)
            return;
        text_ = t;
        changed();
        if (OnChange)
            OnChange(this);
    }
    std::function<void(Edit* sender)> OnChange;

private:
    QString text_;
};

// Track bar: Position is clamped to Min..Max; setting it to a new value runs OnChange.
class TrackBar : public Control {
public:
    using Control::Control;
    int Min = 0, Max = 10;
    int position() const { return position_; }
    void setPosition(int p)
    {
        p = p < Min ? Min : (p > Max ? Max : p);
        if (p == position_)
            return;
        position_ = p;
        changed();
        if (OnChange)
            OnChange(this);
    }
    std::function<void(TrackBar* sender)> OnChange;
    // A move made by the user (a drag or a key on its view), which OnChange can tell from a program's.
    void userMove(int p)
    {
        userMoving_ = true;
        setPosition(p);
        userMoving_ = false;
    }
    bool userMoving() const { return userMoving_; }

private:
    int position_ = 0;
    bool userMoving_ = false;
};

}  // namespace controls
