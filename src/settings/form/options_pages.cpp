// The options dialog's window: the page widgets, built at the first show as views of the controls,
// the keys Enter and Escape, and activation, moves and closing.
#include "settings/form/options_form.h"

#include "controls/form/views.h"
#include "engine/auto_execute.h"
#include "engine/equaliser.h"
#include "presentation/form/t_slider.h"
#include "settings/options_logic.h"
#include "settings/shortcut.h"
#include "shell/form/key_menu.h"
#include "shell/form/main_form.h"
#include "shell/test_trace.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QAbstractItemView>
#include <QCloseEvent>
#include <QCursor>
#include <QFileSystemModel>
#include <QLabel>
#include <QPainter>
#include <QLineEdit>
#include <QMouseEvent>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QToolTip>
#include <QTreeView>
#include <QWindow>

#include <QFontInfo>

#include <algorithm>
#include <vector>

using controls::BindVisible;

namespace {

constexpr int kRowHeight = 22, kSliderWidth = 30, kSliderTop = 28, kSliderHeight = 150, kEqPageStep = 5;

// The bands' caption is one text of space-separated frequencies; each word is drawn centred under its
// slider, since one run of text drifts off the sliders and past the page's edge in most fonts.
class BandCaptions : public QLabel {
public:
    using QLabel::QLabel;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        const QStringList words = text().split(u' ', Qt::SkipEmptyParts);
        for (int i = 0; i < words.size(); ++i)
            p.drawText(QRect(i * kSliderWidth, 0, kSliderWidth, height()), Qt::AlignCenter, words[i]);
    }
};
constexpr int kColumn = 102;  // a third of a page's width: the grid of the smaller pages

QPushButton* MakeButton(QWidget* parent, Button& state)
{
    auto* b = new QPushButton(state.Caption, parent);
    b->setObjectName(state.Name);
    BindVisible(b, state);
    state.addListener([b = QPointer<QPushButton>(b), &state] {
        if (b)
            b->setText(state.Caption);
    });
    QObject::connect(b, &QPushButton::clicked, b, [&state] { state.click(); });
    return b;
}

QWidget* MakePanel(QWidget* parent, Panel& state)
{
    auto* w = new QWidget(parent);
    w->setObjectName(state.Name);
    BindVisible(w, state);
    return w;
}

// A widget of a control's name at its place on a page, one row high.
template <class W>
W* Placed(QWidget* parent, const QString& name, int x, int y, int w)
{
    auto* widget = new W(parent);
    widget->setObjectName(name);
    widget->setGeometry(x, y, w, kRowHeight);
    return widget;
}

QCheckBox* MakeCheckBox(QWidget* parent, CheckBox& state, const QString& caption, int x, int y, int w = 150)
{
    if (state.Caption.isEmpty())
        state.Caption = caption;
    auto* b = Placed<QCheckBox>(parent, state.Name, x, y, w);
    controls::BindCheckBox(b, state);
    return b;
}

// A view bound to its control, which also follows the control's visible and enabled state.
template <class W, class State>
W* MakeBound(QWidget* parent, State& state, void (*bind)(W*, State&), int x, int y, int w)
{
    auto* view = Placed<W>(parent, state.Name, x, y, w);
    bind(view, state);
    BindVisible(view, state);
    return view;
}

QLineEdit* MakeEdit(QWidget* parent, Edit& state, int x, int y, int w)
{
    return MakeBound(parent, state, &controls::BindEdit, x, y, w);
}

int TextWidth(const QWidget* w, const QString& text) { return w->fontMetrics().horizontalAdvance(text); }

// A caption that follows a label control (its texts come from the language table).
QLabel* MakeCaption(QWidget* parent, Label& state, int x, int y, int w)
{
    auto* l = Placed<QLabel>(parent, state.Name, x, y, w);
    controls::BindLabel(l, state);
    return l;
}

// A caption that shows a control's hint, which the language table translates.
QLabel* MakeHintCaption(QWidget* parent, const controls::Control& named, int x, int y, int w)
{
    auto* l = Placed<QLabel>(parent, named.Name + QStringLiteral("Caption"), x, y, w);
    l->setText(named.Hint);
    return l;
}

QComboBox* MakeCombo(QWidget* parent, ComboBox& state, int x, int y, int w)
{
    return MakeBound(parent, state, &controls::BindComboBox, x, y, w);
}

// The width a check box needs for the longest of its captions.
int BoxWidth(const QWidget* w, std::initializer_list<QString> captions)
{
    constexpr int kIndicator = 26;  // the box and the gap before its text
    int widest = 0;
    for (const QString& c : captions)
        widest = std::max(widest, TextWidth(w, c));
    return widest + kIndicator;
}

