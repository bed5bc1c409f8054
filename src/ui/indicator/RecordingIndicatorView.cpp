// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/indicator/RecordingIndicatorView.h"

#include "engine/AppState.h"
#include "ui/kit/FrameClock.h"
#include "ui/kit/Symbols.h"
#include "ui/kit/Theme.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QRegion>

#include <algorithm>
#include <cmath>

namespace ui {

namespace {

// Content widths and height before the insets. The capsule adds 10 on each side and 7 above and
// below, so the waveform's capsule is 110×36 and the ring's is 42×36.
constexpr double kWaveformWidth = 90;
constexpr double kRingWidth = 22;
constexpr double kContentHeight = 22;
constexpr double kInsetX = 10;
constexpr double kInsetY = 7;
// Content whose presence is 0 is drawn at 30% of its size. The scale is 0.3 + 0.7 × presence, so a
// presence of 0.5 draws it at 0.65.
constexpr double kHiddenScale = 0.3;
constexpr double kFlashSpacing = 5;

// The design's panel around its 110-wide capsule: room for the shadow on either side.
constexpr int kPanelWidth = 164;
constexpr int kPanelHeight = 38;
// The space left on each side of the design's widest capsule: (164 − 90 − 2 × 10) / 2 = 27.
constexpr double kShadowRoom = (kPanelWidth - kWaveformWidth - 2 * kInsetX) / 2;

// The notice's two parts: the cross and "Too short", in the desktop's text size.
struct FlashRow
{
    QFont symbolFont;
    QString symbol;
    QFont font;
    QString text;
    double symbolWidth;
    double textWidth;

