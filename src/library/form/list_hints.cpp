// The lists' hints: a row's lines as a tool tip when the pointer rests on it, and the current list's
// summary, added up on a worker thread so that the window never waits for the files.
#include "shell/form/main_form.h"

#include "library/form/decoded_file.h"
#include "library/list_hints.h"
#include "library/track_rows.h"
#include "platform/address.h"
#include "settings/form/options_form.h"
#include "shell/test_trace.h"

#include <QCursor>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QToolTip>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <numeric>
#include <thread>
#include <vector>

// One summary at a time: a few threads read copies of the locations, each a share of them; the last
// to finish adds the shares in order and posts the total back. Cancelling stops them between two
// entries and joins them.
class SummaryWorker {
public:
    using Done = std::function<void(double totalTenths)>;
    SummaryWorker(QStringList locations, QString audioExts, bool dts, bool dsd, Done done)
        : locations_(std::move(locations)), audioExts_(std::move(audioExts)), dts_(dts), dsd_(dsd),
          done_(std::move(done))
    {
        const int n = std::clamp(int(std::thread::hardware_concurrency()) / 4, 1, kMaxThreads);
        shares_.assign(size_t(n), 0);
        running_ = n;
        for (int t = 0; t < n; ++t)
            threads_.emplace_back([this, t, n] { run(t, n); });
    }
    ~SummaryWorker()
    {
        cancelled_ = true;
        for (std::thread& t : threads_)
            t.join();
    }

private:
    static constexpr int kMaxThreads = 4;
    void run(int share, int shares)
    {
        double total = 0;
        for (qsizetype i = share; i < locations_.size(); i += shares) {
            if (cancelled_.load(std::memory_order_relaxed))
                return;
            total += library::EntryDuration(locations_[i], [this](const QString& file) {
                const double s = ReadDecodedFile(file, audioExts_, dts_, dsd_).seconds;
                return s > 0 ? s * 10 : 0;
            });
        }
        shares_[size_t(share)] = total;
        if (--running_ == 0)
            done_(std::accumulate(shares_.begin(), shares_.end(), 0.0));
    }
    const QStringList locations_;
    const QString audioExts_;
    const bool dts_, dsd_;
    const Done done_;
    std::vector<double> shares_;
    std::atomic<int> running_{0};
    std::atomic<bool> cancelled_{false};
    std::vector<std::thread> threads_;
};

namespace {
const QString kHintLineBreak = QStringLiteral("\n");

// The tip's frame and margins around its text, with a little to spare.
constexpr int kTipFrame = 16;

// The hint's lines broken where one is wider than the screen under the pointer: the tool tip keeps
// inside the screen, so a wider line would be cut at its edge.
QString FittedToScreen(const QString& text, QPoint at)
{
    const QScreen* screen = QGuiApplication::screenAt(at);
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (text.isEmpty() || !screen)
        return text;
    const QFontMetrics metrics(QToolTip::font());
    return library::FitLines(text.split(kHintLineBreak), screen->availableGeometry().width() - kTipFrame,
                             [&metrics](const QString& line) { return metrics.horizontalAdvance(line); })
        .join(kHintLineBreak);
}

// How far a caption may reach in a row before the hint repeats it.
int CaptionArea(int panelWidth, int scrollBarWidth, int columnWidth, double measuringMargin)
{
    return panelWidth - scrollBarWidth - columnWidth - int(measuringMargin / 2) - 2;
}
}  // namespace

void TMainForm::ListMouseMove(QPoint p, Qt::MouseButtons buttons)
{
    if (ListDragMove(p, buttons))
        return;
    ListView* list = ListAt(p);
    const bool buttonDown = buttons & (Qt::LeftButton | Qt::RightButton);
    // the scroll-bar strip is no row
    const bool overBar = list && p.x() >= ListWindowRect(*list).right() - ScrollBarWidth;
    const int row = list && !overBar ? ListRowAt(*list, p) : -1;
    if (list == &ListView1)
        ListView1MouseMove(row, buttonDown);
    else if (list)
        MListMouseMove(row, buttonDown);
    else if (HintedTrackRow >= 0 || HintedPlaylistRow >= 0) {
        HintedTrackRow = HintedPlaylistRow = -1;
        ShowListHint({});
    }
}