// The hot-key edits take every key for the recorder: the key's name becomes their text.
class RecorderFilter : public QObject {
public:
    RecorderFilter(TForm1& d, Edit& edit, QObject* parent) : QObject(parent), d_(d), edit_(edit) {}
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() != QEvent::KeyPress)
            return false;
        auto* k = static_cast<QKeyEvent*>(e);
        const bool modifierAlone = k->key() == Qt::Key_Control || k->key() == Qt::Key_Alt
                                   || k->key() == Qt::Key_Shift || k->key() == Qt::Key_Meta;
        int modifiers = 0;
        if (k->modifiers() & Qt::ControlModifier)
            modifiers |= settings::scCtrl;
        if (k->modifiers() & Qt::AltModifier)
            modifiers |= settings::scAlt;
        if (k->modifiers() & Qt::ShiftModifier)
            modifiers |= settings::scShift;
        constexpr int kKeyCodeMask = 0xFF;
        const int code = modifierAlone ? 0 : shell::ShortCutOfKey(k->key(), k->modifiers()) & kKeyCodeMask;
        d_.Edit3KeyDown(&edit_, code, modifiers);
        return true;
    }

private:
    TForm1& d_;
    Edit& edit_;
};

// A label that is clicked like a button: the appearance page's colour samples.
class ClickLabel : public QLabel {
public:
    ClickLabel(Label& state, QWidget* parent) : QLabel(parent), state_(state)
    {
        setObjectName(state.Name);
        setFrameShape(QFrame::Box);
        setAlignment(Qt::AlignCenter);
        controls::BindLabel(this, state);
    }

protected:
    void mouseReleaseEvent(QMouseEvent* e) override
    {
        if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()))
            state_.click();
    }

private:
    Label& state_;
};

// A check box whose handler runs on the user's click only (the design's "mouse up"), after the box's
// state has followed the click.
QCheckBox* MakeClickedBox(QWidget* parent, CheckBox& state, int x, int y, void (TForm1::*mouseUp)(), TForm1& d)
{
    auto* b = MakeCheckBox(parent, state, QString(), x, y, kColumn * 3 / 2 - 4);
    QObject::connect(b, &QCheckBox::clicked, b, [&d, mouseUp] { (d.*mouseUp)(); });
    return b;
}

QLineEdit* BuildFindPage(TForm1& d)
{
    QWidget* page = MakePanel(&d, d.pnFind);
    QLineEdit* find = MakeEdit(page, d.edFind, 0, 0, d.pnFind.Width());
    MakeButton(page, d.btFind)->setGeometry(d.pnFind.Width() - kColumn, kRowHeight + 6, kColumn, kRowHeight + 2);
    return find;
}

void BuildAppearancePage(TForm1& d)
{
    QWidget* page = MakePanel(&d, d.pnSetFont);
    auto* font = new QComboBox(page);
    font->setObjectName(d.cmbFont.Name);
    font->setGeometry(0, 0, 2 * kColumn - 4, kRowHeight);
    // the font in use shows also when it is no family of the list (a generic name); it is chosen,
    // not typed
    font->setEditable(true);
    font->lineEdit()->setReadOnly(true);
    font->setInsertPolicy(QComboBox::NoInsert);
    controls::BindComboBox(font, d.cmbFont);
    auto showText = [font = QPointer<QComboBox>(font), &d] {
        if (font && font->currentText() != d.cmbFont.Text)
            font->setEditText(d.cmbFont.Text);
    };
    showText();
    d.cmbFont.addListener(showText);
    MakeButton(page, d.btFontSize)->setGeometry(2 * kColumn, 0, kColumn, kRowHeight);
    // the two palettes' samples share their places: the view mode shows one set
    struct Sample { Label* first; Label* second; };
    const Sample samples[] = {{&d.lbBack1, &d.lbBack2},         {&d.lbFore1, &d.lbFore2},
                              {&d.lbPlaying1, &d.lbPlaying2},   {&d.lbSelected1, &d.lbSelected2},
                              {&d.lbHighlight1, &d.lbHighlight2}, {nullptr, &d.lbShadow}};
    int i = 0;
    for (const Sample& s : samples) {
        const int x = (i % 3) * kColumn, y = kRowHeight + 6 + (i / 3) * (kRowHeight + 4);
        for (Label* l : {s.first, s.second}) {
            if (!l)
                continue;
            // the sample's name is the first palette's hint, which the language table translates
            const Label* named = s.first ? s.first : s.second;
            if (l->Caption.isEmpty())
                l->Caption = named->Hint;
            auto* view = new ClickLabel(*l, page);
            l->setBounds(x, y, kColumn - 4, kRowHeight);
            BindVisible(view, *l);
        }
        ++i;
    }
    // the samples are placed now: they take the zoom in force, and the taller text samples stand
    // above their neighbours
    if (MainForm && (MainForm->UiScale != 1 || MainForm->UiReady))
        d.ShapeTextSamples(QFontInfo(MainForm->font()).pixelSize(), MainForm->ZoomStep);
    for (Label* l : {&d.lbFore1, &d.lbFore2})
        if (QWidget* v = page->findChild<QWidget*>(l->Name))
            v->raise();
    int y = 3 * kRowHeight + 16;
    MakeCheckBox(page, d.cbRoundRect, QString(), 0, y, kColumn - 4);
    MakeCheckBox(page, d.cbHighlightEnabled, d.lbHighlight1.Hint, kColumn, y, kColumn - 4);
    MakeCheckBox(page, d.cbIncList, QString(), 2 * kColumn, y, kColumn - 4);
    y += kRowHeight + 6;
    MakeButton(page, d.btAlignment)->setGeometry(0, y, kColumn - 4, kRowHeight + 2);
    MakeButton(page, d.btPreset)->setGeometry(kColumn, y, kColumn - 4, kRowHeight + 2);
    y += kRowHeight + 10;
    struct Row { TrackBar* first; TrackBar* second; };
    const Row rows[] = {{&d.SliderTrans1, &d.SliderTrans2}, {&d.SliderImgTrans, nullptr}, {&d.SliderImgBlur, nullptr}};
    constexpr int kSliderRow = 40;
    for (const Row& r : rows) {
        auto* name = new QLabel(d.SliderName(r.first), page);
        name->setWordWrap(true);  // "Image transparency" takes two lines of its column
        name->setGeometry(0, y, kColumn - 4, kSliderRow);
        for (TrackBar* bar : {r.first, r.second}) {
            if (!bar)
                continue;
            auto* slider = new TSlider(*bar, Qt::Horizontal, page);
            slider->SetOptions(TSlider::soShowFocus | TSlider::soSmooth);  // no tick points
            slider->setObjectName(bar->Name);
            slider->setGeometry(kColumn, y, 2 * kColumn, kSliderRow);
            BindVisible(slider, *bar);
        }
        y += kSliderRow;
    }
}

