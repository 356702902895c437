/*
 * Builds a generic editor window for an effect from the parameter list it reports, with no editor
 * of the effect's own. ShowEffect replaces the whole panel with a program list and calls
 * BuildRows, which lays out one row per parameter as a checkbox, a choice list or a slider with a
 * value label, widening the window for long names. Each control writes to the effect as soon as it
 * changes, and choosing a program rebuilds the rows because every value may change. ParamScale
 * maps slider positions to values, linearly or by ratios. The editor instance is reachable through
 * vstForm, and activating it marks the main form's popup as open.
 */
#include "engine/form/vst_form.h"

#include "engine/audio/effect_hosts.h"
#include "lang/language_table.h"
#include "shell/form/main_form.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFontMetrics>
#include <QLabel>
#include <QSlider>

#include <algorithm>
#include <cmath>
#include <vector>

// Set only by the constructor when it builds the editor, and never cleared here.
TvstForm* vstForm = nullptr;

namespace {
// Slider resolution for any parameter that does not get one step per whole value.
constexpr int kSliderSteps = 1000;
constexpr int kRowHeight = 28, kProgramRow = 36, kLabelWidth = 140, kMargin = 6, kValueWidth = 72;

// Slider positions and values of a parameter: even steps of the range, or of its ratios where the
// plug-in asks for a logarithmic scale (a frequency from 4 Hz to 20 kHz gets as many steps per octave).
struct ParamScale {
    // A copy, so slider handlers can keep it after the parameter list is gone.
    audio::VstParamInfo p;
    int steps;
    // Ratios need a positive minimum below the maximum, since the logarithm of zero or of a
    // negative number is undefined.
    bool Ratios() const { return p.logarithmic && p.min > 0 && p.max > p.min; }
    // With 4 Hz to 20 kHz over 1000 steps, position 500 gives exp(ln 4 + (ln 20000 − ln 4) × 0.5)
    // = √80000 ≈ 283 Hz. On a linear 0 to 10 range, the same position gives 5.
    float Value(int position) const
    {
        const double w = double(position) / steps;
        if (Ratios())
            return float(std::exp(std::log(p.min) + (std::log(p.max) - std::log(p.min)) * w));
        return float(p.min + (p.max - p.min) * w);
    }
    // The inverse of Value: 283 Hz maps back to about 500. The fraction is clamped, so
    // out-of-range values sit at an end. A non-positive value on a ratio scale, or an empty linear
    // range, gives position 0.
    int Position(float value) const
    {
        double w = 0;
        if (Ratios() && value > 0)
            w = (std::log(value) - std::log(p.min)) / (std::log(p.max) - std::log(p.min));
        else if (!Ratios() && p.max > p.min)
            w = (value - p.min) / (p.max - p.min);
        return int(std::lround(std::clamp(w, 0.0, 1.0) * steps));
    }
};

QString ValueText(const audio::VstParamInfo& p, float value)
{
    // Hertz and integer values show no decimals; any other value shows four significant digits, so
    // 0.123456 shows as "0.1235".
    if (p.hertz)
        return QString::number(value, 'f', 0) + QStringLiteral(" Hz");
    return p.integer ? QString::number(value, 'f', 0) : QString::number(value, 'g', 4);
}
}  // namespace

TvstForm::TvstForm(QWidget* parent, bool editor) : QWidget(parent, Qt::Tool | Qt::MSWindowsFixedSizeDialogHint)
{
    setWindowTitle(lang::TableText(lang::TextWindow::Vst, QStringLiteral("vstForm"), lang::TextProperty::Caption,
                                   platform::UiLanguage::English));
    if (editor)
        vstForm = this;
}

bool TvstForm::event(QEvent* e)
{
    // Reports activation before the normal handling runs.
    if (e->type() == QEvent::WindowActivate)
        FormActivate();
    return QWidget::event(e);
}

void TvstForm::FormActivate()
{
    if (MainForm)
        MainForm->SetPopupOpen(true);
}

void TvstForm::ShowEffect(std::uint32_t handle)
{
    // The old panel is deleted with all its children before anything else. A zero handle or failed
    // info leaves an empty window, with programs_ cleared so no stale pointer remains.
    handle_ = handle;
    delete panel_;
    panel_ = nullptr;
    programs_ = nullptr;
    rows_ = 0;
    audio::VstInfo info;
    if (!handle || !audio::VstGetInfo(handle, &info))
        return;
    panel_ = new QWidget(this);
    panel_->setGeometry(0, 0, int(info.editorWidth), int(info.editorHeight));
    programs_ = new QComboBox(panel_);
    programs_->setObjectName(QStringLiteral("programs"));
    programs_->setGeometry(kMargin, kMargin, int(info.editorWidth) - 2 * kMargin, kProgramRow - 2 * kMargin);
    for (int p = 0; p < audio::VstGetProgramCount(handle); ++p)
        programs_->addItem(QString::fromStdString(audio::VstGetProgramName(handle, p)));
    programs_->setEnabled(programs_->count() > 0);
    // Starts on the effect's current program.
    programs_->setCurrentIndex(audio::VstGetProgram(handle));
    connect(programs_, &QComboBox::activated, this, [this](int p) {
        // A new program can change every value, so the rows are rebuilt from the effect.
        audio::VstSetProgram(handle_, p);
        BuildRows();
    });
    BuildRows();  // sizes the window to the panel
    panel_->show();
}