void TMainForm::MListMouseMove(int row, bool buttonDown)
{
    HintedPlaylistRow = -1;
    if (row == HintedTrackRow)
        return;
    HintedTrackRow = row;
    ListItem* item = MList.Item(row);
    if (!item || buttonDown || (InPlaceEditing && item == EditedRow)) {
        ShowListHint({});
        return;
    }
    library::TrackHint h;
    h.caption = item->Caption;
    h.location = library::SubItem(item, library::tsLocation);
    const QString location = library::ExpandPortablePath(*this, h.location);
    h.cueTrack = platform::IsCueReference(location);
    ReadTagInfo(location, h.tags);
    h.infoLine = library::SubItem(item, library::tsInfo);
    if (h.infoLine.isEmpty() && !h.tags.Album.isEmpty()) {
        h.infoLine = metadata::InformationLine(h.tags.Album, h.tags);
        library::SetSubItem(item, library::tsInfo, h.infoLine);
    }
    const QString file = platform::LocationFile(location);
    h.formatLabel = metadata::GetFormatLabel(file);
    h.formatColumn = library::SubItem(item, library::tsFormat);
    if (h.formatColumn.isEmpty() && !h.formatLabel.isEmpty()
        && AudioExts.contains(u'.' + h.formatLabel + u';', Qt::CaseInsensitive)) {
        // each file is examined once: the line stays in the row
        const DecodedFile d = ReadDecodedFile(file, AudioExts, DtsLoaded, DsdAvailable);
        if (d.opened) {
            h.formatColumn = metadata::FormatLine(d.sampleRate, d.seconds, d.size);
            library::SetSubItem(item, library::tsFormat, h.formatColumn);
        }
    }
    h.row = row;
    if (StreamOpen && item == PlayingItem && !pmLrcPanel.checked()) {
        const int area = CaptionArea(MListPanel.Width(), ScrollBarWidth, DurationWidth, TextWidthExcess);
        if (lbTitle.Caption != item->Caption && QFontMetricsF(font()).horizontalAdvance(lbTitle.Caption) > area)
            h.titleLine = lbTitle.Caption;
    }
    ShowListHint(library::TrackHintLines(h).join(kHintLineBreak));
}

void TMainForm::ListView1MouseMove(int row, bool buttonDown)
{
    if (ListBusy)
        return;
    HintedTrackRow = -1;
    if (row == HintedPlaylistRow)
        return;
    HintedPlaylistRow = row;
    ListItem* item = ListView1.Item(row);
    if (!item || buttonDown) {
        ShowListHint({});
        return;
    }
    const int area = CaptionArea(pnList.Width(), ScrollBarWidth, int(std::lround(UiScale * 6)), TextWidthExcess);
    const bool tooWide = QFontMetricsF(font()).horizontalAdvance(item->Caption) > area;
    QStringList lines;
    if (tooWide)
        lines << item->Caption;
    if (row == ListIndex && MList.Count() > 0) {
        if (ListSummary.isEmpty())
            StartListSummary();  // the hint follows when the total is in
        else
            lines << ListSummary;
    }
    if (pmListGroup.checked()) {
        QString folder = library::SubItem(item, library::psSourceFolder);
        if (folder.endsWith(u'/') && folder.size() > 1)
            folder.chop(1);
        if (!folder.isEmpty())
            lines << folder;
    }
    ShowListHint(lines.join(kHintLineBreak));
}

void TMainForm::ShowListHint(const QString& text)
{
    const QString shown = FittedToScreen(text, QCursor::pos());
    const bool changed = shown != ListHintText;
    ListHintText = shown;
    if (text.isEmpty()) {
        if (changed)
            QToolTip::hideText();
        return;
    }
    QToolTip::showText(QCursor::pos(), shown, this);
    if (changed)
        shell::TestTrace(QStringLiteral("Hint ") + QString(text).replace(kHintLineBreak, QStringLiteral(" | ")));
}

void TMainForm::DropListSummary()
{
    ListSummary.clear();
    ++SummaryGeneration;
    Summaries.reset();
}

void TMainForm::StartListSummary()
{
    if (Summaries)
        return;
    QStringList locations;
    locations.reserve(MList.Count());
    for (int r = 0; r < MList.Count(); ++r)
        locations << library::ExpandPortablePath(*this, library::SubItem(MList.Item(r), library::tsLocation));
    const int rows = MList.Count();
    SummaryRows = rows;
    SummaryListIndex = ListIndex;
    const quint64 generation = ++SummaryGeneration;
    QPointer<TMainForm> self(this);
    Summaries = std::make_shared<SummaryWorker>(
        std::move(locations), AudioExts, DtsLoaded, DsdAvailable, [self, generation, rows](double total) {
            QMetaObject::invokeMethod(
                self.data(),
                [self, generation, rows, total] {
                    // a cache dropped meanwhile makes the result late: it is discarded
                    if (!self || generation != self->SummaryGeneration)
                        return;
                    self->ListSummary = library::PlaylistSummary(rows, total);
                    shell::TestTrace(QStringLiteral("Summary ") + self->ListSummary);
                    if (self->HintedPlaylistRow == self->ListIndex && self->HintedPlaylistRow >= 0) {
                        self->HintedPlaylistRow = -1;  // shown again with the summary
                        self->ListView1MouseMove(self->ListIndex, false);
                    }
                },
                Qt::QueuedConnection);
        });
}

void TMainForm::StopSummaryWorker()
{
    ++SummaryGeneration;
    Summaries.reset();
}