    double width() const { return symbolWidth + kFlashSpacing + textWidth; }
};

// Fonts and widths are read again on every call, so a change of desktop font shows at the next
// paint or size query. The symbol is one pixel larger than the text.
FlashRow flashRow()
{
    QFont font = Theme::font(TextStyle::Body);
    font.setWeight(QFont::Medium);
    const QFont symbolFont = Symbols::font(font.pixelSize() + 1);
    const QString symbol = Symbols::text(QStringLiteral("xmark.circle"));
    const QString text = RecordingIndicatorView::tr("Too short");
    return {symbolFont,
            symbol,
            font,
            text,
            QFontMetricsF(symbolFont).horizontalAdvance(symbol),
            QFontMetricsF(font).horizontalAdvance(text)};
}

// The content's width during the flash: the design's 90, or the notice's own width where a large
// desktop font makes it wider.
double flashWidth()
{
    // The notice's width is rounded up, and it never goes below 90. A notice 97.3 wide gives 98,
    // while one 80 wide keeps 90.
    return std::max(kWaveformWidth, std::ceil(flashRow().width()));
}

QColor white(double opacity)
{
    QColor color(Qt::white);
    color.setAlphaF(float(opacity));
    return color;
}

// Keeps an opacity that comes from an animated value inside 0..1.
double unit(double value)
{
    return std::clamp(value, 0.0, 1.0);
}

// Scales what `draw` paints by `scale` about `center`.
template <typename Draw>
void scaledAbout(QPainter &painter, QPointF center, double scale, double opacity, Draw draw)
{
    // Fully hidden content is not drawn at all.
    if (opacity <= 0)
        return;
    // Saved and restored, so this opacity and transform do not reach the drawing that follows.
    painter.save();
    painter.setOpacity(painter.opacity() * opacity);
    // Maps each point p to center + scale × (p − center), so the content shrinks towards the
    // panel's centre and the centre stays put.
    painter.translate(center);
    painter.scale(scale, scale);
    painter.translate(-center);
    draw();
    painter.restore();
}

} // namespace

// The seen flags and the starting values come from the current state, so the first followModel
// sees no change and animates nothing. The width starts at the flash width during a flash, 90
// while recording, else 22. The ring always starts at 0.
RecordingIndicatorView::RecordingIndicatorView(AppState &appState, QWidget *parent)
    : QWidget(parent), m_appState(appState), m_clock(new FrameClock(this)),
      m_seenRecording(appState.state().isRecording()),
      m_seenProcessing(appState.state().isProcessing()), m_seenFlash(appState.showDiscardedFlash()),
      m_waveformPresence(0.25, 0.8, m_seenRecording ? 1 : 0), m_ringPresence(0.25, 0.8, 0),
      m_contentWidth(0.3, 0.85,
                     m_seenFlash       ? flashWidth()
                     : m_seenRecording ? kWaveformWidth
                                       : kRingWidth),
      m_flashPresence(0.3, 0.85, m_seenFlash ? 1 : 0)
{}

QSize RecordingIndicatorView::sizeHint() const
{
    // The capsule at its widest (during the flash) plus the shadow room on both sides, never less
    // than 164. A flash width of 90 gives 110 + 54 = 164; one of 120 gives 140 + 54 = 194.
    const double capsule = flashWidth() + 2 * kInsetX;
    return {std::max(kPanelWidth, int(std::ceil(capsule + 2 * kShadowRoom))), kPanelHeight};
}

double RecordingIndicatorView::sweepLocation(double t)
{
    // The border's sweep repeats every 4 seconds within 0.1..0.9. For example, t = 2 gives 0.5,
    // and t = 5 gives 0.3.
    return (std::fmod(t, 4.0) / 4.0) * 0.8 + 0.1;
}

void RecordingIndicatorView::followModel(double now)
{
    // Compared with the state seen at the previous call. That state is read here, during painting
    // or a shape query, and not when it changes.
    const bool recording = m_appState.state().isRecording();
    const bool processing = m_appState.state().isProcessing();
    const bool flash = m_appState.showDiscardedFlash();

    // The ring grows in when transcribing starts and vanishes at once when it ends.
    if (processing && !m_seenProcessing) {
        m_ringPresence.setTarget(1, now);
    } else if (!processing && m_seenProcessing) {
        m_ringPresence.jumpTo(0);
    }

    // Starting or ending a recording animates everything it moves; the flash coming or going by
    // itself switches at once.
    double width = recording || flash ? kWaveformWidth : kRingWidth;
    if (flash)
        width = std::max(width, flashWidth());
    if (recording != m_seenRecording) {
        // All three values animate together towards their new targets, so the capsule's width and
        // its content change in step.
        m_waveformPresence.setTarget(recording ? 1 : 0, now);
        m_contentWidth.setTarget(width, now);
        m_flashPresence.setTarget(flash ? 1 : 0, now);
    } else {
        // The width is set only when its target differs, so an animation already heading for this
        // width is not cut short.
        if (m_contentWidth.target() != width)
            m_contentWidth.jumpTo(width);
        if (flash != m_seenFlash)
            m_flashPresence.jumpTo(flash ? 1 : 0);
    }
    m_seenRecording = recording;
    m_seenProcessing = processing;
    m_seenFlash = flash;
}

QRectF RecordingIndicatorView::capsuleRect(double t)
{
    // The model is brought up to date first, so the rectangle follows the state at time t.
    followModel(t);
    const QPointF center = QRectF(rect()).center();
    // Keeps a negative width, if the animation gives one, from turning the rectangle inside out.
    const double contentWidth = std::max(0.0, m_contentWidth.value(t));
    const QRectF content(center.x() - contentWidth / 2, center.y() - kContentHeight / 2,
                         contentWidth, kContentHeight);
    // A content width of 90 gives a 110×36 capsule centred in the view.
    return content.adjusted(-kInsetX, -kInsetY, kInsetX, kInsetY);
}

QRegion RecordingIndicatorView::capsuleRegion(qreal scale)
{
    const QRectF capsule = capsuleRect(m_clock->now());
    // A radius of half the shorter side gives the capsule round ends; 36 tall gives 18.
    const double radius = std::min(capsule.width(), capsule.height()) / 2;
    QPainterPath path;
    path.addRoundedRect(capsule, radius, radius);
    // Scaling before the conversion turns the shape into device pixels. toPolygon then rounds the
    // points to whole pixels for the region.
    return QRegion(path.toFillPolygon(QTransform::fromScale(scale, scale)).toPolygon());
}

void RecordingIndicatorView::paintEvent(QPaintEvent *)
{
    // One time value is used for the whole frame, so the capsule, waveform, ring and border agree.
    const double t = m_clock->now();
    const QRectF capsule = capsuleRect(t);
    const QRectF content = capsule.adjusted(kInsetX, kInsetY, -kInsetX, -kInsetY);

    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPointF center = QRectF(rect()).center();
    paintCapsule(painter, capsule, t);

    const double flash = unit(m_flashPresence.value(t));
    // The flash fades the other content out as it comes in. At a flash of 0.6, the waveform and
    // the ring are drawn at 0.4 of their opacity.
    const double others = 1 - flash;
    const double bars = m_waveformPresence.value(t);
    scaledAbout(
        painter, center, kHiddenScale + (1 - kHiddenScale) * bars, unit(bars) * others, [&] {
            // The waveform's frame is always 90 wide, whatever the capsule's current width.
            const QRectF frame(center.x() - kWaveformWidth / 2, center.y() - kContentHeight / 2,
                               kWaveformWidth, kContentHeight);
            m_waveform.paint(painter, frame, m_appState.currentAudioLevel(), t);
        });
    const double ring = m_ringPresence.value(t);
    scaledAbout(painter, center, kHiddenScale + (1 - kHiddenScale) * ring, unit(ring) * others,
                [&] {
                    const QRectF frame(center.x() - kRingWidth / 2, center.y() - kContentHeight / 2,
                                       kRingWidth, kContentHeight);
                    m_ring.paint(painter, frame, t);
                });
    // The notice is neither scaled nor drawn at all while its presence is 0.
    if (flash > 0)
        paintFlash(painter, content, flash);
}

void RecordingIndicatorView::paintCapsule(QPainter &painter, const QRectF &capsule, double t)
{
    // The background is painted first, so the border lies on top of it.
    m_background.paint(painter, capsule);
    m_border.paint(painter, capsule, sweepLocation(t));
}

void RecordingIndicatorView::paintFlash(QPainter &painter, const QRectF &content, double opacity)
{
    const FlashRow row = flashRow();
    // The symbol and the text are centred as one row. A row 100 wide in content centred at x = 82
    // starts at x = 32, and the text follows 5 after the symbol.
    QRectF symbolRect(content.center().x() - row.width() / 2, content.top(), row.symbolWidth,
                      content.height());
    QRectF textRect(symbolRect.right() + kFlashSpacing, content.top(), row.textWidth,
                    content.height());

    painter.save();
    painter.setOpacity(painter.opacity() * opacity);
    painter.setFont(row.symbolFont);
    painter.setPen(white(0.7));
    painter.drawText(symbolRect, Qt::AlignCenter, row.symbol);
    painter.setFont(row.font);
    painter.setPen(white(0.8));
    painter.drawText(textRect, Qt::AlignCenter, row.text);
    painter.restore();
}

} // namespace ui