void BuildAutoExecutePage(TForm1& d)
{
    QWidget* page = MakePanel(&d, d.pnAutoshut);
    constexpr int kNumber = 48, kGap = 4;
    const int h = engine::kAutoEditHeight;
    // the boxes' captions change with the playing state: each takes the room of its longest
    const platform::UiLanguage lang = TForm1::Language();
    QStringList stops, shuts;
    for (const auto& [playing, minutes] : {std::pair{false, false}, {true, true}, {true, false}}) {
        const engine::AutoCaptions c = engine::AutoExecuteCaptions(playing, minutes, false, false, lang);
        stops << c.stop;
        shuts << c.shut;
    }
    int x = 0;
    for (auto [box, captions] : {std::pair{&d.cbAutostop, stops}, {&d.cbAutoshut, shuts}, {&d.cbMinutes, QStringList{}}}) {
        captions << box->Caption;
        int w = 0;
        for (const QString& c : captions)
            w = std::max(w, BoxWidth(page, {c}));
        MakeCheckBox(page, *box, QString(), x, 0, w)->setFixedHeight(h);
        x += w + kGap;
    }
    MakeEdit(page, d.EditMinutes, x, 0, kNumber)->setFixedHeight(h);
    int width = x + kNumber;
    // the moment row sits at the panel's bottom, which the page's height shows or cuts off
    const int y = engine::kAutoMomentRowBottom - h;
    x = 0;
    std::vector<QPointer<QWidget>> moment;
    for (auto [edit, unit] : {std::pair{&d.edDay, &d.lbDay}, {&d.edHour, &d.lbHour}, {&d.edMin, &d.lbMin}}) {
        QLineEdit* e = MakeEdit(page, *edit, x, y, kNumber);
        e->setFixedHeight(h);
        moment.emplace_back(e);
        const int unitWidth = TextWidth(page, unit->Caption) + kGap;
        MakeCaption(page, *unit, x + kNumber + kGap, y, unitWidth)->setFixedHeight(h);
        x += kNumber + unitWidth + 3 * kGap;
    }
    width = std::max(width, x);
    const QRect r = d.pnAutoshut.Bounds;
    if (width > r.width())
        d.pnAutoshut.setBounds(r.left(), r.top(), width, r.height());
    // the moment is complete once the focus leaves its three fields
    QObject::connect(qApp, &QApplication::focusChanged, page, [&d, moment](QWidget* old, QWidget* now) {
        auto inMoment = [&moment](QWidget* w) {
            return w && std::find(moment.begin(), moment.end(), w) != moment.end();
        };
        if (inMoment(old) && !inMoment(now))
            d.AutoMomentLeft();
    });
}