// A row per parameter, showing the values the effect holds now.
void TvstForm::BuildRows()
{
    // Parameter controls are found by the name "param". The second loop deletes every label, both
    // names and values, while the program list survives because it is named "programs".
    for (QWidget* w : panel_->findChildren<QWidget*>(QStringLiteral("param"), Qt::FindDirectChildrenOnly))
        delete w;
    for (QLabel* l : panel_->findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly))
        delete l;
    const int count = audio::VstGetParamCount(handle_);
    // A negative count leaves an empty list and no rows.
    std::vector<audio::VstParamInfo> params(size_t(std::max(count, 0)));
    // the names show whole: their column, and the window with it, grows for a long one
    const QFontMetrics metrics(panel_->font());
    int labelWidth = kLabelWidth;
    for (int i = 0; i < count; ++i) {
        audio::VstGetParamInfo(handle_, i, &params[size_t(i)]);
        // The name column is at least kLabelWidth and otherwise the widest name plus 1 pixel.
        labelWidth
            = std::max(labelWidth, metrics.horizontalAdvance(QString::fromStdString(params[size_t(i)].name)) + 1);
    }
    audio::VstInfo info;
    if (audio::VstGetInfo(handle_, &info)) {
        // The panel grows by whatever the names need beyond the default column; for example, a
        // 200-pixel column adds 60. The program list and the fixed window size follow the panel.
        panel_->resize(int(info.editorWidth) + labelWidth - kLabelWidth, panel_->height());
        programs_->resize(panel_->width() - 2 * kMargin, programs_->height());
        setFixedSize(panel_->size());
    }
    const int width = panel_->width() - labelWidth - 3 * kMargin;
    for (int i = 0; i < count; ++i) {
        const audio::VstParamInfo& p = params[size_t(i)];
        // Rows start below the program list: the third row (i = 2) sits at y = 36 + 2 × 28 = 92.
        const int y = kProgramRow + i * kRowHeight;
        auto* label = new QLabel(QString::fromStdString(p.name), panel_);
        label->setGeometry(kMargin, y, labelWidth, kRowHeight - 4);
        label->show();
        const float value = audio::VstGetParam(handle_, i);
        QWidget* row = nullptr;
        if (p.kind == audio::ParamKind::Toggle) {
            auto* box = new QCheckBox(panel_);
            // Any value above one half counts as on; the box writes back exactly 1 or 0.
            box->setChecked(value > 0.5f);
            connect(box, &QCheckBox::toggled, this, [this, i](bool on) { audio::VstSetParam(handle_, i, on ? 1.0f : 0.0f); });
            row = box;
        } else if (p.kind == audio::ParamKind::Choice) {
            auto* box = new QComboBox(panel_);
            for (const auto& [v, text] : p.choices) {
                // Each choice carries its value as item data. An exact match selects that item;
                // with no match, the list stays on its first item.
                box->addItem(QString::fromStdString(text), double(v));
                if (v == value)
                    box->setCurrentIndex(box->count() - 1);
            }
            connect(box, &QComboBox::activated, this,
                    [this, i, box](int at) { audio::VstSetParam(handle_, i, float(box->itemData(at).toDouble())); });
            row = box;
        } else {
            auto* slider = new QSlider(Qt::Horizontal, panel_);
            // An integer parameter whose range is at most 1000 gets one step per whole value, so 0
            // to 12 becomes 12 steps; every other parameter gets 1000 steps.
            const bool whole = p.integer && p.max - p.min <= kSliderSteps;
            const int steps = whole ? int(p.max - p.min) : kSliderSteps;
            slider->setRange(0, steps);
            const ParamScale scale{p, steps};
            slider->setValue(scale.Position(value));
            auto* shown = new QLabel(ValueText(p, value), panel_);
            shown->setObjectName(QStringLiteral("value"));
            shown->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            shown->setGeometry(panel_->width() - kMargin - kValueWidth, y, kValueWidth, kRowHeight - 4);
            shown->show();
            // p and scale are captured by value. After writing, the handler reads the value back,
            // so the label shows what the effect kept rather than what was sent.
            connect(slider, &QSlider::valueChanged, this, [this, i, p, scale, shown](int v) {
                audio::VstSetParam(handle_, i, scale.Value(v));
                shown->setText(ValueText(p, audio::VstGetParam(handle_, i)));
            });
            row = slider;
        }
        row->setObjectName(QStringLiteral("param"));
        // Rows of kind Slider stop short of the value column; the others span the full control
        // width.
        row->setGeometry(labelWidth + 2 * kMargin, y,
                         p.kind == audio::ParamKind::Slider ? width - kValueWidth - kMargin : width, kRowHeight - 4);
        row->show();
    }
    rows_ = count;
}
