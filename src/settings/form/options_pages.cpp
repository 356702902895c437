// The options dialog's window: the page widgets, built at the first show as views of the controls,
// the keys Enter and Escape, and activation, moves and closing.
#include "settings/form/options_form.h"

#include "controls/views.h"
#include "engine/auto_execute.h"
#include "presentation/form/t_slider.h"
#include "settings/options_logic.h"
#include "settings/shortcut.h"
#include "shell/form/key_menu.h"
#include "shell/form/main_form.h"
#include "shell/test_trace.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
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
    BindVisible(w, state);
    return w;
}

QCheckBox* MakeCheckBox(QWidget* parent, CheckBox& state, const QString& caption, int x, int y, int w = 150)
{
    if (state.Caption.isEmpty())
        state.Caption = caption;
    auto* b = new QCheckBox(parent);
    b->setObjectName(state.Name);
    b->setGeometry(x, y, w, kRowHeight);
    controls::BindCheckBox(b, state);
    return b;
}

QLineEdit* MakeEdit(QWidget* parent, Edit& state, int x, int y, int w)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(state.Name);
    e->setGeometry(x, y, w, kRowHeight);
    controls::BindEdit(e, state);
    BindVisible(e, state);
    return e;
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
    font->setGeometry(0, 0, 2 * kColumn - 4, kRowHeight);
    controls::BindComboBox(font, d.cmbFont);
    MakeButton(page, d.btFontSize)->setGeometry(2 * kColumn, 0, kColumn, kRowHeight);
    // the two palettes' samples share their places: the view mode shows one set
    struct Sample { Label* first; Label* second; const char* caption; };
    const Sample samples[] = {{&d.lbBack1, &d.lbBack2, "Background"}, {&d.lbFore1, &d.lbFore2, "Text"},
                              {&d.lbPlaying1, &d.lbPlaying2, "Playing"},  {&d.lbSelected1, &d.lbSelected2, "Selected"},
                              {&d.lbHighlight1, &d.lbHighlight2, "Highlight"}, {nullptr, &d.lbShadow, "Shadow"}};
    int i = 0;
    for (const Sample& s : samples) {
        const int x = (i % 3) * kColumn, y = kRowHeight + 6 + (i / 3) * (kRowHeight + 4);
        for (Label* l : {s.first, s.second}) {
            if (!l)
                continue;
            // the sample's name is the first palette's hint, which the language table translates
            const Label* named = s.first ? s.first : s.second;
            if (l->Caption.isEmpty())
                l->Caption = named->Hint.isEmpty() ? QString::fromUtf8(s.caption) : named->Hint;
            auto* view = new ClickLabel(*l, page);
            view->setGeometry(x, y, kColumn - 4, kRowHeight);
            BindVisible(view, *l);
        }
        ++i;
    }
    int y = 3 * kRowHeight + 16;
    // the English captions fit their column; the Chinese ones are the translated hints
    const bool chinese = MainForm && (MainForm->IsSimplifiedChinese || MainForm->IsTraditionalChinese);
    MakeCheckBox(page, d.cbRoundRect, chinese ? d.cbRoundRect.Hint : QStringLiteral("Rounded"), 0, y, kColumn - 4);
    MakeCheckBox(page, d.cbHighlightEnabled, chinese ? d.lbHighlight1.Hint : QStringLiteral("Highlight"), kColumn, y,
                 kColumn - 4);
    MakeCheckBox(page, d.cbIncList, QStringLiteral("Align title"), 2 * kColumn, y, kColumn - 4);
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
    constexpr int kBox = 70, kNumber = 48, kUnit = 20;
    const int h = engine::kAutoEditHeight;
    int x = 0;
    for (CheckBox* b : {&d.cbAutostop, &d.cbAutoshut, &d.cbMinutes}) {
        MakeCheckBox(page, *b, QString(), x, 0, kBox + (b == &d.cbMinutes ? 10 : 0))->setFixedHeight(h);
        x += kBox + 2;
    }
    MakeEdit(page, d.EditMinutes, x + 10, 0, kNumber)->setFixedHeight(h);
    // the moment row sits at the panel's bottom, which the page's height shows or cuts off
    const int y = engine::kAutoMomentRowBottom - h;
    x = 0;
    std::vector<QPointer<QWidget>> moment;
    for (auto [edit, unit] : {std::pair{&d.edDay, "D"}, {&d.edHour, "H"}, {&d.edMin, "M"}}) {
        QLineEdit* e = MakeEdit(page, *edit, x, y, kNumber);
        e->setFixedHeight(h);
        moment.emplace_back(e);
        (new QLabel(QString::fromUtf8(unit), page))->setGeometry(x + kNumber + 4, y, kUnit, h);
        x += kNumber + kUnit + 12;
    }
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
        const int before = Tag;
        CloseBox();
        if (Tag == before && Browsing()) {  // refused: the browse was left instead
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
        MainForm->SettingsChanged = true;
    QWidget::moveEvent(event);
}