void BuildLayoutPage(TForm1& d)
{
    QWidget* page = MakePanel(&d, d.pnLayout);
    const int column = kColumn * 3 / 2;
    // the three styles on the left, what they show on the right
    MakeClickedBox(page, d.cbDoubanFm, 0, 0, &TForm1::cbDoubanFmMouseUp, d);
    MakeClickedBox(page, d.cbAirplay, 0, kRowHeight + 2, &TForm1::cbAirplayMouseUp, d);
    MakeClickedBox(page, d.cbWin10, 0, 2 * (kRowHeight + 2), &TForm1::cbWin10MouseUp, d);
    MakeCheckBox(page, d.cbRatio, QString(), 0, 3 * (kRowHeight + 2), column - 4);
    MakeClickedBox(page, d.cbShowCover, column, 0, &TForm1::cbShowCoverMouseUp, d);
    MakeClickedBox(page, d.cbLrcPanel, column, kRowHeight + 2, &TForm1::cbLrcPanelMouseUp, d);
    MakeClickedBox(page, d.cbList, column, 2 * (kRowHeight + 2), &TForm1::cbListMouseUp, d);
    MakeCheckBox(page, d.cbLeftRight, QString(), column, 3 * (kRowHeight + 2), column - 4);
}


// --- the options mode's pages ---

void BuildHotKeyPages(TForm1& d)
{
    const int width = TForm1::kOptionsPageWidth;
    auto* global = MakeCheckBox(&d, d.cbGlobal, QString(), TForm1::kMargin, TForm1::kMargin,
                                BoxWidth(&d, {d.cbGlobal.Caption, d.lbLocal.Hint}));
    BindVisible(global, d.cbGlobal);
    const int right = TForm1::kMargin + width;
    constexpr int kLocalColumn = 110, kMoreWidth = 100;
    auto* more = MakeCheckBox(&d, d.cbNextPage, QString(), right - kLocalColumn - kMoreWidth - 4, TForm1::kMargin, kMoreWidth);
    BindVisible(more, d.cbNextPage);
    auto* local = new QLabel(&d);
    local->setGeometry(right - kLocalColumn, TForm1::kMargin, kLocalColumn, kRowHeight);
    controls::BindLabel(local, d.lbLocal);
    Label* const names[] = {&d.lbName1, &d.lbName2, &d.lbName3, &d.lbName4, &d.lbName5, &d.lbName6,
                            &d.lbName7, &d.lbName8, &d.lbName9, &d.lbName10, &d.lbName11, &d.lbName12,
                            &d.lbName1_, &d.lbName2_, &d.lbName3_, &d.lbName4_, &d.lbName5_, &d.lbName6_};
    // the six rows of keys that are not recorded: their names, then the keys as text
    Label* const fixedNames[] = {&d.lbName7_, &d.lbName8_, &d.lbName9_, &d.lbName10_, &d.lbName11_, &d.lbName12_};
    static const char* const fixedKeys[] = {"(Alt)A/Ctr+F", "(Ctrl+) Home", "Q /0..5", "E /Ctrl+1/2", "V /I /D", "T /Ctrl+T /8"};
    const std::vector<Edit*> edits = d.HotKeyEdits();
    Label* const labels[] = {&d.lbHk1, &d.lbHk2, &d.lbHk3, &d.lbHk4, &d.lbHk5,  &d.lbHk6,  &d.lbHk7,  &d.lbHk8, &d.lbHk9,
                             &d.lbHk10, &d.lbHk11, &d.lbHk12, &d.lbHk1_, &d.lbHk2_, &d.lbHk3_, &d.lbHk4_, &d.lbHk5_, &d.lbHk6_};
    QWidget* pages[] = {MakePanel(&d, d.pnHotkey), MakePanel(&d, d.pnHotkey2)};
    int nameWidth = 0;
    for (Label* n : names)
        nameWidth = std::max(nameWidth, TextWidth(&d, n->Caption) + 8);
    const int editWidth = width - nameWidth - kLocalColumn - 8;
    for (size_t i = 0; i < edits.size(); ++i) {
        QWidget* page = pages[i < 12 ? 0 : 1];
        const int y = kRowHeight + int(i < 12 ? i : i - 12) * (kRowHeight + 2);
        MakeCaption(page, *names[i], 0, y, nameWidth);
        QLineEdit* e = MakeEdit(page, *edits[i], nameWidth, y, editWidth);
        e->installEventFilter(new RecorderFilter(d, *edits[i], e));
        auto* l = new QLabel(page);
        l->setGeometry(width - kLocalColumn + 4, y, kLocalColumn - 4, kRowHeight);
        controls::BindLabel(l, *labels[i]);
    }
    int fixedWidth = 0;
    for (Label* n : fixedNames)
        fixedWidth = std::max(fixedWidth, TextWidth(&d, n->Caption) + 12);
    for (int i = 0; i < 6; ++i) {
        const int y = kRowHeight + (7 + i) * (kRowHeight + 2);
        MakeCaption(pages[1], *fixedNames[i], 0, y, fixedWidth);
        (new QLabel(QString::fromUtf8(fixedKeys[i]), pages[1]))->setGeometry(fixedWidth, y, width - fixedWidth, kRowHeight);
    }
}

void BuildDevicePage(TForm1& d)
{
    QWidget* page = MakePanel(&d, d.pnDevice);
    const int width = TForm1::kOptionsPageWidth;
    constexpr int kNumber = 56, kGap = 6;
    // the output: the device list, the buffer and the output's mode box in one place
    const int captionWidth = std::max(TextWidth(page, d.cmbDevice.Hint), TextWidth(page, d.edBuffer.Hint)) + kGap;
    MakeHintCaption(page, d.cmbDevice, 0, 0, captionWidth);
    QComboBox* devices = MakeCombo(page, d.cmbDevice, captionWidth, 0, width - captionWidth);
    // the list opens as wide as its longest name
    devices->view()->setTextElideMode(Qt::ElideNone);
    QObject::connect(devices->model(), &QAbstractItemModel::rowsInserted, devices, [devices] {
        devices->view()->setMinimumWidth(devices->view()->sizeHintForColumn(0) + 24);
    });
    int y = kRowHeight + kGap;
    MakeHintCaption(page, d.edBuffer, 0, y, captionWidth);
    MakeEdit(page, d.edBuffer, captionWidth, y, kNumber);
    const int modeLeft = captionWidth + kNumber + 3 * kGap;
    d.cbTmp.Caption = d.cbExclusive.Caption;
    for (CheckBox* b : {&d.cbTmp, &d.cbExclusive, &d.cbDSDNative})
        MakeCheckBox(page, *b, QString(), modeLeft, y, width - modeLeft);
    // the tuning: the seek and volume steps, then six boxes in two columns
    y += kRowHeight + 2 * kGap;
    const int column = width / 2;
    int x = 0;
    MakeCaption(page, d.lbPos, x, y, TextWidth(page, d.lbPos.Caption) + kGap);
    x += TextWidth(page, d.lbPos.Caption) + kGap;
    MakeEdit(page, d.edPos, x, y, kNumber);
    MakeCaption(page, d.lbPosUnit, x + kNumber + kGap, y, column - x - kNumber - kGap);
    MakeCaption(page, d.lbVolume, column, y, TextWidth(page, d.lbVolume.Caption) + kGap);
    MakeEdit(page, d.edVolume, column + TextWidth(page, d.lbVolume.Caption) + kGap, y, kNumber);
    y += kRowHeight + kGap;
    int i = 0;
    for (CheckBox* box : {&d.cbMicroResize, &d.cbFormFitImage, &d.cbAdd2List, &d.cbDel2Recycle, &d.cbPlayFollowCursor,
                          &d.cbTaskbarProgress}) {
        MakeCheckBox(page, *box, QString(), (i % 2) * column, y + (i / 2) * (kRowHeight + 2), column - 4);
        ++i;
    }
    y += 3 * (kRowHeight + 2) + kGap;
    d.BuildEffectWidgets(page, y);
}

// A check box and its action list on one row.
void ActionRow(QWidget* parent, CheckBox& box, ComboBox& list, int x, int y, int boxWidth, int width)
{
    MakeCheckBox(parent, box, QString(), x, y, boxWidth);
    MakeCombo(parent, list, x + boxWidth, y, width - boxWidth);
}