void TForm1::ShowDialog()
{
    shownAt_.start();
    if (!pagesBuilt_) {
        setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
        BuildPages();
        pagesBuilt_ = true;
        if (Tag == settings::omAdd || Tag < 0)
            EnsureFolderTree();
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
    if (Tag == settings::omFind)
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
    MakeCheckBox(eq, cbEQ, QStringLiteral("On"), 0, 0, 80);
    for (int band = 1; band <= 10; ++band) {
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
    MakeCheckBox(add, cbByDir, QString(), 0, 0, 100);
    MakeCheckBox(add, cbSubdir, QString(), 104, 0, 110);
    MakeCheckBox(add, cbRename, QString(), 0, kRowHeight, 110);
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
    connect(portable, &QPushButton::clicked, this, [this] {
        if (MainForm)
            MainForm->SettingsChanged = true;
    });
    QPushButton* browseFiles = MakeButton(add, btnAddfile);
    browseFiles->setGeometry(236, kRowHeight, 70, kRowHeight);

    // the hot-key pages
    auto* global = MakeCheckBox(this, cbGlobal, QString(), kMargin, kMargin, 140);
    BindVisible(global, cbGlobal);
    auto* more = MakeCheckBox(this, cbNextPage, QString(), 160, kMargin, 70);
    BindVisible(more, cbNextPage);
    auto* local = new QLabel(this);
    local->setGeometry(236, kMargin, 70, kRowHeight);
    controls::BindLabel(local, lbLocal);
    static const char* const firstRows[] = {"Next list", "Play/Pause", "Stop",    "Rewind",  "Forward",  "Prev",
                                            "Next",      "Volume+",    "Volume-", "Mute",    "Mini mode", "Hide/Show"};
    static const char* const secondRows[] = {"Exit", "(Phys) Del", "Random", "Track play", "Vision/List", "Transparent"};
    static const char* const fixedRows[][2] = {{"New list/Add/Find", "(Alt)A/Ctr+F"}, {"Clear (all)", "(Ctrl+) Home"},
                                               {"Queue/Rating", "Q /0..5"},          {"Equalizer/AB repeat", "E /Ctrl+1/2"},
                                               {"View/Transform/Double", "V /I /D"}, {"OnTop/Taskbar/Sidebar", "T /Ctrl+T /8"}};
    const std::vector<Edit*> edits = HotKeyEdits();
    Label* const labels[] = {&lbHk1, &lbHk2, &lbHk3, &lbHk4, &lbHk5,  &lbHk6,  &lbHk7,  &lbHk8, &lbHk9,
                             &lbHk10, &lbHk11, &lbHk12, &lbHk1_, &lbHk2_, &lbHk3_, &lbHk4_, &lbHk5_, &lbHk6_};
    QWidget* pages[] = {MakePanel(this, pnHotkey), MakePanel(this, pnHotkey2)};
    for (size_t i = 0; i < edits.size(); ++i) {
        QWidget* page = pages[i < 12 ? 0 : 1];
        const int y = kRowHeight + int(i < 12 ? i : i - 12) * (kRowHeight + 2);
        auto* caption = new QLabel(QString::fromUtf8(i < 12 ? firstRows[i] : secondRows[i - 12]), page);
        caption->setGeometry(0, y, 90, kRowHeight);
        QLineEdit* e = MakeEdit(page, *edits[i], 92, y, 130);
        e->installEventFilter(new RecorderFilter(*this, *edits[i], e));
        auto* l = new QLabel(page);
        l->setGeometry(228, y, 78, kRowHeight);
        controls::BindLabel(l, *labels[i]);
    }
    for (int i = 0; i < 6; ++i) {
        const int y = kRowHeight + (6 + i) * (kRowHeight + 2);
        (new QLabel(QString::fromUtf8(fixedRows[i][0]), pages[1]))->setGeometry(0, y, 150, kRowHeight);
        (new QLabel(QString::fromUtf8(fixedRows[i][1]), pages[1]))->setGeometry(160, y, 140, kRowHeight);
    }

    // the device and tuning page, the general page, the associations
    QWidget* device = MakePanel(this, pnDevice);
    (new QLabel(QStringLiteral("Buffer (ms)"), device))->setGeometry(0, 0, 100, kRowHeight);
    MakeEdit(device, edBuffer, 104, 0, 60);
    (new QLabel(QStringLiteral("Seek step"), device))->setGeometry(0, 26, 100, kRowHeight);
    MakeEdit(device, edPos, 104, 26, 60);
    (new QLabel(QStringLiteral("Volume step"), device))->setGeometry(0, 52, 100, kRowHeight);
    MakeEdit(device, edVolume, 104, 52, 60);
    int y = 80;
    for (auto [box, caption] : {std::pair{&cbMicroResize, "Micro resize"}, {&cbFormFitImage, "Form fit image"},
                                {&cbAdd2List, "Add to list"}, {&cbDel2Recycle, "Delete to trash"},
                                {&cbPlayFollowCursor, "Play follows cursor"}, {&cbTaskbarProgress, "Taskbar progress"}}) {
        MakeCheckBox(device, *box, QString::fromUtf8(caption), 0, y, 200);
        y += kRowHeight + 2;
    }
    BuildEffectWidgets(device);
    QWidget* general = MakePanel(this, pnGeneral);
    y = 0;
    for (auto [box, caption] : {std::pair{&cbReadOnly, "Read only"}, {&cbSavePos, "Save position"},
                                {&cbAutoplay, "Auto play"}, {&cbButton, "Buttons"}, {&cbWheelTran, "Wheel transparency"},
                                {&cbSystray, "Tray icon"}, {&cbSideHide, "Hide at the side"},
                                {&cbDownLrc, "Download lyrics"}, {&cbDownCover, "Download covers"},
                                {&cbLocalVol, "Own volume"}, {&cbGesture, "Gestures"}, {&cbLrcDir, "Lyrics folder"}}) {
        MakeCheckBox(general, *box, QString::fromUtf8(caption), 0, y, 200);
        y += kRowHeight + 2;
    }
    MakeEdit(general, edLrcDir, 0, y, 226);
    MakeButton(general, btnBrowse)->setGeometry(232, y, 70, kRowHeight);
    QWidget* associations = MakePanel(this, pnFileAss);
    const std::vector<CheckBox*> boxes = AssociationBoxes();
    const int perColumn = int(boxes.size() + 1) / 2, columnWidth = 150;
    for (int i = 0; i < int(boxes.size()); ++i)
        MakeCheckBox(associations, *boxes[i], boxes[i]->Name.mid(2), (i / perColumn) * columnWidth,
                     (i % perColumn) * (kRowHeight + 2), columnWidth - 2);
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