void BuildGeneralPage(TForm1& d)
{
    QWidget* page = MakePanel(&d, d.pnGeneral);
    constexpr int kGap = 8, kRow = kRowHeight + 2, kGroupTop = 20, kInset = 8;
    const int column = (TForm1::kOptionsPageWidth - kGap) / 2;
    // the general boxes down the left column, the lyrics folder under them
    int y = 0;
    for (CheckBox* box : {&d.cbReadOnly, &d.cbSavePos, &d.cbAutoplay, &d.cbButton, &d.cbWheelTran, &d.cbSystray,
                          &d.cbSideHide, &d.cbDownLrc, &d.cbDownCover, &d.cbLocalVol}) {
        MakeCheckBox(page, *box, QString(), 0, y, column);
        y += kRow;
    }
    y += kGap;
    MakeCheckBox(page, d.cbLrcDir, QString(), 0, y, column);
    y += kRow;
    constexpr int kBrowseWidth = 70;
    MakeEdit(page, d.edLrcDir, 0, y, column - kBrowseWidth - 4);
    MakeButton(page, d.btnBrowse)->setGeometry(column - kBrowseWidth, y - 1, kBrowseWidth, kRowHeight + 2);

    // the right column: the click actions of the window and of the tray icon, then the gestures
    const int left = column + kGap, inner = column - 2 * kInset;
    const int clickBox = std::min(inner / 2, BoxWidth(page, {d.cbClick.Caption, d.cbDblClick.Caption}));
    auto* clicks = new QGroupBox(d.gbMouseClk.Caption, page);
    clicks->setObjectName(d.gbMouseClk.Name);
    y = kGroupTop;
    ActionRow(clicks, d.cbClick, d.cmbClick, kInset, y, clickBox, inner);
    ActionRow(clicks, d.cbDblClick, d.cmbDblClick, kInset, y += kRow, clickBox, inner);
    // the tray pair carries the window pair's captions: the tray box's name heads it
    auto* tray = new QLabel(d.cbSystray.Caption, clicks);
    tray->setGeometry(kInset, y += kRow, inner, kRowHeight);
    ActionRow(clicks, d.cbTrayClk, d.cmbTrayClk, kInset, y += kRow, clickBox, inner);
    ActionRow(clicks, d.cbTrayDblClk, d.cmbTrayDblClk, kInset, y += kRow, clickBox, inner);
    clicks->setGeometry(left, 0, column, y + kRow + kInset / 2);
    auto* gestures = new QGroupBox(page);
    const int directionBox = std::min(inner / 2, BoxWidth(page, {d.cbRight.Caption, d.cbLeft.Caption, d.cbUp.Caption,
                                                                 d.cbDown.Caption}));
    y = kInset;
    MakeCheckBox(gestures, d.cbGesture, QString(), kInset, y, inner / 2);
    MakeCheckBox(gestures, d.cbGtIncList, QString(), kInset + inner / 2, y, inner - inner / 2);
    for (auto [box, list] : {std::pair{&d.cbRight, &d.cmbRight}, {&d.cbLeft, &d.cmbLeft}, {&d.cbUp, &d.cmbUp},
                             {&d.cbDown, &d.cmbDown}})
        ActionRow(gestures, *box, *list, kInset, y += kRow, directionBox, inner);
    const int gesturesTop = clicks->geometry().bottom() + kGap;
    gestures->setGeometry(left, gesturesTop, column, y + kRow + kInset / 2);
}

// An association box whose caption is longer than a row: the group's name on the box, its
// extensions wrapped under it.
void MakeLongAssociationBox(QWidget* page, CheckBox& state, int y, int width)
{
    auto* box = new QCheckBox(page);
    box->setObjectName(state.Name);
    auto* extensions = new QLabel(page);
    extensions->setObjectName(state.Name + QStringLiteral("Extensions"));
    extensions->setWordWrap(true);
    auto sync = [box = QPointer<QCheckBox>(box), extensions = QPointer<QLabel>(extensions), &state, y, width] {
        if (!box || !extensions)
            return;
        const QSignalBlocker block(box.data());
        const qsizetype open = state.Caption.indexOf(u'(');
        box->setText(open < 0 ? state.Caption : state.Caption.left(open));
        box->setGeometry(0, y, width, kRowHeight);
        // a list of extensions has no spaces: a zero-width space after each ";" lets it wrap there
        QString list = open < 0 ? QString() : state.Caption.mid(open);
        extensions->setText(list.replace(u';', QStringLiteral(";\u200B")));
        const int indent = BoxWidth(box, {QString()});
        extensions->setGeometry(indent, y + kRowHeight, width - indent, extensions->heightForWidth(width - indent));
        box->setChecked(state.checked());
        for (QWidget* w : {static_cast<QWidget*>(box.data()), static_cast<QWidget*>(extensions.data())}) {
            w->setEnabled(state.enabled());
            w->setVisible(state.visible());
        }
    };
    sync();
    state.addListener(sync);
    QObject::connect(box, &QCheckBox::clicked, box, [&state](bool c) { state.setChecked(c); });
}

// The association boxes in panel order: two to a row, a caption too long for its half across the row,
// one too long for a row on a box and lines of its own.
void BuildAssociationsPage(TForm1& d)
{
    QWidget* page = MakePanel(&d, d.pnFileAss);
    const int width = TForm1::kOptionsPageWidth, half = width / 2, row = kRowHeight + 2;
    int x = 0, y = 0;
    for (CheckBox* box : d.AssociationBoxes()) {
        const int need = BoxWidth(page, {box->Caption});
        if (need > width) {
            y += x > 0 ? row : 0;
            MakeLongAssociationBox(page, *box, y, width);
            y = page->findChild<QLabel*>(box->Name + QStringLiteral("Extensions"))->geometry().bottom() + 4;
            x = 0;
            continue;
        }
        const int span = need > half - 2 ? width : half;
        if (x > 0 && x + span > width) {
            x = 0;
            y += row;
        }
        MakeCheckBox(page, *box, QString(), x, y, span - 2);
        x += span;
        if (x >= width) {
            x = 0;
            y += row;
        }
    }
}

}  // namespace

void TForm1::CloseDialog()
{
    if (!isVisible()) {
        FormClose();
        return;
    }
    closingByButton_ = true;
    close();
    closingByButton_ = false;
}

void TForm1::closeEvent(QCloseEvent* event)
{
    if (closingByButton_) {
        FormClose();
    } else {
        const int before = Mode();
        CloseBox();
        if (Mode() == before && Browsing()) {  // refused: the browse was left instead
            event->ignore();
            return;
        }
    }
    event->accept();
}

void TForm1::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        FormActivate();
    QWidget::changeEvent(event);
}

bool TForm1::event(QEvent* event)
{
    // for the whole-program benchmark: the time from the opener to the first paint on screen
    if (event->type() == QEvent::Paint && shownAt_.isValid()) {
        shell::TestTrace(QStringLiteral("Options painted %1 ms").arg(shownAt_.elapsed()));
        shownAt_.invalidate();
    }
    return QWidget::event(event);
}

void TForm1::moveEvent(QMoveEvent* event)
{
    if (OptionsActive && MainForm)
        SettingsEdited();
    QWidget::moveEvent(event);
}

void TForm1::ShowDialog()
{
    shownAt_.start();
    if (!pagesBuilt_) {
        setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
        BuildPages();
        pagesBuilt_ = true;
        if (Mode() == settings::omAdd || Mode() < 0)
            EnsureFolderTree();
        // a page built to fit its captions is wider than measured before: measured again
        if (MainForm)
            MainForm->ShowOptionsPage();
    }
    if (ShellView.visible())
        EnsureFolderTree();
    if (MainForm && MainForm->windowHandle()) {
        winId();
        windowHandle()->setTransientParent(MainForm->windowHandle());
    }
    SetClientSize(ClientWidth, ClientHeight);  // the radio row's width is known once the pages are built
    show();
    raise();
    activateWindow();
    if (Mode() == settings::omFind)
        focusable_[&edFind]->setFocus();
}

void TForm1::BuildPages()
{
    // the radio row of the options mode, and OK and Cancel
    std::vector<QRadioButton*> radios;
    for (RadioButton* rb : pageButtons_) {
        auto* r = new QRadioButton(this);
        controls::BindRadioButton(r, *rb);
        BindVisible(r, *rb);
        radios.push_back(r);
    }
    QPushButton* ok = MakeButton(this, btnOk);
    QPushButton* cancel = MakeButton(this, btnCancel);
    // A click on OK leaves the focus where it was, so OK still sees the address box focused and
    // adds its lines (Enter cannot: it starts a new line there).
    for (QPushButton* b : {ok, cancel})
        b->setFocusPolicy(Qt::NoFocus);
    RadioRowWidth = [radios] {
        int used = 0;
        for (QRadioButton* r : radios)
            used += r->sizeHint().width() + kMargin;
        return used - kMargin;
    };
    auto placeButtons = [this, ok, cancel, radios] {
        // above the radio row in the options mode, else at the bottom right
        const int y = (rbHk.visible() ? kRadioTop - kButtonGap : ClientHeight) - kButtonHeight - kMargin;
        ok->setGeometry(ClientWidth - 2 * (kButtonWidth + kMargin), y, kButtonWidth, kButtonHeight);
        cancel->setGeometry(ClientWidth - kButtonWidth - kMargin, y, kButtonWidth, kButtonHeight);
        ok->raise();
        cancel->raise();
        // each caption whole (they differ by language), the room left spread between them
        const int spare = std::max(0, ClientWidth - 2 * kMargin - RadioRowWidth());
        const int gap = kMargin + (radios.size() > 1 ? spare / int(radios.size() - 1) : 0);
        int x = kMargin;
        for (QRadioButton* r : radios) {
            r->setGeometry(x, kRadioTop, r->sizeHint().width(), kRadioHeight);
            x += r->sizeHint().width() + gap;
        }
    };
    OnClientSize = placeButtons;
    placeButtons();
    auto* enter = new QShortcut(QKeySequence(Qt::Key_Return), this);
    auto* enterPad = new QShortcut(QKeySequence(Qt::Key_Enter), this);
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    for (QShortcut* s : {enter, enterPad})
        connect(s, &QShortcut::activated, this, [this] {
            if (!pmOK.ShortCut.isEmpty())  // off while the address box takes Enter as a new line
                pmOK.click();
        });
    connect(escape, &QShortcut::activated, this, [this] { pmCancel.click(); });

    // the equaliser
    QWidget* eq = MakePanel(this, pnEQ);
    MakeCheckBox(eq, cbEQ, QString(), 0, 0, 80);
    for (int band = 1; band <= engine::kEqBandCount; ++band) {
        auto* s = new TSlider(*EqSlider(band), Qt::Vertical, eq);
        s->setGeometry((band - 1) * kSliderWidth + 2, kSliderTop, kSliderWidth - 4, kSliderHeight);
        s->SetIncrement(kEqPageStep);
        s->setObjectName(EqSlider(band)->Name);
    }
    auto* hz = new BandCaptions(eq);
    BindVisible(hz, lbHz);
    controls::BindLabel(hz, lbHz);
    hz->setGeometry(lbHz.Bounds);
    hz->setObjectName(lbHz.Name);
    QPushButton* preset = MakeButton(eq, btnEQPreset);
    MakeButton(eq, btnEQReset);
    MakeButton(eq, btnEQOk);
    MakeButton(eq, btnEQCancel);
    QLineEdit* name = MakeEdit(eq, EditEQ, 0, btnEQOk.Top(), 150);
    auto* menu = new QMenu(this);
    auto rebuild = [this, menu] {
        menu->clear();
        for (int i = 0; i < PopupMenu2.Count(); ++i) {
            MenuItem* item = PopupMenu2.Item(i);
            if (item == &pmSplit) {
                menu->addSeparator();
                continue;
            }
            QAction* a = menu->addAction(QString());
            controls::BindAction(a, *item);
            // a user's name is shown as typed: "&" is no accelerator there
            auto text = [a = QPointer<QAction>(a), item] {
                if (a)
                    a->setText(QString(item->Caption).replace(u'&', QStringLiteral("&&")));
            };
            text();
            item->addListener(text);
        }
    };
    rebuild();
    PopupMenu2.OnItemsChanged = rebuild;
    PopupPresetMenu = [menu, preset] { menu->popup(preset->mapToGlobal(QPoint(0, preset->height()))); };
    ShowHintAtCursor = [this](const QString& hint) {
        if (isVisible())
            QToolTip::showText(QCursor::pos(), hint, this);
    };
    focusable_[&EditEQ] = name;

    // the add page: the folder tree, the address box, its boxes and buttons
    QWidget* add = MakePanel(this, pnAddFolder);
    const int byDir = BoxWidth(add, {cbByDir.Caption});
    MakeCheckBox(add, cbByDir, QString(), 0, 0, byDir);
    MakeCheckBox(add, cbSubdir, QString(), byDir + 4, 0, BoxWidth(add, {cbSubdir.Caption}));
    MakeCheckBox(add, cbRename, QString(), 0, kRowHeight, BoxWidth(add, {cbRename.Caption}));
    auto* memo = new QPlainTextEdit(add);
    memo->setGeometry(0, 2 * kRowHeight + 4, 306, 50);
    memo->setPlainText(Memo1.Lines.join(u'\n'));
    connect(memo, &QPlainTextEdit::textChanged, this, [this, memo] { Memo1.Lines = memo->toPlainText().split(u'\n'); });
    Memo1.OnLinesSet = [this, memo] {
        QSignalBlocker block(memo);
        memo->setPlainText(Memo1.Lines.join(u'\n'));
    };
    memo->installEventFilter(this);
    memo_ = memo;
    auto* portable = new QPushButton(add);
    portable->setObjectName(btnPortable.Name);
    portable->setCheckable(true);
    portable->setGeometry(160, kRowHeight, 70, kRowHeight);
    // down exactly while portable mode is on, from the stored setting on
    controls::BindCheckBox(portable, btnPortable);
    connect(portable, &QPushButton::clicked, this, [this] { SettingsEdited(); });
    QPushButton* browseFiles = MakeButton(add, btnAddfile);
    browseFiles->setGeometry(236, kRowHeight, 70, kRowHeight);

    BuildHotKeyPages(*this);
    BuildDevicePage(*this);
    BuildGeneralPage(*this);
    BuildAssociationsPage(*this);
    focusable_[&edFind] = BuildFindPage(*this);
    BuildAppearancePage(*this);
    BuildAutoExecutePage(*this);
    BuildLayoutPage(*this);

    FocusControl = [this](controls::Control& c) {
        if (auto it = focusable_.find(&c); it != focusable_.end())
            it->second->setFocus();
    };
}

// The folder tree reads the file system: it is made only when the add page or the lyrics-folder
// browse first needs it, so the other modes open without that cost.
void TForm1::EnsureFolderTree()
{
    if (!pagesBuilt_ || PositionFolderTree)
        return;
    auto* model = new QFileSystemModel(this);
    model->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Drives);
    model->setRootPath(QStringLiteral("/"));
    auto* tree = new QTreeView(this);
    tree->setModel(model);
    for (int column = 1; column < model->columnCount(); ++column)
        tree->hideColumn(column);
    tree->setHeaderHidden(true);
    BindVisible(tree, ShellView);
    connect(tree->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this, model](const QModelIndex& i) { ShellView.Hint = model->filePath(i); });
    PositionFolderTree = [tree, model](const QString& folder) {
        const QModelIndex i = model->index(folder);
        tree->setCurrentIndex(i);
        tree->scrollTo(i);
    };
    focusable_[&ShellView] = tree;
    tree->setGeometry(ShellView.Bounds);
    tree->stackUnder(findChild<QPushButton*>());
}

bool TForm1::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == memo_ && event->type() == QEvent::FocusIn)
        Memo1Enter();
    else if (watched == memo_ && event->type() == QEvent::FocusOut)
        Memo1Exit();
    return QWidget::eventFilter(watched, event);
}
